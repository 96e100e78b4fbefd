// The VBA project through the workbook object: a macro-enabled package saved as .xls carries its
// project as "_VBA_PROJECT_CUR" and back as the same streams (olefile compares them), a project set
// from bytes, and RemoveMacros leaving the other kept streams.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunCommand;
using testing::RunPython;
using testing::TTempFolder;

// Every stream of the project as "path size sha1", sorted: of the storage "_VBA_PROJECT_CUR" of a
// .xls, or of the part "xl/vbaProject.bin" of a package; "none" without a project.
const char* kProjectStreams =
    "import olefile, hashlib, io, zipfile\n"
    "path = sys.argv[1]\n"
    "if path.endswith('.xls'):\n"
    "    f, prefix = olefile.OleFileIO(path), ['_VBA_PROJECT_CUR']\n"
    "else:\n"
    "    z = zipfile.ZipFile(path)\n"
    "    if 'xl/vbaProject.bin' not in z.namelist(): print('none'); sys.exit()\n"
    "    f, prefix = olefile.OleFileIO(io.BytesIO(z.read('xl/vbaProject.bin'))), []\n"
    "lines = []\n"
    "for e in f.listdir():\n"
    "    if e[:len(prefix)] != prefix: continue\n"
    "    d = f.openstream(e).read()\n"
    "    lines.append('/'.join(e[len(prefix):]) + ' %d ' % len(d) + hashlib.sha1(d).hexdigest())\n"
    "print('\\n'.join(sorted(lines)) if lines else 'none')";

TEST(XlsFileMacros, AProjectTravelsBetweenTheFormatsAsTheSameStreams) {
  TTempFolder folder;
  const std::string fixture = RealFixture("xlsxwriter/macro01.xlsm");
  const std::string streams = RunPython(fixture, kProjectStreams);
  ASSERT_NE(streams, "none");
  ASSERT_NE(streams.find("VBA/dir "), std::string::npos) << streams;

  TXlsFile file(true);
  file.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
  EXPECT_TRUE(file.HasVbaProject());
  file.SaveFile(FromUtf8(folder.File("m.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("m.xls"), kProjectStreams), streams);
  EXPECT_EQ(RunPython(folder.File("m.xls"), "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "1\n");

  TXlsFile binary(true);
  binary.OpenFile(FromUtf8(folder.File("m.xls")), TFileFormats::Automatic);
  EXPECT_TRUE(binary.HasMacros());
  EXPECT_FALSE(binary.HasVbaProject());  // kept with the binary file's other streams
  binary.SaveFile(FromUtf8(folder.File("m.xlsm")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("m.xlsm"), kProjectStreams), streams);
  EXPECT_EQ(RunPython(folder.File("m.xlsm"), "import zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                             "print(b'application/vnd.ms-office.vbaProject' in z.read('[Content_Types].xml'),"
                                             " b'vbaProject.bin' in z.read('xl/_rels/workbook.xml.rels'))"),
            "True True\n");
}

TEST(XlsFileMacros, RemovingMacrosKeepsTheOtherStreams) {
  TTempFolder folder;
  TXlsFile file(true);
  file.OpenFile(FromUtf8(RealFixture("xlsxwriter/macro01.xlsm")), TFileFormats::Automatic);
  file.SetDocumentProperty(2, u"With macros");
  file.SaveFile(FromUtf8(folder.File("m.xls")), TFileFormats::Automatic);

  TXlsFile binary(true);
  binary.OpenFile(FromUtf8(folder.File("m.xls")), TFileFormats::Automatic);
  binary.RemoveMacros();
  EXPECT_FALSE(binary.HasMacros());
  EXPECT_FALSE(binary.HasVbaProject());
  binary.SaveFile(FromUtf8(folder.File("r.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("r.xls"), "import olefile\nf = olefile.OleFileIO(sys.argv[1])\n"
                                            "print(sorted('/'.join(e) for e in f.listdir()), f.get_metadata().title.rstrip('\\x00'))"),
            "['\\x05DocumentSummaryInformation', '\\x05SummaryInformation', 'Workbook'] With macros\n");
  binary.SaveFile(FromUtf8(folder.File("r.xlsm")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("r.xlsm"), kProjectStreams), "none\n");

  // A package's project goes with it too.
  file.RemoveMacros();
  file.SaveFile(FromUtf8(folder.File("p.xlsm")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("p.xlsm"), kProjectStreams), "none\n");
}

TEST(XlsFileMacros, AProjectSetFromBytesIsTheOneGivenBack) {
  TXlsFile file;
  file.NewFile(1, 1);
  EXPECT_FALSE(file.HasMacros());
  file.SetVbaProject({});
  EXPECT_FALSE(file.HasVbaProject());
  EXPECT_FALSE(file.HasMacros());
  const std::vector<uint8_t> project = {0xD0, 0xCF, 0x11, 0xE0, 1, 2, 3};
  file.SetVbaProject(project);
  EXPECT_TRUE(file.HasVbaProject());
  EXPECT_TRUE(file.HasMacros());
  EXPECT_EQ(file.GetVbaProject(), project);
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.RemoveMacros(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { closed.GetVbaProject(); }), "Vxl 2");
}

// The project of the .xls LibreOffice makes of a macro-enabled package goes into an .xlsm and back
// into a .xls as the same streams. LibreOffice runs with a profile of the test's own folder.
TEST(XlsFileMacros, TheProjectOfAnXlsOfAnotherProgramTravelsToo) {
  TTempFolder folder;
  const std::string output =
      RunCommand("soffice -env:UserInstallation=file://" + folder.File("profile") + " --headless --convert-to xls" +
                 " --outdir " + folder.File("converted") + " " + RealFixture("xlsxwriter/macro01.xlsm") + " 2>&1");
  const std::string converted = folder.File("converted/macro01.xls");
  ASSERT_TRUE(std::filesystem::exists(converted)) << output;
  const std::string streams = RunPython(converted, kProjectStreams);
  ASSERT_NE(streams.find("VBA/dir "), std::string::npos) << streams;

  TXlsFile file(true);
  file.OpenFile(FromUtf8(converted), TFileFormats::Automatic);
  EXPECT_TRUE(file.HasMacros());
  file.SaveFile(FromUtf8(folder.File("m.xlsm")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("m.xlsm"), kProjectStreams), streams);
  TXlsFile package(true);
  package.OpenFile(FromUtf8(folder.File("m.xlsm")), TFileFormats::Automatic);
  package.SaveFile(FromUtf8(folder.File("m.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("m.xls"), kProjectStreams), streams);
}

}  // namespace
}  // namespace Vexilo
