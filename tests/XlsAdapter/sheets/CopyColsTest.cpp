// Copying column settings between workbooks through the workbooks' column interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"

namespace Vexilo {
namespace {

// A workbook of one sheet whose columns are a column list; formats are kept by font size.
class TColumnsBook : public IColumnWorkbook {
 public:
  explicit TColumnsBook(int32_t defaultWidth) : Columns(true) { Columns.SetStandardWidth(defaultWidth); }
  TColInfoList Columns;
  std::vector<TVxlFormat> Formats{TVxlFormat()};

  std::vector<TColumnBlock> GetColumnBlocks(int32_t, int32_t first, int32_t last) const override {
    return Columns.GetColumnBlocks(first, last);
  }
  int32_t GetDefaultColWidth() const override { return Columns.GetDefaultColWidth(); }
  TVxlFormat GetFormat(int32_t xf) const override { return Formats.at(size_t(xf)); }
  int32_t AddFormat(const TVxlFormat& format) override {
    Formats.push_back(format);
    return int32_t(Formats.size()) - 1;
  }
};

// col:width:xf:options for columns 0..12 that have a run.
std::string RunsText(const TColInfoList& columns) {
  std::string text;
  for (int32_t col = 0; col <= 12; ++col)
    if (const TColInfo* info = columns.GetColInfo(col))
      text += (text.empty() ? "" : " ") + std::to_string(col) + ":" + std::to_string(info->Width) + ":" +
              std::to_string(info->XF) + ":" + std::to_string(info->Options);
  return text;
}

TEST(CopyCols, RunsMoveByTheOffsetAndGapsClearTheDestination) {
  TColumnsBook source(2340), destination(2340);
  source.Columns.AddColInfo(std::make_unique<TColInfo>(1, 2, 4000, 0, 0x0002, true));
  source.Columns.AddColInfo(std::make_unique<TColInfo>(4, 9, 2340, 0, 0x0001, true));  // default width, hidden
  for (int32_t col = 0; col <= 12; ++col)
    destination.Columns.AddColInfo(std::make_unique<TColInfo>(col, col, 999, 0, 0x0002, true));
  // Source columns 0..5 to 6..11: 6 (no source run) and 9 (column 3) cleared, 7-8 from 1-2, 10-11
  // from 4-5 (the run is cut to the copied columns); 12 and what lies before 6 untouched. Each run's
  // format is added to the destination (XFs 1 and 2).
  destination.Columns.CopyCols(source, destination, 0, 0, 6, 6);
  EXPECT_EQ(RunsText(destination.Columns),
            "0:999:0:2 1:999:0:2 2:999:0:2 3:999:0:2 4:999:0:2 5:999:0:2 7:4000:1:2 8:4000:1:2 10:2340:2:1 "
            "11:2340:2:1 12:999:0:2");
}

TEST(CopyCols, AWidthCountsAsTheUsersUnlessBothWorkbooksHaveItAsDefault) {
  const struct {
    const char* name;
    int32_t sourceDefault, destinationDefault, width;
    bool custom;
  } cases[] = {
      {"default of both", 2340, 2340, 2340, false},
      {"default of the source only", 2340, 3000, 2340, true},
      {"default of neither", 2340, 2340, 5000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TColumnsBook source(c.sourceDefault), destination(c.destinationDefault);
    source.Columns.AddColInfo(std::make_unique<TColInfo>(0, 0, c.width, 0, 0, true));
    destination.Columns.CopyCols(source, destination, 0, 0, 3, 1);
    ASSERT_NE(destination.Columns.GetColInfo(3), nullptr);
    EXPECT_EQ((destination.Columns.GetColInfo(3)->Options & ColInfoOptions::CustomWidth) != 0, c.custom);
  }
}

TEST(CopyCols, FormatsAreCarriedIntoAnotherWorkbookOnly) {
  TColumnsBook source(2340), destination(2340);
  TVxlFormat bold;
  bold.Font.Size20 = 400;
  source.Formats.push_back(bold);
  source.Columns.AddColInfo(std::make_unique<TColInfo>(0, 0, 3000, 1, 0, true));
  destination.Columns.CopyCols(source, destination, 0, 0, 0, 1);
  const int32_t xf = destination.Columns.GetColInfo(0)->XF;
  EXPECT_EQ(xf, 1);
  EXPECT_EQ(destination.Formats.at(1).Font.Size20, 400);

  // Within one workbook the XF is the same and no format is added.
  source.Columns.CopyCols(source, source, 0, 0, 5, 1);
  EXPECT_EQ(source.Columns.GetColInfo(5)->XF, 1);
  EXPECT_EQ(source.Formats.size(), 2u);
}

TEST(CopyCols, ARunToTheLastColumnStopsAtTheEndOfTheSheet) {
  TColumnsBook source(2340), destination(2340);
  source.Columns.AddColInfo(std::make_unique<TColInfo>(10, kColumnRunLimit, 3000, 0, 0, true));
  destination.Columns.CopyCols(source, destination, 0, 10, 16380, 100);
  EXPECT_EQ(destination.Columns.GetColInfo(16380)->Width, 3000);
  EXPECT_EQ(destination.Columns.GetColInfo(16383)->Width, 3000);
  // Nothing to copy for counts of 0 or negative columns.
  TColumnsBook empty(2340);
  destination.Columns.CopyCols(empty, destination, 0, -1, 16380, 5);
  destination.Columns.CopyCols(empty, destination, 0, 0, 16380, 0);
  EXPECT_EQ(destination.Columns.GetColInfo(16380)->Width, 3000);
}

}  // namespace
}  // namespace Vexilo
