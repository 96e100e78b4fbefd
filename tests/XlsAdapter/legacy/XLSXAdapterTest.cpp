// The older reading component over the engine: files found by the component's search rules and
// opened by the engine, cell values as variants, sizes with their limits, saving by format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;
using Vexilo::testing::RealFixture;
using Vexilo::testing::RunPython;
using Vexilo::testing::TTempFolder;

namespace {

const char kFixture[] = "xlrd/profiles.xls";

// File names in the tests are UTF-8, while the component takes UTF-16.
std::u16string U(const std::string& text) { return FromUtf8(text); }

// Links a component to a real adapter for each test, so calls run through to the engine. A test
// opens or creates its own workbook first.
class XLSXAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { import_.SetAdapter(&adapter_); }

  // Goes past the component to the engine's own workbook, to prepare cells or check what was
  // written. It needs an open file, as there is no workbook object before that, and the cast holds
  // only because the adapter here is a TXLSXAdapter.
  TXlsFile& Engine() { return static_cast<TXLSXFile*>(import_.GetWorkbook())->GetTWorkbook(); }

  // Declared before the component, so it is destroyed after it.
  TXLSXAdapter adapter_;
  TVexiloImport import_;
  TTempFolder temp_;
};

}  // namespace

TEST_F(XLSXAdapterTest, OpensByAbsolutePathAndRelativeToTheBaseFolder) {
  import_.OpenFile(U(RealFixture(kFixture)));
  ASSERT_TRUE(import_.IsLoaded());
  // The count from the absolute path serves as the measure for the two relative openings below.
  const int32_t sheets = import_.SheetCount();
  EXPECT_GE(sheets, 1);
  EXPECT_EQ(import_.ActiveFileName(), U(RealFixture(kFixture)));

  // The folder has to be joined to the name with a separator here, while the second round brings
  // its own.
  adapter_.SetBasePathToOpen(U(RealFixture("xlrd")));  // without a trailing separator
  import_.OpenFile(u"profiles.xls");
  EXPECT_EQ(import_.SheetCount(), sheets);
  adapter_.SetBasePathToOpen(U(RealFixture("xlrd/")));
  import_.OpenFile(u"profiles.xls");
  EXPECT_EQ(import_.SheetCount(), sheets);
}

TEST_F(XLSXAdapterTest, ARelativeNameWithoutBaseFolderIsLookedForBesideTheProgram) {
  // Linux gives the running program's path through this link, and its folder is the one the search
  // should try.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  // The process number keeps test runs going on at the same time from using each other's file.
  const std::string name = "beside_program_" + std::to_string(getpid()) + ".xls";
  const std::filesystem::path beside = program.parent_path() / name;
  std::filesystem::copy_file(RealFixture(kFixture), beside);
  import_.OpenFile(U(name));
  std::filesystem::remove(beside);
  EXPECT_TRUE(import_.IsLoaded());

  // With a base folder the program's folder is not tried: the message names the joined path.
  std::filesystem::copy_file(RealFixture(kFixture), beside);
  // The copy beside the program is there again, so the failure below shows that this folder was
  // left out and not merely empty.
  adapter_.SetBasePathToOpen(U(temp_.File("")));
  const std::u16string message = PlatformMessage([&] { import_.OpenFile(U(name)); });
  // Removed before the expectations are checked; PlatformMessage has already taken the error
  // raised by the open.
  std::filesystem::remove(beside);
  EXPECT_EQ(message, u"Can't find the file \"" + U(temp_.File(name)) + u"\"");
  EXPECT_FALSE(import_.IsLoaded());
}

TEST_F(XLSXAdapterTest, AMissingFileLeavesTheComponentClosed) {
  import_.OpenFile(U(RealFixture(kFixture)));
  const std::u16string missing = U(temp_.File("missing.xlsx"));
  EXPECT_EQ(PlatformMessage([&] { import_.OpenFile(missing); }), u"Can't find the file \"" + missing + u"\"");
  EXPECT_FALSE(import_.IsLoaded());
  EXPECT_TRUE(import_.ActiveFileName().empty());
  EXPECT_EQ(PlatformMessage([&] { import_.MaxRow(); }), u"There is no open file");
}

TEST_F(XLSXAdapterTest, AFileOfNoKnownFormatIsTheEnginesErrorAndClosed) {
  std::ofstream(temp_.File("notes.xls")) << "just some text, not a workbook";
  // The file exists, so the search finds it and the refusal comes from reading its content.
  EXPECT_THROW(import_.OpenFile(U(temp_.File("notes.xls"))), EVexiloException);
  EXPECT_FALSE(import_.IsLoaded());
}

TEST_F(XLSXAdapterTest, CellValuesBecomeVariants) {
  import_.NewFile(1);
  TXlsFile& book = Engine();
  book.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(2.5));
  book.SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u"Tere"));
  book.SetCellValueKeepFormat(1, 3, TCellValue::CreateBoolean(true));
  book.SetCellValueKeepFormat(1, 4, TCellValue::CreateError(kErrorNA));
  book.SetCellValueKeepFormat(1, 5, TCellValue::CreateNumber(-0.25));
  // The formula is stored together with its result, so the cell has a value to give without a
  // calculation.
  book.SetCellValueKeepFormat(
      1, 6, TCellValue::CreateFormula(TFormula::CreateWithResult(u"=A1*2", TSingleFormulaValue::CreateNumber(5))));
  book.SetCellValueKeepFormat(
      1, 7, TCellValue::CreateFormula(TFormula::CreateWithResult(u"=B1", TSingleFormulaValue::CreateString(u"Tere"))));
  // The type is compared in each case, then either the text or the number: a null text means that
  // the number counts.
  const struct {
    int32_t col;
    TVarType type;
    const char16_t* text;  // in the invariant reading, where it is a number
    double number;
  } cases[] = {
      {1, TVarType::Double, nullptr, 2.5},
      {2, TVarType::UString, u"Tere", 0},
      {3, TVarType::Boolean, nullptr, -1},  // true counts as -1
      {4, TVarType::UString, u"#N/A", 0},   // an error gives its text
      {5, TVarType::Double, nullptr, -0.25},
      {6, TVarType::Double, nullptr, 5},      // a formula gives its last result
      {7, TVarType::UString, u"Tere", 0},
      {8, TVarType::Empty, u"", 0},           // no cell: unassigned
  };
  for (const auto& c : cases) {
    const TVariant value = import_.CellValue(1, c.col);
    EXPECT_EQ(value.VarType(), uint16_t(c.type)) << c.col;
    if (c.text)
      EXPECT_EQ(value.ToText(), c.text) << c.col;
    else
      EXPECT_EQ(value.ToDouble(), c.number) << c.col;
  }
}

TEST_F(XLSXAdapterTest, CellWritesKeepTheFormatAndReachTheEngine) {
  import_.OpenFile(U(RealFixture(kFixture)));
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());
  // The first row below the used ones, so the cells written here don't replace any of the
  // fixture's.
  const int32_t row = import_.MaxRow() + 1;
  import_.SetCellValue(row, 2, TVariant::FromString(u"uus"));
  EXPECT_EQ(Engine().GetCellValueOnly(row, 2).ToString().Value, u"uus");
  const UVxlMessages::TXlsCellValue x = older.GetCellValueX(row, 2);
  // The older API reports the same format index as the engine for the cell just written.
  EXPECT_EQ(x.XF, Engine().GetCellFormat(row, 2));
  EXPECT_FALSE(x.IsFormula);
  older.SetCellFormula(row, 3, u"=1+2");
  EXPECT_EQ(older.GetCellFormula(row, 3), u"=1+2");
  EXPECT_TRUE(older.GetCellValueX(row, 3).IsFormula);
  // A cell with plain text gives an empty formula and no error.
  EXPECT_EQ(older.GetCellFormula(row, 2), u"");  // not a formula
}

TEST_F(XLSXAdapterTest, SizesOutsideTheSheetAreTheDefaults) {
  import_.NewFile(1);
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());
  // The defaults are read before any size is changed, as all the expected values are built on
  // them.
  const int32_t defaultWidth = Engine().GetDefaultColWidth();
  const int32_t defaultHeight = Engine().GetDefaultRowHeight();
  // Sizes of their own at both ends of the sheet, so that a default in their place shows.
  for (int32_t index : {1, 16384}) Engine().SetColWidth(index, defaultWidth + 300 + index);
  // Index 16384 is the last column but an ordinary row, so rows get a third index, 1048576, for
  // their own end.
  for (int32_t index : {1, 16384, 1048576}) Engine().SetRowHeight(index, defaultHeight + 60);
  const struct {
    int32_t index;
    int32_t width;   // expected column width
    int32_t height;  // expected row height
  } cases[] = {
      {0, defaultWidth, defaultHeight},
      {-3, defaultWidth, defaultHeight},
      {1, defaultWidth + 301, defaultHeight + 60},
      {16384, defaultWidth + 300 + 16384, defaultHeight + 60},
      {16385, defaultWidth, defaultHeight},  // beyond the columns; a row of its default height
      {1048576, defaultWidth, defaultHeight + 60},
      {1048577, defaultWidth, defaultHeight},
  };
  // Nothing is hidden yet, so the variants that give zero for hidden ones have to agree with the
  // plain sizes.
  for (const auto& c : cases) {
    EXPECT_EQ(import_.ColumnWidth(c.index), c.width) << c.index;
    EXPECT_EQ(older.GetColumnWidthHiddenIsZero(c.index), c.width) << c.index;
    EXPECT_EQ(import_.RowHeight(c.index), c.height) << c.index;
    EXPECT_EQ(older.GetRowHeightHiddenIsZero(c.index), c.height) << c.index;
    EXPECT_FALSE(import_.ColumnHidden(c.index));
    EXPECT_FALSE(import_.RowHidden(c.index));
  }
  // Index 0 lies before the first row and 16385 just after the last column. Both calls return
  // quietly, and the queries still answer "not hidden".
  older.SetRowHidden(0, true);  // outside the sheet: nothing happens
  older.SetColumnHidden(16385, true);
  EXPECT_FALSE(import_.RowHidden(0));
  EXPECT_FALSE(import_.ColumnHidden(16385));
  older.SetRowHidden(1, true);
  older.SetColumnHidden(1, true);
  EXPECT_TRUE(import_.RowHidden(1));
  EXPECT_TRUE(import_.ColumnHidden(1));
  // Hiding changes only what these two variants report. The row keeps its height, as the plain
  // query below shows.
  EXPECT_EQ(older.GetRowHeightHiddenIsZero(1), 0);
  EXPECT_EQ(older.GetColumnWidthHiddenIsZero(1), 0);
  EXPECT_EQ(import_.RowHeight(1), defaultHeight + 60);
}

TEST_F(XLSXAdapterTest, FontListCountIsOneMoreThanTheFontRecords) {
  for (const char* fixture : {"xlrd/profiles.xls", "xlrd/Formate.xls", "xlrd/xf_class.xls"}) {
    import_.OpenFile(U(RealFixture(fixture)));
    // xlrd fills the unused font index 4 with a placeholder, so its list is as long as ours. The
    // script goes beside the file it reads: a copy in this test's own folder.
    const std::string copy = temp_.File("fonts.xls");
    // The copy has the same name in each round, so the one before has to be overwritten.
    std::filesystem::copy_file(RealFixture(fixture), copy, std::filesystem::copy_options::overwrite_existing);
    const std::string fonts =
        RunPython(copy, "print(len(xlrd.open_workbook(sys.argv[1], formatting_info=True).font_list))");
    // The script's output ends with a line feed from print, so one is added to the count before
    // comparing.
    EXPECT_EQ(std::to_string(import_.FontListCount()) + "\n", fonts) << fixture;
  }
}

TEST_F(XLSXAdapterTest, SheetVisibilityTranslatesBothWays) {
  import_.NewFile(3);
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());
  // The second of three sheets is the one hidden, so the workbook still has visible sheets, as
  // Excel requires.
  import_.SetActiveSheet(2);
  using V = UVxlMessages::TXlsSheetVisible;
  // Each value is set and read back in turn. The last makes the sheet visible again, so the way
  // back from hidden is covered too.
  for (V visible : {V::sv_Hidden, V::sv_VeryHidden, V::sv_Visible}) {
    older.SetActiveSheetVisible(visible);
    EXPECT_EQ(older.GetActiveSheetVisible(), visible);
  }
  older.SetActiveSheetVisible(V::sv_Hidden);
  EXPECT_EQ(int32_t(Engine().GetSheetVisible(2)), 0);  // the engine counts hidden as 0
}

TEST_F(XLSXAdapterTest, SavingWritesTheSelectedFormatsAndRefusesSeveralIntoOneStream) {
  import_.NewFile(1);
  Engine().SetCellValueKeepFormat(1, 1, TCellValue::CreateString(u"salvestatud"));
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());

  // Two formats would be written one after the other into the same stream: refused, nothing written.
  adapter_.SetSaveFormat((1u << uint8_t(TExcelXSaveFormat::snxXLS)) | (1u << uint8_t(TExcelXSaveFormat::snxXLSX)));
  TMemoryStream both;
  // The helper gives this text when the call raises no error, so any other text means that the
  // save was refused.
  EXPECT_NE(PlatformMessage([&] { import_.SaveToStream(both); }), u"(nothing raised)");
  // The refusal comes before the first byte, so the caller's stream is not left with half a
  // result.
  EXPECT_EQ(both.GetSize(), 0);

  // The formats are a set of bits, one at the position of each format's number, so this selects a
  // single one.
  adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLS));
  TMemoryStream one;
  import_.SaveToStream(one);
  // Writing leaves the position at the end; reading has to start from the beginning.
  one.SetPosition(0);
  // A second component with an adapter of its own reads the stream, so the text can only come from
  // the saved bytes and not from the workbook still open.
  TVexiloImport reader;
  TXLSXAdapter readerAdapter;
  reader.SetAdapter(&readerAdapter);
  reader.LoadFromStream(one);
  EXPECT_EQ(reader.CellValue(1, 1).ToText(), u"salvestatud");

  // Each format asks the name handler for its file; a workbook object without adapter writes .xls only.
  std::vector<int32_t> asked;
  older.Save(true, U(temp_.File("x")),
             [&](UExcelAdapter::TExcelFile&, int32_t format, std::u16string& name) {
               // The name arrives by reference: what the handler appends decides the file written,
               // here x.xls.
               asked.push_back(format);
               name += u".xls";
             },
             nullptr, nullptr);
  // One format is selected, so the handler is asked once and gets that format's number.
  EXPECT_EQ(asked, std::vector<int32_t>{1});
  const std::string text = RunPython(temp_.File("x.xls"), "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(0, 0))");
  EXPECT_EQ(text, "salvestatud\n");
  TXLSXFile orphan(nullptr);
  orphan.NewFile(1);
  orphan.Save(true, U(temp_.File("orphan")), nullptr, nullptr, nullptr);
  // With no handler to change it, the name is used as given, without an extension, and xlrd still
  // reads the file as .xls.
  EXPECT_EQ(RunPython(temp_.File("orphan"), "print(xlrd.open_workbook(sys.argv[1]).nsheets)"), "1\n");
}

TEST_F(XLSXAdapterTest, FormatValue1904FormatsWithTheCodeAndGivesItsColour) {
  import_.NewFile(1);
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());
  // An arbitrary colour that none of the formats name, so it is easy to see whether the call left
  // it alone.
  const int32_t start = int32_t(0xFF123456u);
  // The second case takes the section for negative numbers, whose minus is part of the code, so -3
  // shows one minus and not two. The third takes the fourth section, where @ stands for the text
  // itself. In the first, 0.125 is shown times 100.
  const struct {
    TVariant value;
    const char16_t* code;
    const char16_t* text;
    uint32_t color;
  } cases[] = {
      {TVariant::FromDouble(0.125), u"0.0%", u"12.5%", 0xFF123456u},          // no colour named: unchanged
      {TVariant::FromDouble(-3), u"0;[Red]-0", u"-3", 0xFFFF0000u},           // the section's colour
      {TVariant::FromString(u"tekst"), u"0;0;0;\"<\"@\">\"", u"<tekst>", 0xFF123456u},
      {TVariant::FromBoolean(true), u"General", u"TRUE", 0xFF123456u},
  };
  for (const auto& c : cases) {
    // The colour is both input and output, so it is set again for each case; otherwise the red of
    // one would carry over to the next.
    int32_t color = start;
    EXPECT_EQ(older.FormatValue1904(c.value, c.code, color), c.text) << std::string(c.code, c.code + 0);
    EXPECT_EQ(uint32_t(color), c.color);
  }
}

TEST_F(XLSXAdapterTest, TypedTextBecomesAValueWithTheDateFormatsGiven) {
  import_.NewFile(1);
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());
  // The dot is also the separator of the date format given, yet "12.5" has to stay a number.
  older.SetCellString(1, 1, u"12.5", u"dd.MM.yyyy", u"HH:mm");
  older.SetCellString(1, 2, u"24.12.2023", u"dd.MM.yyyy", u"HH:mm");
  older.SetCellString(1, 3, u"24.12.2023 18:30", u"dd.MM.yyyy", u"HH:mm");
  older.SetCellString(1, 4, u"vana", u"dd.MM.yyyy", u"HH:mm");
  EXPECT_EQ(import_.CellValue(1, 1).ToDouble(), 12.5);
  EXPECT_EQ(Engine().GetCellValueOnly(1, 2).ToDouble(), 45284);  // 24 December 2023
  // Date and time add up in one number: the day plus 18.5 hours as a fraction of 24.
  EXPECT_EQ(Engine().GetCellValueOnly(1, 3).ToDouble(), 45284 + 18.5 / 24);
  EXPECT_EQ(import_.CellValue(1, 4).ToText(), u"vana");
}

TEST_F(XLSXAdapterTest, MarkedRowsAreDeletedOrTurnedIntoPageBreaks) {
  InitializeEngine();  // the worksheet functions of formulas
  import_.NewFile(1);
  TXLSXFile& older = *static_cast<TXLSXFile*>(import_.GetWorkbook());
  // Column A marks rows; the mark is matched exactly, with its case, and only as a text.
  const char16_t* columnA[] = {u"###", u"a", u"###", u"b", u"### ", u"###", u"c", u"#"};
  for (int32_t row = 1; row <= 8; ++row) {
    Engine().SetCellValueKeepFormat(row, 1, TCellValue::CreateString(columnA[row - 1]));
    // Column B holds the row's original number, which gives the formula in row 10 something to
    // sum.
    Engine().SetCellValueKeepFormat(row, 2, TCellValue::CreateNumber(row));
  }
  // A number in the marking column, to show that it is passed over and its row kept.
  Engine().SetCellValueKeepFormat(9, 1, TCellValue::CreateNumber(3));
  Engine().SetCellFromText(10, 2, u"=SUM(B1:B8)");

  older.MakePageBreaks(u"###");
  // The marked cells are emptied and a break stands before each but the first row's.
  EXPECT_TRUE(Engine().GetCellValueOnly(3, 1).IsEmpty());
  // The blank at the end makes this a different text, so the cell is neither emptied nor given a
  // break.
  EXPECT_EQ(Engine().GetCellValueOnly(5, 1).ToString().Value, u"### ");
  // The marks are in rows 1, 3 and 6. A break is counted by the row above it, so those before rows
  // 3 and 6 are found at 2 and 5, and row 1 gets none.
  EXPECT_EQ(Engine().GetHPageBreakCount(), 2);
  EXPECT_TRUE(Engine().HasHPageBreak(2));
  EXPECT_TRUE(Engine().HasHPageBreak(5));
  EXPECT_FALSE(Engine().HasHPageBreak(3));

  // MakePageBreaks has emptied the marked cells, so the marks are written again before the rows
  // can be deleted by them.
  for (int32_t row = 1; row <= 8; ++row)
    Engine().SetCellValueKeepFormat(row, 1, TCellValue::CreateString(columnA[row - 1]));
  older.DeleteMarkedRows(u"###");
  // Rows 1, 3 and 6 are gone; the others moved up, and the formula follows them.
  const char16_t* left[] = {u"a", u"b", u"### ", u"c", u"#"};
  for (int32_t row = 1; row <= 5; ++row)
    EXPECT_EQ(Engine().GetCellValueOnly(row, 1).ToString().Value, left[row - 1]) << row;
  // Row 9 with its number has moved up by the three deleted rows.
  EXPECT_EQ(Engine().GetCellValueOnly(6, 1).AsNumber(), 3);
  // The formula moved from row 10 to row 7, and its range lost the three deleted rows: B1:B8
  // became B1:B5.
  EXPECT_EQ(older.GetCellFormula(7, 2), u"=SUM(B1:B5)");
}
