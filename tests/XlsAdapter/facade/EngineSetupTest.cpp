#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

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

TEST(EngineSetup, StepsRunInAscendingOrder) {
  const std::vector<int32_t> numbers = EngineSetupStepNumbers();
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());  // no number twice
}
