// Cells, rows, columns, names and merged cells through the older reading component, on real files
// where python3-openpyxl (or the package's own XML) shows what they hold.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;
using Vexilo::testing::PythonOver;
using Vexilo::testing::RealFixture;

namespace {

using OlderSheetTest = Vexilo::testing::TOlderComponentTest;

// Both corners are written even for one cell, so a lone E5 gives "E5:E5". A caller can thus tell
// an unmerged cell from a block by its text.
std::string MergedRangeText(const UVxlMessages::TXlsCellRange& r) {
  return ToUtf8(UVxlMessages::EncodeColumnLetters(r.Left)) + std::to_string(r.Top) + ":" +
         ToUtf8(UVxlMessages::EncodeColumnLetters(r.Right)) + std::to_string(r.Bottom);
}

}  // namespace

TEST_F(OlderSheetTest, MergedCellsOfARealFileAndOfOurOwn) {
  const std::string fixture = RealFixture("xlsxwriter/merge_range01.xlsx");
  import_.OpenFile(FromUtf8(fixture));
  std::string ours;
  // The list counts from 0. The ranges are joined into one string, a line each as Python's print
  // writes them, so their order and number must agree with openpyxl, not just the set of ranges.
  for (int32_t i = 0; i < import_.CellMergedListCount(); ++i) ours += MergedRangeText(import_.CellMergedList(i)) + "\n";
  EXPECT_EQ(ours, PythonOver(fixture, "for r in openpyxl.load_workbook(sys.argv[1]).active.merged_cells.ranges: print(r.coord)"));
  EXPECT_EQ(MergedRangeText(import_.CellMergedBounds(2, 3)), "B2:D2");  // inside the block
  EXPECT_EQ(MergedRangeText(import_.CellMergedBounds(5, 5)), "E5:E5");  // not merged: the cell itself

  // Arguments run top, left, bottom, right, so 10, 1, 11, 3 is A10:C11.
  import_.MergeCells(10, 1, 11, 3);
  // This is the fixture's block B2:D2, named by its exact corners. With it gone the new block is
  // the one entry left and moves to index 0, where the next checks look for it.
  import_.UnMergeCells(2, 2, 2, 4);
  EXPECT_EQ(import_.CellMergedListCount(), 1);
  EXPECT_EQ(MergedRangeText(import_.CellMergedList(0)), "A10:C11");
  EXPECT_EQ(PythonOver(SaveXlsx("merged.xlsx"),
                   "print(openpyxl.load_workbook(sys.argv[1]).active.merged_cells.ranges[0].coord)"),
            "A10:C11\n");
}

TEST_F(OlderSheetTest, RunsOfRichTextCountFromOneAndNameTheirFonts) {
  const std::string fixture = RealFixture("xlsxwriter/rich_string01.xlsx");
  import_.OpenFile(FromUtf8(fixture));
  // The runs as the package's shared strings hold them: first character (from 1) and bold.
  const std::string expected = PythonOver(fixture, R"(import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/sharedStrings.xml'))
for si in root.findall('m:si', ns):
  at = 1
  for r in si.findall('m:r', ns):
    if r.find('m:rPr', ns) is not None: print(at, r.find('m:rPr/m:b', ns) is not None)
    at += len(r.find('m:t', ns).text))");
  std::ostringstream ours;
  // Cells are walked row by row, while the script walks the shared strings in table order. The two
  // texts agree only for a file whose rich strings are stored in the order its cells use them,
  // each used once.
  for (int32_t row = 1; row <= import_.MaxRow(); ++row)
    for (int32_t col = 1; col <= import_.MaxCol(); ++col) {
      UVxlMessages::TXlsCellValue value;
      UVxlMessages::TRTFRunList runs;
      import_.GetCellValueWithRuns(row, col, value, runs);
      // A run holds only a font index, so bold is looked up in the font list by its style bit.
      // True and False are spelled as Python prints them.
      for (const UVxlMessages::TRTFRun& run : runs)
        ours << run.FirstChar << " " << ((import_.FontList(run.FontIndex).Style & UVxlFormats::flsBold) ? "True" : "False")
             << "\n";
    }
  EXPECT_EQ(ours.str(), expected);
  // Without this, a fixture with no formatted runs would pass by comparing two empty texts.
  EXPECT_NE(expected, "");

  // Runs written back make a rich text that reads the same.
  UVxlMessages::TXlsCellValue text{TVariant::FromString(u"tere maailm"), 0, false};
  // Each run is a first character and a font index. In "tere maailm" character 5 is the space, so
  // the run at 6 starts at the "m". Its font is added from font 0's own description, so the two
  // runs look alike, and the check below needs them to stay two.
  import_.GetWorkbook()->AssignCellValueX2(20, 1, text, {{1, 0}, {6, uint16_t(import_.AddFont(import_.FontList(0)))}});
  UVxlMessages::TXlsCellValue back;
  UVxlMessages::TRTFRunList backRuns;
  import_.GetCellValueWithRuns(20, 1, back, backRuns);
  EXPECT_EQ(back.Value.ToText(), u"tere maailm");
  // Stops the test here on a wrong count, since the next line reads the second run.
  ASSERT_EQ(backRuns.size(), 2u);
  EXPECT_EQ(backRuns[1].FirstChar, 6);
}

TEST_F(OlderSheetTest, ColByIndexChecksItsIndexAgainstTheRow) {
  import_.NewFile(1);
  // Only columns 3 and 7 of row 2 are filled, so index 1 stands for column 3 and index 2 for
  // column 7. Both ends just outside, 0 and 3, must raise an error naming the range 1-2.
  import_.SetCellValue(2, 3, TVariant::FromDouble(1));
  import_.SetCellValue(2, 7, TVariant::FromDouble(2));
  const struct {
    int32_t index;
    std::u16string result;
  } cases[] = {
      {0, u"The index \"0\" of the property \"ColByIndex\" is not in the range 1-2"},
      {3, u"The index \"3\" of the property \"ColByIndex\" is not in the range 1-2"},
      {1, u"3"},
      {2, u"7"},
  };
  for (const auto& c : cases) {
    std::u16string result;
    const std::u16string message = PlatformMessage([&] { result = IntToString(import_.ColByIndex(2, c.index)); });
    // One expected text serves both outcomes: the column number when the call returned, otherwise
    // the message of the error it raised.
    EXPECT_EQ(message == u"(nothing raised)" ? result : message, c.result) << c.index;
  }
  EXPECT_EQ(import_.ColIndexCount(2), 2);
  // The reverse of ColByIndex: column 7 is the second used cell of the row.
  EXPECT_EQ(import_.ColIndex(2, 7), 2);
  EXPECT_TRUE(import_.IsEmptyRow(5));
}

TEST_F(OlderSheetTest, RowsColumnsSheetsAndNamesChangeAsTheWorkbookDoes) {
  import_.NewFile(1);
  import_.SetCellValue(1, 1, TVariant::FromString(u"üks"));
  import_.AssignCellFormulaX(1, 2, u"=A1&\"!\"", TVariant());
  EXPECT_TRUE(import_.IsFormula(1, 2));
  EXPECT_EQ(import_.CellFormula(1, 2), u"=A1&\"!\"");
  // The copies land in rows 3 and 4, leaving row 2 empty. Deleting row 2 below then brings them to
  // rows 2 and 3, which is why the saved sheet shows three filled rows in a run.
  import_.InsertAndCopyRows(1, 1, 3, 2);  // two copies of row 1 before row 3
  import_.InsertAndCopyCols(1, 1, 1, 1);  // a copy of column A before it
  import_.DeleteRows(2, 1);
  import_.DeleteCols(5, 0);  // no columns: nothing
  import_.SetRowOutlineLevel(2, 3, 1);
  // The empty sheet goes in front, so the filled one becomes number 2. It has to be made active by
  // that number before the renaming, or the new sheet would get the name.
  import_.InsertEmptySheets(1, 1);
  import_.SetActiveSheet(2);
  import_.SetActiveSheetName(u"Andmed");
  // The formula refers to the sheet by the name it was given just above.
  UVxlMessages::TXlsNamedRange name{u"Tabel", u"=Andmed!$A$1:$C$3", 0, 0};
  import_.SetNamedRange(name);
  EXPECT_EQ(import_.RangeCount(), 1);
  EXPECT_EQ(import_.GetRowOutlineLevel(3), 1);
  EXPECT_EQ(import_.SheetCount(), 2);
  EXPECT_EQ(PythonOver(SaveXlsx("structure.xlsx"), R"(wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames)
ws = wb['Andmed']
for row in ws.iter_rows(min_row=1, max_row=4, max_col=3): print([c.value for c in row])
print(ws.row_dimensions[2].outline_level, ws.row_dimensions[3].outline_level, ws.row_dimensions[4].outline_level)
print(wb.defined_names['Tabel'].attr_text))"),
            "['Sheet2', 'Andmed']\n"
            "['üks', 'üks', '=B1&\"!\"']\n"  // the copy of column A pushed the formula to C
            "['üks', 'üks', '=B2&\"!\"']\n"  // the copies of row 1, moved up by the deleted row 2
            "['üks', 'üks', '=B3&\"!\"']\n"
            "[None, None, None]\n"
            "1 1 0\n"
            "Andmed!$A$1:$C$3\n");
}

TEST_F(OlderSheetTest, NamesByIndexAndTheColumnBoundsTheyGive) {
  import_.NewFile(1);
  UExcelAdapter::TExcelFile& older = *import_.GetWorkbook();
  UVxlMessages::TXlsNamedRange name{u"Veerud", u"=Sheet1!$C$2:$E$4", 0, 0};
  import_.SetNamedRange(name);
  ASSERT_EQ(older.GetExcelNameCount(), 1);
  EXPECT_EQ(older.GetRangeName(1), u"Veerud");
  // The order is top row, bottom row, first column, last column, sheet: C2:E4 on sheet 1 gives 2,
  // 4, 3, 5, 1.
  EXPECT_EQ(std::vector<int32_t>({older.GetRangeR1(1), older.GetRangeR2(1), older.GetRangeC1(1), older.GetRangeC2(1),
                                  older.GetRangeSheet(1)}),
            std::vector<int32_t>({2, 4, 3, 5, 1}));

  // Offset 0 of the bounds is the name's first column.
  import_.SetCellValue(2, 3, TVariant::FromString(u"C2"));
  import_.SetCellValue(3, 5, TVariant::FromString(u"E3"));
  // From here the older reader counts columns from the name's first one, C. Offset 0 is column 3,
  // and offset 2 in the read of row 3 below is column 5, the cell E3.
  older.SetBounds(1);
  EXPECT_EQ(older.GetFirstColumn(), 3);
  EXPECT_EQ(older.GetCellData(2, 0).ToText(), u"C2");
  UVxlMessages::TXlsCellValue value;
  UVxlMessages::TRTFRunList runs;
  older.GetCellDataX2(3, 2, value, runs);
  EXPECT_EQ(value.Value.ToText(), u"E3");
  // The count is the width of the bounds, 5 - 3 + 1, although E3 is the one filled cell of the
  // row.
  EXPECT_EQ(older.CellCount(3), 3);  // C..E
  // Row 4 lies within the name's rows 2 to 4, but the last filled row is 3, so the count is 0 and
  // not the width.
  EXPECT_EQ(older.CellCount(4), 0);  // past the last used row

  // A bound set replaces the formula text: the bounds define the name in the saved file.
  older.SetRangeR2(1, 9);
  // Only the bottom row and the first column are changed. The top row 2 and last column E keep
  // their values, so C2:E4 becomes A2:E9.
  older.SetRangeC1(1, 1);
  EXPECT_EQ(PythonOver(SaveXlsx("names.xlsx"), "print(openpyxl.load_workbook(sys.argv[1]).defined_names['Veerud'].attr_text)"),
            "Sheet1!$A$2:$E$9\n");
}
