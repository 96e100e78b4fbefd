// Named styles in saved packages: every cell's style is found by its name in openpyxl, whose list
// of named styles counts only the style formats that have a name.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

TEST(XlsFileNamedStyles, EachCellOfASavedPackageNamesItsStyle) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  TVxlFormat style;
  style.InitDefault();
  style.Font.Style = TVxlFontStyles::Bold;
  workbook.SetStyle(u"Ours", style);
  const char16_t* names[] = {u"Ours", u"Normal", u"Comma", u"Percent", u"Ours"};
  for (int32_t row = 1; row <= 5; ++row)
    workbook.SetCellValue(row, 1, TCellValue::CreateNumber(row), workbook.AddFormat(workbook.GetStyle(names[row - 1], true)));
  TTempFolder folder;
  const std::string file = folder.File("styles.xlsx");
  workbook.SaveFile(FromUtf8(file), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(file, "import openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print([ws.cell(r, 1).style for r in range(1, 6)], ws['A1'].font.b)"),
            "['Ours', 'Normal', 'Comma', 'Percent', 'Ours'] True\n");
  TXlsFile again;
  again.Open(FromUtf8(file));
  for (int32_t row = 1; row <= 5; ++row) {
    const std::u16string parent = again.GetFormat(again.GetCellFormat(row, 1)).Parent;
    EXPECT_EQ(parent.empty() ? u"Normal" : parent, names[row - 1]) << row;
  }
}

// Binary files hold style formats without a name (the outline level styles): their cells are of
// the Normal style in the package, the others of the style xlrd names in the binary file.
TEST(XlsFileNamedStyles, ABinaryWorkbookSavedAsPackageKeepsTheStyleNamesOfItsCells) {
  for (const char* fixture : {"xlrd/xf_class.xls", "xlrd/Formate.xls", "xlrd/profiles.xls"}) {
    SCOPED_TRACE(fixture);
    const std::string cells = RunPython(RealFixture(fixture), R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
byxf = {xf: name for name, (builtin, xf) in book.style_name_map.items()}
sh = book.sheet_by_index(0)
out = []
for r in range(min(sh.nrows, 40)):
    for c in range(min(sh.ncols, 12)):
        if sh.cell_type(r, c) in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): continue
        out.append('%d,%d %s' % (r + 1, c + 1, byxf.get(book.xf_list[sh.cell_xf_index(r, c)].parent_style_index, 'Normal')))
print(len(out) > 0, ' '.join(out)))");
    ASSERT_EQ(cells.substr(0, 5), "True ") << cells;
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(fixture)));
    workbook.SetActiveSheet(1);
    TTempFolder folder;
    const std::string file = folder.File("saved.xlsx");
    workbook.SaveFile(FromUtf8(file), TFileFormats::Automatic);
    EXPECT_EQ(RunPython(file, R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = []
for row in ws.iter_rows(min_row=1, max_row=40, max_col=12):
    for c in row:
        if c.value is None: continue
        out.append('%d,%d %s' % (c.row, c.column, c.style))
print(len(out) > 0, ' '.join(out)))"),
              cells);
  }
}

}  // namespace
}  // namespace Vexilo
