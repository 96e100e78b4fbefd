/*
 * Checks how settings travel from ini text to usable folders, and how a translation job collects
 * its columns. TIniFile parses bytes or a file into sections and keys, LoadSeaded fills a
 * TRecTabrovikSeaded from them, and ErrorLogPath and TranslationsFolder derive further paths from
 * that record. Tests that touch folders work under a TTempFolder.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/IniFile.h"
#include "core/PathText.h"
#include "core/TabrovikSeaded.h"
#include "core/Tolge.h"

using namespace Tabrovik;
using TabrovikTest::TTempFolder;

TEST(IniFile, ReadsKeysOfSectionsWithoutCase) {
  // Starts with a UTF-8 byte order mark and mixes both kinds of line end; neither may leak into a
  // section, key or value.
  const TIniFile ini = TIniFile::FromBytes(
      "\xEF\xBB\xBF; comment\r\n[root]\r\nLogJuur = /var/log/x \r\nvigadekaust=\"/quoted path/\"\r\n"
      "logjuur=/second\n[SYS]\ntempkaust=/t\nnot a key line\n[broken\nkey=in broken section\n");
  // The first of two equal keys wins, so "/second" is ignored, and the blanks around the value are
  // cut.
  EXPECT_EQ(ini.ReadString(u"ROOT", u"logjuur", u"-"), u"/var/log/x");
  // Quotes around a value are removed, while the blank inside it stays.
  EXPECT_EQ(ini.ReadString(u"Root", u"VIGADEKAUST", u"-"), u"/quoted path/");
  EXPECT_EQ(ini.ReadString(u"SYS", u"tempkaust", u"-"), u"/t");
  EXPECT_EQ(ini.ReadString(u"SYS", u"key", u"-"), u"in broken section");  // a line without "]" is no section
  EXPECT_EQ(ini.ReadString(u"ROOT", u"missing", u"default"), u"default");
  EXPECT_EQ(ini.ReadString(u"NONE", u"logjuur", u"default"), u"default");
}

TEST(IniFile, ReadsUtf16AndMissingFiles) {
  std::string utf16 = "\xFF\xFE";
  for (char16_t ch : std::u16string(u"[ROOT]\r\nsuvanditekaust=/õ\r\n")) {
    // Low byte first, to match the FF FE mark: õ (U+00F5) is written as F5 00.
    utf16 += static_cast<char>(ch & 0xFF);
    utf16 += static_cast<char>(ch >> 8);
  }
  EXPECT_EQ(TIniFile::FromBytes(utf16).ReadString(u"ROOT", u"suvanditekaust", u""), u"/õ");
  EXPECT_EQ(TIniFile(u"/no/such/file.ini").ReadString(u"ROOT", u"logjuur", u"d"), u"d");
}

class SettingsTest : public ::testing::Test {
 protected:
  // Sets expImpKaust before loading, so a test can tell whether the ini file or its fallback
  // replaced it.
  TRecTabrovikSeaded Load(const std::string& ini) {
    temp_.Write("seaded.ini", ini);
    TRecTabrovikSeaded seaded;
    seaded.SystemIni = temp_.Text("seaded.ini");
    seaded.expImpKaust = u"/from/command/line";
    LoadSeaded(seaded, u"xls");
    return seaded;
  }
  TTempFolder temp_;
};

TEST_F(SettingsTest, ReadsEveryFolderAndCreatesTheErrorAndTemporaryFolders) {
  const std::string root = temp_.Path().string();
  const TRecTabrovikSeaded seaded =
      Load("[ROOT]\nlogjuur=" + root + "/log\nkoopiajuur=" + root + "/copy\nvigadekaust=" + root +
           "/errors/deep\nabijuur=" + root + "/help\nexpimpkaust=" + root + "/exp\nsuvanditekaust=" + root +
           "/options\n[SYS]\ntempkaust=" + root + "/temp\n");
  EXPECT_TRUE(seaded.Loaded);
  EXPECT_EQ(seaded.LogJuurKaust, temp_.Text("log"));
  EXPECT_EQ(seaded.KoopiaJuurKaust, temp_.Text("copy"));
  EXPECT_EQ(seaded.abikaust, temp_.Text("help"));
  EXPECT_EQ(seaded.vigadekaust, temp_.Text("errors/deep"));
  // The name given to LoadSeaded becomes a subfolder of tempkaust: "temp" and "xls" give
  // "temp/xls".
  EXPECT_EQ(seaded.tempKaust, temp_.Text("temp/xls"));
  EXPECT_EQ(seaded.expImpKaust, temp_.Text("exp"));  // the ini file replaces the command line's value
  EXPECT_EQ(seaded.suvanditekaust, temp_.Text("options"));
  EXPECT_TRUE(DirectoryExists(seaded.vigadekaust));
  EXPECT_TRUE(DirectoryExists(seaded.tempKaust));
  EXPECT_EQ(ErrorLogPath(seaded), temp_.Text("errors/deep/xls_vead.txt"));
}

TEST_F(SettingsTest, MissingKeysTakeTheTemporaryFolder) {
  const TRecTabrovikSeaded seaded = Load("[ROOT]\n");
  const std::u16string temp = GetTempFolder();
  // The expectations below append "xls" directly, which needs the delimiter at the end.
  ASSERT_EQ(temp.back(), kPathDelimiter);
  EXPECT_EQ(seaded.vigadekaust, temp);
  EXPECT_EQ(seaded.tempKaust, temp + u"xls");
  // A missing key does not keep the preset "/from/command/line": the temporary folder replaces it.
  EXPECT_EQ(seaded.expImpKaust, temp + u"xls");
  EXPECT_EQ(seaded.LogJuurKaust, u"");
  EXPECT_EQ(seaded.suvanditekaust, u"");
}

TEST_F(SettingsTest, TranslationsFolderLiesUnderTheExportFolder) {
  TRecTabrovikSeaded seaded;
  seaded.expImpKaust = temp_.Text("exp");
  const std::u16string folder = TranslationsFolder(seaded, false);
  EXPECT_EQ(folder, temp_.Text("exp/Tõlked/"));
  EXPECT_FALSE(DirectoryExists(folder));
  EXPECT_EQ(TranslationsFolder(seaded, true), folder);
  EXPECT_TRUE(DirectoryExists(folder));
  // A delimiter already at the end is not doubled, so both spellings of the export folder give the
  // same path.
  seaded.expImpKaust += u"/";
  EXPECT_EQ(TranslationsFolder(seaded, false), folder);
}

TEST_F(SettingsTest, AFolderThatCannotBeCreatedIsAnError) {
  // A plain file stands where a parent folder is needed, so creating "file/sub" must fail, and
  // LoadSeaded lets the exception out.
  temp_.Write("file", "x");
  const std::string blocked = temp_.Path().string() + "/file/sub";
  EXPECT_THROW(Load("[ROOT]\nvigadekaust=" + blocked + "\n"), std::filesystem::filesystem_error);
}

TEST(TranslationJob, StartsOffersColumnsAndLocatesTheDictionary) {
  TTolge tolge;
  TolgeInit(tolge, u"/options");
  EXPECT_TRUE(tolge.Tolgitav);
  EXPECT_EQ(tolge.TolgeteFail, u"Sõnastik.xlsx");
  EXPECT_EQ(TolgeDictionaryPath(tolge), u"/options/Sõnastik.xlsx");
  tolge.Exclusions = {u"b", u"Õ"};
  TolgeAddColumn(tolge, u"A", u"Veerg A");
  TolgeAddColumn(tolge, u"B", u"Veerg B");  // excluded in another letter case
  TolgeAddColumn(tolge, u"õ", u"Veerg Õ");
  TolgeAddColumn(tolge, u"A", u"again");
  // Repeated fields are not merged: A is added twice and kept twice. Both lists grow together, so
  // an index into one fits the other.
  EXPECT_EQ(tolge.Fieldnames, (std::vector<std::u16string>{u"A", u"A"}));
  EXPECT_EQ(tolge.TolgitavadVeerud, (std::vector<std::u16string>{u"Veerg A", u"again"}));
  TolgeFree(tolge);
  EXPECT_TRUE(tolge.Fieldnames.empty() && tolge.TolgitavadVeerud.empty() && tolge.Exclusions.empty());

  TTolge noFolder;
  TolgeInit(noFolder, u"");
  // With an empty folder the delimiter is still put in front of the file name.
  EXPECT_EQ(TolgeDictionaryPath(noFolder), std::u16string(1, kPathDelimiter) + u"Sõnastik.xlsx");
}
