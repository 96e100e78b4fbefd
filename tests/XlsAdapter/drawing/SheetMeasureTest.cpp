// The rows of a sheet as anchors measure them: positions and the cell an amount away, found through
// running sums, agree with walking the rows one by one (hidden rows measuring 0, the search kept
// between the first row and the last).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "Core/drawing/UniformSheet.h"
#include "XlsAdapter/drawing/SheetMeasure.h"

namespace Vexilo {
namespace {

// Rows of 300 twips unless set; 0 for hidden ones.
class TRows final : public testing::UniformSheet {
 public:
  std::map<int32_t, int32_t> Heights;  // 0-based rows
  int32_t GetRowHeightOrZero(int32_t row, bool hidden) const override {
    return Heights.contains(row - 1) ? Heights.at(row - 1) : UniformSheet::GetRowHeightOrZero(row, hidden);
  }
};

// The cell an amount from the start of `start` and the offset in it, walking one row at a time.
void Walk(const TRows& rows, int32_t last, int32_t start, int64_t amount, int32_t& cell, int32_t& offset) {
  const auto size = [&](int32_t row) { return int64_t(rows.GetRowHeightOrZero(row + 1, true)) * 255; };
  int64_t begin = 0;
  cell = start;
  if (amount < 0) {
    while (begin > amount && cell > 0) begin -= size(--cell);
  } else {
    while (cell < last && begin + size(cell) <= amount) begin += size(cell++);
  }
  const int64_t height = size(cell) / 255;
  offset = height == 0 ? 0 : int32_t(std::clamp<int64_t>(int64_t(std::nearbyint(double(amount - begin) / double(height))), 0, 255));
}

TEST(SheetMeasure, LocatingARowAgreesWithWalkingTheRows) {
  TRows rows;
  rows.Heights = {{2, 600}, {3, 0}, {4, 0}, {7, 15}, {40, 0}};
  constexpr int32_t kLast = 60;
  struct Case {
    const char* what;
    int32_t start;
    int64_t amount;  // in 1/255 of a twip
  };
  const Case cases[] = {
      {"inside the start row", 1, 100 * 255},
      {"at the end of a row: the next one", 0, 300 * 255},
      {"over hidden rows to the row after them", 1, (300 + 600) * 255},
      {"into a tall row", 0, 700 * 255},
      {"a short row", 5, 650 * 255},
      {"far down", 0, 20000 * 255},
      {"past the last row: stays in the last", 10, 1000000 * 255},
      {"back from a row", 12, -700 * 255},
      {"back over hidden rows", 6, -650 * 255},
      {"back past the first row", 3, -5000 * 255},
      {"back from past the last row", kLast + 1, -900 * 255},
      {"nothing", 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t walkedCell = 0, walkedOffset = 0, cell = 0, offset = 0;
    Walk(rows, kLast, c.start, c.amount, walkedCell, walkedOffset);
    TSheetMeasure measure(&rows, kLast, 255);
    measure.Rows.Locate(c.start, c.amount, false, cell, offset);
    EXPECT_EQ(cell, walkedCell);
    EXPECT_EQ(offset, walkedOffset);
    // Where that cell and offset lie is where the walk was told to go, to within an offset step.
    if (cell < kLast && cell > 0 && measure.Rows.Size(cell) > 0) {
      EXPECT_NEAR(double(measure.Rows.Position(c.start, cell, offset)), double(c.amount), double(measure.Rows.Size(cell)) / 255);
    }
  }
}

TEST(SheetMeasure, PositionsSumTheRowsBetween) {
  TRows rows;
  rows.Heights = {{1, 0}, {2, 510}};
  TSheetMeasure measure(&rows, 100, 255);
  const struct {
    int32_t start, cell, offset;
    int64_t expected;
  } cases[] = {
      {0, 0, 0, 0},
      {0, 3, 0, (300 + 0 + 510) * 255},
      {0, 3, 128, (300 + 510) * 255 + 300 * 128},
      {3, 0, 0, -(300 + 510) * 255},
      {2, 2, 255, 510 * 255},
  };
  for (const auto& c : cases) EXPECT_EQ(measure.Rows.Position(c.start, c.cell, c.offset), c.expected) << c.start << " " << c.cell;
  // Without a sheet every row and column measures one unit of its offsets.
  TSheetMeasure uniform(nullptr, 100, 255);
  EXPECT_EQ(uniform.Rows.Position(0, 10, 0), 10 * 255);
  EXPECT_EQ(uniform.Cols.Position(0, 10, 512), 10 * 1024 + 512);
}

}  // namespace
}  // namespace Vexilo
