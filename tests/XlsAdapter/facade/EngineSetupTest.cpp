#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "XlsAdapter/facade/EngineSetup.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/XlsFile.h"

using namespace Vexilo;

namespace {

// The first set-up of a process, from four threads at once, and a second call after it.
void ExpectFirstSetUp() {
  ASSERT_FALSE(EngineInitialized()) << "the engine was set up before the test";
  SetTraceEnabled(false);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([] { InitializeEngine(); });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(EngineInitialized());
  EXPECT_TRUE(TraceEnabled());
  EXPECT_TRUE(HasGraphicsFactory());  // row heights and column widths can be measured
  SetTraceEnabled(false);
  InitializeEngine();  // a second call does nothing
  EXPECT_FALSE(TraceEnabled());
  SetTraceEnabled(true);
  EXPECT_EQ(InvariantFormatSettings().Settings().DecimalSeparator, u'.');
}

// A program that uses the engine as a library and never calls InitializeEngine: its first workbook
// object sets the engine up, so worksheet functions calculate (they had all given #N/A while
// =1+2 gave 3).
void ExpectWorkbookObjectSetsTheEngineUp() {
  ASSERT_FALSE(EngineInitialized()) << "the engine was set up before the test";
  TXlsFile book;
  EXPECT_TRUE(EngineInitialized());
  book.NewFile(1, 0);
  const struct {
    const char16_t* Formula;
    double Result;
  } cases[] = {{u"=1+2", 3}, {u"=SUM(1,2)", 3}, {u"=IF(1>2,5,7)", 7}, {u"=ROUND(2.345,2)*100", 235}};
  int32_t row = 1;
  for (const auto& c : cases) book.SetCellFromText(row++, 1, c.Formula);
  book.RecalcForced();
  row = 1;
  for (const auto& c : cases) EXPECT_EQ(book.GetCellValueOnly(row++, 1).Result, TSingleFormulaValue::CreateNumber(c.Result));
}

// The set-up reads the current regional settings on a thread of its own while the program goes on:
// settings the program puts in place at once are the ones in force, not overwritten when the
// reading ends, and when they are taken away the settings read are the default locale's.
void ExpectCurrentSettingsReadAheadGiveWay() {
  ASSERT_FALSE(EngineInitialized()) << "the engine was set up before the test";
  InitializeEngine();
  {
    TScopedSystemFormatSettings estonian("et-EE");
    EXPECT_EQ(CopyCurrentFormatSettings(), RegionalSettingsForLocale("et-EE"));
    EXPECT_EQ(FormatWithArgs(u"{0}", {1234.5}), u"1234,5");
  }
  EXPECT_EQ(CopyCurrentFormatSettings(), DefaultLocaleSettings());
  InitializeEngine();  // does not read them again
  EXPECT_EQ(CopyCurrentFormatSettings(), DefaultLocaleSettings());
}

// Whether a shared object whose file name starts with the prefix is loaded in this process.
bool SharedObjectLoaded(const std::string& prefix) {
  struct TSearch {
    const std::string* Prefix;
    bool Found;
  } search{&prefix, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<TSearch*>(data);
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name.compare(0, s->Prefix->size(), *s->Prefix) == 0) s->Found = true;
        return 0;
      },
      &search);
  return search.Found;
}

// The drawing libraries are loaded by the first call that needs one, not at the program's start: a
// program that makes, saves and opens workbooks without drawing never loads them, and a font asked
// for then loads fontconfig, FreeType and HarfBuzz and measures as the library does.
void ExpectDrawingLibrariesLoadAtFirstUse() {
  const char* const drawing[] = {"libcairo.so", "libfontconfig.so", "libharfbuzz.so", "libtiff.so", "libjpeg.so",
                                 "libgif.so"};
  InitializeEngine();
  const std::string file = ::testing::TempDir() + "drawing_libraries_" + std::to_string(getpid()) + ".xlsx";
  {
    TXlsFile book;
    book.NewFile(1, 3);
    book.SetCellFromText(1, 1, u"=SUM(1,2)");
    book.Save(FromUtf8(file));
    TXlsFile read;
    read.Open(FromUtf8(file));
    EXPECT_EQ(read.GetCellValueOnly(1, 1).Result, TSingleFormulaValue::CreateNumber(3));
  }
  std::remove(file.c_str());
  for (const char* library : drawing) EXPECT_FALSE(SharedObjectLoaded(library)) << library;
  EXPECT_NEAR(CreateUIFont(u"Calibri", TUIFontStyle::Regular, 11)->MeasureString(u"0", 96), 7.43, 0.01);
  for (const char* library : {"libfontconfig.so", "libfreetype.so", "libharfbuzz.so"})
    EXPECT_TRUE(SharedObjectLoaded(library)) << library;
}

// The failures the checks report, one per line, caught instead of reported.
std::string FailuresOf(void (*checks)()) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter catcher(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    checks();
  }
  std::string text;
  for (int i = 0; i < results.size(); ++i) text += std::string(results.GetTestPartResult(i).message()) + "\n";
  return text;
}

// What the first call does shows only in a process where no other test has set the engine up yet: the checks run
// in a fresh run of this program for this test alone (the "threadsafe" style of death tests starts one), whichever
// tests this process ran before. The fresh run writes its failures where this test shows them.
void ExpectInAFreshProcess(void (*checks)()) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string failures = FailuresOf(checks);
        std::fputs(failures.c_str(), stderr);
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

TEST(EngineSetup, RunsOnceFromAnyThreadAndSwitchesTracingOn) { ExpectInAFreshProcess(ExpectFirstSetUp); }

TEST(EngineSetup, TheFirstWorkbookObjectSetsTheEngineUp) { ExpectInAFreshProcess(ExpectWorkbookObjectSetsTheEngineUp); }

TEST(EngineSetup, CurrentSettingsReadAheadGiveWayToTheProgramsOwn) {
  ExpectInAFreshProcess(ExpectCurrentSettingsReadAheadGiveWay);
}

TEST(EngineSetup, DrawingLibrariesLoadAtTheirFirstUse) { ExpectInAFreshProcess(ExpectDrawingLibrariesLoadAtFirstUse); }

TEST(EngineSetup, StepsRunInAscendingOrder) {
  const std::vector<int32_t> numbers = EngineSetupStepNumbers();
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());  // no number twice
}
