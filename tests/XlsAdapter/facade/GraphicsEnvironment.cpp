// Opening a package measures the digits of the workbook's default font when a sheet states no
// default column width (and its row height when it states no default row height): the loaders here
// run with the graphics back end the program registers at start.
#include "Core/graphics/GraphicsTestSupport.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kGraphics =
    ::testing::AddGlobalTestEnvironment(new Vexilo::Testing::TProjectFontsEnvironment);
}  // namespace
