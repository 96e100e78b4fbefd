#include "Core/functions/DatabaseFunctions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/collections/CaseInsensitiveHashtable.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/Criteria.h"
#include "Core/functions/SheetBlock.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

using TCriteriaRow = std::vector<std::unique_ptr<TCriteria>>;

// The database or criteria operand: one block of at least two rows on one sheet; #VALUE! for an
// error operand or a block across sheets or workbooks or of one row.
int32_t EvaluateDatabaseRangeArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                 TSheetBlock& block) {
  TFormulaValue value;
  list.EvaluateNextRef(info, calcState, options, value);
  if (value.IsError()) return kErrorValue;
  TAddress first, last;
  if (const int32_t code = GetSingleRangeOfValue(value, first, last, kErrorValue); code != kRangeReadOk) return code;
  if (const int32_t code = SheetBlockOf(first, last, info, block); code != kNoError) return code;
  return block.FirstRow < block.LastRow ? kNoError : kErrorValue;
}

// A header cell as a key: its value with recalculation, a date-time as its serial, shown as text
// without number format; empty for an empty cell.
std::u16string HeaderText(const TSheetBlock& block, int32_t row, int32_t col, TCalcState& calcState, uint8_t options) {
  TCellValue cell, converted;
  block.Book->GetCellValueRecalculating(block.Sheet, row, col, cell, options, calcState);
  CellValueDateToSerial(cell, block.Dates1904, converted);
  if (converted.IsEmpty()) return {};
  return converted.ToSingleFormulaValue().ToText();
}

// The database's header texts to their columns, ignoring the case of ASCII letters; the first of
// two equal headers wins.
void BuildHeaderDictionary(const TSheetBlock& database, TCalcState& calcState, uint8_t options,
                           TCaseInsensitiveHashtableStrInt& columns) {
  for (int32_t col = database.FirstCol; col <= database.LastCol; ++col) {
    const std::u16string text = HeaderText(database, database.FirstRow, col, calcState, options);
    if (!text.empty() && !columns.ContainsKey(text)) columns.Add(text, col);
  }
}

// The sheet column of the field: a text names a header (ignoring case), a number is the position
// from 1 (its fraction dropped); 0 when there is no such column.
int32_t FieldColumn(const TFormulaValue& field, const TSheetBlock& database, TCalcState& calcState, uint8_t options) {
  TFormulaValue value;
  UnwrapOneByOneArray(field, value);
  if (value.IsString()) {
    const std::u16string name = value.AsString();
    TCellValue cell;
    for (int32_t col = database.FirstCol; col <= database.LastCol; ++col) {
      database.Book->GetCellValueRecalculating(database.Sheet, database.FirstRow, col, cell, options, calcState);
      if (StrEquals(cell.ToString().ToString(), name, 3)) return col;
    }
    return 0;
  }
  double number = 0;
  if (!TryGetNumberOrBoolean(value, number)) return 0;
  const double position = std::floor(number);
  if (!(position >= 1 && position <= database.Width())) return 0;
  return database.FirstCol + int32_t(position) - 1;
}

// The criterion of a criteria cell under a header that names no field: a formula is a computed
// criterion; an empty cell or one that reads as TRUE adds nothing (null, keep); anything else makes
// the whole row select nothing (keep cleared).
std::unique_ptr<TCriteria> UnnamedColumnCriterion(const TSheetBlock& criteria, const TSheetBlock& database,
                                                  int32_t row, int32_t col, bool& keep) {
  keep = true;
  int32_t xf = -1;
  const TCellValue stored = criteria.Book->GetCellValueOnSheet(criteria.Sheet, row, col, xf);
  if (stored.IsEmpty()) return nullptr;
  if (stored.IsFormula()) {
    TFormulaConvertTextToInternal parser(criteria.Book, criteria.Sheet, stored.Text.ToString());
    parser.Parse();
    return std::make_unique<TFormulaCriteria>(parser.GetParsedTokens(), criteria.Book, criteria.Sheet, row, col,
                                              database.FirstRow + 1);
  }
  bool flag = false;
  if (TryGetBoolean(stored.ToFormulaValue(), flag) && flag) return nullptr;
  keep = false;
  return std::make_unique<TFalseCriteria>();
}

// The criterion of a criteria cell under a field's header. A text without an operator selects the
// texts that begin with it ("top" finds "topaz" and "Top", as Excel reads a database criterion);
// "=top" asks for the whole text, and numbers, booleans and the other operators ("=" alone for the
// blank cells among them) compare as everywhere else.
std::unique_ptr<TValueCriteria> FieldCriterion(const TSingleFormulaValue& value, int32_t column) {
  if (value.Kind != TFormulaValueKind::StringValue) return CreateCriteria(value, column, true);
  std::u16string text = value.Text;
  const TCriteriaOperator op = ParseCriteriaOperator(text);
  const bool bare = text.size() == value.Text.size();
  if (!bare || text.empty()) return CreateCriteria(value, column, true);
  std::unique_ptr<TValueCriteria> criterion =
      CreateCriteriaForValue(op, column, TSingleFormulaValue::CreateString(text), true);
  if (dynamic_cast<const TStringCriteria*>(criterion.get()) == nullptr) return criterion;
  return std::make_unique<TStringWithWildcardsCriteria>(op, column, text + u"*");
}

// One list of criteria per criteria row below the header; an empty list selects every record.
std::vector<TCriteriaRow> BuildDatabaseCriteria(const TSheetBlock& criteria, const TSheetBlock& database,
                                                TCalcState& calcState, uint8_t options) {
  TCaseInsensitiveHashtableStrInt headers;
  BuildHeaderDictionary(database, calcState, options, headers);
  std::vector<int32_t> columns;  // the database column each criteria column tests, or -1
  for (int32_t col = criteria.FirstCol; col <= criteria.LastCol; ++col) {
    const std::u16string text = HeaderText(criteria, criteria.FirstRow, col, calcState, options);
    int32_t column = -1;
    if (text.empty() || !headers.TryGetValue(text, column)) column = -1;
    columns.push_back(column);
  }
  std::vector<TCriteriaRow> rows;
  TCellValue cell, converted;
  for (int32_t row = criteria.FirstRow + 1; row <= criteria.LastRow; ++row) {
    TCriteriaRow& conditions = rows.emplace_back();
    for (int32_t col = criteria.FirstCol; col <= criteria.LastCol; ++col) {
      const int32_t databaseCol = columns[size_t(col - criteria.FirstCol)];
      if (databaseCol < 0) {
        bool keep = true;
        std::unique_ptr<TCriteria> criterion = UnnamedColumnCriterion(criteria, database, row, col, keep);
        if (!keep) conditions.clear();
        if (criterion) conditions.push_back(std::move(criterion));
        if (!keep) break;
        continue;
      }
      criteria.Book->GetCellValueRecalculating(criteria.Sheet, row, col, cell, options, calcState);
      CellValueDateToSerial(cell, criteria.Dates1904, converted);
      if (!converted.IsEmpty()) conditions.push_back(FieldCriterion(converted.ToSingleFormulaValue(), databaseCol));
    }
  }
  return rows;
}

bool RowMatchesAnyCriteriaRow(std::vector<TCriteriaRow>& rows, const TSheetBlock& database, int32_t row,
                              TCalcState& calcState, uint8_t options) {
  for (TCriteriaRow& conditions : rows) {
    const bool all = std::all_of(conditions.begin(), conditions.end(), [&](std::unique_ptr<TCriteria>& criterion) {
      return criterion->MatchesCell(*database.Book, calcState, row, database.Sheet, options);
    });
    if (all) return true;
  }
  return false;
}

bool HasComputedCriteria(const std::vector<TCriteriaRow>& rows) {
  for (const TCriteriaRow& conditions : rows)
    for (const auto& criterion : conditions)
      if (dynamic_cast<const TFormulaCriteria*>(criterion.get()) != nullptr) return true;
  return false;
}

}  // namespace

bool TDatabaseBaseToken::EvaluateDatabase(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                          uint8_t options, TDbState& state, TFormulaValue& result) const {
  TSheetBlock criteria, database;
  if (const int32_t code = EvaluateDatabaseRangeArg(list, info, calcState, options, criteria); code != kNoError) {
    list.SkipOperands(2);
    return result.SetError(code), false;
  }
  TFormulaValue field;
  list.EvaluateNextWithAggregate(info, &ArrayAggregate(), calcState, options, field);
  if (field.IsError()) {
    list.SkipNext();
    return result = field, false;
  }
  if (const int32_t code = EvaluateDatabaseRangeArg(list, info, calcState, options, database); code != kNoError)
    return result.SetError(code), false;
  const int32_t fieldCol = FieldColumn(field, database, calcState, options);
  if (fieldCol == 0) return result.SetError(kErrorValue), false;
  std::vector<TCriteriaRow> rows = BuildDatabaseCriteria(criteria, database, calcState, options);

  TCellValue cell;
  TSingleFormulaValue stop;
  const auto fold = [&](int32_t row, bool empty) {
    if (!RowMatchesAnyCriteriaRow(rows, database, row, calcState, options)) return false;
    const TVisitedValue value =
        empty ? TVisitedValue{} : database.Read(row - database.FirstRow, fieldCol - database.FirstCol, cell, calcState, options);
    if (!Accumulate(value, state, stop)) return false;
    result.SetSingle(stop);
    return true;
  };
  // Below the sheet's last used row every record is empty, and an empty field value folds nothing,
  // so the walk ends there; only DGET must know whether some of those records are selected.
  const int32_t usedRows = database.Book->GetRowCountOnSheet(database.Sheet);
  const int32_t lastUsed = std::min(database.LastRow, std::max(usedRows, database.FirstRow));
  for (int32_t row = database.FirstRow + 1; row <= lastUsed; ++row)
    if (fold(row, false)) return false;
  if (lastUsed == database.LastRow || !CountsEmptyRecords()) return true;
  if (HasComputedCriteria(rows)) {
    // A formula may select some empty records and not others.
    for (int32_t row = lastUsed + 1; row <= database.LastRow; ++row)
      if (fold(row, true)) return false;
    return true;
  }
  // Value criteria judge every empty record alike: the first one stands for all; two of them are
  // as many as DGET needs to know of.
  if (!RowMatchesAnyCriteriaRow(rows, database, lastUsed + 1, calcState, options)) return true;
  const int32_t emptyRecords = std::min(database.LastRow - lastUsed, 2);
  for (int32_t i = 0; i < emptyRecords; ++i) {
    if (Accumulate(TVisitedValue{}, state, stop)) return result.SetSingle(stop), false;
  }
  return true;
}

void TDatabaseBaseToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  uint8_t options, TFormulaValue& result) {
  TDbState state;
  if (EvaluateDatabase(list, info, calcState, options, state, result)) result.SetSingle(Result(state));
}

// ---- the folds ----

namespace {

// The error of an error value, as a stop value.
bool StopAtError(const TVisitedValue& value, TSingleFormulaValue& stop) {
  if (value.Kind != TFormulaValueKind::Error) return false;
  stop = TSingleFormulaValue::CreateError(int32_t(value.Number));
  return true;
}

// DMIN (isMax clear) or DMAX: the first number, then any smaller (larger) one.
bool FoldExtreme(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop, bool isMax) {
  if (StopAtError(value, stop)) return true;
  if (!value.IsNumber()) return false;
  if (state.NoValueYet || (isMax ? value.Number > state.Value : value.Number < state.Value)) state.Value = value.Number;
  state.NoValueYet = false;
  return false;
}

}  // namespace

bool TDCountToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue&) const {
  if (value.IsNumber()) ++state.Count;
  return false;
}
TSingleFormulaValue TDCountToken::Result(const TDbState& state) const {
  return TSingleFormulaValue::CreateNumber(double(state.Count));
}

bool TDCountAToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue&) const {
  if (!value.IsEmpty()) ++state.Count;
  return false;
}
TSingleFormulaValue TDCountAToken::Result(const TDbState& state) const {
  return TSingleFormulaValue::CreateNumber(double(state.Count));
}

bool TDSumToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  if (StopAtError(value, stop)) return true;
  if (value.IsNumber()) state.Value += value.Number;
  return false;
}
TSingleFormulaValue TDSumToken::Result(const TDbState& state) const { return TSingleFormulaValue::CreateNumber(state.Value); }

bool TDAverageToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  if (StopAtError(value, stop)) return true;
  if (!value.IsNumber()) return false;
  state.Value += value.Number;
  ++state.Count;
  return false;
}
TSingleFormulaValue TDAverageToken::Result(const TDbState& state) const {
  if (state.Count == 0) return TSingleFormulaValue::CreateError(kErrorDiv0);
  return TSingleFormulaValue::CreateNumber(state.Value / double(state.Count));
}

bool TDMinToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  return FoldExtreme(value, state, stop, false);
}
TSingleFormulaValue TDMinToken::Result(const TDbState& state) const { return TSingleFormulaValue::CreateNumber(state.Value); }

bool TDMaxToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  return FoldExtreme(value, state, stop, true);
}
TSingleFormulaValue TDMaxToken::Result(const TDbState& state) const { return TSingleFormulaValue::CreateNumber(state.Value); }

bool TDProductToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  if (StopAtError(value, stop)) return true;
  if (!value.IsNumber()) return false;
  state.Value = state.NoValueYet ? value.Number : state.Value * value.Number;
  state.NoValueYet = false;
  return false;
}
TSingleFormulaValue TDProductToken::Result(const TDbState& state) const {
  return TSingleFormulaValue::CreateNumber(state.NoValueYet ? 0 : state.Value);
}

bool TDGetToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  if (state.Count > 0) {
    stop = TSingleFormulaValue::CreateError(kErrorNum);
    return true;
  }
  ++state.Count;
  state.FoundValue = value.ToFormulaValue().ToSingle();
  return false;
}
TSingleFormulaValue TDGetToken::Result(const TDbState& state) const {
  return state.Count == 1 ? state.FoundValue : TSingleFormulaValue::CreateError(kErrorValue);
}

// ---- variances and standard deviations ----

bool TDVarStDevToken::Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const {
  if (StopAtError(value, stop)) return true;
  if (!value.IsNumber()) return false;
  if (state.FirstPass) {
    state.Value += value.Number;
    ++state.Count;
  } else {
    state.SumOfSquares += (value.Number - state.Mean) * (value.Number - state.Mean);
  }
  return false;
}

TSingleFormulaValue TDVarStDevToken::Result(const TDbState& state) const {
  const double variance = state.SumOfSquares / double(state.Count - Sample());
  return TSingleFormulaValue::CreateNumber(IsStandardDeviation() ? std::sqrt(variance) : variance);
}

void TDVarStDevToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                               uint8_t options, TFormulaValue& result) {
  const int32_t start = list.GetPosition();
  TDbState state;
  if (!EvaluateDatabase(list, info, calcState, options, state, result)) return;
  if (state.Count - Sample() <= 0) return result.SetError(kErrorDiv0);
  state.Mean = state.Value / double(state.Count);
  state.FirstPass = false;
  // The second pass evaluates the operands and builds the criteria again, and folds the same records.
  list.SetPosition(start);
  if (EvaluateDatabase(list, info, calcState, options, state, result)) result.SetSingle(Result(state));
}

}  // namespace Vexilo
