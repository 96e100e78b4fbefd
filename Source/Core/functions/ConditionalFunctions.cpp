#include "Core/functions/ConditionalFunctions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/base/EngineLimits.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/Criteria.h"
#include "Core/functions/SheetBlock.h"
#include "Core/functions/StoredCellWalk.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// The next operand as one range on one sheet: kRangeReadOk, or the reference's error, or #VALUE! for
// several areas or a range across sheets or workbooks.
int32_t EvaluateCriteriaRangeArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                 TSheetBlock& range) {
  TFormulaArrayPtr array;
  std::vector<TAddress> addresses;
  const int32_t code = EvaluateRangeListArg(list, info, calcState, false, array, addresses, options);
  if (code != kRangeReadOk) return code;
  if (AddressPairCount(addresses) != 1) return kErrorValue;
  return SheetBlockOf(addresses[0], addresses[1], info, range);
}

// One criterion per element of a criteria argument (1 x 1 for a single value), each made once.
struct TCriteriaGrid {
  int32_t Rows = 1, Cols = 1;
  std::vector<std::unique_ptr<TValueCriteria>> Items;  // row by row

  // The criterion of a result element: a single criterion serves every element; null where the
  // grid does not reach.
  const TValueCriteria* At(int32_t row, int32_t col) const {
    if (Items.size() == 1) return Items[0].get();
    if (row >= Rows || col >= Cols) return nullptr;
    return Items[size_t(row) * size_t(Cols) + size_t(col)].get();
  }
};

// The next operand as a value (an array in an array formula), date-times as serials. An error value
// is a criterion for its text.
TCriteriaGrid EvaluateCriteriaArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                       uint8_t options) {
  TFormulaValue value, converted;
  list.EvaluateNext(info, calcState, options, value);
  ConvertArrayDates(value, converted);
  TCriteriaGrid grid;
  if (!converted.IsArray()) {
    grid.Items.push_back(CreateCriteria(converted.ToSingle(), -1, true));
    return grid;
  }
  grid.Rows = converted.GetLength(0);
  grid.Cols = converted.GetLength(1);
  for (int32_t r = 0; r < grid.Rows; ++r)
    for (int32_t c = 0; c < grid.Cols; ++c) grid.Items.push_back(CreateCriteria(converted.GetItem(r, c), -1, true));
  return grid;
}

// A result of rows x columns elements: a single value when it is 1 x 1.
template <class TElement>
void SetResultGrid(int32_t rows, int32_t cols, TFormulaValue& result, TElement&& element) {
  if (rows == 1 && cols == 1) return result.SetSingle(element(0, 0));
  TFormulaArrayPtr out = CreateFormulaArray(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) (*out)[size_t(r)][size_t(c)] = element(r, c);
  result.SetArray(std::move(out));
}

// SUMIF, COUNTIF or AVERAGEIF of one criterion: the stored cells of the range down to the last used
// row, each row right to left; a matching cell folds itself, or with a displaced sum range the sum
// cell at its offset. The walk ends (keeping what it folded) when the calculation is aborted.
TSingleFormulaValue FoldRangeIf(const TBaseRangeIfToken& token, const TSheetBlock& range, const TSheetBlock& sum,
                                const TValueCriteria& criterion, TCalcState& calcState, uint8_t options) {
  const bool displaced = !sum.SameOrigin(range);
  const bool acceptsEmpty = criterion.Matches(TVisitedValue{});
  int32_t rows = std::min(range.Height(), range.UsedRows());
  // Sum cells beside empty criteria cells count too: walk down to the sum range's last used row.
  if (displaced && acceptsEmpty) rows = std::min(range.Height(), std::max(rows, sum.UsedRows()));
  TAverageValue accumulator;
  int64_t visited = 0;
  bool aborted = false;
  TCellValue cell, sumCell;
  const auto foldSumCell = [&](int32_t rowOffset, int32_t colOffset) {
    const TVisitedValue summed = sum.Read(rowOffset, colOffset, sumCell, calcState, options);
    if (calcState.Aborted) return !(aborted = true);
    token.Accumulate(summed, accumulator);
    return true;
  };
  const auto foldValue = [&](int32_t rowOffset, int32_t colOffset, const TVisitedValue& value) {
    ++visited;
    if (calcState.Aborted) return !(aborted = true);
    if (!criterion.Matches(value)) return true;
    if (!displaced) return token.Accumulate(value, accumulator), true;
    return foldSumCell(rowOffset, colOffset);
  };
  // One column summed in place is read cell by cell, which saves the row's index walk: a cell that
  // is not stored reads empty and is passed over as the walk would pass it (its empty value is
  // counted by subtraction below).
  const bool cellByCell = range.Width() == 1 && !displaced;
  for (int32_t r = 0; r < rows && !aborted; ++r) {
    if (cellByCell) {
      const TVisitedValue value = range.Read(r, 0, cell, calcState, options);
      if (!value.IsEmpty() || calcState.Aborted) foldValue(r, 0, value);
      continue;
    }
    ForEachStoredCellInRow(*range.Book, range.Sheet, range.FirstRow + r, range.FirstCol, range.LastCol,
                           [&](int32_t col) {
                             const int32_t offset = col - range.FirstCol;
                             return foldValue(r, offset, range.Read(r, offset, cell, calcState, options));
                           });
    if (aborted || !displaced || !acceptsEmpty || !sum.InSheet(r, 0)) continue;
    const int32_t lastSumCol = std::min(sum.FirstCol + range.Width() - 1, MaxColumnIndex() + 1);
    ForEachStoredCellInRow(*sum.Book, sum.Sheet, sum.FirstRow + r, sum.FirstCol, lastSumCol, [&](int32_t col) {
      const int32_t offset = col - sum.FirstCol;
      if (range.IsStored(r, offset)) return true;  // folded above when it matched
      ++visited;
      return foldSumCell(r, offset);
    });
  }
  if (acceptsEmpty) token.AccountForEmptyCells(accumulator, range.CellCount(), visited);
  return token.ResultFromAccumulator(accumulator);
}

struct TCriteriaPair {
  TCriteriaGrid Criteria;
  TSheetBlock Range;
};

// COUNTIFS, SUMIFS or AVERAGEIFS of one result element: the positions of the ranges row by row down
// to the lowest last used row among their sheets, each row left to right, jumping to the next
// position where some range holds a stored cell (elsewhere every range is empty, which only
// counting notices, by subtraction).
TSingleFormulaValue FoldRangeIfs(const TBaseRangeIfToken& token, const std::vector<TCriteriaPair>& pairs,
                                 const TSheetBlock& sum, int32_t resultRow, int32_t resultCol,
                                 TCalcState& calcState, uint8_t options) {
  std::vector<const TValueCriteria*> criteria;
  bool acceptsEmpty = true;
  for (const TCriteriaPair& pair : pairs) {
    const TValueCriteria* criterion = pair.Criteria.At(resultRow, resultCol);
    if (criterion == nullptr) return token.ResultFromAccumulator({});  // nothing is accepted here
    acceptsEmpty = acceptsEmpty && criterion->Matches(TVisitedValue{});
    criteria.push_back(criterion);
  }
  const TSheetBlock& shape = pairs.front().Range;
  int32_t rows = sum.UsedRows();
  for (const TCriteriaPair& pair : pairs) rows = std::max(rows, pair.Range.UsedRows());
  rows = std::min(rows, shape.Height());
  TAverageValue accumulator;
  int64_t visited = 0;
  TCellValue cell;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < shape.Width(); ++c) {
      int32_t next = sum.NextStored(r, c);
      for (const TCriteriaPair& pair : pairs) {
        const int32_t stored = pair.Range.NextStored(r, c);
        if (stored >= 0 && (next < 0 || stored < next)) next = stored;
      }
      if (next < 0) break;
      c = next;
      bool matches = true;
      for (size_t k = 0; k < pairs.size() && matches; ++k) {
        const TVisitedValue value = pairs[k].Range.Read(r, c, cell, calcState, options);
        if (calcState.Aborted) return token.ResultFromAccumulator(accumulator);
        matches = criteria[k]->Matches(value);
      }
      if (matches) {
        const TVisitedValue summed = sum.Read(r, c, cell, calcState, options);
        if (calcState.Aborted) return token.ResultFromAccumulator(accumulator);
        token.Accumulate(summed, accumulator);
      }
      ++visited;
    }
  }
  if (acceptsEmpty) token.AccountForEmptyCells(accumulator, shape.CellCount(), visited);
  return token.ResultFromAccumulator(accumulator);
}

}  // namespace

// ---- one criteria range ----

void TRangeIfToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  TSheetBlock range, sum;
  const bool hasSumRange = ArgCount >= 3;
  if (hasSumRange) {
    if (const int32_t code = EvaluateCriteriaRangeArg(list, info, calcState, options, sum); code != kRangeReadOk) {
      list.SkipOperands(2);
      return result.SetError(code);
    }
  }
  const TCriteriaGrid criteria = EvaluateCriteriaArgument(list, info, calcState, options);
  if (const int32_t code = EvaluateCriteriaRangeArg(list, info, calcState, options, range); code != kRangeReadOk)
    return result.SetError(code);
  if (!hasSumRange) sum = range;
  SetResultGrid(criteria.Rows, criteria.Cols, result, [&](int32_t r, int32_t c) {
    return FoldRangeIf(*this, range, sum, *criteria.At(r, c), calcState, options);
  });
}

// ---- pairs of criteria range and criterion ----

void TRangeIfsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                              uint8_t options, TFormulaValue& result) {
  const int32_t sumArgs = HasSumRange() ? 1 : 0;
  const int32_t pairArgs = ArgCount - sumArgs;
  if (pairArgs <= 0 || pairArgs % 2 != 0) {
    list.SkipOperands(ArgCount);
    return result.SetError(kErrorNA);
  }
  // The operands come last first: pairs[0] is the last pair, whose range sets the shape.
  std::vector<TCriteriaPair> pairs;
  for (int32_t k = pairArgs / 2 - 1; k >= 0; --k) {
    TCriteriaPair pair;
    pair.Criteria = EvaluateCriteriaArgument(list, info, calcState, options);
    int32_t code = EvaluateCriteriaRangeArg(list, info, calcState, options, pair.Range);
    if (code == kRangeReadOk && !pairs.empty() && !pair.Range.SameShape(pairs.front().Range)) code = kErrorValue;
    if (code != kRangeReadOk) {
      list.SkipOperands(2 * k + sumArgs);
      return result.SetError(code);
    }
    pairs.push_back(std::move(pair));
  }
  TSheetBlock sum = pairs.front().Range;
  if (HasSumRange()) {
    int32_t code = EvaluateCriteriaRangeArg(list, info, calcState, options, sum);
    if (code == kRangeReadOk && !sum.SameShape(pairs.front().Range)) code = kErrorValue;
    if (code != kRangeReadOk) return result.SetError(code);
  }
  int32_t rows = 1, cols = 1;
  for (const TCriteriaPair& pair : pairs) {
    rows = std::max(rows, pair.Criteria.Rows);
    cols = std::max(cols, pair.Criteria.Cols);
  }
  SetResultGrid(rows, cols, result, [&](int32_t r, int32_t c) {
    return FoldRangeIfs(*this, pairs, sum, r, c, calcState, options);
  });
}

// ---- the folds ----

template <class TBase>
void TSumFold<TBase>::Accumulate(const TVisitedValue& value, TAverageValue& accumulator) const {
  if (value.IsNumber()) accumulator.Sum += value.Number;
}
template <class TBase>
TSingleFormulaValue TSumFold<TBase>::ResultFromAccumulator(const TAverageValue& accumulator) const {
  return TSingleFormulaValue::CreateNumber(accumulator.Sum);
}

template <class TBase>
void TCountFold<TBase>::Accumulate(const TVisitedValue&, TAverageValue& accumulator) const {
  ++accumulator.Count;
}
template <class TBase>
TSingleFormulaValue TCountFold<TBase>::ResultFromAccumulator(const TAverageValue& accumulator) const {
  return TSingleFormulaValue::CreateNumber(double(accumulator.Count));
}
template <class TBase>
void TCountFold<TBase>::AccountForEmptyCells(TAverageValue& accumulator, int64_t cellCount, int64_t visited) const {
  accumulator.Count += cellCount - visited;
}

template <class TBase>
void TAverageFold<TBase>::Accumulate(const TVisitedValue& value, TAverageValue& accumulator) const {
  if (!value.IsNumber()) return;
  accumulator.Sum += value.Number;
  ++accumulator.Count;
}
template <class TBase>
TSingleFormulaValue TAverageFold<TBase>::ResultFromAccumulator(const TAverageValue& accumulator) const {
  if (accumulator.Count == 0) return TSingleFormulaValue::CreateError(kErrorDiv0);
  return TSingleFormulaValue::CreateNumber(accumulator.Sum / double(accumulator.Count));
}

template class TSumFold<TRangeIfToken>;
template class TSumFold<TRangeIfsToken>;
template class TCountFold<TRangeIfToken>;
template class TCountFold<TRangeIfsToken>;
template class TAverageFold<TRangeIfToken>;
template class TAverageFold<TRangeIfsToken>;

// ---- IFERROR ----

void TIfErrorToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  TFormulaValue fallback, value;
  list.EvaluateNext(info, calcState, options, fallback);
  list.EvaluateNext(info, calcState, options, value);
  if (!value.IsArray()) return void(result = value.IsError() ? fallback : value);
  TFormulaArrayPtr out = CopyFormulaArray(*value.ToArray());
  TFormulaValue element;
  for (size_t r = 0; r < out->size(); ++r) {
    for (size_t c = 0; c < (*out)[r].size(); ++c) {
      if ((*out)[r][c].Kind != TFormulaValueKind::Error) continue;
      if (!fallback.IsArray()) {
        (*out)[r][c] = fallback.ToSingle();
        continue;
      }
      GetBroadcastElement(fallback, int32_t(r), int32_t(c), element);
      (*out)[r][c] = element.ToSingle();
    }
  }
  result.SetArray(std::move(out));
}

}  // namespace Vexilo
