// Page breaks, the window, workbook options, the auto filter, dates of the 1904 system, headers and
// footers split into sections, and pictures and comment boxes placed from pixels, through the older
// reading component; saved files read back with python3-openpyxl.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"

using namespace Vexilo;
using Vexilo::testing::PythonOver;
using Vexilo::testing::RealFixture;

namespace {

using OlderSettingsTest = Vexilo::testing::TOlderComponentTest;

std::string Placement(const UVxlMessages::TImageProperties& p) {
  return std::to_string(p.Row1) + "/" + std::to_string(p.dy1) + " " + std::to_string(p.Row2) + "/" +
         std::to_string(p.dy2) + " " + std::to_string(p.Col1) + "/" + std::to_string(p.dx1) + " " +
         std::to_string(p.Col2) + "/" + std::to_string(p.dx2);
}

}  // namespace

TEST_F(OlderSettingsTest, HeadersAndFootersSplitIntoTheirSections) {
  const struct {
    const char16_t* text;
    const char16_t *left, *center, *right;
  } cases[] = {
      {u"abc", u"", u"abc", u""},                     // no section code: centred
      {u"&LA&RB", u"A", u"", u"B"},
      {u"&RX&LY", u"Y", u"", u"X"},                   // sections in any order
      {u"&Lleft&Cmid&Rright", u"left", u"mid", u"right"},
      {u"x&Ry", u"", u"x", u"y"},                     // the centre code put in front
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string left = u"?", center = u"?", right = u"?";
    TVexiloImport::FillPageHeaderFooter(c.text, left, center, right);  // no file needed
    EXPECT_EQ(left, c.left) << ToUtf8(c.text);
    EXPECT_EQ(center, c.center) << ToUtf8(c.text);
    EXPECT_EQ(right, c.right) << ToUtf8(c.text);
  }
}

TEST_F(OlderSettingsTest, DatesOfThe1904SystemAre1462DaysApart) {
  EXPECT_THROW(import_.ToOADate(40000), EPlatformError);  // no open file
  import_.NewFile(1);
  const struct {
    bool dates1904;
    double date, stored;
  } cases[] = {{true, 40000, 38538}, {false, 40000, 40000}, {true, 1462, 0}};
  for (const auto& c : cases) {
    import_.SetOptions1904Dates(c.dates1904);
    EXPECT_EQ(import_.ToOADate(c.date), c.stored);
    EXPECT_EQ(import_.FromOADate(c.stored), c.date);
  }
}

TEST_F(OlderSettingsTest, PageBreaksStandBeforeTheirRowOrColumn) {
  import_.NewFile(1);
  import_.InsertHPageBreak(5);
  import_.InsertHPageBreak(1);  // before the first row: nothing
  import_.InsertVPageBreak(3);
  EXPECT_TRUE(import_.HasHPageBreak(5));
  EXPECT_FALSE(import_.HasHPageBreak(1));
  EXPECT_FALSE(import_.HasHPageBreak(4));
  EXPECT_TRUE(Engine().HasHPageBreak(4));  // the engine's break is after row 4
  EXPECT_TRUE(import_.HasVPageBreak(3));
  EXPECT_EQ(PythonOver(SaveXlsx("breaks.xlsx"), R"(ws = openpyxl.load_workbook(sys.argv[1]).active
print([b.id for b in ws.row_breaks.brk], [b.id for b in ws.col_breaks.brk]))"),
            "[4] [2]\n");
  import_.DeleteHPageBreak(5);
  EXPECT_FALSE(import_.HasHPageBreak(5));
}

TEST_F(OlderSettingsTest, WindowOptionsAndAutoFilterReachTheSavedFile) {
  const std::string fixture = RealFixture("xlsxwriter/panes01.xlsx");
  import_.OpenFile(FromUtf8(fixture));
  int32_t row = 0, col = 0;
  import_.GetFrozenPanes(row, col);
  const std::string frozen = PythonOver(fixture, "print(openpyxl.load_workbook(sys.argv[1]).active.freeze_panes)");
  EXPECT_EQ(ToUtf8(UVxlMessages::EncodeColumnLetters(col)) + std::to_string(row) + "\n", frozen);

  import_.NewFile(1);
  import_.FreezePanes(3, 2);
  import_.SetShowGridLines(false);
  import_.SetSheetZoom(150);
  import_.SetOptions1904Dates(true);
  import_.SetOutlineSummaryRowsBelowDetail(false);
  UVxlMessages::TXlsCellRange filter;
  filter.Top = 2;
  filter.Left = 1;
  filter.Right = 3;
  filter.Bottom = 2;
  import_.SetAutoFilter(filter);
  EXPECT_TRUE(import_.HasAutoFilter());
  EXPECT_TRUE(import_.HasAutoFilter(2, 3));
  EXPECT_FALSE(import_.HasAutoFilter(2, 4));
  EXPECT_EQ(import_.GetAutoFilterRange(), filter);
  EXPECT_FALSE(import_.ShowGridLines());
  EXPECT_EQ(import_.SheetZoom(), 150);
  EXPECT_EQ(PythonOver(SaveXlsx("window.xlsx"), R"(wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(ws.freeze_panes, ws.sheet_view.showGridLines, ws.sheet_view.zoomScale, wb.epoch.year, ws.auto_filter.ref,
      ws.sheet_properties.outlinePr.summaryBelow))"),
            "B3 False 150 1904 A2:C2 False\n");
}

TEST_F(OlderSettingsTest, PicturesArePlacedFromPixelsWithoutDividingByZero) {
  import_.NewFile(1);
  // Columns of 56 pixels and rows of 20; column D hidden, row 6 of no height.
  for (int32_t col : {1, 2, 3, 4, 5, 6}) import_.SetColumnWidth(col, 2048);
  for (int32_t col = 280; col <= 300; ++col) import_.SetColumnWidth(col, 2048);
  for (int32_t row = 1; row <= 8; ++row) import_.SetRowHeight(row, 300);
  import_.GetWorkbook()->SetColumnHidden(4, true);
  import_.SetRowHeight(6, 0);
  import_.SetCellValue(6, 1, TVariant::FromDouble(1));  // a row with cells reads its own height
  const struct {
    int32_t row, col, dh, dw, height, width;
    const char* placement;  // rows then columns, each cell/offset
  } cases[] = {
      {1, 1, 0, 0, 0, 0, "1/0 1/0 1/0 1/0"},                 // nothing high ends where it starts
      {2, 2, 10, 28, 30, 84, "2/128 3/255 2/512 3/1024"},   // offsets in 1/255 and 1/1024, ties to even
      {1, 1, 0, 60, 0, 10, "1/0 1/0 2/73 2/256"},           // an offset past its column moves on
      {1, 4, 0, 0, 20, 56, "1/0 1/255 4/0 5/1024"},         // a hidden first column: offset 0
      {6, 1, 0, 0, 20, 0, "6/0 7/255 1/0 1/0"},             // a row of no height: offset 0
      {0, -2, 5, 5, 0, 0, "1/0 1/0 1/0 1/0"},               // before the sheet: its first cell
      {1, 290, 0, 0, 0, 616, "1/0 1/0 246/0 256/1024"},     // would end in column 300: 44 to the left
  };
  for (const auto& c : cases)
    EXPECT_EQ(Placement(import_.PicturePlacement(c.row, c.col, c.dh, c.dw, c.height, c.width)), c.placement)
        << c.row << "," << c.col;
}

TEST_F(OlderSettingsTest, ADefaultCommentBoxStartsAboveAndRightOfTheCell) {
  import_.NewFile(1);
  import_.MergeCells(2, 2, 2, 4);
  const struct {
    int32_t row, col;
    int32_t row1, col1;
  } cases[] = {
      {2, 6, 1, 7},   // a row above, a column to the right
      {1, 6, 1, 7},   // in row 1 the box starts in row 1
      {2, 2, 1, 5},   // right of the merged block B2:D2
  };
  for (const auto& c : cases) {
    const UVxlMessages::TImageProperties box = import_.DefaultCommentBox(c.row, c.col);
    EXPECT_EQ(box.Row1, c.row1) << c.row << "," << c.col;
    EXPECT_EQ(box.Col1, c.col1) << c.row << "," << c.col;
    EXPECT_GT(box.Col2, box.Col1);  // 130 pixels wide: more than one default column
  }
}
