/*
 * Evaluates the reference operators by reading two operands from the token list, the right one
 * first, and working on flat lists of corner addresses in which each two neighbours span one area.
 * Intersection and range share a base that collects both lists, lets CombineRanges build the
 * reference and, for a value, folds each resulting area through the aggregate. Union stands apart:
 * as a value it runs each operand through the aggregate and combines the two results, as a
 * reference it joins the lists. Errors travel in the result value, and a failed right operand
 * still has the left one passed over, so the list stays in step.
 */
#include "Core/formula/tokens/RefOperatorTokens.h"

#include <algorithm>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

namespace {

bool SameSheet(const TAddress& a, const TAddress& b) { return a.Sheet == b.Sheet && a.SheetName == b.SheetName; }

// Evaluates the next operand as a reference into corner pairs; on failure the error is the result
// and passOver operands are passed over.
bool NextAddressList(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                     std::vector<TAddress>& pairs, int32_t passOver, TFormulaValue& result) {
  TFormulaValue value;
  list.EvaluateNextRef(info, calcState, options, value);
  const int32_t code = ValueToAddressList(value, pairs, kErrorRef);
  if (code == kNoError) return true;
  list.SkipOperands(passOver);
  result.SetError(code);
  return false;
}

}  // namespace

int32_t ValueToAddressList(const TFormulaValue& value, std::vector<TAddress>& addresses, int32_t errorCode) {
  if (value.IsError()) return value.AsError();
  if (value.IsCellRange()) {
    addresses = value.AsCellRange();
    return kNoError;
  }
  if (!value.IsCellAddress()) return errorCode;
  const std::vector<TAddress> cell = value.AsCellAddress();
  if (cell.empty()) return errorCode;
  // A single address such as B2 becomes the pair (B2, B2), so callers can step through the list
  // two at a time without a special case for cells.
  addresses = {cell[0], cell.size() >= 2 ? cell[1] : cell[0]};
  return kNoError;
}

void TBaseRefOpToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                  TFormulaValue& result) {
  std::vector<TAddress> right, left;
  // The 1 passes over the left operand, which is still unread when the right one fails. After the
  // left one nothing is left to pass over, hence the 0 below.
  if (!NextAddressList(list, info, calcState, options, right, 1, result)) return;
  if (!NextAddressList(list, info, calcState, options, left, 0, result)) return;
  CombineRanges(right, left, result);
}

void TBaseRefOpToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                               TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  TFormulaValue reference;
  EvaluateRef(list, info, calcState, options, reference);
  if (reference.IsError()) return void(result = reference);
  std::vector<TAddress> pairs;
  // Empty is how the range operator answers operands on different sheets. It stays Empty as a
  // reference and turns into #REF! only here, where a value is wanted.
  if (reference.IsEmpty() || ValueToAddressList(reference, pairs, kErrorRef) != kNoError) return result.SetError(kErrorRef);
  TFormulaValue running, folded, combined;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const TAddress& first = pairs[i];
    const TAddress& last = pairs[i + 1];
    // Areas are folded only within the workbook being evaluated; a corner in another one gives
    // #REF! for the whole result, even after earlier areas were folded.
    if (first.Workbook != info.Workbook || last.Workbook != info.Workbook) return result.SetError(kErrorRef);
    // Each area is folded on its first corner's sheet.
    TCellBlock block = BlockBetween(first, last);
    block.LastSheet = first.Sheet;
    aggregate.AggregateRange(info, block, calcState, options, folded);
    // The first area's result is taken as it is, since there is nothing yet to combine it with.
    // CombineValues runs from the second area on.
    if (i == 0) {
      running = folded;
    } else {
      aggregate.CombineValues(running, folded, combined);
      running = combined;
    }
    // An error ends the folding, and the break leaves it in running, so it becomes the result.
    if (running.IsError()) break;
  }
  result = running;
}

void TISectToken::CombineRanges(const std::vector<TAddress>& right, const std::vector<TAddress>& left,
                                TFormulaValue& result) const {
  std::vector<TAddress> found;
  // Each right area is cut with each left one, so two areas against three can give up to six
  // overlaps. Overlaps that repeat are not merged.
  for (size_t r = 0; r + 1 < right.size(); r += 2) {
    const TAddress& r1 = right[r];
    const TAddress& r2 = right[r + 1];
    for (size_t l = 0; l + 1 < left.size(); l += 2) {
      const TAddress& l1 = left[l];
      const TAddress& l2 = left[l + 1];
      if (!SameSheet(r1, r2) || !SameSheet(r1, l1)) continue;
      TAddress first = r1, last = r1;
      // The overlap starts at the larger of the two starts and ends at the smaller of the two
      // ends; the inner min and max put corners stored in reverse into order. B2:D4 with C3:E5
      // gives rows max(2, 3) to min(4, 5) and the same for columns: C3:D4.
      first.Row = std::max(std::min(r1.Row, r2.Row), std::min(l1.Row, l2.Row));
      first.Col = std::max(std::min(r1.Col, r2.Col), std::min(l1.Col, l2.Col));
      last.Row = std::min(std::max(r1.Row, r2.Row), std::max(l1.Row, l2.Row));
      last.Col = std::min(std::max(r1.Col, r2.Col), std::max(l1.Col, l2.Col));
      // Areas sharing a single row or column still pass, as first equals last there; only a
      // negative extent means no overlap.
      if (last.Row < first.Row || last.Col < first.Col) continue;
      found.push_back(first);
      found.push_back(last);
    }
  }
  if (found.empty()) return result.SetError(kErrorNull);
  if (found.size() == 2) return result.SetAddressPair(found[0], found[1], false);
  result.SetAddresses(std::move(found), true);
}

void TRangeToken::CombineRanges(const std::vector<TAddress>& right, const std::vector<TAddress>& left,
                                TFormulaValue& result) const {
  std::vector<TAddress> all = right;
  all.insert(all.end(), left.begin(), left.end());
  if (all.size() < 2) return result.Clear();
  // The first pair seeds the box and the loop stretches it over the others. For B3:D1 with single
  // cells as operands the list is D1, D1, B3, B3: the seed D1:D1 grows to rows 1 to 3 and columns
  // 2 to 4, that is B1:D3.
  TAddress first = all[0], last = all[1];
  first.Row = std::min(all[0].Row, all[1].Row);
  first.Col = std::min(all[0].Col, all[1].Col);
  last.Row = std::max(all[0].Row, all[1].Row);
  last.Col = std::max(all[0].Col, all[1].Col);
  for (size_t i = 2; i + 1 < all.size(); i += 2) {
    const TAddress& p1 = all[i];
    const TAddress& p2 = all[i + 1];
    if (!SameSheet(first, last) || !SameSheet(first, p1)) return result.Clear();
    first.Row = std::min({first.Row, p1.Row, p2.Row});
    first.Col = std::min({first.Col, p1.Col, p2.Col});
    last.Row = std::max({last.Row, p1.Row, p2.Row});
    last.Col = std::max({last.Col, p1.Col, p2.Col});
  }
  // With just one pair in the list the loop never ran, so its two corners have not been compared
  // yet.
  if (!SameSheet(first, last)) return result.Clear();
  result.SetAddresses({first, last}, true);
}

void TUnionToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                           TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  TFormulaValue right, left;
  // The right side comes first; of two sides in error the left one's error is the result.
  list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, right);
  list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, left);
  if (left.IsError()) return void(result = left);
  if (right.IsError()) return void(result = right);
  aggregate.CombineValues(right, left, result);
}

void TUnionToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                              TFormulaValue& result) {
  std::vector<TAddress> right, left;
  if (!NextAddressList(list, info, calcState, options, right, 1, result)) return;
  if (!NextAddressList(list, info, calcState, options, left, 0, result)) return;
  // The lists are joined without comparing sheets or removing overlaps, so a cell named by both
  // operands is in the reference twice.
  right.insert(right.end(), left.begin(), left.end());
  result.SetAddresses(std::move(right), true);
}

TBaseParsedToken* SharedRefOperatorToken(int32_t ptg) {
  // One instance of each operator serves all callers and lives until the program ends, so the
  // returned pointer must not be deleted.
  static TISectToken intersection;
  static TUnionToken unionToken;
  static TRangeToken range;
  switch (ptg) {
    case 15: return &intersection;
    case 16: return &unionToken;
    case 17: return &range;
    default: return nullptr;
  }
}

}  // namespace Vexilo
