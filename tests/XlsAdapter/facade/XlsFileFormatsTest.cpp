// Cell, block, row and column formats and named styles through the workbook object, read back from
// saved files by openpyxl and xlrd.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/DifferentialMasks.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

// Formats are applied to cells, blocks, whole rows and whole columns, then read back through the
// workbook and, for several tests, from saved .xlsx and .xls files. A TVxlFormat holds the values
// and a TVxlApplyFormat mask says which of them count, so ThickBox() is paired with BorderMask()
// or FillMask(). AddFormat turns a format into an index, GetFormat turns the index back, and
// cells, rows and columns answer with such an index, or -1 where they have none. Sides() and two
// Python scripts draw the same picture of the borders, so one expected string checks the workbook
// and both files.
TVxlApplyFormat BorderMask(bool left, bool right, bool top, bool bottom) {
  TVxlApplyFormat mask;
  // Active is set whatever the four sides are: the "fill and borders" case passes four times false
  // and still expects borders.
  mask.Borders.Active = true;
  mask.Borders.Left = left;
  mask.Borders.Right = right;
  mask.Borders.Top = top;
  mask.Borders.Bottom = bottom;
  return mask;
}

// Carries borders and a fill together, so that applying it under a mask for one of them shows
// whether the other is left alone. InitDefault comes first because the lines after it set just a
// few of the fields.
TVxlFormat ThickBox() {
  TVxlFormat format;
  format.InitDefault();
  for (TVxlOneBorder* side : {&format.Borders.Left, &format.Borders.Right, &format.Borders.Top,
                              &format.Borders.Bottom})
    side->Style = TVxlBorderStyle::Thick;
  format.FillPattern.Pattern = TVxlPatternStyle::Solid;
  // The bytes are alpha, red, green and blue, so this is opaque yellow. A solid pattern is painted
  // in its foreground colour, which is why FgColor is set.
  format.FillPattern.FgColor = TExcelColor::FromArgb(0xFFFFFF00);
  return format;
}

// Leaves the border part of the mask as constructed, so borders in the applied format are ignored.
TVxlApplyFormat FillMask() {
  TVxlApplyFormat mask;
  mask.FillPattern.Pattern = mask.FillPattern.FgColor = true;
  return mask;
}

// The sides with a border of each cell of B2:D4 as "LRTB" letters, "-" for none, "." for no cell.
std::string Sides(TXlsFile& workbook) {
  // Each cell's entry ends in a space and each row in "| ", so expected strings end in a space
  // too. The letters come in the fixed order L, R, T, B, which the Python scripts repeat: a top
  // right corner reads "RT", not "TR".
  std::string text;
  for (int32_t row = 2; row <= 4; ++row) {
    for (int32_t col = 2; col <= 4; ++col) {
      const int32_t xf = workbook.GetCellFormat(row, col);
      // This test has to come before GetFormat, which accepts -1 and answers with a format instead
      // of failing; a position without a cell would then look like a cell without borders.
      if (xf < 0) {
        text += ". ";
        continue;
      }
      const TVxlBorders b = workbook.GetFormat(xf).Borders;
      std::string cell;
      if (b.Left.Style != TVxlBorderStyle::None) cell += 'L';
      if (b.Right.Style != TVxlBorderStyle::None) cell += 'R';
      if (b.Top.Style != TVxlBorderStyle::None) cell += 'T';
      if (b.Bottom.Style != TVxlBorderStyle::None) cell += 'B';
      // A cell that exists but has no border gives "-", which keeps it apart from the "." of a
      // position without a cell.
      text += (cell.empty() ? "-" : cell) + " ";
    }
    text += "| ";
  }
  return text;
}

// The same picture as openpyxl reads it from the saved package (no cell: ".").
constexpr const char* kOpenpyxlSides = R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = ''
for row in range(2, 5):
    for col in range(2, 5):
        c = ws._cells.get((row, col))
        if c is None:
            out += '. '
            continue
        b = c.border
        s = ''.join(k for k, side in (('L', b.left), ('R', b.right), ('T', b.top), ('B', b.bottom)) if side.style)
        out += (s or '-') + ' '
    out += '| '
print(out))";

// And as xlrd reads the .xls (formatting_info): the line style of each side of the cell's XF.
constexpr const char* kXlrdSides = R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
out = ''
for row in range(1, 4):
    for col in range(1, 4):
        if row >= sh.nrows or col >= sh.row_len(row) or sh.cell_type(row, col) == xlrd.XL_CELL_EMPTY:
            out += '. '
            continue
        b = book.xf_list[sh.cell_xf_index(row, col)].border
        s = ''.join(k for k, v in (('L', b.left_line_style), ('R', b.right_line_style), ('T', b.top_line_style), ('B', b.bottom_line_style)) if v)
        out += (s or '-') + ' '
    out += '| '
print(out))";

TEST(XlsFileFormatsTest, ExteriorBordersTouchOnlyTheEdgeCellsAndSurviveBothFormats) {
  struct TCase {
    const char* Name;
    TVxlApplyFormat Mask;
    const char* Expected;
  };
  // In the first case B2 is the top left corner and gets "LT", C2 lies on the top edge and gets
  // "T", D2 gets "RT", and C3 in the centre is not created. With the top and left sides alone, C3,
  // D3, C4 and D4 touch no masked edge and stay without cells, which gives "L . . " for the last
  // two rows.
  const TCase cases[] = {
      // Borders only: the eight edge cells get their own sides, the centre stays without a cell.
      {"borders", BorderMask(true, true, true, true), "LT T RT | L . R | LB B RB | "},
      {"top and left only", BorderMask(true, false, true, false), "LT T T | L . . | L . . | "},
      // With the fill too, every cell is written, the sides by position whatever the mask's sides.
      {"fill and borders", [] {
         // Starts from the fill mask and replaces its border part, so the fill stays masked while
         // Active is true and no side is. The centre cell now exists for its fill and reads "-".
         TVxlApplyFormat mask = FillMask();
         mask.Borders = BorderMask(false, false, false, false).Borders;
         return mask;
       }(),
       "LT T RT | L - R | LB B RB | "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    // The last argument asks for the borders to go around the block as a whole instead of around
    // each cell.
    workbook.ApplyFormatToRange(2, 2, 4, 4, ThickBox(), c.Mask, true);
    EXPECT_EQ(Sides(workbook), c.Expected);
    TTempFolder folder;
    workbook.Save(FromUtf8(folder.File("b.xlsx")));
    workbook.Save(FromUtf8(folder.File("b.xls")));
    // Python's print ends the line, hence the added newline.
    EXPECT_EQ(RunPython(folder.File("b.xlsx"), kOpenpyxlSides), std::string(c.Expected) + "\n");
    // The script counts rows and columns from 0, so its 1 to 3 are the 2 to 4 of Sides(). It
    // treats XL_CELL_EMPTY as no cell; a cell with a format but no value is of another type,
    // blank, and is kept.
    EXPECT_EQ(RunPython(folder.File("b.xls"), kXlrdSides), std::string(c.Expected) + "\n");
  }
}

TEST(XlsFileFormatsTest, AFillOverABlockAddsOneFormatAndWritesNothingTheSecondTime) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const int32_t before = workbook.GetFormatCount();
  workbook.ApplyFormatToRange(1, 1, 3, 3, ThickBox(), FillMask(), false);
  // Nine cells were formatted, yet they share one new entry, because equal formats get the same
  // index.
  EXPECT_EQ(workbook.GetFormatCount(), before + 1);
  const int32_t xf = workbook.GetCellFormat(2, 2);
  for (int32_t row = 1; row <= 3; ++row)
    for (int32_t col = 1; col <= 3; ++col) EXPECT_EQ(workbook.GetCellFormat(row, col), xf);
  EXPECT_EQ(workbook.GetFormat(xf).FillPattern.Pattern, TVxlPatternStyle::Solid);
  EXPECT_EQ(workbook.GetFormat(xf).Borders.Left.Style, TVxlBorderStyle::None);  // borders were not masked
  // Applying the same fill to cells that already have it leads to a format that exists, so the
  // count stays at before + 1.
  workbook.ApplyFormatToRange(1, 1, 3, 3, ThickBox(), FillMask(), false);
  EXPECT_EQ(workbook.GetFormatCount(), before + 1);
}

// Whole columns and rows take column and row formats: a cell per position would be a million cells.
TEST(XlsFileFormatsTest, WholeColumnsAndRowsGetColumnAndRowFormatsAndOnlyExistingCellsChange) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  // B5 lies within columns B:C, which are formatted below, and G5 outside them; both lie outside
  // row 4.
  workbook.SetCellValueKeepFormat(5, 2, TCellValue::CreateNumber(1));
  workbook.SetCellValueKeepFormat(5, 7, TCellValue::CreateNumber(2));
  TVxlFormat bold;
  bold.InitDefault();
  bold.Font.Style = TVxlFontStyles::Bold;
  const int32_t boldXF = workbook.AddFormat(bold);
  // 1048576 rows is the full height of a sheet, which makes this block whole columns. The 16384
  // columns of the next call are the full width and make it a whole row.
  workbook.SetCellFormatInRange(1, 2, 1048576, 3, boldXF);  // columns B:C
  workbook.ApplyFormatToRange(4, 1, 4, 16384, ThickBox(), FillMask(), false);  // row 4
  EXPECT_EQ(workbook.GetColFormat(2), boldXF);
  EXPECT_EQ(workbook.GetColFormat(3), boldXF);
  EXPECT_EQ(workbook.GetColFormat(4), -1);
  EXPECT_EQ(workbook.GetCellFormat(5, 2), boldXF);
  EXPECT_NE(workbook.GetCellFormat(5, 7), boldXF);
  EXPECT_EQ(workbook.GetCellFormat(1, 2), -1);  // no cell was made
  EXPECT_EQ(workbook.GetColCountInRow(4), 0);
  // Must be an ASSERT: with -1 the next line would read some other format and report a misleading
  // difference.
  const int32_t rowXF = workbook.GetRowFormat(4);
  ASSERT_GE(rowXF, 0);
  EXPECT_EQ(workbook.GetFormat(rowXF).FillPattern.Pattern, TVxlPatternStyle::Solid);
  // The count comes from the cells in row 5; the formatted row 4 lies above it.
  EXPECT_EQ(workbook.GetRowCount(), 5);

  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("w.xlsx")));
  workbook.Save(FromUtf8(folder.File("w.xls")));
  // openpyxl may fold neighbouring columns of equal settings into the entry of the first. The
  // script then prints where B's entry ends, so the 3 says that it covers column C as well.
  EXPECT_EQ(RunPython(folder.File("w.xlsx"), R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cd = ws.column_dimensions
print(cd['B'].font.b, cd['C'].font.b if 'C' in cd else cd['B'].max, ws.row_dimensions[4].fill.fill_type, ws.cell(5, 2).font.b, ws.cell(5, 7).font.b, ws.max_row))"),
            "True 3 solid True False 5\n");
  // xlrd counts from 0: colinfo_map 1 and 2 are columns B and C, rowinfo_map 3 is row 4, and the
  // cells (4, 1) and (4, 6) are B5 and G5. Weight 700 is bold and fill pattern 1 is solid.
  EXPECT_EQ(RunPython(folder.File("w.xls"), R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
bold = lambda xf: int(book.font_list[book.xf_list[xf].font_index].weight == 700)
print(bold(sh.colinfo_map[1].xf_index), bold(sh.colinfo_map[2].xf_index), book.xf_list[sh.rowinfo_map[3].xf_index].background.fill_pattern, bold(sh.cell_xf_index(4, 1)), bold(sh.cell_xf_index(4, 6))))"),
            "1 1 1 1 0\n");
}

TEST(XlsFileFormatsTest, RowAndColumnFormatsAndOptions) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  EXPECT_EQ(workbook.GetRowFormat(3), -1);
  EXPECT_EQ(workbook.GetColFormat(3), -1);
  workbook.SetRowFormat(3, -1, false);  // a row without a record gets none
  EXPECT_TRUE(workbook.IsEmptyRow(3));
  workbook.SetCellValueKeepFormat(3, 1, TCellValue::CreateNumber(1));
  // A3 was written before this call, so it takes over the column's format.
  workbook.ApplyColFormat(1, ThickBox(), FillMask(), true);
  EXPECT_FALSE(workbook.IsEmptyColumn(1));
  EXPECT_TRUE(workbook.IsEmptyColumn(2));
  EXPECT_EQ(workbook.GetCellFormat(3, 1), workbook.GetColFormat(1));
  EXPECT_EQ(workbook.GetCellFormat(4, 1), -1);  // the column's other cells do not exist
  // Rows and columns keep the hidden flag in different bits: 0x20 in the row options, 1 in the
  // column options.
  workbook.SetRowOptions(7, 0x20);
  EXPECT_TRUE(workbook.GetRowHidden(7));
  workbook.SetColOptions(5, 1);
  EXPECT_TRUE(workbook.GetColHidden(5));
  // Without formatted columns the count ends at column A, which holds the one cell. With them it
  // reaches column 5, which has options but no cell.
  EXPECT_EQ(workbook.GetColCountOnSheet(1, false), 1);
  EXPECT_EQ(workbook.GetColCountOnSheet(1, true), 5);

  struct TCheck {
    const char* Name;
    std::function<void()> Action;
    const char* Error;
  };
  // Rows, columns and sheets have their own error codes, and the limits are tried one step
  // outside: row 0 and 1048577, column 16385, sheets 0 and 2 of a workbook with one sheet.
  const TCheck checks[] = {
      {"row 0", [&] { workbook.GetRowFormat(0); }, "Vxl 3"},
      {"column 16385", [&] { workbook.SetColFormat(16385, 0, false); }, "Vxl 4"},
      {"sheet 2", [&] { workbook.GetRowFormatOnSheet(2, 1); }, "Xls 34"},
      {"sheet 0 of the column count", [&] { workbook.GetColCountOnSheet(0, true); }, "Xls 34"},
      {"block beyond the last row", [&] { workbook.SetCellFormatInRange(1, 1, 1048577, 1, 0); }, "Vxl 3"},
  };
  for (const TCheck& check : checks) EXPECT_EQ(EngineErrorOf(check.Action), check.Error) << check.Name;
  // A workbook on which neither NewFile nor an open has run refuses the call before the sheet
  // number matters.
  EXPECT_EQ(EngineErrorOf([] { TXlsFile().GetColCountOnSheet(1, false); }), "Vxl 2");
}

TEST(XlsFileFormatsTest, TheEffectiveFormatIsTheCellsElseTheRowsElseTheColumnsElseTheDefault) {
  TXlsFile workbook;
  workbook.NewFile(2, 0);
  // The three formats differ from the default in the number format text alone. That makes them
  // separate entries, and comparing this text later is enough to tell them apart.
  TVxlFormat format = workbook.GetDefaultFormatDef();
  format.Format = u"0.0";
  const int32_t ofCell = workbook.AddFormat(format);
  format.Format = u"0.00";
  const int32_t ofRow = workbook.AddFormat(format);
  format.Format = u"0.000";
  const int32_t ofCol = workbook.AddFormat(format);
  // All formatting goes on sheet 2, so that sheet 1 can show what a sheet without any gives.
  workbook.SetActiveSheet(2);
  workbook.SetColFormat(2, ofCol, false);
  workbook.SetRowFormat(3, ofRow, false);
  workbook.SetCellFormat(3, 3, ofCell);
  // B5 stands in a formatted column but is given the default format itself. A cell that exists
  // decides even then, so the result is 0 and not the column's index.
  workbook.SetCellValue(5, 2, TCellValue::CreateNumber(1), workbook.GetDefaultFormatId());
  struct TCase {
    int32_t Row, Col, Expected;
    const char* What;
  } cases[] = {
      {1, 1, 0, "nothing formatted"},
      {1, 2, ofCol, "the column's"},
      {3, 1, ofRow, "the row's"},
      {3, 2, ofRow, "the row's before the column's"},
      {3, 3, ofCell, "the cell's before the row's"},
      {5, 2, 0, "a cell of the default format before the column's"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    workbook.SetActiveSheet(2);
    EXPECT_EQ(workbook.GetCellEffectiveFormat(c.Row, c.Col), c.Expected);
    // The variant that returns a format must agree with the one that returns an index.
    EXPECT_EQ(workbook.GetCellEffectiveFormatDef(c.Row, c.Col).Format, workbook.GetFormat(c.Expected).Format);
    // By sheet, whichever sheet is active; the other sheet has nothing formatted.
    workbook.SetActiveSheet(1);
    EXPECT_EQ(workbook.GetCellEffectiveFormatOnSheet(2, c.Row, c.Col), c.Expected);
    EXPECT_EQ(workbook.GetCellEffectiveFormatDefOnSheet(2, c.Row, c.Col).Format, workbook.GetFormat(c.Expected).Format);
    EXPECT_EQ(workbook.GetCellEffectiveFormat(c.Row, c.Col), 0);
  }
  EXPECT_EQ(workbook.GetDefaultFormatDef().Font.Name, workbook.GetDefaultFont().Name);
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetCellEffectiveFormatOnSheet(3, 1, 1); }), "Xls 34");
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetCellEffectiveFormat(0, 1); }), "Vxl 3");
  EXPECT_EQ(EngineErrorOf([] { TXlsFile().GetCellEffectiveFormat(1, 1); }), "Vxl 2");
}

TEST(XlsFileFormatsTest, SetFormatReplacesAndRefusesKindsThatDiffer) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat format = ThickBox();
  const int32_t xf = workbook.AddFormat(format);
  workbook.SetCellFormat(1, 1, xf);
  format.Format = u"0.000";
  // The entry is replaced in place: A1 keeps its index and now shows the new number format.
  workbook.SetFormat(xf, format);
  EXPECT_EQ(workbook.GetFormat(workbook.GetCellFormat(1, 1)).Format, u"0.000");
  // Adding an equal format must find the replaced entry. A lookup still filed under the old
  // content would miss it and add a second one.
  EXPECT_EQ(workbook.AddFormat(format), xf);
  TVxlFormat style = format;
  style.IsStyle = true;
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetFormat(10000, style); }), "Vxl 5");
  // "none" is what EngineErrorOf returns when nothing was thrown, so index 0 takes this format.
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetFormat(0, style); }), "none");
  // Indexes start at 0, so the count itself is the first one out of range.
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetFormat(workbook.GetFormatCount(), format); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { workbook.AddFormat(style); }), "Vxl 147");
  EXPECT_EQ(workbook.GetFormat(-1).Font.Name, workbook.GetFormat(0).Font.Name);
}

TEST(XlsFileFormatsTest, NamedStylesAreSavedAndCellsShowTheirParent) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat style;
  style.InitDefault();
  style.Font.Style = TVxlFontStyles::Bold;
  style.Format = u"0.0%";
  // Both styles are created alike; one is deleted and the other renamed, so the saved files must
  // know "Ours" and neither of the earlier names.
  workbook.SetStyle(u"Mine", style);
  workbook.SetStyle(u"Gone", style);
  workbook.DeleteStyle(u"Gone");
  workbook.RenameStyle(u"Mine", u"Ours");
  // With true, GetStyle returns a cell format whose parent is the style. AddFormat needs that
  // form, as it refuses a format with IsStyle set (Vxl 147).
  const int32_t xf = workbook.AddFormat(workbook.GetStyle(u"Ours", true));
  workbook.SetCellValue(1, 1, TCellValue::CreateNumber(0.5), xf);
  EXPECT_EQ(workbook.GetFormat(xf).Parent, u"Ours");
  // The name is looked up without regard to case.
  EXPECT_EQ(workbook.GetStyle(u"ours", false).Format, u"0.0%");
  // The style itself, not a cell format based on it.
  const TVxlFormat definition = workbook.GetStyleDefinition(u"Ours");
  EXPECT_TRUE(definition.IsStyle);
  EXPECT_EQ(definition.Font.Style, TVxlFontStyles::Bold);
  EXPECT_FALSE(workbook.GetStyle(u"Ours", true).IsStyle);
  // A style the workbook lacks reads as the built-in style of that name.
  EXPECT_NE(workbook.GetStyle(u"Comma", false).Format.find(u"#,##0.00"), std::u16string::npos);

  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("s.xlsx")));
  workbook.Save(FromUtf8(folder.File("s.xls")));
  // The cell's style is looked up in the styles part itself: openpyxl counts named styles by
  // position and stumbles over style formats without a name.
  EXPECT_EQ(RunPython(folder.File("s.xlsx"), R"(import openpyxl, zipfile, xml.etree.ElementTree as ET
wb = openpyxl.load_workbook(sys.argv[1])
c = wb.active['A1']
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
styles = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml'))
names = {int(s.get('xfId')): s.get('name') for s in styles.find('m:cellStyles', ns)}
print(names.get(c._style.xfId), c.font.b, c.number_format, 'Gone' in wb.named_styles, 'Mine' in wb.named_styles, 'Ours' in wb.named_styles))"),
            "Ours True 0.0% False False True\n");
  // xlrd maps a style name to a pair: whether it is built in, here 0, and the index of its XF. The
  // cell's XF must name that index as its parent.
  EXPECT_EQ(RunPython(folder.File("s.xls"), R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
xf = book.xf_list[book.sheet_by_index(0).cell_xf_index(0, 0)]
ours = book.style_name_map['Ours']
print(ours[0], xf.parent_style_index == ours[1], book.format_map[xf.format_key].format_str, 'Gone' in book.style_name_map))"),
            "0 True 0.0% False\n");
}

TEST(XlsFileFormatsTest, StyleNamesAreCheckedAndBuiltInStylesAreRecognised) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat style;
  style.InitDefault();
  // Two styles are needed so that renaming one can collide with the other; the check below writes
  // "other" for "Other", so case does not avoid the collision.
  workbook.SetStyle(u"Mine", style);
  workbook.SetStyle(u"Other", style);
  struct TCheck {
    const char* Name;
    std::function<void()> Action;
    const char* Error;
  };
  // Some of these calls could fail for two reasons, and the code shows which is tested first: the
  // name of 256 characters belongs to no style either, but its length is reported (142) and not
  // its absence (143). "Good" was not created here and is still refused, because built-in names
  // are reserved.
  const TCheck checks[] = {
      {"empty name", [&] { workbook.SetStyle(u"", style); }, "Vxl 141"},
      {"256 characters", [&] { workbook.DeleteStyle(std::u16string(256, u'a')); }, "Vxl 142"},
      {"rename onto an existing name", [&] { workbook.RenameStyle(u"Mine", u"other"); }, "Vxl 144"},
      {"rename a missing style", [&] { workbook.RenameStyle(u"Nobody", u"Someone"); }, "Vxl 143"},
      {"rename to a built-in name", [&] { workbook.RenameStyle(u"Mine", u"Good"); }, "Vxl 145"},
      {"rename the Normal style", [&] { workbook.RenameStyle(u"Normal", u"Plain"); }, "Vxl 145"},
      {"delete a missing style", [&] { workbook.DeleteStyle(u"Nobody"); }, "Vxl 143"},
      {"delete a built-in style", [&] { workbook.DeleteStyle(u"Normal"); }, "Vxl 146"},
      {"style index 0", [&] { workbook.GetStyleName(0); }, "Vxl 143"},
  };
  for (const TCheck& check : checks) EXPECT_EQ(EngineErrorOf(check.Action), check.Error) << check.Name;

  struct TBuiltIn {
    const char16_t* Name;
    bool Found;
    int32_t Id, Level;
  };
  // Row and column levels share one id per kind, and the number in the name becomes the level:
  // "ColLevel_3" gives id 2 and level 3. "Percent" has no levels and gives 0.
  const TBuiltIn builtIns[] = {
      {u"RowLevel_1", true, 1, 1}, {u"ColLevel_3", true, 2, 3}, {u"", true, 0, 0},
      {u"Percent", true, 5, 0},    {u"Mine", false, 0, 0},
  };
  for (const TBuiltIn& b : builtIns) {
    // Starting at -1 shows that both values are written even when the name is not built in: "Mine"
    // returns false and sets them to 0.
    int32_t id = -1, level = -1;
    EXPECT_EQ(workbook.TryGetBuiltInStyleType(b.Name, id, level), b.Found) << ToUtf8(b.Name);
    EXPECT_EQ(id, b.Id) << ToUtf8(b.Name);
    EXPECT_EQ(level, b.Level) << ToUtf8(b.Name);
  }
  // The way back from id and level to the name: id 1 with level 2 gives "RowLevel_2", while Normal
  // has no levels and its name does not show the 1 passed.
  EXPECT_EQ(workbook.GetBuiltInStyleName(1, 2), u"RowLevel_2");
  EXPECT_EQ(workbook.GetBuiltInStyleName(0, 1), u"Normal");
  // Styles are counted from 1 up to and including GetStyleCount(). The flag takes the value of
  // IsStyle, so it ends up true when "Mine" is listed and also comes back as a style rather than a
  // cell format.
  bool foundMine = false;
  for (int32_t index = 1; index <= workbook.GetStyleCount(); ++index)
    if (workbook.GetStyleName(index) == u"Mine") foundMine = workbook.GetStyleByIndex(index).IsStyle;
  EXPECT_TRUE(foundMine);
}

}  // namespace
}  // namespace Vexilo
