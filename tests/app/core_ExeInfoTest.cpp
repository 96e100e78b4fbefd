/*
 * Covers reading version information from a program file, splitting a version text into numbers,
 * naming Windows releases, and turning a read-only flag plus switches into grid options. The
 * version tests set the text field directly and then call the part readers, which parse it on each
 * call. A missing part reads as -1, and text that is not a number throws.
 */
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "core/ExeInfo.h"
#include "core/GridSetup.h"

using namespace Tabrovik;

TEST(ExeInfo, WithoutVersionInformationTheTextsStay) {
  TExeInfo info;
  // A file without version information must leave the default texts as they were; the static
  // Version() does not depend on the file at all.
  info.GetVersionInfoOfApp(u"/bin/sh", nullptr);
  for (const std::u16string* text : {&info.CompanyName, &info.FileVersion, &info.ProductName, &info.Comments})
    EXPECT_EQ(*text, u"Updated at run-time");
  EXPECT_EQ(TExeInfo::Version(), u"1.3.0.0");
}

TEST(ExeInfo, VersionParts) {
  TExeInfo info;
  const struct {
    const char16_t* version;
    int32_t major, minor, release, build, number;
  } cases[] = {{u"2.15.0.7", 2, 15, 0, 7, 2150007},
               {u"1.3.0.0", 1, 3, 0, 0, 1030000},
               {u"1.0", 1, 0, -1, -1, 100},
               {u"3,4 5", 3, 4, 5, -1, 30405},
               {u"", -1, -1, -1, -1, -1}};
  for (const auto& c : cases) {
    info.FileVersion = c.version;
    EXPECT_EQ(info.MajorVersion(), c.major);
    EXPECT_EQ(info.MinorVersion(), c.minor);
    EXPECT_EQ(info.ReleaseNumber(), c.release);
    EXPECT_EQ(info.BuildNumber(), c.build);
    EXPECT_EQ(info.FileVersionAsNumber(), c.number);
  }
  // Each reader converts its own part only, so the major number still works while the minor one
  // and the combined number throw on "x".
  info.FileVersion = u"1.x.0";
  EXPECT_EQ(info.MajorVersion(), 1);
  EXPECT_THROW(info.MinorVersion(), Vexilo::EConvertError);
  EXPECT_THROW(info.FileVersionAsNumber(), Vexilo::EConvertError);
  // Four parts of 99 would give 99999999, which still fits; the fifth makes 9999999999, above the
  // limit of 2147483647.
  info.FileVersion = u"99.99.99.99.99";
  EXPECT_THROW(info.FileVersionAsNumber(), Vexilo::EConvertError);  // beyond a 32-bit integer
}

TEST(ExeInfo, TheRunningProgramHasItsVersionAndFileDate) {
  // On Linux this path links to the running test program, which therefore needs version
  // information of its own.
  const TExeInfo info(u"/proc/self/exe");
  EXPECT_NE(info.FileVersion, u"Updated at run-time");
  EXPECT_GE(info.MajorVersion(), 0);
  EXPECT_GT(info.FileCreation, 45000.0);  // the program file's last-write date, after 2023
  EXPECT_LE(info.ComputerName().size(), 15u);
  EXPECT_FALSE(TExeInfo::GetOperatingSystem().empty());
}

TEST(ExeInfo, WindowsVersionNames) {
  // Version 4.0 appears under both platforms, so the platform number must be weighed first. The
  // service pack text separates 98 from 98 SE, and the workstation flag separates Windows 7 from
  // Server 2008R2. A version outside the table, such as 10.0, gives "Unknown".
  const struct {
    int32_t platform, major, minor;
    bool workstation;
    const char16_t* servicePack;
    const char16_t* name;
  } cases[] = {{1, 4, 0, true, u"", u"Windows 95"},          {1, 4, 10, true, u" A", u"Windows 98 SE"},
               {1, 4, 10, true, u" B", u"Windows 98"},       {1, 4, 90, true, u"", u"Windows ME"},
               {2, 4, 0, true, u"", u"Windows NT"},          {2, 5, 1, true, u"", u"Windows XP"},
               {2, 6, 1, true, u"", u"Windows 7"},           {2, 6, 1, false, u"", u"Windows Server 2008R2"},
               {2, 6, 2, false, u"", u"Windows Server 2012"}, {2, 10, 0, true, u"", u"Unknown"}};
  for (const auto& c : cases)
    EXPECT_EQ(WindowsVersionName(c.platform, c.major, c.minor, c.workstation, c.servicePack), c.name);
}

TEST(GridSetup, ReadOnlyAndTheSwitchesGiveTheViewsOptions) {
  TDxGridSetup setup;
  setup.CanIns = true;
  setup.CanDel = true;
  setup.Infotext = u"Andmed puuduvad";
  const TGridViewOptions editable = SetupGridView(false, setup);
  EXPECT_TRUE(editable.editing && editable.appending && editable.deleting && editable.enterMovesToNextCell);
  EXPECT_FALSE(editable.incrementalSearch || editable.postPendingEdits);
  EXPECT_EQ(editable.newItemRowHint, u"Andmed puuduvad");
  EXPECT_EQ(editable.filterRowHint, u"Sellel real sisesta filtreerimistingimusi");
  // The same setup still allows inserting and deleting, so this shows that read-only overrides
  // both switches. Incremental search and posting of pending edits go the opposite way and come on
  // only here.
  const TGridViewOptions readOnly = SetupGridView(true, setup);
  EXPECT_FALSE(readOnly.editing || readOnly.appending || readOnly.deleting || readOnly.enterMovesToNextCell);
  EXPECT_TRUE(readOnly.incrementalSearch && readOnly.postPendingEdits);
  EXPECT_EQ(BandAlternateCaption(u"Võõrkeeles", u"Tõlge"), u"Võõrkeeles (Tõlge)");
  EXPECT_EQ(BandAlternateCaption(u"Võõrkeeles", u""), u"Võõrkeeles");
}
