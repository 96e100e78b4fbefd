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
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "core/XlsWorkbook.h"
#include "support/DamagedFormulaXls.h"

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

// A file the engine cannot read is named for what it is: one that cannot be read at all, an empty
// one, and an encrypted workbook (the viewer asks for no password) each have their own message;
// only a file that is read and is no workbook is "not an Excel file".
TEST_F(RealWorkbookViewTest, EachKindOfFileThatDoesNotOpenIsToldForWhatItIs) {
  TTempFolder folder;
  folder.Write("tühi.xlsx", "");
  folder.Write("tekst.xls", "not a workbook at all");
  std::filesystem::create_directories(folder.Path() / "kaust.xls");
  std::filesystem::create_symlink(folder.Path() / "silmus.xls", folder.Path() / "silmus.xls");  // a loop
  const struct {
    std::u16string file;
    const char16_t* title;
    std::u16string message;  // after the file's name
  } cases[] = {
      {folder.Text("kaust.xls"), u"Exceli faili avamine", u" ei saa lugeda!"},
      {folder.Text("silmus.xls"), u"Exceli faili avamine", u" ei saa lugeda!"},
      {folder.Text("tühi.xlsx"), u"Exceli faili avamine", u" on tühi!"},
      {Vexilo::FromUtf8(RealFixture("msoffcrypto/example_password.xlsx")), u"Exceli faili avamine",
       u" on parooliga kaitstud!"},
      {Vexilo::FromUtf8(RealFixture("msoffcrypto/xor_password_123456789012345.xls")), u"Exceli faili avamine",
       u" on parooliga kaitstud!"},
      {Vexilo::FromUtf8(RealFixture("msoffcrypto/rc4cryptoapi_password.xls")), u"Exceli faili avamine",
       u" on parooliga kaitstud viisil, mida programm avada ei oska!"},
      {folder.Text("tekst.xls"), u"Arusaamatu fail", u" ei ole Exceli fail või on vales formaadis!"},
  };
  ASSERT_TRUE(viewer_.OpenExcelFile(Vexilo::FromUtf8(RealFixture("xlrd/Formate.xls"))));
  const std::vector<std::u16string> shownSheets = viewer_.SheetNames();
  for (const auto& c : cases) {
    messages_.shown.clear();
    EXPECT_FALSE(viewer_.OpenExcelFile(c.file)) << Vexilo::ToUtf8(c.file);
    ASSERT_EQ(messages_.shown.size(), 1u) << Vexilo::ToUtf8(c.file);
    const TShownMessage& shown = messages_.shown[0];
    EXPECT_EQ(shown.title, c.title) << Vexilo::ToUtf8(c.file);
    EXPECT_EQ(shown.message.substr(shown.message.find(c.file) + c.file.size()), c.message) << Vexilo::ToUtf8(c.file);
    EXPECT_NE(shown.message.find(c.file), std::u16string::npos);
    EXPECT_FALSE(shown.modal);
    EXPECT_EQ(shown.type, TMessageType::msgError);
    EXPECT_EQ(viewer_.SheetNames(), shownSheets);  // the shown workbook stays
  }
}

// A copy of a workbook Excel saved whose sheet part is no sheet's XML does not open as an empty sheet,
// from the command line or through "Ava" alike: it is a file the viewer cannot read.
TEST_F(RealWorkbookViewTest, APackageWhoseSheetPartIsNoSheetsXmlIsAFileItCannotRead) {
  TTempFolder folder;
  const struct {
    const char* name;
    const char* python;  // the bytes of the sheet part, as a Python expression
  } cases[] = {
      {"tekst.xlsx", "b'Hello, this is text.'"},
      {"baidid.xlsx", "bytes(range(256)) * 4"},
      {"deklaratsioon.xlsx", "b'<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\\r\\n'"},
      {"juur.xlsx", "b'<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>'"},
  };
  for (const auto& c : cases) {
    // Every part of the original, the first sheet's replaced.
    PythonLines(std::string(R"(import sys, zipfile
source, target = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED)
for item in source.infolist():
    target.writestr(item, )") + c.python + R"( if item.filename == "xl/worksheets/sheet1.xml" else source.read(item))
target.close()
)", "'" + RealFixture("xlsxwriter/simple01.xlsx") + "' '" + (folder.Path() / c.name).string() + "'");
    const std::u16string file = folder.Text(c.name);
    ASSERT_TRUE(viewer_.OpenExcelFile(Vexilo::FromUtf8(RealFixture("xlsxwriter/simple01.xlsx"))));
    messages_.shown.clear();
    EXPECT_FALSE(viewer_.OpenExcelFile(file)) << c.name;
    ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages_.shown[0].title, u"Arusaamatu fail") << c.name;
    EXPECT_NE(messages_.shown[0].message.find(file), std::u16string::npos) << c.name;
  }
}

// What the grid does not show as a spreadsheet program would: a chart sheet is a tab of its own
// with an empty grid, and a hidden sheet is listed among the tabs like any other.
TEST_F(RealWorkbookViewTest, ChartSheetsShowEmptyAndHiddenSheetsAreListed) {
  ASSERT_TRUE(viewer_.OpenExcelFile(Vexilo::FromUtf8(RealFixture("xlsxwriter/chartsheet01.xlsx"))));
  EXPECT_EQ(viewer_.SheetNames(), (std::vector<std::u16string>{u"Sheet1", u"Chart1"}));
  EXPECT_EQ(viewer_.SelectedTab(), 1);  // the chart sheet is the active one
  EXPECT_EQ(viewer_.Sheet().RowCount(), 0);
  EXPECT_EQ(viewer_.Sheet().ColCount(), 0);
  viewer_.TabsClick(0);
  EXPECT_GT(viewer_.Sheet().StoredCellCount(), 0);

  TTempFolder folder;
  {
    Vexilo::TXlsFile book;
    book.NewFile(3, 0);
    book.SetActiveSheet(2);
    book.SetActiveSheetName(u"Peidetud");
    book.SetCellValueKeepFormat(1, 1, Vexilo::TCellValue::CreateString(u"salajane"));
    book.SetActiveSheetVisible(Vexilo::TXlsSheetVisible::Hidden);
    book.SetActiveSheet(1);
    book.Save(folder.Text("peidetud.xlsx"));
  }
  // openpyxl reads the sheet as hidden.
  EXPECT_EQ(PythonLines("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                        "print(' '.join(ws.title + ':' + ws.sheet_state for ws in wb.worksheets))\n",
                        folder.Path().string() + "/peidetud.xlsx"),
            std::vector<std::string>{"Sheet1:visible Peidetud:hidden Sheet3:visible"});
  ASSERT_TRUE(viewer_.OpenExcelFile(folder.Text("peidetud.xlsx")));
  EXPECT_EQ(viewer_.SheetNames(), (std::vector<std::u16string>{u"Sheet1", u"Peidetud", u"Sheet3"}));
  viewer_.TabsClick(1);
  EXPECT_EQ(viewer_.CellText(1, 1), u"salajane");
}

// A real workbook whose formula tokens are damaged (support/DamagedFormulaXls.h): the grid shows
// each formula's cached result as a number under the general format (formula_test_names.xls: B2 -7,
// B3 4), where the cell's reading used to raise and the grid showed it empty.
TEST_F(RealWorkbookViewTest, CellsWhoseFormulaTokensAreDamagedShowTheirCachedResult) {
  TTempFolder folder;
  ASSERT_EQ(Vexilo::testing::WriteDamagedFormulaXls((folder.Path() / "damaged.xls").string()), "ok\n");
  TXlsWorkbook workbook;
  workbook.Open(folder.Text("damaged.xls"));
  const struct {
    int32_t Row;
    const char16_t* Text;
    double Number;
  } cases[] = {{2, u"-7", -7}, {3, u"4", 4}};
  for (const auto& c : cases) {
    TCellDisplay shown;
    ASSERT_NO_THROW(shown = workbook.GetCellDisplay(c.Row, 2)) << c.Row;
    EXPECT_EQ(shown.Text, c.Text) << c.Row;
    EXPECT_EQ(shown.Kind, TCellTextKind::GeneralNumber) << c.Row;
    EXPECT_EQ(shown.Number, c.Number) << c.Row;
  }
}
