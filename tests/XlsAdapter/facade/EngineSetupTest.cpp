#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "XlsAdapter/facade/EngineSetup.h"
#include "Core/text/FormatSettings.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/graphics/GraphicsFactory.h"

using namespace Vexilo;

TEST(EngineSetup, RunsOnceFromAnyThreadAndSwitchesTracingOn) {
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

TEST(EngineSetup, StepsRunInAscendingOrder) {
  const std::vector<int32_t> numbers = EngineSetupStepNumbers();
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());  // no number twice
}
