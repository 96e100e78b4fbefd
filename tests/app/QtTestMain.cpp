// GoogleTest's main for the window tests: the tests run inside the application object.
#include <gtest/gtest.h>

#include "gui/TabrovikApplication.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Without a platform named (listing the tests, a plain run) the windows need no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Tabrovik::TTabrovikApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
