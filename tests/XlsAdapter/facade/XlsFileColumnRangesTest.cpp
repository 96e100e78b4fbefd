// Column widths and hidden columns set over a span of columns, the column runs a sheet hands out,
// and column settings copied from a sheet of another workbook, read back from saved files by
// openpyxl and xlrd.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

int32_t BoldFormat(TXlsFile& workbook) {
  TVxlFormat bold = workbook.GetFormat(0);
  bold.Font.Style = TVxlFontStyles::Bold;
  return workbook.AddFormat(bold);
}

// Columns first..last as "width/h/b " (h: hidden, b: a bold column format; "." where not).
std::string Columns(TXlsFile& workbook, int32_t first, int32_t last) {
  std::string text;
  for (int32_t col = first; col <= last; ++col) {
    const int32_t xf = workbook.GetColFormat(col);
    const bool bold = xf >= 0 && workbook.GetFormat(xf).Font.Style == TVxlFontStyles::Bold;
    text += std::to_string(workbook.GetColWidth(col)) + (workbook.GetColHidden(col) ? "h" : ".") + (bold ? "b" : ".") +
            " ";
  }
  return text;
}

// The same columns as openpyxl and xlrd read them from the saved files (openpyxl's widths in
// characters times 256, rounded; columns without settings are left out).
constexpr const char* kOpenpyxlColumns = R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cols = {}
for d in ws.column_dimensions.values():
    for c in range(d.min, d.max + 1):
        cols[c] = '%d%s%s' % (round(d.width * 256), 'h' if d.hidden else '.', 'b' if d.font and d.font.b else '.')
print(' '.join(cols.get(c, '-') for c in range(1, 11))))";

constexpr const char* kXlrdColumns = R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
def bold(i): return book.font_list[book.xf_list[i.xf_index].font_index].weight == 700
print(' '.join('%d%s%s' % (i.width, 'h' if i.hidden else '.', 'b' if bold(i) else '.') if i else '-'
               for i in (sh.colinfo_map.get(c) for c in range(10)))))";

// Columns 1..10 saved as .xlsx read by openpyxl, then saved as .xls read by xlrd.
std::string SavedColumns(TXlsFile& workbook) {
  TTempFolder folder;
  const std::string xlsx = folder.File("cols.xlsx"), xls = folder.File("cols.xls");
  workbook.SaveFile(FromUtf8(xlsx), TFileFormats::Automatic);
  workbook.SaveFile(FromUtf8(xls), TFileFormats::Automatic);
  return RunPython(xlsx, kOpenpyxlColumns) + RunPython(xls, kXlrdColumns);
}

TEST(XlsFileColumnRanges, WidthAndHiddenOverASpanKeepEachColumnsFormat) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  const int32_t standard = workbook.GetDefaultColWidth();
  const int32_t bold = BoldFormat(workbook);
  workbook.SetColFormat(3, bold, false);
  workbook.SetColWidth(5, 0);
  workbook.SetColHidden(5, true);

  workbook.SetColWidthInRange(2, 4, 4000);  // splits nothing it does not cover; C keeps its format
  workbook.SetColHiddenInRange(4, 6, true);  // D keeps its width, F gets a run of the default width
  workbook.SetColHiddenInRange(5, 5, false);  // E had width 0: shown, it takes the default width
  workbook.SetColHiddenInRange(8, 9, false);  // showing columns without runs makes none
  const std::string s = std::to_string(standard);
  EXPECT_EQ(Columns(workbook, 1, 9),
            s + ".. 4000.. 4000.b 4000h. " + s + ".. " + s + "h. " + s + ".. " + s + ".. " + s + ".. ");
  EXPECT_EQ(workbook.GetColumnBlocks(1, 8, 9).size(), 0u);

  const std::string saved = "- 4000.. 4000.b 4000h. " + s + ".. " + s + "h. - - - -\n";
  EXPECT_EQ(SavedColumns(workbook), saved + saved);

  struct Case {
    std::function<void()> call;
    const char* error;
  } refused[] = {
      {[&] { workbook.SetColWidthInRange(0, 3, 100); }, "Vxl 4"},
      {[&] { workbook.SetColWidthInRange(1, 16385, 100); }, "Vxl 4"},
      {[&] { workbook.SetColHiddenInRange(16385, 2, true); }, "Vxl 4"},
      {[&] { workbook.GetColumnBlocks(2, 1, 3); }, "Xls 34"},
      {[&] { workbook.GetColumnBlocks(1, 1, 0); }, "Vxl 4"},
  };
  for (const Case& c : refused) EXPECT_EQ(EngineErrorOf(c.call), c.error);
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.SetColHiddenInRange(1, 2, true); }), "Vxl 2");
}

TEST(XlsFileColumnRanges, ColumnBlocksAreWholeRunsTouchingTheSpan) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.SetColWidthInRange(2, 5, 3000);
  workbook.SetColWidthInRange(8, 16384, 5000);
  struct Case {
    int32_t first, last;
    std::string expected;  // "first-last:width" of each block
  } cases[] = {
      {1, 1, ""},
      {3, 4, "2-5:3000 "},  // the run that holds column 3, whole
      {5, 8, "2-5:3000 8-16384:5000 "},
      {6, 7, ""},
      {16384, 16384, "8-16384:5000 "},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const TColumnBlock& block : workbook.GetColumnBlocks(1, c.first, c.last))
      text += std::to_string(block.First) + "-" + std::to_string(block.Last) + ":" + std::to_string(block.Width) + " ";
    EXPECT_EQ(text, c.expected) << c.first << ".." << c.last;
  }
}

TEST(XlsFileColumnRanges, CopyColumnsFromAnotherWorkbookCarriesWidthsOptionsAndFormats) {
  TXlsFile source;
  source.NewFile(2, 0);
  source.SetActiveSheet(2);
  source.SetColWidth(2, 3000);
  source.SetColHidden(3, true);
  source.SetColFormat(4, BoldFormat(source), false);
  source.SetActiveSheet(1);

  TXlsFile dest;
  dest.NewFile(1, 0);
  // A format of its own first, so that the bold format gets another index here.
  TVxlFormat italic = dest.GetFormat(0);
  italic.Font.Style = TVxlFontStyles::Italic;
  dest.AddFormat(italic);
  dest.SetColWidthInRange(6, 10, 9000);
  // Source columns 2..5 (5 has no run) to 6..9: column 9 loses its width, 10 keeps it.
  dest.CopyColumnsFrom(source, 2, 2, 6, 4);
  const int32_t standard = dest.GetDefaultColWidth();
  const std::string s = std::to_string(standard);
  EXPECT_EQ(Columns(dest, 5, 10), s + ".. 3000.. " + s + "h. " + s + ".b " + s + ".. 9000.. ");

  const std::string saved = "- - - - - 3000.. " + s + "h. " + s + ".b - 9000..\n";
  EXPECT_EQ(SavedColumns(dest), saved + saved);

  // Inside one workbook too; the source sheet and both first columns are checked.
  dest.CopyColumnsFrom(dest, 1, 6, 1, 3);
  EXPECT_EQ(Columns(dest, 1, 3), "3000.. " + s + "h. " + s + ".b ");
  EXPECT_EQ(EngineErrorOf([&] { dest.CopyColumnsFrom(source, 3, 1, 1, 1); }), "Xls 34");
  EXPECT_EQ(EngineErrorOf([&] { dest.CopyColumnsFrom(source, 1, 0, 1, 1); }), "Vxl 4");
  EXPECT_EQ(EngineErrorOf([&] { dest.CopyColumnsFrom(source, 1, 1, 16385, 1); }), "Vxl 4");
}

}  // namespace
}  // namespace Vexilo
