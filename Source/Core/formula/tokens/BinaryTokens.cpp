/*
 * Evaluates the cells of data tables, makes and recognises tokens special to binary formulas, and
 * maps byte positions to token indexes. A data-table cell is computed by reading its header values
 * from the workbook, storing them in a cloned calculation state as substitutes for the input
 * cells, and recalculating the table's formula cell under that state. The position map starts as a
 * sorted list and changes for good to a hash index once a key arrives out of order.
 */
#include "Core/formula/tokens/BinaryTokens.h"

#include <algorithm>

#include "Core/cells/CellValue.h"
#include "Core/cells/FormulaValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "Core/collections/UDictionary.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/FunctionTokenFactory.h"

namespace Vexilo {

namespace {
constexpr int32_t kAttrId = 0x19;
constexpr int32_t kSumFunction = 4;
}  // namespace

TAttrVolatileToken& AttrVolatileToken() {
  static TAttrVolatileToken instance;
  return instance;
}

void TTableObjToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                              TFormulaValue& result) {
  result = TFormulaValue::FromError(42);
}

void TTableObjToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, uint8_t, TFormulaValue& result) {
  result = TFormulaValue::FromError(42);
}

void TTableToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  IEvaluationWorkbook* const book = info.Workbook;
  TXlsCellRange range;
  TOneCellRef rowInput, colInput;
  // The token's Row and Col identify the table, while info.Row and info.Col give the cell being
  // computed. Both are 0-based and the workbook calls take 1-based numbers, hence the + 1 here and
  // below.
  if (book == nullptr || !book->GetDataTable(info.Sheet, Row + 1, Col + 1, range, rowInput, colInput)) {
    result = TFormulaValue::FromError(kErrorNA);
    return;
  }
  // The table's formula stands in the row above its interior (and the column to its left).
  if (range.Top <= 1 || range.Left <= 1) {
    result = TFormulaValue::FromError(kErrorRef);
    return;
  }
  // The substitutes go into a clone, so the caller's state is left as it was. The header cells
  // below are read with calcState, outside this table's substitution; only the formula cell is
  // calculated with tableState.
  const std::unique_ptr<TCalcState> tableState = calcState.Clone();
  const int32_t row = info.Row + 1, col = info.Col + 1;
  tableState->DataTableValue1 = row;
  tableState->DataTableValue2 = col;
  tableState->DataTableValue3 = info.Sheet;
  auto inputs = std::make_shared<TDataTableSubstitutes>();
  inputs->InputCell1 = rowInput;
  inputs->InputCell2 = colInput;
  // Take an interior starting at row 3, column 3 and the cell at row 5, column 4. With both
  // inputs, the row input gets the value at (2, 4), the column input that at (5, 3), and the
  // formula is at (2, 3). With only a row input the formula is at (5, 3); with only a column input
  // it is at (2, 4).
  int32_t formulaRow = row, formulaCol = col;
  if (!rowInput.IsEmpty()) {
    book->GetCellValueRecalculating(info.Sheet, range.Top - 1, col, inputs->InputValue1, options, calcState);
    formulaCol = range.Left - 1;
  }
  if (!colInput.IsEmpty()) {
    book->GetCellValueRecalculating(info.Sheet, row, range.Left - 1, inputs->InputValue2, options, calcState);
    formulaRow = range.Top - 1;
  }
  tableState->DataTable = std::move(inputs);
  TCellValue value;
  book->GetCellValueRecalculating(info.Sheet, formulaRow, formulaCol, value, options, *tableState);
  result = value.ToFormulaValue();
}

void TTableToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                              TFormulaValue& result) {
  // Evaluate does not use its aggregate, so the error aggregate merely fills the parameter.
  Evaluate(list, info, ErrorAggregate(), calcState, options, result);
}

TTokenPtr CreateAttrSumToken(TFunctionCache* cache) {
  return GetFunctionToken(kAttrId, GetFunctionById(kSumFunction), 1, cache);
}

bool IsAttrSumToken(const TBaseParsedToken& token) {
  if (token.GetTokenId() != kAttrId) return false;
  // Other attributes share the id and an ordinary SUM shares the function, so it takes both tests
  // to tell this token.
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(&token);
  return function != nullptr && function->GetFunctionData().Id == kSumFunction;
}

TAttrOptIfToken* AsAttrOptIfToken(TBaseParsedToken* token) { return dynamic_cast<TAttrOptIfToken*>(token); }
TMemAreaToken* AsMemAreaToken(TBaseParsedToken* token) { return dynamic_cast<TMemAreaToken*>(token); }
TMemErrToken* AsMemErrToken(TBaseParsedToken* token) { return dynamic_cast<TMemErrToken*>(token); }
TExp_Token* AsExp_Token(TBaseParsedToken* token) { return dynamic_cast<TExp_Token*>(token); }
TTableToken* AsTableToken(TBaseParsedToken* token) { return dynamic_cast<TTableToken*>(token); }
TTableObjToken* AsTableObjToken(TBaseParsedToken* token) { return dynamic_cast<TTableObjToken*>(token); }

void TTokenOffset::Add(int32_t key, int32_t value) {
  // The comparison is strict, so repeating the last key leaves this path and is caught by the
  // index below.
  if (index_.empty() && (entries_.empty() || key > entries_.back().first)) {
    entries_.emplace_back(key, value);
    return;
  }
  if (index_.empty())
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  // The index is tried before the entry is appended, so a duplicate leaves entries_ unchanged.
  // After keys 0, 3 and 7, adding 5 indexes those three, maps 5 to slot 3 and leaves the entries
  // in the order 0, 3, 7, 5.
  if (!index_.emplace(key, entries_.size()).second) RaiseDuplicatedKey();
  entries_.emplace_back(key, value);
}

const std::pair<int32_t, int32_t>* TTokenOffset::Find(int32_t key) const {
  // Once an index exists the entries may be unsorted, and the binary search below would miss keys.
  // The pointer returned goes into entries_, so a later Add can invalidate it.
  if (!index_.empty()) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second];
  }
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const std::pair<int32_t, int32_t>& entry, int32_t k) { return entry.first < k; });
  return it != entries_.end() && it->first == key ? &*it : nullptr;
}

int32_t TTokenOffset::Get(int32_t key) const {
  const std::pair<int32_t, int32_t>* const entry = Find(key);
  if (entry == nullptr) RaiseFileValueError(u"a jump of the formula lands inside a token, at byte " + IntToString(key));
  return entry->second;
}

void TTokenOffset::DecrementIndexesAbove(int32_t index) {
  // A value equal to index stays, as it now means the token that moved into the gap: removing 4
  // turns 3, 4, 5, 6 into 3, 4, 4, 5. The hash index holds slots of entries_, not these values,
  // and needs no update.
  for (auto& entry : entries_)
    if (entry.second > index) --entry.second;
}

std::vector<int32_t> TTokenOffset::Keys() const {
  std::vector<int32_t> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

}  // namespace Vexilo
