// GoogleTest's main for the window tests: the tests run inside the application object.
#include <gtest/gtest.h>

#include "gui/TabrovikApplication.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Tabrovik::TTabrovikApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
