// The workbook object's protection settings: encrypted .xls files opened with the open password or
// the password handler, and saved encrypted by the encryption type (read back by msoffcrypto-tool
// and xlrd, and by our own reader).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/colors/UIColor.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileSheetTexts.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/settings/ProtectionRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::SheetTexts;
using testing::TTempFolder;

const std::u16string kXorPassword = u"123456789012345";

std::u16string FixtureFile(const std::string& name) { return FromUtf8(RealFixture(name)); }

std::u16string XorFixture() { return FixtureFile("msoffcrypto/xor_password_123456789012345.xls"); }

std::vector<std::u16string> PlainXorTexts() {
  TXlsFile plain;
  plain.OpenFile(FixtureFile("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls"), TFileFormats::Automatic);
  return SheetTexts(plain);
}

TEST(XlsFileProtection, ANewWorkbookHasNoPasswordRc4AndTheFirstAlgorithm) {
  TXlsFile file;
  TProtection& protection = file.GetProtection();
  EXPECT_EQ(protection.GetPassword(), u"");
  EXPECT_EQ(protection.EncryptionType, TEncryptionType::Standard);
  EXPECT_EQ(protection.EncryptionAlgorithm, TEncryptionAlgorithm::AES_128);
  EXPECT_FALSE(protection.HasOnPassword());
  EXPECT_EQ(&protection.Workbook(), &file);
  file.NewFile(1, 1);
  EXPECT_FALSE(protection.HasWorkbookPassword());
  EXPECT_FALSE(protection.HasSharedWorkbookPassword());
  EXPECT_FALSE(protection.GetReadOnlyRecommended());
  // Firing without a handler does nothing.
  TOnPasswordEventArgs args(file);
  protection.FireOnPassword(args);
  EXPECT_EQ(args.Password, u"");
}

TEST(XlsFileProtection, TheMarksAreThoseOfTheOpenWorkbook) {
  TXlsFile file;
  file.NewFile(1, 1);
  TWorkbookGlobals& globals = file.Workbook().Globals();
  TProtection& protection = file.GetProtection();

  globals.WorkbookProtection.Password = TPasswordRecord::CreateWithHash(0x83AF);
  EXPECT_FALSE(protection.HasWorkbookPassword());  // a verifier with nothing protected
  globals.WorkbookProtection.WindowProtect = TWindowProtectRecord::CreateWithValue(true);
  EXPECT_TRUE(protection.HasWorkbookPassword());

  globals.WorkbookProtection.Prot4RevPass = TProt4RevPassRecord::CreateNew();
  EXPECT_FALSE(protection.HasSharedWorkbookPassword());
  globals.WorkbookProtection.Prot4RevPass->SetPassword(u"history");
  EXPECT_FALSE(protection.HasSharedWorkbookPassword());  // a verifier with the history unprotected
  globals.WorkbookProtection.Prot4Rev = TProt4RevRecord::CreateWithValue(true);
  EXPECT_TRUE(protection.HasSharedWorkbookPassword());

  globals.FileEncryption.SetFileSharing(TFileSharingRecord::CreateNew(false, false, u"me", u""));
  EXPECT_FALSE(protection.GetReadOnlyRecommended());
  globals.FileEncryption.FileSharing->SetReadOnlyRecommended(true);
  EXPECT_TRUE(protection.GetReadOnlyRecommended());
}

// How the XOR fixture is opened: the stored open password, what the handler answers (none: no
// handler), how often it is asked, and the error of an attempt that fails.
struct TPasswordCase {
  const char* Name;
  std::u16string Stored;
  const char16_t* Answer;
  int32_t HandlerCalls;
  const char* Error = "Xls 52";
};

// Stores the case's open password and assigns a handler that answers for it and counts its calls.
void Prepare(TXlsFile& file, const TPasswordCase& c, int32_t& calls) {
  TProtection& protection = file.GetProtection();
  protection.OpenPassword = c.Stored;
  if (!c.Answer) return;
  protection.OnPassword = [&file, &c, &calls](TOnPasswordEventArgs& args) {
    ++calls;
    EXPECT_EQ(&args.Workbook, &file);
    EXPECT_EQ(args.Password, u"");  // the handler starts from an empty password
    args.Password = c.Answer;
  };
}

TEST(XlsFileProtection, TheXorFixtureOpensWithTheOpenPasswordOrTheHandlersAnswer) {
  const std::vector<std::u16string> expected = PlainXorTexts();
  ASSERT_GT(expected.size(), 100u);
  const TPasswordCase cases[] = {
      {"stored password", kXorPassword, nullptr, 0},
      {"stored password, handler not asked", kXorPassword, u"wrong", 0},
      {"no stored password, handler", u"", kXorPassword.c_str(), 1},
      {"wrong stored password, handler", u"12345678901234", kXorPassword.c_str(), 1},
  };
  for (const TPasswordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile file;
    TProtection& protection = file.GetProtection();
    int32_t calls = 0;
    Prepare(file, c, calls);
    file.OpenFile(XorFixture(), TFileFormats::Automatic);
    EXPECT_EQ(calls, c.HandlerCalls);
    EXPECT_EQ(SheetTexts(file), expected);
    // The password that opened the file is the one a save encrypts with.
    EXPECT_EQ(protection.GetPassword(), kXorPassword);
  }
}

TEST(XlsFileProtection, AWrongPasswordIsTheEngineErrorAndTheOpenWorkbookStays) {
  const TPasswordCase cases[] = {
      {"no password, no handler", u"", nullptr, 0},
      {"wrong password, no handler", u"12345678901234", nullptr, 0},
      {"wrong password, wrong answer", u"abc", u"1234567890123", 1},
      {"wrong password, answer too long", u"abc", u"1234567890123456", 1, "Xls 53"},
      // An empty answer is tried as the first attempt was, and fails as it did.
      {"no password, empty answer", u"", u"", 1},
      {"wrong password, empty answer", u"abc", u"", 1},
  };
  for (const TPasswordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile file;
    file.OpenFile(FixtureFile("msoffcrypto/plain.xls"), TFileFormats::Automatic);
    const std::vector<std::u16string> before = SheetTexts(file);
    TProtection& protection = file.GetProtection();
    int32_t calls = 0;
    Prepare(file, c, calls);
    EXPECT_EQ(EngineErrorOf([&] { file.OpenFile(XorFixture(), TFileFormats::Automatic); }), c.Error);
    EXPECT_EQ(calls, c.HandlerCalls);
    EXPECT_EQ(SheetTexts(file), before);
    EXPECT_EQ(protection.GetPassword(), c.Stored);
    EXPECT_EQ(file.GetActiveFileName(), FixtureFile("msoffcrypto/plain.xls"));
  }
}

TEST(XlsFileProtection, Rc4CryptoApiFilesStayRefused) {
  TXlsFile file;
  file.GetProtection().OpenPassword = u"Password1234_";
  int32_t calls = 0;
  file.GetProtection().OnPassword = [&](TOnPasswordEventArgs& args) {
    ++calls;
    args.Password = u"Password1234_";
  };
  EXPECT_EQ(EngineErrorOf([&] {
              file.OpenFile(FixtureFile("msoffcrypto/rc4cryptoapi_password.xls"), TFileFormats::Automatic);
            }),
            "Xls 54");
  EXPECT_EQ(calls, 0);
}

// msoffcrypto-tool decrypts the file with the password and xlrd reads the first sheet's corner.
std::string DecryptedByMsoffcrypto(const std::string& path, const std::string& password) {
  return RunPython(path,
                   "import io, msoffcrypto\n"
                   "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
                   "print(f.is_encrypted())\n"
                   "f.load_key(password='" + password + "')\n"
                   "out = io.BytesIO()\n"
                   "f.decrypt(out)\n"
                   "s = xlrd.open_workbook(file_contents=out.getvalue()).sheet_by_index(0)\n"
                   "print(s.name, s.nrows, s.ncols, s.cell_value(0, 0), s.cell_value(s.nrows - 1, s.ncols - 1))");
}

// The encryption kind the FILEPASS record of the saved workbook stream names: 0 XOR, 1 RC4.
std::string FilePassKind(const std::string& path) {
  return RunPython(path, kXlsRecordsImport +
                             "print(next((struct.unpack_from('<H', r.body)[0] for r in xls.records(sys.argv[1])\n"
                             "            if r.id == 0x2F), 'none'))");
}

TEST(XlsFileProtection, AnXlsSavedWithAPasswordIsRc4EncryptedByDefault) {
  TTempFolder folder;
  TXlsFile file(true);
  file.GetProtection().OpenPassword = kXorPassword;
  file.OpenFile(XorFixture(), TFileFormats::Automatic);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(7.0), -1);
  const std::string saved = folder.File("saved.xls");
  file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
  EXPECT_EQ(FilePassKind(saved), "1\n");
  EXPECT_EQ(DecryptedByMsoffcrypto(saved, "123456789012345"), "True\n420 420 26 7.0 420.0\n");
  // Our reader needs the password too.
  TXlsFile reopened;
  EXPECT_EQ(EngineErrorOf([&] { reopened.OpenFile(FromUtf8(saved), TFileFormats::Automatic); }), "Xls 52");
  reopened.GetProtection().OpenPassword = kXorPassword;
  reopened.OpenFile(FromUtf8(saved), TFileFormats::Automatic);
  TUIColor color;
  EXPECT_EQ(reopened.GetCellString(1, 1, color).ToString(), u"7");
}

TEST(XlsFileProtection, TheXorTypeSavesAFileOurReaderOpensWithThePassword) {
  TTempFolder folder;
  TXlsFile file;
  file.OpenFile(FixtureFile("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls"), TFileFormats::Automatic);
  const std::vector<std::u16string> expected = SheetTexts(file);
  file.GetProtection().OpenPassword = u"secret";
  file.GetProtection().EncryptionType = TEncryptionType::Xor;
  const std::string saved = folder.File("xor.xls");
  file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
  EXPECT_EQ(FilePassKind(saved), "0\n");
  // The file is encrypted: xlrd refuses it as it is.
  EXPECT_NE(RunPython(saved, "xlrd.open_workbook(sys.argv[1])").rfind("ERROR", 0), std::string::npos);

  TXlsFile reopened;
  EXPECT_EQ(EngineErrorOf([&] { reopened.OpenFile(FromUtf8(saved), TFileFormats::Automatic); }), "Xls 52");
  reopened.GetProtection().OnPassword = [](TOnPasswordEventArgs& args) { args.Password = u"secret"; };
  reopened.OpenFile(FromUtf8(saved), TFileFormats::Automatic);
  EXPECT_EQ(SheetTexts(reopened), expected);
  EXPECT_EQ(reopened.GetProtection().GetPassword(), u"secret");
}

TEST(XlsFileProtection, AStructurePasswordWithoutAnOpenPasswordEncryptsWithTheDefaultPassword) {
  TTempFolder folder;
  TXlsFile file;
  file.OpenFile(FixtureFile("msoffcrypto/decrypted-xor_password_123456789012345_plain.xls"), TFileFormats::Automatic);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(5.0), -1);
  TWorkbookGlobals& globals = file.Workbook().Globals();
  globals.WorkbookProtection.Protect = TProtectRecord::CreateWithValue(true);
  globals.WorkbookProtection.Password = TPasswordRecord::CreateWithHash(0x83AF);
  ASSERT_TRUE(file.GetProtection().HasWorkbookPassword());
  const std::string saved = folder.File("structure.xls");
  file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
  EXPECT_EQ(FilePassKind(saved), "1\n");
  EXPECT_EQ(DecryptedByMsoffcrypto(saved, "VelvetSweatshop"), "True\n420 420 26 5.0 420.0\n");
  // It opens without a password and without asking.
  TXlsFile reopened;
  reopened.GetProtection().OnPassword = [](TOnPasswordEventArgs&) { ADD_FAILURE() << "the handler was asked"; };
  reopened.OpenFile(FromUtf8(saved), TFileFormats::Automatic);
  TUIColor color;
  EXPECT_EQ(reopened.GetCellString(1, 1, color).ToString(), u"5");
  EXPECT_TRUE(reopened.GetProtection().HasWorkbookPassword());
  EXPECT_EQ(reopened.GetProtection().GetPassword(), u"");
}

TEST(XlsFileProtection, SmallEncryptedSavesDecryptWithMsoffcrypto) {
  // A workbook stream shorter than the compound file's cut-off is padded; texts of one to four
  // characters give streams of every length modulo 4, and each padded stream must still end in
  // whole (empty) records for a tool that walks every record to the end.
  for (const std::u16string text : {u"a", u"ab", u"abc", u"abcd"}) {
    SCOPED_TRACE(ToUtf8(text));
    TTempFolder folder;
    TXlsFile file;
    file.NewFile(1, 0);
    file.SetCellValue(1, 1, TCellValue::CreateString(text), -1);
    file.GetProtection().OpenPassword = u"small";
    const std::string saved = folder.File("small.xls");
    file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
    EXPECT_EQ(FilePassKind(saved), "1\n");
    EXPECT_EQ(DecryptedByMsoffcrypto(saved, "small"), "True\nSheet1 1 1 " + ToUtf8(text) + " " + ToUtf8(text) + "\n");
  }
}

// Saves that must fail before anything is written.
struct TRefusedSave {
  const char* Name;
  const char* FileName;
  std::u16string Password;
  int32_t Type;
  std::string Error;
  int32_t Algorithm = 0;  // the AES key size of packages
};

TEST(XlsFileProtection, SavesThatCannotEncryptAsAskedWriteNothing) {
  const TRefusedSave cases[] = {
      // Packages are encrypted with AES-128, -192 or -256 only: never a package in clear instead.
      {"xlsx with an unknown key size", "book.xlsx", u"secret", 1, "Xls 54", 3},
      {"xlsm with a negative key size", "book.xlsm", u"secret", 0, "Xls 54", -1},
      {"xls with an unknown type", "book.xls", u"secret", 2, "Xls 54"},
      {"xls with a negative type", "book.xls", u"secret", -1, "Xls 54"},
      {"xls with a password too long", "book.xls", u"1234567890123456", 1, "Xls 53"},
      // Without a password the type is not used.
      {"xls without password, unknown type", "book.xls", u"", 7, "none"},
      {"xlsx without password", "book.xlsx", u"", 1, "none"},
  };
  for (const TRefusedSave& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    TXlsFile file;
    file.NewFile(1, 1);
    file.GetProtection().OpenPassword = c.Password;
    file.GetProtection().EncryptionType = TEncryptionType(c.Type);
    file.GetProtection().EncryptionAlgorithm = TEncryptionAlgorithm(c.Algorithm);
    const std::string path = folder.File(c.FileName);
    EXPECT_EQ(EngineErrorOf([&] { file.SaveFile(FromUtf8(path), TFileFormats::Automatic); }), c.Error);
    EXPECT_EQ(std::filesystem::exists(path), c.Error == "none");
    EXPECT_EQ(folder.Entries().size(), c.Error == "none" ? 1u : 0u);
  }
}

}  // namespace
}  // namespace Vexilo
