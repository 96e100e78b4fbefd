/*
 * Pairs the numbers of several arguments by position and sums what they make. CollectArguments
 * evaluates the arguments from last to first, AddArgument folds each into one shared grid, and
 * Evaluate adds the positions that are still in use. Derived functions change the arithmetic, the
 * shape rule and the empty result through virtual methods. The grid only narrows: Live never grows
 * after the first argument, and a position once skipped stays skipped.
 */
#include "Core/functions/SumProductFunctions.h"

#include <algorithm>

#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/functions/StoredCellWalk.h"

namespace Vexilo {

namespace {

// Raises the array-evaluation depth while the arguments are collected: references and operators
// inside them give arrays.
class TArrayDepthScope {
 public:
  // The destructor undoes the increment, so the depth is restored on the early error returns too.
  // Copying is barred because a copy would lower it twice.
  explicit TArrayDepthScope(TWorkbookInfo& info) : info_(info) { ++info_.ArrayDepth; }
  ~TArrayDepthScope() { --info_.ArrayDepth; }
  TArrayDepthScope(const TArrayDepthScope&) = delete;
  TArrayDepthScope& operator=(const TArrayDepthScope&) = delete;

 private:
  TWorkbookInfo& info_;
};

// One argument as the grid reads it: its shape, the positions that may hold a value (Live: the
// rows of a range down to its sheet's last used row), and a walk over its numbers and errors.
struct TPairedArgument {
  int32_t Rows = 0;
  int32_t Cols = 0;
  size_t Live = 0;
};

// The error of the earliest position among those met.
struct TFirstError {
  // Any real position is below this start value. A range row is walked right to left, so errors in
  // C1 and then A1 arrive as positions 2 and 0, and A1's is kept.
  size_t Position = SIZE_MAX;
  int32_t Code = kNoError;
  void Meet(size_t position, int32_t code) {
    if (position < Position) Position = position, Code = code;
  }
};

}  // namespace

// Returns an error code or kNoError. Numbers are written to the grid before errors are checked, so
// after an error the grid must not be used.
int32_t TBaseSumProductToken::AddArgument(TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                                          const TFormulaArrayPtr& array, const std::vector<TAddress>& addresses,
                                          bool twoGrids, TPairedGrid& grid) const {
  TPairedArgument argument;
  TCellBlock block{};
  std::unique_ptr<TWorkbookInfo> otherBook;
  if (array != nullptr) {
    argument.Rows = FormulaArrayLength(*array, 0);
    argument.Cols = FormulaArrayLength(*array, 1);
    argument.Live = size_t(argument.Rows) * size_t(argument.Cols);
  } else {
    if (AddressPairCount(addresses) != 1) return kErrorValue;
    const TAddress& first = addresses[0];
    const TAddress& last = addresses[1];
    if (first.IsNull() || last.IsNull()) return kErrorNA;
    if (!CornersOnOneSheet(first, last)) return kErrorRef;
    block.FirstSheet = block.LastSheet = first.Sheet;
    OrderCornerBounds(first, last, block.FirstRow, block.FirstCol, block.LastRow, block.LastCol);
    argument.Rows = block.LastRow - block.FirstRow + 1;
    argument.Cols = block.LastCol - block.FirstCol + 1;
    const int32_t usedRows = first.Workbook->GetRowCountOnSheet(first.Sheet);
    // A range over rows 5 to 20 on a sheet with 12 used rows has 8 live rows; with 3 used rows the
    // clamp makes it 0. Whole-column references thus stay small.
    argument.Live = size_t(std::clamp(usedRows - block.FirstRow + 1, 0, argument.Rows)) * size_t(argument.Cols);
    // The walk reads from the workbook in its info, so a range in another workbook needs a copy
    // that points there.
    if (first.Workbook != info.Workbook) {
      otherBook = info.Clone();
      otherBook->Workbook = first.Workbook;
    }
  }

  const bool first = !grid.Started;
  if (first) {
    grid.Started = true;
    grid.Rows = argument.Rows;
    grid.Cols = argument.Cols;
    grid.Live = argument.Live;
    grid.Accumulated.assign(grid.Live, 0);
    if (twoGrids) grid.Second.assign(grid.Live, 0);
  } else if (MatchByCount() ? size_t(argument.Rows) * size_t(argument.Cols) != grid.Size()
                            : argument.Rows != grid.Rows || argument.Cols != grid.Cols) {
    return MatchByCount() ? kErrorNA : kErrorValue;
  }
  // Positions are row-major, so the shorter live part is a prefix of the longer, and beyond it one
  // argument has no numbers.
  const size_t live = std::min(grid.Live, argument.Live);
  // A position stays skipped unless this argument holds a number there.
  std::vector<uint8_t> number(live, 0);
  // In two-grid mode the first argument goes to Second, and the next one is combined with the
  // zeros in Accumulated.
  std::vector<double>& target = first && twoGrids ? grid.Second : grid.Accumulated;
  TFirstError error;
  auto take = [&](size_t position, const TSingleFormulaValue& item) {
    // Errors are tested before the live limit, so one past the shared part still decides the
    // result.
    if (item.Kind == TFormulaValueKind::Error) return error.Meet(position, int32_t(item.Number));
    if (item.Kind != TFormulaValueKind::Number || position >= live) return;
    number[position] = 1;
    target[position] = first ? FirstValue(item.Number) : CombineValue(item.Number, target[position]);
  };
  if (array != nullptr) {
    size_t position = 0;
    // Rows of the array may be shorter than its width. The position advances over the missing
    // elements, so later ones keep their place.
    for (int32_t r = 0; r < argument.Rows; ++r)
      for (int32_t c = 0; c < argument.Cols; ++c, ++position)
        if (r < int32_t(array->size()) && c < int32_t((*array)[size_t(r)].size())) take(position, (*array)[size_t(r)][size_t(c)]);
  } else {
    WalkStoredCellsAt(otherBook ? *otherBook : info, block, calcState, options,
                      [&](int32_t row, int32_t col, const TVisitedValue& value) {
                        const size_t position = size_t(row - block.FirstRow) * size_t(argument.Cols) +
                                                size_t(col - block.FirstCol);
                        take(position, TSingleFormulaValue{value.Kind, value.Number, {}, {}, 0});
                        return true;
                      });
  }
  if (error.Code != kNoError) return error.Code;
  grid.Live = live;
  grid.Accumulated.resize(live);
  if (twoGrids) grid.Second.resize(live);
  grid.Skip.resize(live, 0);
  // For {1,2,3} and {4,"x",6} the second argument is stored first and position 1 is skipped. The
  // first then makes 4 and 18 at the others, and the sum is 22.
  for (size_t p = 0; p < live; ++p) {
    if (number[p] != 0) continue;
    grid.Skip[p] = 1;
    grid.Accumulated[p] = 0;
  }
  return kNoError;
}

bool TBaseSumProductToken::CollectArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                            uint8_t options, bool twoGrids, TPairedGrid& grid,
                                            TFormulaValue& result) const {
  TArrayDepthScope depth(info);
  TFormulaArrayPtr array;
  std::vector<TAddress> addresses;
  for (int32_t i = 0; i < ArgCount; ++i) {
    int32_t code = EvaluateRangeArg(list, info, calcState, true, kErrorRef, array, addresses, options);
    if (code == kNoError) code = AddArgument(info, calcState, options, array, addresses, twoGrids, grid);
    if (code == kNoError) continue;
    // The operands not yet read are passed over: when the first of three fails, two remain.
    list.SkipOperands(ArgCount - i - 1);
    result.SetError(code);
    return false;
  }
  // A grid never started means the call had no arguments.
  if (grid.Started) return true;
  result.SetError(kErrorNA);
  return false;
}

void TBaseSumProductToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  TPairedGrid grid;
  if (!CollectArguments(list, info, calcState, options, false, grid, result)) return;
  double sum = 0;
  // Tells a sum of 0 from having no pairs, where SUMXMY2 gives #DIV/0! and SUMPRODUCT 0.
  bool any = false;
  for (size_t p = 0; p < grid.Live; ++p) {
    if (grid.Skip[p] != 0) continue;
    sum += grid.Accumulated[p];
    any = true;
  }
  if (!any) return NoPairs(result);
  SetCheckedNumber(result, sum);
}

}  // namespace Vexilo
