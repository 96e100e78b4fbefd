// The active sheet's window through the workbook object (frozen and split panes, zoom, grid and
// tab options, the selection) and the workbook options, read back from saved files by openpyxl
// and xlrd.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/colors/ExcelColor.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Gives expectations and compared values one plain narrow form, so a failing check prints a cell
// such as B3 instead of an object.
std::string A1Text(const TCellAddress& cell) { return ToUtf8(cell.GetA1Text()); }

// Reads the pane record straight from the first sheet's window, past the facade, so a test can
// tell "no record" from a record holding pane 0. The result is -1 when there is no record. Sheets
// is indexed from 0 here, while the facade's sheet numbers start at 1.
int32_t StoredActivePane(TXlsFile& workbook) {
  const TPaneRecord* pane = workbook.Workbook().Sheets[0]->Window().Pane.get();
  return pane ? pane->ActivePane : -1;
}

// Saves the workbook both ways and gives the two paths.
struct TSaved {
  // Must stay declared before the two paths: members are initialised in declaration order, and
  // both path initialisers call Folder.File.
  TTempFolder Folder;
  std::string Xlsx, Xls;
  explicit TSaved(TXlsFile& workbook) : Xlsx(Folder.File("w.xlsx")), Xls(Folder.File("w.xls")) {
    // Both files come from the same object, one after the other, so the .xls also shows that
    // saving as .xlsx leaves the tested settings in place.
    workbook.Save(FromUtf8(Xlsx));
    workbook.Save(FromUtf8(Xls));
  }
};

// Each case goes through the getters, the stored pane record and both file formats. The cell given
// to FreezePanes is the first one that scrolls: B3 keeps two rows and one column fixed, which xlrd
// reports as "1 2 1".
TEST(XlsFileWindowTest, FreezingPanesSurvivesBothFormats) {
  struct TCase {
    const char* Before;  // frozen first, empty for none
    const char* Cell;
    const char* Frozen;
    // The numbers pair with openpyxl's names in the cases below: 0 is bottomRight, 1 is topRight
    // and 2 is bottomLeft.
    int32_t ActivePane;  // of the pane record, -1 without one
    const char* Openpyxl;
    const char* Xlrd;  // panes_are_frozen, horz_split_pos, vert_split_pos
  };
  // Freezing at A1 leaves nothing fixed, so it removes the panes; that is why the second case
  // expects no pane record at all.
  const TCase cases[] = {
      {"", "B3", "B3", 0, "B3 bottomRight", "1 2 1"},
      {"B3", "A1", "A1", -1, "None -", "0 0 0"},
      // Rows only: the lower-right pane the window had becomes the lower-left one.
      {"B3", "A5", "A5", 2, "A5 bottomLeft", "1 4 0"},
      {"", "D1", "D1", 1, "D1 topRight", "1 0 3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cell);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    // A first freeze leaves a pane record behind, so the call under test has to change or remove
    // an existing record instead of creating one.
    if (*c.Before) workbook.FreezePanes(TCellAddress::CreateFromText(FromUtf8(c.Before)));
    workbook.FreezePanes(TCellAddress::CreateFromText(FromUtf8(c.Cell)));
    EXPECT_EQ(A1Text(workbook.GetFrozenPanes()), c.Frozen);
    // Started at -1 so that the zeros expected below must have been written by GetSplitWindow.
    int32_t horizontal = -1, vertical = -1;
    workbook.GetSplitWindow(horizontal, vertical);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 0);
    EXPECT_EQ(StoredActivePane(workbook), c.ActivePane);
    TSaved saved(workbook);
    // The script uses sys without importing it, and the .xls scripts do the same with xlrd, so
    // they depend on RunPython making those names available.
    EXPECT_EQ(RunPython(saved.Xlsx, R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
pane = ws.sheet_view.pane
print(ws.freeze_panes, pane.activePane if pane else '-'))"),
              std::string(c.Openpyxl) + "\n");
    EXPECT_EQ(RunPython(saved.Xls, R"(sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(sh.panes_are_frozen, sh.horz_split_pos, sh.vert_split_pos))"),
              std::string(c.Xlrd) + "\n");
  }
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  // Row 1048577 is one past the last row of an .xlsx sheet (1048576).
  EXPECT_EQ(EngineErrorOf([&] { workbook.FreezePanes(TCellAddress::Create(1048577, 1)); }), "Vxl 3");
  // A TXlsFile on which neither NewFile nor Open was called has no sheet to freeze, and reports
  // that with its own error.
  EXPECT_EQ(EngineErrorOf([] { TXlsFile().FreezePanes(TCellAddress::Create(2, 2)); }), "Vxl 2");
}

TEST(XlsFileWindowTest, ASplitWindowIsNotFrozenAndKeepsItsPositions) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  // Freezes first, so that the split has to replace a frozen state; GetFrozenPanes must then fall
  // back to A1.
  workbook.FreezePanes(TCellAddress::Create(3, 3));
  // The first argument is the horizontal position and ends up as xSplit; the second is the
  // vertical one and ends up as ySplit.
  workbook.SplitWindow(1350, 600);
  int32_t horizontal = 0, vertical = 0;
  workbook.GetSplitWindow(horizontal, vertical);
  EXPECT_EQ(horizontal, 1350);
  EXPECT_EQ(vertical, 600);
  EXPECT_EQ(A1Text(workbook.GetFrozenPanes()), "A1");
  TSaved saved(workbook);
  EXPECT_EQ(RunPython(saved.Xlsx, R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
p = ws.sheet_view.pane
print(p.state, int(p.xSplit), int(p.ySplit)))"),
            "split 1350 600\n");
  // xlrd names a position after the direction of the dividing line, so vert_split_pos holds the
  // horizontal 1350. It is printed first here, the reverse of the order in the freezing test.
  EXPECT_EQ(RunPython(saved.Xls, R"(sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(sh.panes_are_frozen, sh.vert_split_pos, sh.horz_split_pos))"),
            "0 1350 600\n");
  // Two zero positions remove the split together with its pane record, which the helper reports as
  // -1.
  workbook.SplitWindow(0, 0);
  EXPECT_EQ(StoredActivePane(workbook), -1);
}

TEST(XlsFileWindowTest, PaneTopLeftCellsAreStoredWhereThePaneKeepsThem) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  // The arguments are row, then column: 10, 3 is C10. No pane record exists yet, so this is the
  // window's own top-left cell.
  workbook.SetPaneTopLeftCell(TPanePosition::TopLeft, 10, 3);
  EXPECT_EQ(A1Text(workbook.GetPaneTopLeftCell(TPanePosition::TopLeft)), "C10");
  // Without a pane record the lower panes have no rows of their own.
  EXPECT_EQ(A1Text(workbook.GetPaneTopLeftCell(TPanePosition::BottomLeft)), "C1");
  // Freezing at B3 creates the pane record, which gives the lower and right panes a place for
  // their own first row and column.
  workbook.FreezePanes(TCellAddress::Create(3, 2));
  workbook.SetPaneTopLeftCell(TPanePosition::BottomRight, 20, 5);
  EXPECT_EQ(A1Text(workbook.GetPaneTopLeftCell(TPanePosition::BottomRight)), "E20");
  // The upper-right pane combines two sources: its column E comes from the cell set for the
  // lower-right pane, its row 10 from the window's top-left cell.
  EXPECT_EQ(A1Text(workbook.GetPaneTopLeftCell(TPanePosition::TopRight)), "E10");
  TSaved saved(workbook);
  // The two cells are saved in separate places: C10 on the sheet view and E20 on its pane element.
  EXPECT_EQ(RunPython(saved.Xlsx, R"(import openpyxl
v = openpyxl.load_workbook(sys.argv[1]).active.sheet_view
print(v.topLeftCell, v.pane.topLeftCell))"),
            "C10 E20\n");
}

// A sheet whose window hides zero values shows an empty text for a zero, stored or calculated,
// whatever its format; other values and other sheets are not touched.
TEST(XlsFileWindowTest, HiddenZeroValuesShowAsEmptyTexts) {
  TXlsFile workbook;
  workbook.NewFile(2, 0);
  TVxlFormat format = workbook.GetFormat(0);
  // The third section applies to zeros and would show the word zero, so an empty result proves
  // that the window option wins over the cell's format.
  format.Format = u"0.00;-0.00;\"zero\"";
  const int32_t xf = workbook.AddFormat(format);
  // Both sheets get the same five cells, so a difference between their texts can come only from
  // the option set on sheet 2.
  for (int32_t sheet = 1; sheet <= 2; ++sheet) {
    workbook.SetCellValueOnSheet(sheet, 1, 1, TCellValue::CreateNumber(0), -1);
    workbook.SetCellValueOnSheet(sheet, 2, 1, TCellValue::CreateNumber(0), xf);
    workbook.SetCellValueOnSheet(sheet, 3, 1, TCellValue::CreateFormula(TFormula::CreateFromText(u"=2-2")), -1);
    workbook.SetCellValueOnSheet(sheet, 4, 1, TCellValue::CreateNumber(-0.5), xf);
    // A text that merely looks like a zero is not a number, so it must stay visible.
    workbook.SetCellValueOnSheet(sheet, 5, 1, TCellValue::CreateString(u"0"), -1);
  }
  // Calculates the formulas before any text is read, so that row 3 stands for a calculated zero.
  workbook.Recalc(true);
  // SetHideZeroValues acts on the active sheet, so sheet 2 has to be selected first.
  workbook.SetActiveSheet(2);
  workbook.SetHideZeroValues(true);
  // Joins the display texts of rows 1 to 5, each followed by a bar, so an empty text still leaves
  // a mark. It also changes the active sheet and does not restore it.
  const auto shown = [&](int32_t sheet) {
    workbook.SetActiveSheet(sheet);
    std::u16string texts;
    for (int32_t row = 1; row <= 5; ++row) texts += workbook.GetCellDisplayText(row, 1).Value + u"|";
    return texts;
  };
  EXPECT_EQ(shown(1), u"0|zero|0|-0.50|0|");
  // The three leading bars are the hidden zeros of rows 1 to 3; -0.5 and the text "0" remain.
  EXPECT_EQ(shown(2), u"|||-0.50|0|");
  EXPECT_EQ(shown(1), u"0|zero|0|-0.50|0|");
  // The last call of the helper left sheet 1 active; without this line the option would be cleared
  // on the wrong sheet.
  workbook.SetActiveSheet(2);
  workbook.SetHideZeroValues(false);
  EXPECT_EQ(shown(2), u"0|zero|0|-0.50|0|");
}

// Starts from the defaults, changes each option, then compares the getters and both saved formats.
// The option for zeros is stored the other way round in the files: hiding them gives showZeros
// False and show_zero_values 0.
TEST(XlsFileWindowTest, ZoomTabColourAndDisplayOptionsSurviveBothFormats) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  EXPECT_EQ(workbook.GetSheetZoom(), 100);
  EXPECT_TRUE(workbook.GetSheetTabColor().IsAutomatic());
  workbook.SetSheetZoom(150);
  workbook.SetSheetTabColor(TExcelColor::FromArgb(0xFFFF0000));
  workbook.SetShowGridLines(false);
  workbook.SetShowGridHeaders(false);
  workbook.SetHideZeroValues(true);
  EXPECT_EQ(workbook.GetSheetZoom(), 150);
  EXPECT_FALSE(workbook.GetShowGridLines());
  EXPECT_TRUE(workbook.GetHideZeroValues());
  TSaved saved(workbook);
  EXPECT_EQ(RunPython(saved.Xlsx, R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
v = ws.sheet_view
print(v.zoomScale, ws.sheet_properties.tabColor.rgb, v.showGridLines, v.showRowColHeaders, v.showZeros))"),
            "150 FFFF0000 False False False\n");
  EXPECT_EQ(RunPython(saved.Xls, R"(sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(sh.scl_mag_factor, sh.show_grid_lines, sh.show_sheet_headers, sh.show_zero_values))"),
            "150 0 0 0\n");
  // xlrd does not read tab colours: gnumeric turns the .xls into a package for openpyxl.
  const std::string converted = saved.Folder.File("converted.xlsx");
  // Needs ssconvert on the path. The assertion stops the test when the conversion fails, since the
  // script below would then have no package to open.
  ASSERT_EQ(std::system(("ssconvert '" + saved.Xls + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(RunPython(converted, R"(import openpyxl, warnings
warnings.simplefilter('ignore')
print(openpyxl.load_workbook(sys.argv[1]).active.sheet_properties.tabColor.rgb))"),
            "FFFF0000\n");

  workbook.SetSheetTabColor(TExcelColor::Automatic());
  EXPECT_TRUE(workbook.GetSheetTabColor().IsAutomatic());
  // Going back to the automatic colour drops the sheet's extension record instead of leaving an
  // empty one to be saved.
  EXPECT_EQ(workbook.Workbook().Sheets[0]->SheetExt, nullptr);
  // A zoom above the limit is not refused but lowered to 400.
  workbook.SetSheetZoom(1000);
  EXPECT_EQ(workbook.GetSheetZoom(), 400);
}

TEST(XlsFileWindowTest, WindowOptionSetsKeepFrozenAndSelectedMarks) {
  TXlsFile workbook;
  workbook.NewFile(2, 0);
  workbook.SetActiveSheet(2);
  // Taken before the options are written, so the later check compares against the real earlier
  // state and not an assumed one.
  const bool selected = workbook.GetSheetSelected(2);
  workbook.SetSheetWindowOptions(0xFFFF);
  // From 0xFFFF the bits 0x0008, 0x0700 and 0xF000 do not come back, leaving 0x08F7. The checks
  // that follow show that asking for all bits neither froze the panes nor changed which sheets are
  // selected.
  EXPECT_EQ(workbook.GetSheetWindowOptions(), 0x08F7);
  EXPECT_EQ(A1Text(workbook.GetFrozenPanes()), "A1");
  EXPECT_EQ(workbook.GetSheetSelected(2), selected);
  EXPECT_FALSE(workbook.GetSheetSelected(1));
  workbook.SetGridLinesColor(TExcelColor::FromIndex(10));
  // Bit 0x20 was on in the 0x08F7 above; choosing a grid colour of one's own must switch it off,
  // because it marks the automatic colour.
  EXPECT_EQ(workbook.GetSheetWindowOptions() & 0x20, 0);
  EXPECT_FALSE(workbook.GetGridLinesColor().IsAutomatic());
  workbook.SetWorkbookWindowOptions(0);
  EXPECT_EQ(workbook.GetWorkbookWindowOptions(), 0);
  workbook.SetWorkbookWindowOptions(0xFF);
  // 0xFF is cut to 0x3B: bits 0x04, 0x40 and 0x80 are not accepted.
  EXPECT_EQ(workbook.GetWorkbookWindowOptions(), 0x3B);
  EXPECT_EQ(int32_t(workbook.GetSheetType()), 0);
  EXPECT_FALSE(workbook.IsChartSheet());
  // Without a workbook the getters differ: this one answers false, while the two below report an
  // error.
  EXPECT_FALSE(TXlsFile().GetHideZeroValues());
  EXPECT_EQ(EngineErrorOf([] { TXlsFile().GetShowGridLines(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([] { TXlsFile().GetWorkbookWindowOptions(); }), "Vxl 2");
}

TEST(XlsFileWindowTest, TheSelectionIsSavedAndAnEmptyOneSelectsA1) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  EXPECT_EQ(workbook.GetSelection().size(), 1u);
  EXPECT_EQ(workbook.GetSelection()[0], TXlsCellRange::Create(1, 1, 1, 1));
  // Ranges are given as top, left, bottom, right, so these two are B4:C5 and A8.
  workbook.SetSelection({TXlsCellRange::Create(4, 2, 5, 3), TXlsCellRange::Create(8, 1, 8, 1)});
  const std::vector<TXlsCellRange> selection = workbook.GetSelection();
  ASSERT_EQ(selection.size(), 2u);
  EXPECT_EQ(selection[0], TXlsCellRange::Create(4, 2, 5, 3));
  TSaved saved(workbook);
  // Shared by the .xlsx and the converted .xls, so both formats must give the same answer. The
  // active cell is expected to be B4, the top-left cell of the first range.
  constexpr const char* kScript = R"(import openpyxl, warnings
warnings.simplefilter('ignore')
s = openpyxl.load_workbook(sys.argv[1]).active.sheet_view.selection[0]
print(s.sqref, s.activeCell))";
  EXPECT_EQ(RunPython(saved.Xlsx, kScript), "B4:C5 A8 B4\n");
  const std::string converted = saved.Folder.File("converted.xlsx");
  ASSERT_EQ(std::system(("ssconvert '" + saved.Xls + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(RunPython(converted, kScript), "B4:C5 A8 B4\n");

  // An empty list is accepted and replaced by A1, so GetSelection still has a first element to
  // read.
  workbook.SetSelection({});
  EXPECT_EQ(workbook.GetSelection()[0], TXlsCellRange::Create(1, 1, 1, 1));
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetSelection({TXlsCellRange::CreateNull()}); }), "Vxl 25");
  // Column 16385 is one past XFD, the last column of an .xlsx sheet (16384).
  EXPECT_EQ(EngineErrorOf([&] { workbook.SetSelection({TXlsCellRange::Create(1, 1, 1, 16385)}); }), "Vxl 4");
}

TEST(XlsFileOptionsTest, ThreadCountsAreStoredAsTheyCanBeSaved) {
  struct TCase {
    // Set is the value passed in and Read the one the getter must return: 5000 is lowered to 1024,
    // and -3 becomes -1. Zero turns concurrent calculation off, and -1 leaves both attributes out
    // of the file.
    int32_t Set, Read;
    const char* Openpyxl;  // fullCalcOnLoad-free: concurrentCalc and the manual count
  };
  // A manual count leaves concurrentCalc at its default (on).
  const TCase cases[] = {{-1, -1, "None None"}, {0, 0, "False None"}, {8, 8, "None 8"},
                         {5000, 1024, "None 1024"}, {-3, -1, "None None"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Set);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    workbook.SetOptionsMultithreadRecalc(c.Set);
    EXPECT_EQ(workbook.GetOptionsMultithreadRecalc(), c.Read);
    TTempFolder folder;
    workbook.Save(FromUtf8(folder.File("t.xlsx")));
    EXPECT_EQ(RunPython(folder.File("t.xlsx"), R"(import openpyxl
c = openpyxl.load_workbook(sys.argv[1]).calculation
print(getattr(c, 'concurrentCalc', None), getattr(c, 'concurrentManualCount', None)))"),
              std::string(c.Openpyxl) + "\n");
  }
}

TEST(XlsFileOptionsTest, TheAuxiliaryScaleAndRecalculationFlagBelongToTheObjectAndItsViews) {
  TXlsFile workbook;
  EXPECT_EQ(workbook.GetAuxScaleFactor(), 1);
  EXPECT_TRUE(workbook.GetRecalcAuxFlag());
  // Kept without a workbook open, and any value is kept.
  workbook.SetAuxScaleFactor(-2.5);
  workbook.SetRecalcAuxFlag(false);
  workbook.NewFile(1, 0);
  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("aux.xlsx")));
  // Opening replaces the workbook's content, which is the moment when settings kept by the object
  // could be lost.
  workbook.Open(FromUtf8(folder.File("aux.xlsx")));
  EXPECT_EQ(workbook.GetAuxScaleFactor(), -2.5) << "opening a file leaves the object's settings";
  EXPECT_FALSE(workbook.GetRecalcAuxFlag());
  // The view starts with the values the object has now. From then on the two are independent, as
  // the changes below check.
  std::unique_ptr<TXlsFile> view = workbook.CreateSharedCopy();
  EXPECT_EQ(view->GetAuxScaleFactor(), -2.5);
  EXPECT_FALSE(view->GetRecalcAuxFlag());
  view->SetAuxScaleFactor(3);
  view->SetRecalcAuxFlag(true);
  EXPECT_EQ(workbook.GetAuxScaleFactor(), -2.5) << "the view's own";
  EXPECT_FALSE(workbook.GetRecalcAuxFlag());
}

TEST(XlsFileOptionsTest, SizeCorrectionsTakeOnlyFactorsBetweenZeroAndTwo) {
  struct Case {
    // Both ends of the range are excluded. A refused factor raises no error and leaves the
    // previous one in force, so 2, 0 and -1 still expect the 1.5 of the first case; the order of
    // the cases matters because one object runs them all.
    double set, expected;
  } cases[] = {{1.5, 1.5}, {2, 1.5}, {0, 1.5}, {-1, 1.5}, {0.25, 0.25}, {1.999, 1.999}};
  TXlsFile workbook;  // kept by the object: no workbook needs to be open
  EXPECT_EQ(workbook.GetColWidthCorrection(), 1);
  EXPECT_EQ(workbook.GetRowHeightCorrection(), 1);
  for (const Case& c : cases) {
    workbook.SetColWidthCorrection(c.set);
    workbook.SetRowHeightCorrection(c.set);
    EXPECT_EQ(workbook.GetColWidthCorrection(), c.expected) << c.set;
    EXPECT_EQ(workbook.GetRowHeightCorrection(), c.expected) << c.set;
  }
  std::unique_ptr<TXlsFile> view = workbook.CreateSharedCopy();
  // 1.999 is the last factor accepted in the loop, so the view must have taken over the current
  // value and not the default.
  EXPECT_EQ(view->GetColWidthCorrection(), 1.999);
}

TEST(XlsFileOptionsTest, TheActiveSheetByNameAndTheNormalStyleFont) {
  TXlsFile workbook;
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetDefaultStyleFont(); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { workbook.GetActiveSheetByName(); }), "Vxl 2");
  workbook.NewFileWithSheets(2);
  workbook.SetActiveSheetByName(u"Sheet2");
  EXPECT_EQ(ToUtf8(workbook.GetActiveSheetByName()), "Sheet2");
  TVxlFormat normal = workbook.GetStyle(u"Normal", true);
  normal.Font.Name = u"Carlito";
  normal.Font.Size20 = 280;
  // The changed format takes effect only once it is written back to the style; GetDefaultStyleFont
  // must then answer with the font of the Normal style.
  workbook.SetStyle(u"Normal", normal);
  const TVxlFont font = workbook.GetDefaultStyleFont();
  EXPECT_EQ(ToUtf8(font.Name), "Carlito");
  EXPECT_EQ(font.Size20, 280);
}

TEST(XlsFileOptionsTest, CalculationOptionsAndDateSystemSurviveASave) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  // Mode 1 is the default of a new file. Mode 0, set below, is saved as manual.
  EXPECT_EQ(workbook.GetOptionsCalcMode(), 1);
  EXPECT_FALSE(workbook.GetOptionsIterate());
  EXPECT_EQ(workbook.GetOptionsIterateCount(), 100);
  EXPECT_DOUBLE_EQ(workbook.GetOptionsIterateDelta(), 0.001);
  EXPECT_TRUE(workbook.GetOptionsCheckCompatibility());
  EXPECT_TRUE(workbook.GetOptionsSaveExternalLinkValues());
  workbook.SetOptionsCalcMode(0);
  workbook.SetOptionsIterate(true);
  // The largest count that is accepted; the test of refused values checks that 32768 is not.
  workbook.SetOptionsIterateCount(32767);
  workbook.SetOptionsIterateDelta(0.01);
  // Stored inverted: the record keeps an A1 flag, so switching R1C1 on must make A1RefMode false.
  workbook.SetOptionsR1C1(true);
  workbook.SetOptions1904Dates(true);
  // Also inverted in the file: precision as displayed is saved as fullPrecision False.
  workbook.SetOptionsPrecisionAsDisplayed(true);
  workbook.SetOptionsForceFullRecalc(true);
  workbook.SetOptionsCheckCompatibility(false);
  workbook.SetOptionsBackupFile(true);
  workbook.SetOptionsAutoCompressPictures(true);
  workbook.SetOptionsSaveExternalLinkValues(false);
  EXPECT_TRUE(workbook.GetOptionsR1C1());
  EXPECT_FALSE(workbook.Workbook().Globals().CalcOptions.A1RefMode);
  EXPECT_TRUE(workbook.GetOptionsForceFullRecalc());
  EXPECT_FALSE(workbook.GetOptionsCheckCompatibility());
  EXPECT_TRUE(workbook.GetOptionsBackupFile());
  EXPECT_TRUE(workbook.GetOptionsAutoCompressPictures());
  EXPECT_FALSE(workbook.GetOptionsSaveExternalLinkValues());
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(1));
  TSaved saved(workbook);
  EXPECT_EQ(RunPython(saved.Xlsx, R"(import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
c = wb.calculation
print(wb.epoch.year, c.calcMode, c.iterate, c.iterateCount, c.iterateDelta, c.refMode, c.fullPrecision, c.fullCalcOnLoad))"),
            "1904 manual True 32767 0.01 R1C1 False True\n");
  // xlrd reports the date system as datemode, where 1 stands for 1904.
  EXPECT_EQ(RunPython(saved.Xls, "print(xlrd.open_workbook(sys.argv[1]).datemode)"), "1\n");
  // A second object reads the .xls back, which covers the options that the one-line xlrd script
  // does not print.
  TXlsFile reopened;
  reopened.Open(FromUtf8(saved.Xls));
  EXPECT_EQ(reopened.GetOptionsIterateCount(), 32767);
  EXPECT_EQ(reopened.GetOptionsCalcMode(), 0);
  EXPECT_TRUE(reopened.GetOptionsR1C1());
  workbook.SetOptionsCheckCompatibility(true);
  EXPECT_TRUE(workbook.GetOptionsCheckCompatibility());
  // Compatibility checking is on by default, so turning it on again removes the record that was
  // needed to store "off".
  EXPECT_EQ(workbook.Workbook().Globals().Compat12, nullptr);
}

// Each action runs through EngineErrorOf, where "none" means that it raised no engine error. The
// cases probe both sides of the limits: counts from 1 to 32767 and modes from 0 to 2.
TEST(XlsFileOptionsTest, OptionValuesTheFileCannotHoldAreRefused) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  struct TCheck {
    const char* Name;
    std::function<void()> Action;
    const char* Error;
  };
  const TCheck checks[] = {
      // CALCCOUNT is 16 bits: 70000 would be saved as 4464.
      {"count 70000", [&] { workbook.SetOptionsIterateCount(70000); }, "Vxl 5"},
      {"count 32768", [&] { workbook.SetOptionsIterateCount(32768); }, "Vxl 5"},
      {"count 0", [&] { workbook.SetOptionsIterateCount(0); }, "Vxl 5"},
      {"count 1", [&] { workbook.SetOptionsIterateCount(1); }, "none"},
      {"mode 3", [&] { workbook.SetOptionsCalcMode(3); }, "Vxl 5"},
      {"mode -1", [&] { workbook.SetOptionsCalcMode(-1); }, "Vxl 5"},
      {"mode 2", [&] { workbook.SetOptionsCalcMode(2); }, "none"},
      {"1904 dates without a file", [] { TXlsFile().SetOptions1904Dates(true); }, "Vxl 2"},
      {"R1C1 without a file", [] { TXlsFile().GetOptionsR1C1(); }, "Vxl 2"},
  };
  for (const TCheck& check : checks) EXPECT_EQ(EngineErrorOf(check.Action), check.Error) << check.Name;
  // The single accepted count in the table was 1, so that is what must be stored after the refused
  // ones.
  EXPECT_EQ(workbook.GetOptionsIterateCount(), 1);
  EXPECT_FALSE(TXlsFile().GetOptions1904Dates());
}

// The window settings of real files as openpyxl reads them, the same from our copy of them.
TEST(XlsFileWindowTest, FixturesAnswerAsOpenpyxlReadsThemAlsoAfterASave) {
  // Prints one line for each worksheet: title, frozen cell, split positions, first selection of
  // the active pane, tab colour, zoom and epoch year. A selection without a pane name counts as
  // topLeft. The loop below must build exactly the same text, down to the spaces.
  constexpr const char* kScript = R"(import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    v = ws.sheet_view
    p = v.pane
    split = (int(p.xSplit or 0), int(p.ySplit or 0)) if p is not None and p.state == 'split' else (0, 0)
    tab = ws.sheet_properties.tabColor.rgb if ws.sheet_properties.tabColor else '-'
    active = p.activePane if p is not None else 'topLeft'
    sel = [s.sqref for s in v.selection if (s.pane or 'topLeft') == active]
    print(ws.title, ws.freeze_panes if p is not None and p.state != 'split' else 'A1', split, sel[0] if sel else 'A1', tab, v.zoomScale or 100, wb.epoch.year))";
  for (const char* name : {"panes01", "selection01", "tab_color01", "date_1904_01"}) {
    SCOPED_TRACE(name);
    const std::string fixture = RealFixture(std::string("xlsxwriter/") + name + ".xlsx");
    // The expected text comes from running the script on the fixture itself, so no values are
    // written by hand here.
    const std::string expected = RunPython(fixture, kScript);
    TXlsFile workbook;
    workbook.Open(FromUtf8(fixture));
    std::string ours;
    for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
      workbook.SetActiveSheet(sheet);
      int32_t horizontal = 0, vertical = 0;
      workbook.GetSplitWindow(horizontal, vertical);
      const TXlsCellRange first = workbook.GetSelection()[0];
      std::string sqref = ToUtf8(TCellAddress::Create(first.Top, first.Left).GetA1Text());
      // A range of one cell is written as A1 and not A1:A1, which is how openpyxl prints it.
      if (first.Bottom != first.Top || first.Right != first.Left)
        sqref += ":" + ToUtf8(TCellAddress::Create(first.Bottom, first.Right).GetA1Text());
      const TExcelColor tab = workbook.GetSheetTabColor();
      // Holds eight hexadecimal digits and the terminator. The initial dash stays for an automatic
      // colour, as in the script.
      char argb[9] = "-";
      if (!tab.IsAutomatic()) std::snprintf(argb, sizeof argb, "%08X", unsigned(tab.ToUIColor(&workbook).Argb));
      // The parentheses and the comma imitate Python's printing of a tuple. 1899 is the year of
      // openpyxl's epoch for the 1900 date system, which begins on 30 December 1899.
      ours += ToUtf8(workbook.GetActiveSheetName()) + " " + A1Text(workbook.GetFrozenPanes()) + " (" +
              std::to_string(horizontal) + ", " + std::to_string(vertical) + ") " + sqref + " " + argb + " " +
              std::to_string(workbook.GetSheetZoom()) + " " + (workbook.GetOptions1904Dates() ? "1904" : "1899") +
              "\n";
    }
    EXPECT_EQ(ours, expected);
    TTempFolder folder;
    // The loop above left the last sheet active; the copies are saved with the first one active
    // again.
    workbook.SetActiveSheet(1);
    workbook.Save(FromUtf8(folder.File("copy.xlsx")));
    EXPECT_EQ(RunPython(folder.File("copy.xlsx"), kScript), expected);
    workbook.Save(FromUtf8(folder.File("copy.xls")));
    EXPECT_EQ(RunPython(folder.File("copy.xls"), R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sh in book.sheets():
    print(sh.name, sh.panes_are_frozen, sh.horz_split_pos if sh.panes_are_frozen else 0, book.datemode))"),
              [&] {
                // Builds the expected text from the open workbook, one line for each sheet, in the
                // format of the xlrd script.
                std::string text;
                for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
                  workbook.SetActiveSheet(sheet);
                  const TCellAddress frozen = workbook.GetFrozenPanes();
                  // GetFrozenPanes answers A1 when nothing is frozen, so a row or column beyond
                  // the first means frozen panes.
                  const bool isFrozen = frozen.Row > 1 || frozen.Col > 1;
                  text += ToUtf8(workbook.GetActiveSheetName()) + " " + (isFrozen ? "1 " : "0 ") +
                          std::to_string(isFrozen ? frozen.Row - 1 : 0) + " " +
                          (workbook.GetOptions1904Dates() ? "1" : "0") + "\n";
                }
                return text;
              }());
  }
}

}  // namespace
}  // namespace Vexilo
