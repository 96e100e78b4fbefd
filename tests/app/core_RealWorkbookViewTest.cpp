// The viewer over the engine's workbook object on real workbooks: every sheet, every text, the merged
// blocks and the row heights as the grid shows them, compared with what xlrd reads from the files.
#include <gtest/gtest.h>

#include <cmath>

#include "AppDoubles.h"
#include "Core/base/Utf.h"
#include "RealWorkbooks.h"
#include "TempFolder.h"
#include "core/ExcelViewer.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "core/XlsWorkbook.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

// One line per fact: S name (each sheet), T row col text, M top left bottom right, H row twips hidden.
const char kXlrdDump[] = R"(import sys, xlrd
out = sys.stdout.buffer
def say(*fields): out.write(("\t".join(str(f) for f in fields) + "\n").encode("utf-8"))
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    say("S", sheet.name)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT and cell.value.strip() and not any(ch in cell.value for ch in "\t\r\n"):
                say("T", r + 1, c + 1, cell.value)
    for rlo, rhi, clo, chi in sheet.merged_cells:
        say("M", rlo + 1, clo + 1, rhi, chi)
    for r, info in sorted(sheet.rowinfo_map.items()):
        if r < sheet.nrows:
            say("H", r + 1, info.height, int(info.hidden))
)";

class RealWorkbookViewTest : public ::testing::TestWithParam<const char*> {
 protected:
  // As the program does at start: fonts other than the common defaults are measured.
  static void SetUpTestSuite() { Vexilo::InitializeEngine(); }

  TExcelViewer viewer_{messages_, [] { return std::make_unique<TXlsWorkbook>(); }, [](TTolge&) { return false; }};
  TRecordingMessages messages_;
};

}  // namespace

TEST_P(RealWorkbookViewTest, SheetsTextsMergedBlocksAndRowHeightsAreThoseOfTheFile) {
  const std::string file = RealFixture(GetParam());
  const std::vector<std::string> facts = PythonLines(kXlrdDump, file);
  ASSERT_FALSE(facts.empty());
  ASSERT_NE(facts[0].rfind("ERROR", 0), 0u) << facts[0];
  ASSERT_TRUE(viewer_.OpenExcelFile(Vexilo::FromUtf8(file)));

  std::vector<std::u16string> names;
  for (const std::string& line : facts)
    if (line[0] == 'S') names.push_back(Vexilo::FromUtf8(Fields(line)[1]));
  EXPECT_EQ(viewer_.SheetNames(), names);

  int32_t sheet = -1;
  int32_t texts = 0;
  std::vector<TCellBlock> merged;
  auto checkMerged = [&] {
    if (sheet >= 0) {
      EXPECT_EQ(viewer_.Sheet().Merged(), merged) << "sheet " << sheet + 1;
    }
    merged.clear();
  };
  for (const std::string& line : facts) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "S") {
      checkMerged();
      viewer_.TabsClick(++sheet);
      continue;
    }
    const TSheetView& view = viewer_.Sheet();
    if (f[0] == "T") {
      ++texts;
      EXPECT_EQ(viewer_.CellText(std::stoi(f[1]), std::stoi(f[2])), Vexilo::FromUtf8(f[3]))
          << "sheet " << sheet + 1 << " row " << f[1] << " col " << f[2];
    } else if (f[0] == "M") {
      // The grid holds the rows and columns up to the last stored cell: a block reaching past them
      // is shown up to there.
      TCellBlock block{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])};
      block.Bottom = std::min(block.Bottom, view.RowCount());
      block.Right = std::min(block.Right, view.ColCount());
      if (block.Top <= block.Bottom && block.Left <= block.Right) merged.push_back(block);
    } else if (f[0] == "H") {
      const int32_t row = std::stoi(f[1]);
      EXPECT_EQ(view.RowHeightPx(row), int32_t(std::nearbyint(std::stoi(f[2]) / 14.83))) << "row " << row;
      EXPECT_EQ(view.RowHidden(row), f[3] == "1") << "row " << row;
    }
  }
  checkMerged();
  EXPECT_GT(texts, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealWorkbookViewTest,
                         ::testing::Values("xlrd/Formate.xls", "xlrd/issue20.xls", "xlrd/profiles.xls",
                                           "xlrd/xf_class.xls", "xlrd/namesdemo.xls", "xlrd/ragged.xls"));

// A sheet saved to show its formulas has its columns twice as wide on screen as one that shows
// values; each sheet's merged blocks reach the grid with it.
TEST_F(RealWorkbookViewTest, FormulaDisplayAndMergedBlocksOfEachSheetComeFromTheWorkbook) {
  TTempFolder folder;
  {
    Vexilo::TXlsFile book;
    book.NewFile(2, 0);
    for (int32_t sheet : {1, 2}) {
      book.SetActiveSheet(sheet);
      book.SetCellValueKeepFormat(2, 2, Vexilo::TCellValue::CreateString(u"x"));
      book.SetColWidth(1, 2340);
    }
    book.MergeCells(1, 1, 2, 2);
    book.SetShowFormulaText(true);
    book.Save(folder.Text("formulas.xlsx"));
  }
  ASSERT_TRUE(viewer_.OpenExcelFile(folder.Text("formulas.xlsx")));
  struct TCase {
    int32_t tab;
    int32_t widthPx;
    std::vector<TCellBlock> merged;
  } cases[] = {{0, 64, {}}, {1, 128, {{1, 1, 2, 2}}}};
  for (const TCase& c : cases) {
    viewer_.TabsClick(c.tab);
    EXPECT_EQ(viewer_.Sheet().ColWidthPx(1), c.widthPx) << "tab " << c.tab;
    EXPECT_EQ(viewer_.Sheet().Merged(), c.merged) << "tab " << c.tab;
  }
}
