// The protection that travels inside a workbook, through the workbook object: passwords to modify,
// of the workbook, of the shared workbook and of a sheet stored as verifiers equal to openpyxl's
// hash_password, read back by openpyxl from a package and by a record scan from a binary file; the
// checks that come before any change; the last writer's name.

#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TTempFolder;

// A workbook with every kind of protection set.
void Protect(TXlsFile& file) {
  // Four different passwords are used, so a verifier stored in another one's place shows up as a
  // mismatch in the checks that follow.
  file.SetModifyPassword(u"modify", true, u"Mari");
  file.SetWorkbookPassword(u"secret", {true, true});
  file.SetSharedWorkbookPassword(u"history", {true});
  // Scenarios and CellFormatting are left at their defaults on purpose: the readers of these
  // options expect both to come back false, which shows that setting the other options does not
  // spill over.
  TSheetProtectionOptions options;
  options.Contents = true;
  options.Objects = true;
  options.SelectLockedCells = true;
  options.SelectUnlockedCells = true;
  options.ColumnFormatting = true;
  file.SetSheetPassword(u"sheet", options);
}

// One workbook goes out in both formats, and each file is read by Python libraries instead of the
// engine, so an error the engine makes alike in writing and reading cannot hide itself.
TEST(XlsFileSheetProtection, PasswordsAreStoredAsTheVerifiersOpenpyxlComputes) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  Protect(file);
  EXPECT_TRUE(file.HasModifyPassword());
  EXPECT_TRUE(file.GetReadOnlyRecommended());
  EXPECT_TRUE(file.HasWorkbookPassword());
  EXPECT_TRUE(file.HasSharedWorkbookPassword());
  EXPECT_TRUE(file.HasSheetPassword());
  EXPECT_EQ(file.GetWorkbookProtectionOptions(), (TWorkbookProtectionOptions{true, true}));
  // The negated members matter as much as the set ones: they catch a mapping that turns on a
  // neighbouring option.
  const TSheetProtectionOptions read = file.GetSheetProtectionOptions();
  EXPECT_TRUE(read.Contents && read.Objects && !read.Scenarios && read.ColumnFormatting && !read.CellFormatting);

  file.SaveFile(FromUtf8(folder.File("p.xlsx")), TFileFormats::Automatic);
  // The package states permissions as locks, so they come out inverted: ColumnFormatting true
  // reads as formatColumns False, CellFormatting false as formatCells True, and SelectLockedCells
  // true as selectLockedCells False. Objects and Scenarios are protections themselves and keep
  // their sense. lockRevision comes from the option passed with the shared workbook password.
  EXPECT_EQ(RunPython(folder.File("p.xlsx"),
                      "import openpyxl\n"
                      "from openpyxl.utils.protection import hash_password as h\n"
                      "wb = openpyxl.load_workbook(sys.argv[1])\n"
                      "s, p = wb.security, wb.active.protection\n"
                      "print(s.workbookPassword == h('secret'), s.lockStructure, s.lockWindows, s.lockRevision)\n"
                      "print(p.sheet, p.password == h('sheet'), p.objects, p.scenarios, p.formatColumns, p.formatCells,"
                      " p.selectLockedCells)"),
            "True True True True\nTrue True True False False True False\n");

  // The binary file is encrypted with the default password because its structure is protected:
  // msoffcrypto-tool decrypts it, then a record scan of the workbook stream finds each verifier.
  file.SaveFile(FromUtf8(folder.File("p.xls")), TFileFormats::Automatic);
  // The comparison covers order as well as values: the write protection mark, the sharing record
  // with its verifier two bytes into the body, then the workbook, shared workbook and sheet
  // verifiers. On a mismatch "found == want or found" prints the list that was read, so the
  // failure shows what the stream held. The last line has xlrd open the decrypted bytes and count
  // the one sheet.
  EXPECT_EQ(RunPython(folder.File("p.xls"),
                      kXlsRecordsImport +
                      "import io, msoffcrypto\n"
                      "from openpyxl.utils.protection import hash_password as h\n"
                      "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
                      "f.load_key(password='VelvetSweatshop')\n"
                      "out = io.BytesIO()\n"
                      "f.decrypt(out)\n"
                      "found = []\n"
                      "for r in xls.records(io.BytesIO(out.getvalue())):\n"
                      "    if r.id in (0x13, 0x1BC): found.append('%04X' % struct.unpack_from('<H', r.body)[0])\n"
                      "    if r.id == 0x5B: found.append('sharing %04X' % struct.unpack_from('<H', r.body, 2)[0])\n"
                      "    if r.id == 0x86: found.append('writeprot')\n"
                      "want = ['writeprot', 'sharing ' + h('modify'), h('secret'), h('history'), h('sheet')]\n"
                      "print(found == want or found)\n"
                      "print(xlrd.open_workbook(file_contents=out.getvalue()).nsheets)"),
            "True\n1\n");

  // No password is given here, so opening succeeds only if the engine tries the default password
  // by itself.
  TXlsFile back;
  back.OpenFile(FromUtf8(folder.File("p.xls")), TFileFormats::Automatic);
  EXPECT_TRUE(back.HasModifyPassword());
  EXPECT_TRUE(back.HasWorkbookPassword());
  EXPECT_TRUE(back.HasSheetPassword());
  EXPECT_EQ(back.GetSheetProtectionOptions(), file.GetSheetProtectionOptions());
}

TEST(XlsFileSheetProtection, TooLongPasswordsChangeNothing) {
  // These two lengths sit on either side of the limit: 15 characters are accepted, 16 are refused.
  const std::u16string fifteen = u"abcdefghijklmno", sixteen = u"abcdefghijklmnop";
  const struct {
    const char* Name;
    std::function<void(TXlsFile&, const std::u16string&)> Set;
  } setters[] = {
      {"modify", [](TXlsFile& f, const std::u16string& p) { f.SetModifyPassword(p, false, u"x"); }},
      {"workbook", [](TXlsFile& f, const std::u16string& p) { f.SetWorkbookPassword(p, {false, true}); }},
      {"shared", [](TXlsFile& f, const std::u16string& p) { f.SetSharedWorkbookPassword(p, {true}); }},
      {"sheet", [](TXlsFile& f, const std::u16string& p) { f.SetSheetPassword(p, {true}); }},
  };
  for (const auto& setter : setters) {
    // Each setter gets a fresh workbook, because the accepted password at the end of a round would
    // make the next round's checks fail.
    TXlsFile file;
    file.NewFile(1, 1);
    // The refused call comes first and all the state is checked before the accepted one. A setter
    // that stored its options before checking the length would be caught here.
    EXPECT_EQ(EngineErrorOf([&] { setter.Set(file, sixteen); }), "Xls 53") << setter.Name;
    EXPECT_FALSE(file.HasModifyPassword()) << setter.Name;
    EXPECT_FALSE(file.HasWorkbookPassword()) << setter.Name;
    EXPECT_FALSE(file.HasSharedWorkbookPassword()) << setter.Name;
    EXPECT_FALSE(file.HasSheetPassword()) << setter.Name;
    EXPECT_FALSE(file.GetWorkbookProtectionOptions().Structure) << setter.Name;
    EXPECT_FALSE(file.GetSheetProtectionOptions().Contents) << setter.Name;
    EXPECT_EQ(EngineErrorOf([&] { setter.Set(file, fifteen); }), "none") << setter.Name;
  }
  // A password to modify is kept when a longer one is refused.
  TXlsFile file;
  file.NewFile(1, 1);
  file.SetModifyPassword(u"first", true, u"me");
  // This call also passes false for the read-only recommendation, so the flag still being true
  // proves that nothing was stored before the refusal.
  EXPECT_EQ(EngineErrorOf([&] { file.SetModifyPassword(sixteen, false, u"you"); }), "Xls 53");
  EXPECT_TRUE(file.HasModifyPassword());
  EXPECT_TRUE(file.GetReadOnlyRecommended());
}

TEST(XlsFileSheetProtection, EmptyPasswordsAndOptionsAloneProtectNothing) {
  TXlsFile file;
  file.NewFile(1, 1);
  // Everything is protected first, so the checks below see protection being removed and not merely
  // absent.
  Protect(file);
  // An empty password drops the recommendation too, although true is passed with it; the flag
  // alone has its own setter.
  file.SetModifyPassword(u"", true, u"x");
  EXPECT_FALSE(file.HasModifyPassword());
  EXPECT_FALSE(file.GetReadOnlyRecommended());
  file.SetReadOnlyRecommended(true);
  EXPECT_TRUE(file.GetReadOnlyRecommended());
  EXPECT_FALSE(file.HasModifyPassword());
  // A password with nothing to protect is not kept, even when it is not empty.
  file.SetWorkbookPassword(u"again", {false, false});
  EXPECT_FALSE(file.HasWorkbookPassword());
  file.SetSharedWorkbookPassword(u"", {true});
  EXPECT_FALSE(file.HasSharedWorkbookPassword());
  // A sheet differs from the workbook here: without a password its contents stay protected, and
  // only the verifier goes.
  file.SetSheetPassword(u"", {true});
  EXPECT_FALSE(file.HasSheetPassword());
  EXPECT_TRUE(file.GetSheetProtectionOptions().Contents);

  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.SetWorkbookPassword(u"x", {}); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { closed.GetWriteAccess(); }), "Vxl 2");
}

TEST(XlsFileSheetProtection, AnUnprotectedPackageStaysUnprotectedAndTheWriterIsNamed) {
  TTempFolder folder;
  TXlsFile file(true);
  file.OpenFile(FromUtf8(RealFixture("xlsxwriter/protect01.xlsx")), TFileFormats::Automatic);
  EXPECT_FALSE(file.GetSheetProtectionOptions().Contents);
  EXPECT_FALSE(file.HasSheetPassword());
  file.SaveFile(FromUtf8(folder.File("u.xlsx")), TFileFormats::Automatic);
  // Saving must not turn sheet protection on for a sheet that was opened without it.
  EXPECT_EQ(RunPython(folder.File("u.xlsx"), "import openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active.protection.sheet)"),
            "False\n");

  // The last writer's name of a file that has one; a new workbook has none, and setting one there
  // changes nothing.
  TXlsFile created(true);
  created.NewFile(1, 1);
  created.SetWriteAccess(u"Ülle");
  EXPECT_EQ(created.GetWriteAccess(), u"");
  TXlsFile binary(true);
  binary.OpenFile(FromUtf8(RealFixture("xlrd/Formate.xls")), TFileFormats::Automatic);
  EXPECT_EQ(binary.GetWriteAccess(), u"Calc");
  // The new name has letters outside ASCII, so the xlrd check below also covers how the text is
  // encoded in the file.
  binary.SetWriteAccess(u"Ülle Õun");
  EXPECT_EQ(binary.GetWriteAccess(), u"Ülle Õun");
  binary.SaveFile(FromUtf8(folder.File("w.xls")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("w.xls"), "print(xlrd.open_workbook(sys.argv[1]).user_name)"), "Ülle Õun\n");
}

}  // namespace
}  // namespace Vexilo
