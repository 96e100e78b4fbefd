#include "Core/functions/LookupFunctions.h"

#include <algorithm>
#include <cmath>

#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/LookupCache.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/StoredCellWalk.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

constexpr int32_t kNotComparable = 2;

// What searches compare: the value with a date-time as its serial number (an array as its first element).
TFormulaValue Comparable(const TFormulaValue& value) {
  TFormulaValue converted;
  FormulaValueDatesToSerial(value, converted);
  return converted;
}

// -1, 0 or 1 for a value below, equal to or above the lookup value; kNotComparable for an error or
// a pairing the comparison refuses.
int32_t CompareForSearch(const TFormulaValue& value, const TFormulaValue& lookupValue, bool wildcards = false) {
  TFormulaValue order;
  CompareFormulaValuesWildcard(value, lookupValue, wildcards, order);
  if (!order.IsNumber()) return kNotComparable;
  const double t = std::trunc(order.AsNumber());
  return t < 0 ? -1 : (t > 0 ? 1 : 0);
}

// The candidate between two values of a sorted line stands for the lookup value only when it holds
// a value of the lookup value's kind. Dates count as the numbers they are: a date column answers a
// numeric lookup value.
bool Qualifies(const TFormulaValue& candidate, const TFormulaValue& lookupValue) {
  return SameValueKind(Comparable(candidate), lookupValue);
}

// A binary search over count positions from low of an ascending line. probe(position) compares
// the value there with the lookup value; qualifies(position) checks the candidate found between
// two values. An incomparable probe sends the search to the part after it first, and to the part
// before it only when that part decides nothing. Answers whether this part decided the answer;
// position is the match or the qualifying candidate, -1 for #N/A. Each nested call halves its
// part, so the nesting stays below 32.
template <class Probe, class Candidate>
bool SortedSearch(int32_t low, int32_t count, const Probe& probe, const Candidate& qualifies, int32_t& position) {
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t order = probe(low + mid);
    if (order == kNotComparable) {
      if (SortedSearch(low + mid + 1, count - mid - 1, probe, qualifies, position)) return true;
      return SortedSearch(low, mid, probe, qualifies, position);
    }
    if (order == 0) {
      position = low + mid;
      return true;
    }
    if (order < 0) lo = mid + 1;
    else hi = mid;
  }
  position = -1;
  if (lo == 0) return false;
  if (qualifies(low + lo - 1)) position = low + lo - 1;
  return true;
}

TFormulaValue ItemOf(const TFormulaValue& array, int32_t row, int32_t col) {
  return TFormulaValue::FromSingle(array.GetItem(row, col));
}

}  // namespace

// ---- HLOOKUP and VLOOKUP ----

void TBaseLookupToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 3, 4, list, result)) return;
  bool sorted = true;
  if (ArgCount == 4) {
    TFormulaValue flag;
    if (!EvaluateNextValue(list, info, calcState, options, flag, result)) return list.SkipOperands(3);
    // An empty argument, VLOOKUP(x, t, 2, ), asks for an exact match.
    if (flag.IsEmpty()) sorted = false;
    else if (!TryGetBoolean(flag, sorted)) {
      list.SkipOperands(3);
      return result.SetError(kErrorValue);
    }
  }
  TFormulaValue indexValue;
  if (!EvaluateNextValue(list, info, calcState, options, indexValue, result)) return list.SkipOperands(2);
  int32_t index = 0, code = 0;
  if (!TryGetInteger(indexValue, index, code)) {
    list.SkipOperands(2);
    return result.SetError(code);
  }
  if (index < 1) {
    list.SkipOperands(2);
    return result.SetError(kErrorValue);
  }
  TFormulaArrayPtr array;
  TAddress first, last;
  code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorValue, array, first, last, options);
  if (code != kRangeReadOk || (array == nullptr && !CornersOnOneSheet(first, last))) {
    list.SkipNext();
    return result.SetError(code != kRangeReadOk ? code : kErrorRef);
  }
  TFormulaValue raw;
  list.EvaluateNext(info, calcState, options, raw);
  if (raw.IsError()) return void(result = raw);
  const bool blank = raw.IsEmpty() || raw.IsMissingArg();
  const TFormulaValue lookupValue = Comparable(raw);
  if (!sorted && blank) return result.SetError(kErrorNA);

  if (array != nullptr) {
    const TFormulaValue table = TFormulaValue::FromArray(array);
    if (sorted) return SortedMatchInArray(table, lookupValue, index, result);
    return ExactMatchInArray(table, lookupValue, index, result);
  }
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(first, last, firstRow, firstCol, lastRow, lastCol);
  // Searches stop at the sheet's last used row; the table's own last row still bounds the index.
  TExcelFile& book = *first.Workbook;
  const int32_t usedLastRow = std::min(lastRow, book.GetRowCountOnSheet(first.Sheet));
  if (sorted) {
    return SortedMatchInRange(book, first.Sheet, firstRow, firstCol, usedLastRow, lastCol, lastRow, lookupValue,
                              index, calcState, options, result);
  }
  ExactMatchInRange(book, first.Sheet, firstRow, firstCol, usedLastRow, lastCol, lastRow, lookupValue, index,
                    calcState, options, result);
}

void TBaseLookupToken::FetchFromRange(TExcelFile& workbook, int32_t sheet, int32_t firstRow, int32_t firstCol,
                                      int32_t lastCol, int32_t tableLastRow, int32_t position, int32_t index,
                                      TCalcState& calcState, uint8_t options, TFormulaValue& result) const {
  if (SearchesColumn()) {
    const int64_t col = int64_t(firstCol) + index - 1;
    if (col > lastCol) return result.SetError(kErrorRef);
    return ReadWorkbookCell(workbook, sheet, position, int32_t(col), calcState, options, result);
  }
  const int64_t row = int64_t(firstRow) + index - 1;
  if (row > tableLastRow) return result.SetError(kErrorRef);
  ReadWorkbookCell(workbook, sheet, int32_t(row), position, calcState, options, result);
}

void TBaseLookupToken::FetchFromArray(const TFormulaValue& array, int32_t position, int32_t index,
                                      TFormulaValue& result) const {
  const int32_t rows = array.GetLength(0), cols = array.GetLength(1);
  if (SearchesColumn()) {
    if (index - 1 >= cols) return result.SetError(kErrorRef);
    return result.SetSingle(array.GetItem(position, index - 1));
  }
  if (index - 1 >= rows) return result.SetError(kErrorRef);
  result.SetSingle(array.GetItem(index - 1, position));
}

void TBaseLookupToken::ExactMatchInRange(TExcelFile& workbook, int32_t sheet, int32_t firstRow, int32_t firstCol,
                                         int32_t lastRow, int32_t lastCol, int32_t tableLastRow,
                                         const TFormulaValue& lookupValue, int32_t index, TCalcState& calcState,
                                         uint8_t options, TFormulaValue& result) const {
  if (SearchesColumn()) {
    return ExactVerticalInRange(workbook, sheet, firstRow, firstCol, lastRow, lastCol, tableLastRow, lookupValue,
                                index, calcState, options, result);
  }
  // Only stored cells of the first row are visited: a column without a cell never matches, a
  // stored blank cell matches 0, the empty text and FALSE.
  int32_t found = -1;
  TFormulaValue value;
  if (firstRow <= lastRow) {
    ForEachStoredCellInRowLeftToRight(workbook, sheet, firstRow, firstCol, lastCol, [&](int32_t col) {
      ReadWorkbookCell(workbook, sheet, firstRow, col, calcState, options, value);
      if (CompareForSearch(Comparable(value), lookupValue) != 0) return true;
      found = col;
      return false;
    });
  }
  if (found < 0) return result.SetError(kErrorNA);
  FetchFromRange(workbook, sheet, firstRow, firstCol, lastCol, tableLastRow, found, index, calcState, options, result);
}

void TBaseLookupToken::ExactVerticalInRange(TExcelFile& workbook, int32_t sheet, int32_t firstRow, int32_t firstCol,
                                            int32_t lastRow, int32_t lastCol, int32_t tableLastRow,
                                            const TFormulaValue& lookupValue, int32_t index, TCalcState& calcState,
                                            uint8_t options, TFormulaValue& result) const {
  TLookupCache* const cache = workbook.GetLookupCache();
  const TLookupCacheKey table{sheet, firstRow, firstCol, lastRow, lastCol};
  int32_t row = -1;
  if (cache != nullptr && cache->TryGetRow(table, lookupValue, row)) {
    return FetchFromRange(workbook, sheet, firstRow, firstCol, lastCol, tableLastRow, row, index, calcState, options,
                          result);
  }
  TLookupCacheValue* rows = cache != nullptr ? cache->TableRecord(table) : nullptr;
  TFormulaValue raw;
  for (int32_t r = cache != nullptr ? cache->GetNextRow(table) : firstRow; r <= lastRow; ++r) {
    ReadWorkbookCell(workbook, sheet, r, firstCol, calcState, options, raw);
    const TFormulaValue value = Comparable(raw);
    // A read in a circle of references, or in an evaluation the recalculation abandons (the cell
    // needed another one first), gives a stand-in, not what the table holds: record nothing more.
    if (calcState.CircularReference || (calcState.Recalc != nullptr && calcState.Recalc->Abandoned())) {
      rows = nullptr;
    }
    if (rows != nullptr) TLookupCache::RecordRow(*rows, r, value);
    if (CompareForSearch(value, lookupValue) == 0) {
      return FetchFromRange(workbook, sheet, firstRow, firstCol, lastCol, tableLastRow, r, index, calcState, options,
                            result);
    }
  }
  result.SetError(kErrorNA);
}

void TBaseLookupToken::SortedMatchInRange(TExcelFile& workbook, int32_t sheet, int32_t firstRow, int32_t firstCol,
                                          int32_t lastRow, int32_t lastCol, int32_t tableLastRow,
                                          const TFormulaValue& lookupValue, int32_t index, TCalcState& calcState,
                                          uint8_t options, TFormulaValue& result) const {
  const bool down = SearchesColumn();
  // A table wholly below the used rows holds no cell.
  if (lastRow < firstRow) return result.SetError(kErrorNA);
  const int32_t low = down ? firstRow : firstCol;
  const int32_t count = down ? lastRow - firstRow + 1 : lastCol - firstCol + 1;
  TFormulaValue raw;
  const auto read = [&](int32_t p) {
    ReadWorkbookCell(workbook, sheet, down ? p : firstRow, down ? firstCol : p, calcState, options, raw);
  };
  const auto probe = [&](int32_t p) {
    read(p);
    return raw.IsEmpty() ? kNotComparable : CompareForSearch(Comparable(raw), lookupValue);
  };
  const auto qualifies = [&](int32_t p) {
    read(p);
    return Qualifies(raw, lookupValue);
  };
  int32_t position = -1;
  SortedSearch(low, count, probe, qualifies, position);
  if (position < 0) return result.SetError(kErrorNA);
  FetchFromRange(workbook, sheet, firstRow, firstCol, lastCol, tableLastRow, position, index, calcState, options,
                 result);
}

void TBaseLookupToken::ExactMatchInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t index,
                                         TFormulaValue& result) const {
  const bool down = SearchesColumn();
  const int32_t count = down ? array.GetLength(0) : array.GetLength(1);
  for (int32_t p = 0; p < count; ++p) {
    const TFormulaValue element = down ? ItemOf(array, p, 0) : ItemOf(array, 0, p);
    if (CompareForSearch(Comparable(element), lookupValue) == 0) return FetchFromArray(array, p, index, result);
  }
  result.SetError(kErrorNA);
}

void TBaseLookupToken::SortedMatchInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t index,
                                          TFormulaValue& result) const {
  const bool down = SearchesColumn();
  const auto element = [&](int32_t p) { return down ? ItemOf(array, p, 0) : ItemOf(array, 0, p); };
  // An empty element compares as the zero of the lookup value's kind.
  const auto probe = [&](int32_t p) { return CompareForSearch(Comparable(element(p)), lookupValue); };
  const auto qualifies = [&](int32_t p) { return Qualifies(element(p), lookupValue); };
  int32_t position = -1;
  SortedSearch(0, down ? array.GetLength(0) : array.GetLength(1), probe, qualifies, position);
  if (position < 0) return result.SetError(kErrorNA);
  FetchFromArray(array, position, index, result);
}

// ---- MATCH and LOOKUP ----

namespace {

// The running state of a position search: u is the last position that did not stop the search.
struct TPositionSearch {
  int32_t MatchType;
  int32_t Last = 0;
  bool Decided = false;
  int32_t Answer = 0;

  // Takes the comparison of the value at position p; true once the answer is known.
  bool Take(int32_t p, int32_t order) {
    if (order == kNotComparable) return false;
    if (MatchType == 0 && order == 0) return Decide(p);
    if ((MatchType > 0 && order > 0) || (MatchType < 0 && order < 0)) return Decide(Last);
    Last = p;
    return false;
  }
  bool Decide(int32_t p) {
    Decided = true;
    Answer = p;
    return true;
  }
};

void SetPosition(int32_t position, TFormulaValue& result) {
  if (position >= 1) return result.SetNumber(position);
  result.SetError(kErrorNA);
}

}  // namespace

void MatchPositionInRange(TExcelFile& workbook, int32_t sheet, int32_t firstRow, int32_t firstCol, int32_t lastRow,
                          int32_t lastCol, const TFormulaValue& lookupValue, int32_t matchType, TCalcState& calcState,
                          uint8_t options, bool anyShape, TFormulaValue& result) {
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  if (firstCol > lastCol) std::swap(firstCol, lastCol);
  if (!anyShape && lastRow > firstRow && lastCol > firstCol) return result.SetError(kErrorNA);
  const TFormulaValue lookup = Comparable(lookupValue);
  const bool down = lastRow - firstRow >= lastCol - firstCol;
  const bool wildcards = matchType == 0;
  TPositionSearch search{matchType};
  TFormulaValue value;
  // Empty cells are passed over, so only stored cells (and rows up to the last used one) are read.
  if (down) {
    const int32_t last = std::min(lastRow, workbook.GetRowCountOnSheet(sheet));
    for (int32_t row = firstRow; row <= last; ++row) {
      ReadWorkbookCell(workbook, sheet, row, firstCol, calcState, options, value);
      if (value.IsEmpty()) continue;
      if (search.Take(row - firstRow + 1, CompareForSearch(Comparable(value), lookup, wildcards))) break;
    }
  } else if (firstRow <= workbook.GetRowCountOnSheet(sheet)) {
    ForEachStoredCellInRowLeftToRight(workbook, sheet, firstRow, firstCol, lastCol, [&](int32_t col) {
      ReadWorkbookCell(workbook, sheet, firstRow, col, calcState, options, value);
      if (value.IsEmpty()) return true;
      return !search.Take(col - firstCol + 1, CompareForSearch(Comparable(value), lookup, wildcards));
    });
  }
  if (search.Decided) return SetPosition(search.Answer, result);
  if (matchType == 0 || search.Last < 1) return result.SetError(kErrorNA);
  const int32_t at = search.Last - 1;
  ReadWorkbookCell(workbook, sheet, down ? firstRow + at : firstRow, down ? firstCol : firstCol + at, calcState, options, value);
  SetPosition(Qualifies(value, lookup) ? search.Last : 0, result);
}

void MatchPositionInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t matchType,
                          TFormulaValue& result) {
  const int32_t rows = array.GetLength(0), cols = array.GetLength(1);
  if (rows > 1 && cols > 1) return result.SetError(kErrorNA);
  const TFormulaValue lookup = Comparable(lookupValue);
  const int32_t count = rows >= 2 ? rows : cols;
  TPositionSearch search{matchType};
  for (int32_t i = 0; i < count && !search.Decided; ++i) {
    const TFormulaValue element = rows >= 2 ? ItemOf(array, i, 0) : ItemOf(array, 0, i);
    // Positions count from 1: the search's last position before element i is i.
    search.Last = i;
    search.Take(i + 1, CompareForSearch(Comparable(element), lookup, matchType == 0));
  }
  if (search.Decided) return SetPosition(search.Answer, result);
  SetPosition(matchType != 0 && count >= 2 ? count : 0, result);
}

void TMatchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 3, list, result)) return;
  TFormulaValue matchType = TFormulaValue::FromNumber(1);
  if (ArgCount == 3 && !EvaluateNextValue(list, info, calcState, options, matchType, result)) {
    if (result.AsError() == kErrorValue) result.SetError(kErrorRef);
    return list.SkipOperands(2);
  }
  int32_t type = 1, code = 0;
  if (!matchType.IsArray() && !TryGetInteger(matchType, type, code)) {
    list.SkipOperands(2);
    return result.SetError(code);
  }
  TFormulaArrayPtr array;
  TAddress first, last;
  code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorNA, array, first, last, options);
  if (code != kRangeReadOk || (array == nullptr && !CornersOnOneSheet(first, last))) {
    list.SkipNext();
    return result.SetError(code != kRangeReadOk ? code : kErrorRef);
  }
  TFormulaValue lookupValue;
  if (!EvaluateNextValue(list, info, calcState, options, lookupValue, result)) return;

  const auto positionOf = [&](const TFormulaValue& value, int32_t matchSign, TFormulaValue& position) {
    if (array != nullptr) return MatchPositionInArray(TFormulaValue::FromArray(array), value, matchSign, position);
    MatchPositionInRange(*first.Workbook, first.Sheet, first.Row, first.Col, last.Row, last.Col, value, matchSign,
                         calcState, options, false, position);
  };
  if (!lookupValue.IsArray() && !matchType.IsArray()) return positionOf(lookupValue, type, result);

  // Several lookup values or match types: one position per element of the broadcast shapes.
  if (!CompatibleArrayShapes(lookupValue, matchType)) return result.SetError(kErrorNA);
  int32_t rows = 1, cols = 1;
  WidenArrayShape(lookupValue, rows, cols);
  WidenArrayShape(matchType, rows, cols);
  TFormulaArrayPtr positions = CreateBroadcastArray(rows, cols);
  TFormulaValue value, typeElement, position, stored;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      GetBroadcastElement(lookupValue, r, c, value);
      GetBroadcastElement(matchType, r, c, typeElement);
      if (value.IsError()) position = value;
      else if (typeElement.IsError()) position = typeElement;
      else if (!TryGetInteger(typeElement, type, code)) position.SetError(code);
      else positionOf(value, type, position);
      FormulaValueDatesToSerial(position, stored);
      (*positions)[size_t(r)][size_t(c)] = stored.ToSingle();
    }
  }
  UnwrapOneByOneArray(TFormulaValue::FromArray(positions), result);
}

namespace {

// A vector of LOOKUP: an array of one row or column, or a range on one sheet.
struct TLookupVector {
  TFormulaArrayPtr Array;
  TAddress First, Last;
};

// The next operand as a LOOKUP vector; false with the error as the result.
bool NextVector(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                TLookupVector& vector, TFormulaValue& result) {
  const int32_t code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorNA, vector.Array, vector.First,
                                              vector.Last, options);
  if (code != kRangeReadOk) {
    result.SetError(code);
    return false;
  }
  if (vector.Array != nullptr || CornersOnOneSheet(vector.First, vector.Last)) return true;
  result.SetError(kErrorValue);
  return false;
}

// One row or column of an array as a one-row array.
TFormulaArrayPtr ArrayLine(const TFormulaValue& array, bool row, int32_t index) {
  const int32_t count = row ? array.GetLength(1) : array.GetLength(0);
  TFormulaArrayPtr line = CreateFormulaArray(1, count);
  for (int32_t i = 0; i < count; ++i) (*line)[0][size_t(i)] = row ? array.GetItem(index, i) : array.GetItem(i, index);
  return line;
}

// The array form LOOKUP(value, table): the first row or column is searched and the last one gives
// the result; a table wider than tall is searched along its first row.
void SplitTable(const TLookupVector& table, TLookupVector& search, TLookupVector& found) {
  search = found = table;
  if (table.Array != nullptr) {
    const TFormulaValue array = TFormulaValue::FromArray(table.Array);
    const bool byRow = array.GetLength(0) < array.GetLength(1);
    const int32_t last = (byRow ? array.GetLength(0) : array.GetLength(1)) - 1;
    search.Array = ArrayLine(array, byRow, 0);
    found.Array = ArrayLine(array, byRow, last);
    return;
  }
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(table.First, table.Last, firstRow, firstCol, lastRow, lastCol);
  const bool byRow = lastRow - firstRow < lastCol - firstCol;
  search.First.Row = found.First.Row = firstRow;
  search.First.Col = found.First.Col = firstCol;
  search.Last.Row = found.Last.Row = lastRow;
  search.Last.Col = found.Last.Col = lastCol;
  if (byRow) {
    search.Last.Row = firstRow;
    found.First.Row = lastRow;
  } else {
    search.Last.Col = firstCol;
    found.First.Col = lastCol;
  }
}

// The value at the 1-based position of the result vector.
void ValueAtPosition(const TLookupVector& vector, int32_t position, TCalcState& calcState, uint8_t options,
                     TFormulaValue& result) {
  if (vector.Array != nullptr) {
    const TFormulaValue array = TFormulaValue::FromArray(vector.Array);
    const int32_t rows = array.GetLength(0), cols = array.GetLength(1);
    if (rows > 1 && cols > 1) return result.SetError(kErrorNA);
    const bool down = rows > 1;
    if (position > (down ? rows : cols)) return result.SetError(kErrorNA);
    return result.SetSingle(down ? array.GetItem(position - 1, 0) : array.GetItem(0, position - 1));
  }
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  OrderCornerBounds(vector.First, vector.Last, firstRow, firstCol, lastRow, lastCol);
  // A result vector shorter than the searched one is read on beyond its end, a single cell along
  // its row.
  int64_t row = firstRow, col = firstCol;
  if (firstRow == lastRow) col += position - 1;
  else if (firstCol == lastCol) row += position - 1;
  else return result.SetError(kErrorNA);
  if (row > kSheetRowCount || col > kSheetColCount) return result.SetError(kErrorNA);
  ReadWorkbookCell(*vector.First.Workbook, vector.First.Sheet, int32_t(row), int32_t(col), calcState, options, result);
}

}  // namespace

void TLookupToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                            uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 3, list, result)) return;
  TLookupVector search, found;
  if (ArgCount == 3 && !NextVector(list, info, calcState, options, found, result)) return list.SkipOperands(2);
  if (!NextVector(list, info, calcState, options, search, result)) return list.SkipNext();
  if (ArgCount == 2) SplitTable(TLookupVector(search), search, found);
  TFormulaValue lookupValue;
  if (!EvaluateNextValue(list, info, calcState, options, lookupValue, result)) return;
  TFormulaValue position;
  if (search.Array != nullptr) {
    MatchPositionInArray(TFormulaValue::FromArray(search.Array), lookupValue, 1, position);
  } else {
    MatchPositionInRange(*search.First.Workbook, search.First.Sheet, search.First.Row, search.First.Col,
                         search.Last.Row, search.Last.Col, lookupValue, 1, calcState, options, true, position);
  }
  if (position.IsError()) return void(result = position);
  ValueAtPosition(found, int32_t(position.AsNumber()), calcState, options, result);
}

}  // namespace Vexilo
