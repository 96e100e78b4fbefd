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
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/RecalcStack.h"
#include "Core/formula/Wildcards.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/StoredCellWalk.h"
#include "Core/workbook/EvaluationWorkbook.h"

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

// A value of the searched line equals the lookup value of an exact search; a pattern (wildcards)
// matches texts only, never an empty cell.
bool ExactlyMatches(const TFormulaValue& value, const TFormulaValue& lookupValue, bool wildcards) {
  if (wildcards && value.IsEmpty()) return false;
  return CompareForSearch(Comparable(value), lookupValue, wildcards) == 0;
}

// The candidate between two values of a sorted line stands for the lookup value only when it holds
// a value of the lookup value's kind. Dates count as the numbers they are: a date column answers a
// numeric lookup value.
bool Qualifies(const TFormulaValue& candidate, const TFormulaValue& lookupValue) {
  return SameValueKind(Comparable(candidate), lookupValue);
}

// The last position of the run of values equal to the lookup value that starts at position p,
// not beyond last: galloping steps forward, then halving between the last equal value and the first
// other one, so that a long run of equal values in sorted data costs O(log n) reads.
template <class Probe>
int32_t EndOfEqualRun(int32_t p, int32_t last, const Probe& probe) {
  int32_t equal = p, other = last + 1;
  for (int64_t step = 1; equal < last; step *= 2) {
    const int32_t q = int32_t(std::min<int64_t>(equal + step, last));
    if (probe(q) != 0) {
      other = q;
      break;
    }
    equal = q;
  }
  while (other - equal > 1) {
    const int32_t mid = equal + (other - equal) / 2;
    if (probe(mid) == 0) equal = mid;
    else other = mid;
  }
  return equal;
}

// A binary search over count positions from low of an ascending line, probing the lower middle of
// the part left. probe(position) compares the value there with the lookup value; qualifies(position)
// checks the candidate found between two values. An exact hit answers with the last of the equal
// values that follow it (sorted data with repeated values gives the last of them). An incomparable
// probe sends the search to the part after it first, and to the part before it only when that part
// decides nothing. Answers whether this part decided the answer; position is the match or the
// qualifying candidate, -1 for #N/A. Each nested call halves its part, so the nesting stays below 32.
// On unsorted data the answer is the one the halving meets, as other spreadsheets give it.
template <class Probe, class Candidate>
bool SortedSearch(int32_t low, int32_t count, const Probe& probe, const Candidate& qualifies, int32_t& position) {
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo - 1) / 2;
    const int32_t order = probe(low + mid);
    if (order == kNotComparable) {
      if (SortedSearch(low + mid + 1, count - mid - 1, probe, qualifies, position)) return true;
      return SortedSearch(low, mid, probe, qualifies, position);
    }
    if (order == 0) {
      position = EndOfEqualRun(low + mid, low + hi - 1, probe);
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

// The sorted search of count cells from the range's first cell down a column or along a row,
// ascending for a positive sign and descending for a negative one: the 0-based position found, or
// -1. An empty cell is incomparable.
int32_t SortedPositionInRange(const TSheetRange& range, int32_t count, bool down, const TFormulaValue& lookupValue,
                              int32_t sign, TCalcState& calcState, uint8_t options) {
  TFormulaValue raw;
  const int32_t row = range.FirstRow, col = range.FirstCol;
  const auto read = [&](int32_t p) {
    ReadWorkbookCell(*range.Workbook, range.Sheet, down ? row + p : row, down ? col : col + p, calcState, options,
                     raw);
  };
  const auto probe = [&](int32_t p) {
    read(p);
    if (raw.IsEmpty()) return kNotComparable;
    const int32_t order = CompareForSearch(Comparable(raw), lookupValue);
    return order == kNotComparable ? order : order * sign;
  };
  const auto qualifies = [&](int32_t p) {
    read(p);
    return Qualifies(raw, lookupValue);
  };
  int32_t position = -1;
  SortedSearch(0, count, probe, qualifies, position);
  return position;
}

// The same over row 0 or column 0 of an array; an empty element compares as the zero of the lookup
// value's kind.
int32_t SortedPositionInArray(const TFormulaValue& array, bool down, const TFormulaValue& lookupValue, int32_t sign) {
  const auto element = [&](int32_t p) {
    return TFormulaValue::FromSingle(down ? array.GetItem(p, 0) : array.GetItem(0, p));
  };
  const auto probe = [&](int32_t p) {
    const int32_t order = CompareForSearch(Comparable(element(p)), lookupValue);
    return order == kNotComparable ? order : order * sign;
  };
  const auto qualifies = [&](int32_t p) { return Qualifies(element(p), lookupValue); };
  int32_t position = -1;
  SortedSearch(0, down ? array.GetLength(0) : array.GetLength(1), probe, qualifies, position);
  return position;
}

TFormulaValue ItemOf(const TFormulaValue& array, int32_t row, int32_t col) {
  return TFormulaValue::FromSingle(array.GetItem(row, col));
}

// The array of the answers of search(element, answer) for every element of the lookup values, an
// error element its own answer.
template <class Search>
void EachElement(const TFormulaValue& lookupValues, const Search& search, TFormulaValue& result) {
  const int32_t rows = lookupValues.GetLength(0), cols = lookupValues.GetLength(1);
  TFormulaArrayPtr answers = CreateFormulaArray(rows, cols);
  TFormulaValue answer;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      const TFormulaValue element = ItemOf(lookupValues, r, c);
      if (element.IsError()) answer = element;
      else search(element, answer);
      (*answers)[size_t(r)][size_t(c)] = answer.IsArray() ? answer.GetItem(0, 0) : answer.ToSingle();
    }
  }
  UnwrapOneByOneArray(TFormulaValue::FromArray(answers), result);
}

}  // namespace

// ---- HLOOKUP and VLOOKUP ----

void TBaseLookupToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 3, 4, list, result)) return;
  // The arguments come last first: a failing one is kept while the others are read, and of several
  // the first one in the formula's order is the result.
  TFormulaValue failure;
  bool sorted = true;
  if (ArgCount == 4) {
    TFormulaValue flag;
    if (EvaluateNextValue(list, info, calcState, options, flag, failure)) {
      // An empty argument, VLOOKUP(x, t, 2, ), asks for an exact match.
      if (flag.IsEmpty()) sorted = false;
      else if (!TryGetBoolean(flag, sorted)) failure.SetError(kErrorValue);
    }
  }
  TFormulaValue indexValue;
  int32_t index = 0, code = 0;
  if (EvaluateNextValue(list, info, calcState, options, indexValue, failure) && !TryGetInteger(indexValue, index, code))
    failure.SetError(code);
  TFormulaArrayPtr array;
  TAddress first, last;
  code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorValue, array, first, last, options);
  if (code != kRangeReadOk || (array == nullptr && !CornersOnOneSheet(first, last)))
    failure.SetError(code != kRangeReadOk ? code : kErrorRef);
  TFormulaValue raw;
  list.EvaluateNext(info, calcState, options, raw);
  if (raw.IsError()) return void(result = raw);
  if (failure.IsError()) return void(result = failure);
  if (index < 1) return result.SetError(kErrorValue);
  // The table's bounds (an array's count from row and column 0).
  int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  const TFormulaValue table = array != nullptr ? TFormulaValue::FromArray(array) : TFormulaValue();
  if (array != nullptr) {
    lastRow = table.GetLength(0) - 1;
    lastCol = table.GetLength(1) - 1;
  } else {
    OrderCornerBounds(first, last, firstRow, firstCol, lastRow, lastCol);
  }
  // An index past the table is #REF! whether the lookup value is found or not.
  const int32_t width = SearchesColumn() ? lastCol - firstCol + 1 : lastRow - firstRow + 1;
  if (index > width) return result.SetError(kErrorRef);
  const auto search = [&](const TFormulaValue& value, TFormulaValue& found) {
    if (!sorted && (value.IsEmpty() || value.IsMissingArg())) return found.SetError(kErrorNA);
    TFormulaValue lookupValue = Comparable(value);
    // An exact search matches a text as a wildcard pattern, as MATCH does. A text whose "~" only
    // escapes is searched as the one text it stands for, which the pass's lookup cache can answer.
    bool wildcards = false;
    if (!sorted && lookupValue.IsString()) {
      std::u16string literal;
      if (WildcardLiteral(lookupValue.AsString(), literal)) lookupValue = TFormulaValue::FromString(std::move(literal));
      else wildcards = true;
    }
    if (array != nullptr) {
      if (sorted) return SortedMatchInArray(table, lookupValue, index, found);
      return ExactMatchInArray(table, lookupValue, wildcards, index, found);
    }
    // Searches stop at the sheet's last used row; the table's own last row still bounds the index.
    const TSheetRange searched{.Workbook = first.Workbook,
                               .Sheet = first.Sheet,
                               .FirstRow = firstRow,
                               .FirstCol = firstCol,
                               .LastRow = std::min(lastRow, first.Workbook->GetRowCountOnSheet(first.Sheet)),
                               .LastCol = lastCol};
    if (sorted) return SortedMatchInRange(searched, lastRow, lookupValue, index, calcState, options, found);
    ExactMatchInRange(searched, lastRow, lookupValue, wildcards, index, calcState, options, found);
  };
  if (!raw.IsArray()) return search(raw, result);
  // Several lookup values: one search per element.
  EachElement(raw, search, result);
}

void TBaseLookupToken::FetchFromRange(const TSheetRange& table, int32_t tableLastRow, int32_t position, int32_t index,
                                      TCalcState& calcState, uint8_t options, TFormulaValue& result) const {
  if (SearchesColumn()) {
    const int64_t col = int64_t(table.FirstCol) + index - 1;
    if (col > table.LastCol) return result.SetError(kErrorRef);
    return ReadWorkbookCell(*table.Workbook, table.Sheet, position, int32_t(col), calcState, options, result);
  }
  const int64_t row = int64_t(table.FirstRow) + index - 1;
  if (row > tableLastRow) return result.SetError(kErrorRef);
  ReadWorkbookCell(*table.Workbook, table.Sheet, int32_t(row), position, calcState, options, result);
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

void TBaseLookupToken::ExactMatchInRange(const TSheetRange& table, int32_t tableLastRow,
                                         const TFormulaValue& lookupValue, bool wildcards, int32_t index,
                                         TCalcState& calcState, uint8_t options, TFormulaValue& result) const {
  if (SearchesColumn()) {
    return ExactVerticalInRange(table, tableLastRow, lookupValue, wildcards, index, calcState, options, result);
  }
  // Only stored cells of the first row are visited: a column without a cell never matches, a
  // stored blank cell matches 0, the empty text and FALSE.
  const auto& [workbook, sheet, firstRow, firstCol, lastRow, lastCol] = table;
  int32_t found = -1;
  TFormulaValue value;
  if (firstRow <= lastRow) {
    // The lambda reads the range by its fields: clang before version 16 cannot capture a structured binding.
    ForEachStoredCellInRowLeftToRight(*workbook, sheet, firstRow, firstCol, lastCol, [&](int32_t col) {
      ReadWorkbookCell(*table.Workbook, table.Sheet, table.FirstRow, col, calcState, options, value);
      if (!ExactlyMatches(value, lookupValue, wildcards)) return true;
      found = col;
      return false;
    });
  }
  if (found < 0) return result.SetError(kErrorNA);
  FetchFromRange(table, tableLastRow, found, index, calcState, options, result);
}

void TBaseLookupToken::ExactVerticalInRange(const TSheetRange& table, int32_t tableLastRow,
                                            const TFormulaValue& lookupValue, bool wildcards, int32_t index,
                                            TCalcState& calcState, uint8_t options, TFormulaValue& result) const {
  // While a data table's cell is computed, the table's cells read as they are with its input
  // values: what the pass recorded does not hold there, nor what is read there elsewhere.
  TLookupCache* const cache = calcState.DataTableValue1 > 0 ? nullptr : table.Workbook->GetLookupCache();
  const TLookupCacheKey key{table.Sheet, table.FirstRow, table.FirstCol, table.LastRow, table.LastCol};
  int32_t row = -1;
  // The cache knows the first row of each value, not of each pattern: a pattern reads the table from
  // its first row (recording the rows no search has read yet as it goes).
  if (cache != nullptr && !wildcards && cache->TryGetRow(key, lookupValue, row)) {
    return FetchFromRange(table, tableLastRow, row, index, calcState, options, result);
  }
  TLookupCacheValue* rows = cache != nullptr ? cache->TableRecord(key) : nullptr;
  TFormulaValue raw;
  for (int32_t r = cache != nullptr && !wildcards ? cache->GetNextRow(key) : table.FirstRow; r <= table.LastRow;
       ++r) {
    ReadWorkbookCell(*table.Workbook, table.Sheet, r, table.FirstCol, calcState, options, raw);
    const TFormulaValue value = Comparable(raw);
    // A read in a circle of references, or in an evaluation the recalculation abandons (the cell
    // needed another one first), gives a stand-in, not what the table holds: record nothing more.
    if (calcState.CircularReference || (calcState.Recalc != nullptr && calcState.Recalc->Abandoned())) {
      rows = nullptr;
    }
    if (rows != nullptr) TLookupCache::RecordRow(*rows, r, value);
    if (ExactlyMatches(value, lookupValue, wildcards)) {
      return FetchFromRange(table, tableLastRow, r, index, calcState, options, result);
    }
  }
  result.SetError(kErrorNA);
}

void TBaseLookupToken::SortedMatchInRange(const TSheetRange& table, int32_t tableLastRow,
                                          const TFormulaValue& lookupValue, int32_t index, TCalcState& calcState,
                                          uint8_t options, TFormulaValue& result) const {
  const bool down = SearchesColumn();
  // A table wholly below the used rows holds no cell.
  if (table.LastRow < table.FirstRow) return result.SetError(kErrorNA);
  const int32_t count = down ? table.LastRow - table.FirstRow + 1 : table.LastCol - table.FirstCol + 1;
  const int32_t position = SortedPositionInRange(table, count, down, lookupValue, 1, calcState, options);
  if (position < 0) return result.SetError(kErrorNA);
  FetchFromRange(table, tableLastRow, (down ? table.FirstRow : table.FirstCol) + position, index, calcState, options,
                 result);
}

void TBaseLookupToken::ExactMatchInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, bool wildcards,
                                         int32_t index, TFormulaValue& result) const {
  const bool down = SearchesColumn();
  const int32_t count = down ? array.GetLength(0) : array.GetLength(1);
  for (int32_t p = 0; p < count; ++p) {
    const TFormulaValue element = down ? ItemOf(array, p, 0) : ItemOf(array, 0, p);
    if (ExactlyMatches(element, lookupValue, wildcards)) return FetchFromArray(array, p, index, result);
  }
  result.SetError(kErrorNA);
}

void TBaseLookupToken::SortedMatchInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t index,
                                          TFormulaValue& result) const {
  const int32_t position = SortedPositionInArray(array, SearchesColumn(), lookupValue, 1);
  if (position < 0) return result.SetError(kErrorNA);
  FetchFromArray(array, position, index, result);
}

// ---- MATCH and LOOKUP ----

namespace {

void SetPosition(int32_t position, TFormulaValue& result) {
  if (position >= 1) return result.SetNumber(position);
  result.SetError(kErrorNA);
}

}  // namespace

void MatchPositionInRange(const TSheetRange& range, const TFormulaValue& lookupValue, int32_t matchType,
                          TCalcState& calcState, uint8_t options, bool anyShape, TFormulaValue& result) {
  const TSheetRange ordered = range.Ordered();
  const auto& [book, sheet, firstRow, firstCol, lastRow, lastCol] = ordered;
  IEvaluationWorkbook& workbook = *book;
  if (!anyShape && lastRow > firstRow && lastCol > firstCol) return result.SetError(kErrorNA);
  const TFormulaValue lookup = Comparable(lookupValue);
  const bool down = lastRow - firstRow >= lastCol - firstCol;
  // Nothing is stored below the sheet's last used row.
  const int32_t usedRows = workbook.GetRowCountOnSheet(sheet);
  if (firstRow > usedRows) return result.SetError(kErrorNA);
  if (matchType != 0) {
    const int32_t count = down ? std::min(lastRow, usedRows) - firstRow + 1 : lastCol - firstCol + 1;
    const int32_t sign = matchType > 0 ? 1 : -1;
    const int32_t position = SortedPositionInRange(ordered, count, down, lookup, sign, calcState, options);
    return SetPosition(position + 1, result);
  }
  // The first equal value, texts matched as wildcard patterns; empty cells are passed over, so
  // only stored cells (and rows up to the last used one) are read.
  int32_t found = 0;
  TFormulaValue value;
  const auto matches = [&]() { return !value.IsEmpty() && CompareForSearch(Comparable(value), lookup, true) == 0; };
  if (down) {
    for (int32_t row = firstRow; row <= std::min(lastRow, usedRows) && found == 0; ++row) {
      ReadWorkbookCell(workbook, sheet, row, firstCol, calcState, options, value);
      if (matches()) found = row - firstRow + 1;
    }
  } else {
    ForEachStoredCellInRowLeftToRight(workbook, sheet, firstRow, firstCol, lastCol, [&](int32_t col) {
      ReadWorkbookCell(workbook, ordered.Sheet, ordered.FirstRow, col, calcState, options, value);
      if (matches()) found = col - ordered.FirstCol + 1;
      return found == 0;
    });
  }
  SetPosition(found, result);
}

void MatchPositionInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t matchType,
                          TFormulaValue& result) {
  const int32_t rows = array.GetLength(0), cols = array.GetLength(1);
  if (rows > 1 && cols > 1) return result.SetError(kErrorNA);
  const TFormulaValue lookup = Comparable(lookupValue);
  const bool down = rows >= 2;
  if (matchType != 0) return SetPosition(SortedPositionInArray(array, down, lookup, matchType > 0 ? 1 : -1) + 1, result);
  const int32_t count = down ? rows : cols;
  for (int32_t i = 0; i < count; ++i) {
    const TFormulaValue element = down ? ItemOf(array, i, 0) : ItemOf(array, 0, i);
    if (CompareForSearch(Comparable(element), lookup, true) == 0) return SetPosition(i + 1, result);
  }
  result.SetError(kErrorNA);
}

void TMatchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 3, list, result)) return;
  // The arguments come last first: of several failing ones the first in the formula's order is the
  // result.
  TFormulaValue matchType = TFormulaValue::FromNumber(1), failure;
  int32_t type = 1, code = 0;
  if (ArgCount == 3 && !EvaluateNextValue(list, info, calcState, options, matchType, failure)) {
    if (failure.AsError() == kErrorValue) failure.SetError(kErrorRef);
  } else if (!matchType.IsArray() && !TryGetInteger(matchType, type, code)) {
    failure.SetError(code);
  }
  TFormulaArrayPtr array;
  TAddress first, last;
  code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorNA, array, first, last, options);
  if (code != kRangeReadOk || (array == nullptr && !CornersOnOneSheet(first, last)))
    failure.SetError(code != kRangeReadOk ? code : kErrorRef);
  TFormulaValue lookupValue;
  if (!EvaluateNextValue(list, info, calcState, options, lookupValue, result)) return;
  if (failure.IsError()) return void(result = failure);

  const auto positionOf = [&](const TFormulaValue& value, int32_t matchSign, TFormulaValue& position) {
    if (array != nullptr) return MatchPositionInArray(TFormulaValue::FromArray(array), value, matchSign, position);
    MatchPositionInRange(SheetRangeBetween(first, last), value, matchSign, calcState, options, false, position);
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
  // The arguments come last first: of several failing ones the first in the formula's order is the
  // result.
  TFormulaValue failure;
  const bool foundRead = ArgCount < 3 || NextVector(list, info, calcState, options, found, failure);
  const bool searchRead = NextVector(list, info, calcState, options, search, failure);
  TFormulaValue lookupValue;
  if (!EvaluateNextValue(list, info, calcState, options, lookupValue, result)) return;
  if (!foundRead || !searchRead) return void(result = failure);
  if (ArgCount == 2) SplitTable(TLookupVector(search), search, found);
  const auto lookUp = [&](const TFormulaValue& value, TFormulaValue& answer) {
    TFormulaValue position;
    if (search.Array != nullptr) {
      MatchPositionInArray(TFormulaValue::FromArray(search.Array), value, 1, position);
    } else {
      MatchPositionInRange(SheetRangeBetween(search.First, search.Last), value, 1, calcState, options, true,
                           position);
    }
    if (position.IsError()) return void(answer = position);
    ValueAtPosition(found, int32_t(position.AsNumber()), calcState, options, answer);
  };
  if (!lookupValue.IsArray()) return lookUp(lookupValue, result);
  // Several lookup values: one search per element.
  EachElement(lookupValue, lookUp, result);
}

}  // namespace Vexilo
