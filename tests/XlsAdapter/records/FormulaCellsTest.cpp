#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>

#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaBounds.h"
#include "Core/formula/FormulaTextUtil.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/records/CellTestUtil.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SheetsBook.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

class FormulaCells : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  TScopedSystemFormatSettings Settings{"en-US"};
  TSheetsBook Book{2};

  TFormulaRecord& Formula(int32_t row, int32_t col, std::u16string_view text, int32_t sheet = 1) {
    return Book.SetFormula(sheet, row, col, ParseText(&Book, text));
  }
  double NumberAt(int32_t row, int32_t col, int32_t sheet = 1) {
    const TSingleFormulaValue result = Book.ResultAt(sheet, row, col);
    EXPECT_EQ(result.Kind, TFormulaValueKind::Number) << "row " << row << " col " << col;
    return result.Number;
  }
};

TEST_F(FormulaCells, RunningTotalOfManyRowsCalculatesWithoutDeepRecursion) {
  constexpr int32_t kRows = 100000;
  Book.Cells().SetNumber(0, 0, 1);
  for (int32_t row = 1; row < kRows; ++row) {
    // A(row+1) = A(row) + 1, the formula itself refers to the row above it.
    Book.SetFormula(1, row, 0, ParseText(&Book, u"=A" + IntToString(row) + u"+1"));
  }
  // Reading the last cell first makes it wait for the whole chain.
  TCalcState state;
  TCellValue last;
  Book.GetCellValueRecalculating(1, kRows, 1, last, 0, state);
  EXPECT_EQ(last.Result.Number, kRows);
  Book.RecalcAll();
  EXPECT_EQ(NumberAt(kRows - 1, 0), kRows);
  EXPECT_EQ(Book.Cells().Formulas().Count(), kRows - 1);
}

TEST_F(FormulaCells, FoldsReadTheCellListAndCalculateFormulasFirst) {
  for (int32_t row = 0; row < 10; ++row) Book.Cells().SetNumber(row, 0, row + 1);
  Formula(0, 1, u"=SUM(A1:A10)*2");
  Formula(1, 1, u"=B1+COUNTBLANK(A1:A12)");  // 2 blank cells below the data
  Formula(2, 1, u"=SUM(C1:D3)");
  Formula(0, 2, u"=1+1");
  Formula(2, 3, u"=C2*10");
  Book.Cells().SetValue(3, 1, TCellValue::CreateString(u"5"));
  Formula(4, 1, u"=SUM(B1:B4)");  // the text "5" in B4 is passed over
  Book.RecalcAll();
  EXPECT_EQ(NumberAt(0, 1), 110);
  EXPECT_EQ(NumberAt(1, 1), 112);
  EXPECT_EQ(NumberAt(2, 1), 2);     // D3 refers to the empty C2
  EXPECT_EQ(NumberAt(4, 1), 224);
}

// A reference reads a number, boolean, error, blank or calculated formula cell without a cell value,
// and a fold reads a row's plain cells in place: every kind of cell reads as before, whether the
// formula it holds was calculated before the read or is calculated by it.
TEST_F(FormulaCells, ReferencesAndFoldsReadEveryKindOfCell) {
  using K = TFormulaValueKind;
  struct TCase {
    const char* Name;
    std::function<void(int32_t row)> Put;  // the cell in column A
    K Kind;                                // of =A<row>
    double Number;                         // of =A<row> (not for texts)
    double Sum;                            // =SUM(A<row>); an error code when SumIsError
    bool SumIsError;
    double CountA;                         // =COUNTA(A<row>)
    bool Plain;                            // read without a cell value once calculated
    K PlainKind;                           // as such
  };
  TCellList& cells = Book.Cells();
  const auto formula = [&](std::u16string_view text) { return [this, text](int32_t row) { Formula(row, 0, text); }; };
  const TCase cases[] = {
      {"number", [&](int32_t r) { cells.SetNumber(r, 0, 2.5); }, K::Number, 2.5, 2.5, false, 1, true, K::Number},
      {"boolean", [&](int32_t r) { cells.SetValue(r, 0, TCellValue::CreateBoolean(true)); }, K::Boolean, 1, 0, false, 1,
       true, K::Boolean},
      {"error", [&](int32_t r) { cells.SetValue(r, 0, TCellValue::CreateError(kErrorDiv0)); }, K::Error, kErrorDiv0,
       kErrorDiv0, true, 1, true, K::Error},
      {"unknown error code", [&](int32_t r) { cells.SetValue(r, 0, TCellValue::CreateError(99)); }, K::Error,
       kErrorNA, kErrorNA, true, 1, true, K::Error},
      {"blank", [&](int32_t r) { cells.SetXF(r, 0, 0); }, K::Number, 0, 0, false, 0, true, K::Empty},
      {"no cell", [](int32_t) {}, K::Number, 0, 0, false, 0, true, K::Empty},
      {"text", [&](int32_t r) { cells.SetString(r, 0, u"x"); }, K::StringValue, 0, 0, false, 1, false, K::Empty},
      {"number formula", formula(u"=1/4"), K::Number, 0.25, 0.25, false, 1, true, K::Number},
      {"boolean formula", formula(u"=1=1"), K::Boolean, 1, 0, false, 1, true, K::Boolean},
      {"error formula", formula(u"=1/0"), K::Error, kErrorDiv0, kErrorDiv0, true, 1, true, K::Error},
      {"text formula", formula(u"=\"t\""), K::StringValue, 0, 0, false, 1, false, K::Empty},
  };
  const int32_t count = int32_t(std::size(cases));
  // The formulas of column B read cells whose formulas are added (and calculated) after them, those
  // of column E cells calculated before them.
  for (int32_t row = 0; row < count; ++row) Formula(row, 1, u"=A" + IntToString(row + 1));
  for (int32_t row = 0; row < count; ++row) cases[row].Put(row);
  for (int32_t row = 0; row < count; ++row) {
    const std::u16string a = u"A" + IntToString(row + 1);
    Formula(row, 2, u"=SUM(" + a + u")");
    Formula(row, 3, u"=COUNTA(" + a + u")");
    Formula(row, 4, u"=" + a);
  }
  Book.RecalcAll();
  for (int32_t row = 0; row < count; ++row) {
    const TCase& c = cases[row];
    SCOPED_TRACE(c.Name);
    for (const int32_t col : {1, 4}) {
      const TSingleFormulaValue read = Book.ResultAt(1, row, col);
      EXPECT_EQ(read.Kind, c.Kind) << "column " << col;
      if (c.Kind != K::StringValue) {
        EXPECT_EQ(read.Number, c.Number) << "column " << col;
      }
    }
    EXPECT_EQ(Book.ResultAt(1, row, 1).Text, Book.ResultAt(1, row, 4).Text);
    const TSingleFormulaValue sum = Book.ResultAt(1, row, 2);
    EXPECT_EQ(sum.Kind, c.SumIsError ? K::Error : K::Number);
    EXPECT_EQ(sum.Number, c.Sum);
    EXPECT_EQ(NumberAt(row, 3), c.CountA);
    TFormulaValueKind kind = K::MissingArg;
    double number = -1;
    TCalcState state;
    EXPECT_EQ(Book.ReadPlainCell(1, row + 1, 1, state, kind, number), c.Plain);
    if (c.Plain) {
      EXPECT_EQ(kind, c.PlainKind);
      EXPECT_EQ(number, c.Number);
    }
    // While a data table is computed, input cells stand for other values: never read plainly.
    state.DataTableValue1 = 1;
    EXPECT_FALSE(Book.ReadPlainCell(1, row + 1, 1, state, kind, number));
  }
  // A row folded in place, with a formula calculated in the middle of the walk.
  const int32_t r = count;
  Formula(r, 10, u"=SUM(F" + IntToString(r + 1) + u":J" + IntToString(r + 1) + u")");
  cells.SetNumber(r, 5, 1);
  Formula(r, 6, u"=G" + IntToString(r) + u"+2");  // G of the row above: empty
  cells.SetNumber(r, 7, 3);
  cells.SetXF(r, 8, 0);
  cells.SetNumber(r, 9, 4);
  Book.RecalcAll();
  EXPECT_EQ(NumberAt(r, 10), 10);
  // A formula that is not current is calculated by the full read, never read plainly.
  Book.Cells().Formulas().ResetCalcFlags();
  TFormulaValueKind kind = K::MissingArg;
  double number = -1;
  TCalcState state;
  EXPECT_FALSE(Book.ReadPlainCell(1, 8, 1, state, kind, number));
  EXPECT_TRUE(Book.ReadPlainCell(1, 1, 1, state, kind, number));
  EXPECT_EQ(kind, K::Number);
  EXPECT_EQ(number, 2.5);
}

TEST_F(FormulaCells, CircularReferencesGiveRefAndAreReported) {
  Formula(0, 0, u"=B1+1");
  Formula(0, 1, u"=A1+1");
  Formula(0, 2, u"=C1");
  Formula(0, 3, u"=A1*2");
  Book.RecalcAll();
  // A1 reads B1, which meets A1 again: A1 becomes #REF!, and so does B1 that adds 1 to it.
  EXPECT_EQ(Book.ResultAt(1, 0, 1).Kind, TFormulaValueKind::Error);
  EXPECT_EQ(Book.ResultAt(1, 0, 0).Kind, TFormulaValueKind::Error);
  EXPECT_EQ(Book.ResultAt(1, 0, 2).Kind, TFormulaValueKind::Error);  // a formula reading itself
  EXPECT_EQ(Book.ResultAt(1, 0, 3).Number, kErrorRef);
  EXPECT_EQ(Book.Unsupported, (std::vector<int32_t>{3, 3}));
}

TEST_F(FormulaCells, IterativeCalculationRepeatsUntilTheChangeIsSmall) {
  struct TCase {
    int32_t Count;
    double Delta;
    double Low, High;  // where A1 = A1/2 + 1 ends
  };
  const TCase cases[] = {
      {1, 0.001, 1, 1},            // one pass only: 0/2 + 1
      {100, 0.001, 1.998, 2},      // converges towards 2, stops once a pass changes it by 0.001 or less
      {5, 0.0, 1.9375, 1.9375},    // 1, 1.5, 1.75, 1.875, 1.9375: the count ends it
  };
  for (const TCase& c : cases) {
    TSheetsBook book(1);
    book.Iterate = true;
    book.IterateCount = c.Count;
    book.IterateDelta = c.Delta;
    book.SetFormula(1, 0, 0, ParseText(&book, u"=A1/2+1"));
    book.SetFormula(1, 0, 1, ParseText(&book, u"=\"x\""));
    book.RecalcAll();
    const double a1 = book.ResultAt(1, 0, 0).Number;
    EXPECT_GE(a1, c.Low) << c.Count;
    EXPECT_LE(a1, c.High) << c.Count;
    EXPECT_TRUE(book.Unsupported.empty());
  }
}

TEST_F(FormulaCells, CellsBeingCalculatedAreNamedOnlyWhileUnsupportedFormulasAreCollected) {
  Formula(0, 0, u"=1");
  Book.RecalcAll();
  EXPECT_TRUE(Book.ReportedCells.empty());
  Book.Collecting = true;
  Book.RecalcAll();
  EXPECT_EQ(Book.ReportedCells, std::vector<std::u16string>{u"Sheet1!1,1"});
}

TEST_F(FormulaCells, PrecisionAsDisplayedRoundsToTheDigitsShown) {
  struct TCase {
    double Value;
    const char16_t* Code;
    double Expected;
  };
  const TCase cases[] = {
      {1.23456, u"0.00", 1.23},
      {-2.5, u"0", -3},               // half away from zero
      {1.23456, u"#,##0.0#", 1.23},
      {1.23456, u"General", 1.23456},  // no digits
      {1.23456, u"", 1.23456},
      {-5, u"[>0]0.0", -5},            // no section for the value: kept, never turned into text
      {1e308, u"0.000", 1e308},
      {0.12345, u"0.00%", 0.1235},        // on the decimal digits: 0.12345 * 10^4 is 1234.4999... as a double
      {0.12345, u"0.0\\%", 0.1},          // an escaped percent sign is text
      {1234567, u"0.0,,", 1200000},        // millions
      {9.996, u"0.00E+00", 10},            // the mantissa rounds up to the next power of ten
      {-0.00012345, u"0.0E+0", -0.00012},
      {12345, u"##0.0E+0", 12345},         // exponents in threes: kept
      {1.0 / 3, u"[h]:mm", 1.0 / 3},       // elapsed time
      {0.4, u"0;-0;0", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(RoundToDisplayedPrecision(c.Value, c.Code), c.Expected) << c.Value;

  Book.PrecisionAsDisplayed = true;
  Book.FormatCode = u"0.0";
  Formula(0, 0, u"=2/3");
  Book.RecalcAll();
  EXPECT_EQ(NumberAt(0, 0), 0.7);
}

TEST_F(FormulaCells, TheCacheFollowsTheCellList) {
  Formula(0, 0, u"=1");
  Formula(1, 0, u"=2");
  Formula(2, 0, u"=3");
  TFormulaCache& cache = Book.Cells().Formulas();
  EXPECT_EQ(cache.Count(), 3);
  Book.Cells().ClearCell(1, 0);
  EXPECT_EQ(cache.Count(), 2);
  Formula(0, 0, u"=4");  // replaces the first formula
  EXPECT_EQ(cache.Count(), 2);
  Book.Cells().InsertRows(0, 2);
  Book.RecalcAll();
  EXPECT_EQ(NumberAt(2, 0), 4);
  EXPECT_EQ(static_cast<TFormulaRecord*>(cache.Last())->Row(), 2);
  Book.Cells().Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.First(), nullptr);
}

TEST_F(FormulaCells, BlockOperationsRewriteFormulasCollectTheirBoundsAndSkipWhatTheyCannotReach) {
  TCellList& cells = Book.Cells();
  auto text = [&](int32_t row, int32_t col) {
    const TFormulaRecord* formula = cells.FormulaRecordAt(row, col);
    return formula ? TokensToFormulaText(*formula->Tokens(), row, col, TFormulaTextOptions()) : u"<none>";
  };
  auto rows = [](int32_t top, int32_t bottom) { return TXlsCellRange::Create(top, 0, bottom, 16383); };
  // B10: two rows inserted above row 5 move it to B12 and the reference to A20 with it.
  TFormulaRecord& formula = Formula(9, 1, u"=A1+A20+SUM(C5:C6)");
  cells.RewriteForInsert(rows(4, 4), 2, 0, true, nullptr).Apply();
  cells.InsertRows(4, 2);
  EXPECT_EQ(formula.Row(), 11);
  EXPECT_EQ(text(11, 1), u"=A1+A22+SUM(C7:C8)");
  ASSERT_NE(formula.Bounds(), nullptr);
  EXPECT_EQ(formula.Bounds()->Rows().First, 0);
  EXPECT_EQ(formula.Bounds()->Rows().Last, 21);
  // Insertions on another sheet (no 3-D reference) and below both the formula and its references
  // cannot reach it: it is passed over; one above it is not.
  EXPECT_EQ(cells.RewriteForInsert(rows(0, 0), 5, 0, false, nullptr).Count(), 0);
  EXPECT_EQ(cells.RewriteForInsert(rows(40, 40), 5, 0, true, nullptr).Count(), 0);
  EXPECT_EQ(cells.RewriteForInsert(rows(0, 0), 1, 0, true, nullptr).Count(), 1);
  // Deleting rows 7-8 swallows the area.
  cells.RewriteForInsert(rows(6, 7), -1, 0, true, nullptr).Apply();
  cells.DeleteRows(6, 2);
  EXPECT_EQ(text(9, 1), u"=A1+A20+SUM(#REF!)");

  // Moving B2:C3 to E5 moves a formula inside it; a reference to the block follows.
  Formula(1, 1, u"=A1+C3");
  const TXlsCellRange block = TXlsCellRange::Create(1, 1, 2, 2);
  cells.RewriteForMove(block, 4, 4, true, nullptr).Apply();
  cells.MoveRange(block, 4, 4);
  EXPECT_EQ(text(4, 4), u"=A1+F6");

  // A copy three rows down: relative references follow, $-references outside the copied cells stay.
  Formula(20, 1, u"=A1+$A$1+$B$21");
  cells.CopyRange(cells, TXlsCellRange::Create(20, 1, 20, 1), 23, 1);
  EXPECT_EQ(text(23, 1), u"=A4+$A$1+$B$24");
  EXPECT_EQ(text(20, 1), u"=A1+$A$1+$B$21");
}

TEST(FormulaCache, RemoveAnswersTheNextOrTheNewTail) {
  TSST sst;
  TCellList cells(sst);
  for (int32_t row = 0; row < 3; ++row) cells.SetCellRecord(row, 0, std::make_unique<TFormulaRecord>(row, 0, nullptr));
  TFormulaCache& cache = cells.Formulas();
  TFormulaCacheNode* first = cache.First();
  TFormulaCacheNode* second = first->NextFormula;
  TFormulaCacheNode* third = cache.Last();
  TFormulaCache other;
  EXPECT_EQ(cache.Remove(*first), second);
  other.Add(*first);
  EXPECT_EQ(cache.Remove(*third), second);
  other.Add(*third);
  EXPECT_EQ(cache.Remove(*second), nullptr);
  EXPECT_EQ(cache.First(), nullptr);
  EXPECT_EQ(cache.Last(), nullptr);
  other.Add(*second);
  EXPECT_THROW(cache.Remove(*first), EAssertionFailed);
  // A record made from values counts as calculated, and stays so as it moves between caches,
  // until the cache that links it starts a new calculation generation.
  EXPECT_TRUE(second->IsCalculated());
  cache.ResetCalcFlags();
  EXPECT_TRUE(second->IsCalculated());
  other.ResetCalcFlags();
  EXPECT_FALSE(second->IsCalculated());
  EXPECT_FALSE(third->IsCalculated());
  other.Clear();  // the records belong to the rows
}

// A formula cell of some other storage, which the cache links as it links the records.
class TOtherFormulaNode : public TFormulaCacheNode {
 public:
  bool NeedsCalc() const override { return false; }
  void CalculateFormula(TCalcState&) override {}
  TSingleFormulaValue GetResult() const override { return {}; }
  void MeetAgain(TCalcState&) override {}
  void ReportCell(IEvaluationWorkbook&) const override {}
};

// A FORMULA body: row, column, XF, result field, options, reserved bytes, cce 3 and ptgInt 7.
Vexilo::testing::Bytes FormulaBody(std::initializer_list<uint8_t> result, uint16_t options = 0) {
  Vexilo::testing::Bytes body = {2, 0, 1, 0, 15, 0};
  body.insert(body.end(), result);
  body.insert(body.end(), {uint8_t(options), uint8_t(options >> 8), 0xA, 0xB, 0xC, 0xD, 3, 0, 0x1E, 7, 0});
  return body;
}

// The walks over a sheet's formulas find the records among the cache's nodes by their kind: every
// way a record is made (from values, from a body, as a copy) gives back the record itself, at the
// address of the record and not of its node part; a node of another kind is none.
TEST(FormulaCache, NodesTellWhichAreFormulaRecords) {
  std::vector<std::unique_ptr<TBaseRecord>> records;
  records.push_back(std::make_unique<TFormulaRecord>(0, 0, nullptr));
  records.push_back(TFormulaRecord::CreateFromData(FormulaBody({0, 0, 0, 0, 0, 0, 0x14, 0x40})));
  records.push_back(records[1]->Clone());
  TFormulaCache cache;
  for (const auto& record : records) cache.Add(*static_cast<TFormulaRecord*>(record.get()));
  TOtherFormulaNode other;
  cache.Add(other);
  size_t index = 0;
  for (TFormulaCacheNode* node = cache.First(); node != nullptr; node = node->NextFormula, ++index) {
    const TFormulaCacheNode* constNode = node;
    const TFormulaRecord* expected = index < records.size() ? static_cast<TFormulaRecord*>(records[index].get()) : nullptr;
    EXPECT_EQ(TFormulaRecord::OfNode(node), expected) << index;
    EXPECT_EQ(TFormulaRecord::OfNode(constNode), expected) << index;
    EXPECT_EQ(dynamic_cast<const TFormulaRecord*>(node), expected) << index;
  }
  EXPECT_EQ(index, records.size() + 1);
  EXPECT_EQ(TFormulaRecord::OfNode(static_cast<TFormulaCacheNode*>(nullptr)), nullptr);
  cache.Clear();  // the nodes belong to this test
}

TEST_F(FormulaCells, ANewCalculationGenerationRecalculatesFormulasAndArrayBlocks) {
  TCellList& cells = Book.Cells();
  cells.SetNumber(0, 0, 2);
  Formula(0, 1, u"=A1*10");
  cells.SetArrayFormula(0, 2, 0, std::move(*ParseText(&Book, u"=A1*{3,4}")), 1, 2);
  // B3 read from a file with the result 5 for =7: kept until the workbook forgets loaded results.
  cells.SetCellRecord(2, 1, TFormulaRecord::CreateFromData(FormulaBody({0, 0, 0, 0, 0, 0, 0x14, 0x40})));
  enum class TReset { None, Flags, FlagsAndLoadedResults };
  struct TStage {
    double A1;
    TReset Reset;
    double B1, C1, D1, B3;
  };
  const TStage stages[] = {
      {2, TReset::None, 20, 6, 8, 5},
      {4, TReset::None, 20, 6, 8, 5},  // calculated in this generation: A1 is not read again
      {4, TReset::Flags, 40, 12, 16, 5},
      {1, TReset::FlagsAndLoadedResults, 10, 3, 4, 7},
      {3, TReset::Flags, 30, 9, 12, 7},
  };
  for (const TStage& stage : stages) {
    SCOPED_TRACE(stage.A1);
    cells.SetNumber(0, 0, stage.A1);
    if (stage.Reset != TReset::None) cells.Formulas().ResetCalcFlags(stage.Reset == TReset::FlagsAndLoadedResults);
    cells.RecalcAll(&Book, 1);
    EXPECT_EQ(NumberAt(0, 1), stage.B1);
    EXPECT_EQ(NumberAt(0, 2), stage.C1);
    EXPECT_EQ(NumberAt(0, 3), stage.D1);
    EXPECT_EQ(NumberAt(2, 1), stage.B3);
    EXPECT_TRUE(cells.FormulaRecordAt(0, 1)->IsCalculated());
  }
}

TEST(FormulaRecord, ResultsLoadAndSaveWithTheTokenBytesUnchanged) {
  struct TCase {
    std::initializer_list<uint8_t> Field;
    TFormulaValueKind Kind;
    double Number;
  };
  const TCase cases[] = {
      {{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, TFormulaValueKind::Number, 1.5},
      {{1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, TFormulaValueKind::Boolean, 1},
      {{2, 0, 7, 0, 0, 0, 0xFF, 0xFF}, TFormulaValueKind::Error, 7},
      {{3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, TFormulaValueKind::StringValue, 0},
      {{2, 0, 99, 0, 0, 0, 0xFF, 0xFF}, TFormulaValueKind::Empty, 0},  // no such error code
  };
  for (const TCase& c : cases) {
    const Vexilo::testing::Bytes body = FormulaBody(c.Field, 0x0003);
    auto record = TFormulaRecord::CreateFromData(body);
    EXPECT_EQ(record->GetResult().Kind, c.Kind);
    EXPECT_EQ(record->GetResult().Number, c.Number);
    EXPECT_NE(record->Tokens(), nullptr);
    EXPECT_FALSE(record->NeedsCalc());  // a loaded formula keeps its result
    MemOle2 stream;
    record->SaveCell(stream, nullptr, 2, 1, 15);
    const auto written = Vexilo::testing::SplitRecords(stream.GetBytes());
    ASSERT_EQ(written.size(), 1u);
    Vexilo::testing::Bytes expected = body;
    expected[14] = 0x01;  // the reserved option bit is cleared
    // A result that is none of the kinds is written as a formula without a result: an empty text
    // the next reader recalculates.
    if (c.Kind == TFormulaValueKind::Empty) expected[6] = 3, expected[8] = 0;
    EXPECT_EQ(written[0].second, expected);
    EXPECT_EQ(record->TotalSize(), int64_t(stream.GetBytes().size()));
  }
}

TEST(FormulaRecord, TheReservedFieldIsWrittenBackAsReadAndCopiesKeepIt) {
  // Zeros as most files have them, and the bytes of a program that writes something there.
  const Vexilo::testing::Bytes reservedFields[] = {{0, 0, 0, 0}, {0xA, 0xB, 0xC, 0xD}, {0, 0, 0, 0x80}};
  for (const Vexilo::testing::Bytes& reserved : reservedFields) {
    Vexilo::testing::Bytes body = FormulaBody({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 0x0001);
    std::copy(reserved.begin(), reserved.end(), body.begin() + 16);
    const auto record = TFormulaRecord::CreateFromData(body);
    const std::unique_ptr<TBaseRecord> copy = record->Clone();
    const std::array<const TFormulaRecord*, 2> written = {record.get(),
                                                          static_cast<const TFormulaRecord*>(copy.get())};
    for (const TFormulaRecord* formula : written) {
      MemOle2 stream;
      formula->SaveCell(stream, nullptr, 2, 1, 15);
      const auto records = Vexilo::testing::SplitRecords(stream.GetBytes());
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].second, body) << int(reserved[0]);
    }
  }
}

TEST(FormulaRecord, LongTextResultsTravelInStringAndContinueRecords) {
  for (const std::u16string& text : {std::u16string(20000, u'a'), std::u16string(9000, u'\u0416'), std::u16string(u"x")}) {
    Vexilo::testing::Bytes stream;
    Vexilo::testing::AppendRecord(stream, 0x0006, FormulaBody({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    TSST sst;
    TCellList cells(sst);
    auto record = TFormulaRecord::CreateFromData(FormulaBody({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
    record->SetStringResult(text);
    MemOle2 out;
    record->SaveCell(out, nullptr, 2, 1, 15);
    const Vexilo::testing::Bytes bytes = out.GetBytes();
    EXPECT_EQ(record->TotalSize(), int64_t(bytes.size()));
    for (const auto& [id, body] : Vexilo::testing::SplitRecords(bytes)) EXPECT_LE(body.size(), 8224u) << id;
    for (const auto& loaded : Vexilo::testing::ReadRecords(bytes)) cells.LoadRecord(*loaded);
    EXPECT_EQ(cells.GetValue(2, 1).Result.Text, text);
  }
}

TEST(FormulaRecord, CachedResultsChangeKindAndCopiesKeepTheirOwnText) {
  auto record = TFormulaRecord::CreateFromData(FormulaBody({0, 0, 0, 0, 0, 0, 0x14, 0x40}));
  // Each step replaces the result before; text results turn into others and back.
  const TSingleFormulaValue steps[] = {
      TSingleFormulaValue::CreateString(u"esimene"), TSingleFormulaValue::CreateNumber(2.5),
      TSingleFormulaValue::CreateString(u"teine"),   TSingleFormulaValue::CreateString(u"kolmas tekst"),
      TSingleFormulaValue::CreateString(u""),        TSingleFormulaValue::CreateBoolean(true),
      TSingleFormulaValue::CreateError(7),           TSingleFormulaValue::CreateString(u"viimane"),
  };
  std::vector<std::unique_ptr<TBaseRecord>> copies;
  for (const TSingleFormulaValue& step : steps) {
    record->SetCachedValue(step);
    const TSingleFormulaValue result = record->GetResult();
    EXPECT_EQ(result.Kind, step.Kind) << int(step.Kind);
    EXPECT_TRUE(result.Text == step.Text) << int(step.Kind);
    if (step.Kind != TFormulaValueKind::StringValue) {
      EXPECT_EQ(result.Number, step.Number);
    }
    copies.push_back(record->Clone());
  }
  // Every copy kept the result it was made with, whatever the original took afterwards.
  for (size_t i = 0; i < copies.size(); ++i) {
    const TSingleFormulaValue copied = static_cast<const TFormulaRecord&>(*copies[i]).GetResult();
    EXPECT_EQ(copied.Kind, steps[i].Kind) << i;
    EXPECT_TRUE(copied.Text == steps[i].Text) << i;
  }
}

TEST(FormulaRecord, DamagedRecordsAreFileErrors) {
  TSST sst;
  TCellList cells(sst);
  Vexilo::testing::Bytes stringBody = {1, 0, 0, 'x'};
  TxBaseRecord orphan(0x0207, stringBody);
  EXPECT_EQ(Vexilo::testing::XlsErrorOf([&] { cells.LoadRecord(orphan); }), 4);  // STRING without a FORMULA
  Vexilo::testing::Bytes body = FormulaBody({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
  body[20] = 200;  // more token bytes than the record holds: the cell opens, its formula read as damaged
  EXPECT_EQ(Vexilo::testing::XlsErrorOf([&] { TFormulaRecord::CreateFromData(body); }), -1);
  body.resize(12);
  EXPECT_ANY_THROW(TFormulaRecord::CreateFromData(body));
}

}  // namespace

namespace {

TEST(FormulaRecord, ArrayAndTableRecordsStayRightAfterTheirFormula) {
  // ARRAY: rows 2..4, columns 1..1, options, reserved bytes, cce 3 and ptgInt 9.
  const Vexilo::testing::Bytes shared = {2, 0, 4, 0, 1, 1, 0, 0, 0, 0, 0, 0, 3, 0, 0x1E, 9, 0};
  Vexilo::testing::Bytes stream;
  Vexilo::testing::AppendRecord(stream, 0x0006, FormulaBody({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));
  Vexilo::testing::AppendRecord(stream, 0x0221, shared);
  Vexilo::testing::AppendRecord(stream, 0x0207, {2, 0, 0, 'a', 'b'});
  TSST sst;
  TCellList cells(sst);
  for (const auto& loaded : Vexilo::testing::ReadRecords(stream)) EXPECT_TRUE(cells.LoadRecord(*loaded));
  MemOle2 out;
  cells.SaveToStream(out);
  std::vector<std::pair<int32_t, Vexilo::testing::Bytes>> kept;
  for (auto& record : Vexilo::testing::SplitRecords(out.GetBytes()))
    if (record.first == 0x0006 || record.first == 0x0221 || record.first == 0x0207) kept.push_back(record);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].first, 0x0006);
  EXPECT_EQ(kept[1], std::make_pair(0x0221, shared));
  EXPECT_EQ(kept[2], std::make_pair(0x0207, Vexilo::testing::Bytes{2, 0, 0, 'a', 'b'}));
  EXPECT_EQ(cells.TotalSize(), int64_t(out.GetBytes().size()));
  TxBaseRecord orphan(0x0221, shared);
  TCellList empty(sst);
  EXPECT_EQ(Vexilo::testing::XlsErrorOf([&] { empty.LoadRecord(orphan); }), 4);
}

}  // namespace
