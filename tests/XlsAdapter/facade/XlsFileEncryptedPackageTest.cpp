// Password-protected .xlsx through the workbook object: opened with the open password or the
// handler's answer, saved encrypted with AES-128, -192 or -256 (decrypted by msoffcrypto-tool with
// its integrity check and read by openpyxl, olefile listing the compound file), and reopened here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/colors/UIColor.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/biff/EncryptedPackageSupport.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileSheetTexts.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Password-protected packages are checked here from both directions: a ready-made encrypted
// fixture is opened, and packages saved by the workbook object are decrypted by outside tools and
// opened again. Texts() reduces a workbook to a list of strings, so two workbooks are compared by
// content, and PlainExampleTexts() supplies the expected list from the fixture's unencrypted twin.
// The password, or the handler that supplies it, has to be in GetProtection() before OpenFile
// runs; for saving, the password and the algorithm are set before SaveFile. The tests build their
// own workbooks and share no state.
std::u16string Fixture(const std::string& name) { return FromUtf8(RealFixture(name)); }

std::vector<std::u16string> Texts(TXlsFile& file) { return testing::SheetTexts(file); }

// Reads the unencrypted file anew at each call through the same reader. A match therefore shows
// that decryption handed over the same content, independent of how that content is turned into
// texts.
std::vector<std::u16string> PlainExampleTexts() {
  TXlsFile plain;
  plain.OpenFile(Fixture("msoffcrypto/decrypted-example.xlsx"), TFileFormats::Automatic);
  return Texts(plain);
}

TEST(XlsFileEncryptedPackage, TheRealAgileFileOpensWithThePasswordOrTheHandlersAnswer) {
  const std::u16string path = Fixture("msoffcrypto/example_password.xlsx");
  // Automatic has to recognise the encrypted container by itself, while an explicit Xlsx has to
  // accept it although the outer file is a compound file and not a zip.
  for (TFileFormats format : {TFileFormats::Automatic, TFileFormats::Xlsx}) {
    TXlsFile file;
    file.GetProtection().OpenPassword = u"Password1234_";
    file.OpenFile(path, format);
    EXPECT_EQ(Texts(file), PlainExampleTexts());
    // The format reported is that of the package inside, not of the compound file around it.
    EXPECT_EQ(file.GetFileFormat(), TFileFormats::Xlsx);
  }
  // The handler is asked once and its answer becomes the open password.
  TXlsFile asking;
  int calls = 0;
  asking.GetProtection().OnPassword = [&](TOnPasswordEventArgs& args) {
    ++calls;
    // Addresses are compared, so the handler must receive the very workbook that is being opened
    // and not a copy of it.
    EXPECT_EQ(&args.Workbook, &asking);
    args.Password = u"Password1234_";
  };
  asking.OpenFile(path, TFileFormats::Automatic);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asking.GetProtection().GetPassword(), u"Password1234_");
  EXPECT_EQ(Texts(asking), PlainExampleTexts());
}

TEST(XlsFileEncryptedPackage, AWrongOrMissingPasswordKeepsTheOpenWorkbook) {
  const std::u16string path = Fixture("msoffcrypto/example_password.xlsx");
  // The empty password stands for a missing one, as no handler is attached to ask. The second
  // differs from the right one in the case of its first letter. Both must end in the same error.
  for (const std::u16string password : {u"", u"password1234_"}) {
    TXlsFile file;
    // A plain workbook is loaded first so that the failing open has something to lose; its texts
    // are the same before and after.
    file.OpenFile(Fixture("msoffcrypto/plain.xls"), TFileFormats::Automatic);
    const std::vector<std::u16string> before = Texts(file);
    file.GetProtection().OpenPassword = password;
    EXPECT_EQ(EngineErrorOf([&] { file.OpenFile(path, TFileFormats::Automatic); }), "Xls 52");
    EXPECT_EQ(Texts(file), before);
  }
}

// olefile's sizes of the compound file's streams, then openpyxl's reading of the package
// msoffcrypto-tool decrypted (its integrity code checked).
std::string PeerReading(const std::string& path, const std::string& password) {
  // The prefix has to come first, because it defines the peer_decrypt used further down. The
  // password is pasted between single quotes, so it may hold no quote or backslash.
  // EncryptedPackage is left out of the listing because its size depends on the zipped content,
  // and the control character \x06 in stream names is shown as ^ to keep the expected text
  // printable.
  return RunPython(path, std::string(testing::kPeerDecryption) +
                             "import olefile, openpyxl\n"
                             "ole = olefile.OleFileIO(sys.argv[1])\n"
                             "for e in sorted(ole.listdir()):\n"
                             "    if e[-1] != 'EncryptedPackage': print('/'.join(e).replace('\\x06', '^'), ole.get_size(e))\n"
                             "wb = openpyxl.load_workbook(io.BytesIO(peer_decrypt(sys.argv[1], '" + password + "', False)))\n"
                             "for ws in wb:\n"
                             "    for row in ws.iter_rows():\n"
                             "        for c in row:\n"
                             "            if c.value is not None: print(ws.title, c.coordinate, repr(c.value))\n");
}

TEST(XlsFileEncryptedPackage, SavesEncryptedWithEachKeySizeForPeersAndForItself) {
  const TEncryptionAlgorithm algorithms[] = {TEncryptionAlgorithm::AES_128, TEncryptionAlgorithm::AES_192,
                                             TEncryptionAlgorithm::AES_256};
  for (TEncryptionAlgorithm algorithm : algorithms) {
    SCOPED_TRACE(int(algorithm));
    TTempFolder folder;
    TXlsFile file;
    // The second sheet stays without cells and so adds no line to the peer's reading.
    file.NewFile(2, 1);
    file.SetCellValue(1, 1, TCellValue::CreateString(u"Tõlge"), -1);
    file.SetCellValue(2, 2, TCellValue::CreateNumber(42.5), -1);
    file.SetCellValue(3, 1, TCellValue::CreateBoolean(true), -1);
    // The letter ä is one UTF-16 unit but two bytes in UTF-8, so a difference in how the two sides
    // encode the password before deriving the key would show here.
    file.GetProtection().OpenPassword = u"sälajane";
    file.GetProtection().EncryptionAlgorithm = algorithm;
    const std::string path = folder.File("book.xlsx");
    file.SaveFile(FromUtf8(path), TFileFormats::Automatic);
    // One expected text serves all three algorithms: the listed stream sizes do not change with
    // the key length. The cells come row by row, hence A1, B2, A3.
    EXPECT_EQ(PeerReading(path, "sälajane"),
              "^DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace 64\n"
              "^DataSpaces/DataSpaceMap 112\n"
              "^DataSpaces/TransformInfo/StrongEncryptionTransform/^Primary 200\n"
              "^DataSpaces/Version 76\n"
              "EncryptionInfo 4106\n"
              "agile integrity True\n"
              "Sheet1 A1 'Tõlge'\n"
              "Sheet1 B2 42.5\n"
              "Sheet1 A3 True\n");

    TXlsFile reopened;
    reopened.GetProtection().OpenPassword = u"sälajane";
    reopened.OpenFile(FromUtf8(path), TFileFormats::Automatic);
    EXPECT_EQ(Texts(reopened), Texts(file));
    // Differs from the right password by a for ä, so accents must count in the comparison.
    TXlsFile wrong;
    wrong.GetProtection().OpenPassword = u"salajane";
    EXPECT_EQ(EngineErrorOf([&] { wrong.OpenFile(FromUtf8(path), TFileFormats::Automatic); }), "Xls 52");
  }
}

// A workbook opened from an encrypted package keeps its password: saved again, it is encrypted again.
TEST(XlsFileEncryptedPackage, AnOpenedPackageSavesEncryptedWithItsPassword) {
  TTempFolder folder;
  TXlsFile file;
  file.GetProtection().OpenPassword = u"Password1234_";
  file.OpenFile(Fixture("msoffcrypto/example_password.xlsx"), TFileFormats::Automatic);
  // No password is set between opening and saving. The name ends in .xlsm this time, and the
  // reopened file still reports Xlsx.
  const std::string path = folder.File("again.xlsm");
  file.SaveFile(FromUtf8(path), TFileFormats::Automatic);
  TXlsFile reopened;
  reopened.GetProtection().OpenPassword = u"Password1234_";
  reopened.OpenFile(FromUtf8(path), TFileFormats::Automatic);
  EXPECT_EQ(Texts(reopened), PlainExampleTexts());
  EXPECT_EQ(reopened.GetFileFormat(), TFileFormats::Xlsx);
}

}  // namespace
}  // namespace Vexilo
