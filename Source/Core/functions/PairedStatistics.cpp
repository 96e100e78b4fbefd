/*
 * Evaluates worksheet functions that pair the elements of two operands. The least-squares
 * functions share one Evaluate, which collects both arguments into a grid, reduces them to means
 * and sums about the means, and hands those to the FromSums of the concrete function. CORREL and
 * COVAR share a routine that takes both operands as arrays and pairs them by flat index. MMULT
 * first measures its factors and reads the cells of ranges only once shapes and sizes are
 * accepted. Operands are consumed from the token list last argument first, so the order of the
 * reads decides which operand is which.
 */
#include "Core/functions/PairedStatistics.h"

#include <cmath>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

// ---- least squares ----

void TBaseXYStatToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                uint8_t options, TFormulaValue& result) {
  TPairedGrid grid;
  if (!CollectArguments(list, info, calcState, options, true, grid, result)) return;
  TXYSums sums;
  double sumX = 0, sumY = 0;
  for (size_t p = 0; p < grid.Live; ++p) {
    if (grid.Skip[p] != 0) continue;
    // FirstValue and CombineValue hand each value on unchanged, so Second holds the known x and
    // Accumulated the known y of the same position.
    sumX += grid.Second[p];
    sumY += grid.Accumulated[p];
    sums.N += 1;
  }
  if (sums.N == 0) return result.SetError(kErrorValue);
  sums.MeanX = sumX / sums.N;
  sums.MeanY = sumY / sums.N;
  // The means must be final before this pass. For x = 1, 2, 3 and y = 3, 5, 7 they are 2 and 5,
  // giving Sxy = 4, Sxx = 2 and Syy = 8.
  for (size_t p = 0; p < grid.Live; ++p) {
    if (grid.Skip[p] != 0) continue;
    const double dx = grid.Second[p] - sums.MeanX, dy = grid.Accumulated[p] - sums.MeanY;
    sums.Sxy += dx * dy;
    sums.Sxx += dx * dx;
    sums.Syy += dy * dy;
  }
  // A cross sum that overflowed or became NaN ends here, before an override sees it.
  if (!std::isfinite(sums.Sxy)) return result.SetError(kErrorDiv0);
  FromSums(sums, result);
}

void TSlopeToken::FromSums(const TXYSums& sums, TFormulaValue& result) const {
  // Sxx is 0 when all x are equal, where no slope exists.
  if (sums.Sxx == 0) return result.SetError(kErrorDiv0);
  SetCheckedNumber(result, sums.Sxy / sums.Sxx);
}

void TInterceptToken::FromSums(const TXYSums& sums, TFormulaValue& result) const {
  if (sums.Sxx == 0) return result.SetError(kErrorDiv0);
  const double slope = sums.Sxy / sums.Sxx;
  // A quotient that overflows is caught before it enters the product with MeanX. With the sums 4
  // and 2 and the means 2 and 5 the slope is 2 and the intercept 5 - 2 * 2 = 1.
  if (!std::isfinite(slope)) return result.SetError(kErrorNum);
  SetCheckedNumber(result, sums.MeanY - sums.MeanX * slope);
}

void TPearsonToken::FromSums(const TXYSums& sums, TFormulaValue& result) const {
  if (sums.Syy == 0 || sums.Sxx == 0) return result.SetError(kErrorDiv0);
  SetCheckedNumber(result, sums.Sxy / std::sqrt(sums.Syy * sums.Sxx));
}

void TRsqToken::FromSums(const TXYSums& sums, TFormulaValue& result) const {
  if (sums.Syy == 0 || sums.Sxx == 0) return result.SetError(kErrorDiv0);
  SetCheckedNumber(result, sums.Sxy * sums.Sxy / sums.Syy / sums.Sxx);
}

void TSteyxToken::FromSums(const TXYSums& sums, TFormulaValue& result) const {
  // The order of the two tests decides the error: constant y or fewer than three pairs win over
  // constant x. It also keeps the divisor N - 2 above 0.
  if (sums.Syy == 0 || sums.N <= 2) return result.SetError(kErrorDiv0);
  if (sums.Sxx == 0) return result.SetError(kErrorNum);
  // The residual sum of squares over N - 2. For x = 1, 2, 3 and y = 1, 2, 6: Syy = 14, Sxy = 5,
  // Sxx = 2, so v = (14 - 12.5) / 1 = 1.5.
  double v = (1 / (sums.N - 2)) * (sums.Syy - sums.Sxy * sums.Sxy / sums.Sxx);
  // Points on one line leave a residual of rounding only, on either side of 0.
  if (v < 0 && v > -1e-12 * sums.Syy) v = 0;
  // Written as a negation so that a NaN is refused too.
  if (!(v >= 0)) return result.SetError(kErrorNum);
  SetCheckedNumber(result, std::sqrt(v));
}

// ---- correlation and covariance ----

namespace {

// The elements of an array in row-major order.
std::vector<TSingleFormulaValue> RowMajor(const TFormulaValueArray2& array, int32_t& rows, int32_t& cols) {
  rows = FormulaArrayLength(array, 0);
  cols = FormulaArrayLength(array, 1);
  std::vector<TSingleFormulaValue> items;
  items.reserve(size_t(rows) * size_t(cols));
  // Positions a short row does not hold are filled with a default element, so the result has rows
  // * cols items and element (r, c) sits at r * cols + c.
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      items.push_back(r < int32_t(array.size()) && c < int32_t(array[size_t(r)].size()) ? array[size_t(r)][size_t(c)]
                                                                                       : TSingleFormulaValue());
  return items;
}

// The operand as an array: a range as its cells' values; with numbersToo a number as a 1 x 1 array.
TFormulaArrayPtr OperandArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                              bool numbersToo) {
  TFormulaValue value;
  list.EvaluateNextWithAggregate(info, &ArrayAggregate(), calcState, options, value);
  // A null return means the operand gave neither an array nor an accepted number; the caller picks
  // the error.
  if (value.IsArray()) return value.ToArray();
  if (numbersToo && value.IsNumber()) return value.ToArray();
  return nullptr;
}

// CORREL (correlation set) or COVAR.
void EvaluateCorrelation(bool correlation, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  // Both operands are evaluated before either is tested, so the list has moved past both whatever
  // the outcome.
  const TFormulaArrayPtr x = OperandArray(list, info, calcState, options, !correlation);
  const TFormulaArrayPtr y = OperandArray(list, info, calcState, options, !correlation);
  if (x == nullptr || y == nullptr) return result.SetError(correlation ? kErrorDiv0 : kErrorValue);
  int32_t xRows = 0, xCols = 0, yRows = 0, yCols = 0;
  const std::vector<TSingleFormulaValue> xs = RowMajor(*x, xRows, xCols), ys = RowMajor(*y, yRows, yCols);
  const bool sameShape = xRows == yRows && xCols == yCols;
  const bool transposed = xRows == yCols && xCols == yRows;
  // Past this test both vectors have the same length, so one index serves both. A 2 x 3 and a 3 x
  // 2 operand pass and are paired by flat index, not by swapped coordinates; 2 x 3 against 2 x 2
  // is #N/A.
  if (xRows == yRows ? !sameShape : !transposed) return result.SetError(kErrorNA);
  auto isPair = [&](size_t i) {
    return xs[i].Kind == TFormulaValueKind::Number && ys[i].Kind == TFormulaValueKind::Number;
  };
  double n = 0, sumX = 0, sumY = 0;
  // The index is unsigned, so it is tested and then decremented; a condition of i >= 0 would never
  // end. Both passes add from the last element back, and the direction can affect the last bits of
  // the sums.
  for (size_t i = xs.size(); i-- > 0;) {
    if (!isPair(i)) continue;
    n += 1;
    sumX += xs[i].Number;
    sumY += ys[i].Number;
  }
  if (n == 0) return result.SetError(kErrorDiv0);
  const double meanX = sumX / n, meanY = sumY / n;
  double sxx = 0, syy = 0, sxy = 0;
  for (size_t i = xs.size(); i-- > 0;) {
    if (!isPair(i)) continue;
    const double dx = xs[i].Number - meanX, dy = ys[i].Number - meanY;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // Divides by n, not n - 1: the sums of 1, 2, 3 with 3, 5, 7 give 4 / 3.
  if (!correlation) return SetCheckedNumber(result, sxy / n);
  if (!(sxx > 0 && syy > 0)) return result.SetError(kErrorDiv0);
  // The cast applies before the multiplication, so where long double is wider than double the
  // product of two large sums does not overflow.
  SetCheckedNumber(result, double(sxy / std::sqrt((long double)sxx * syy)));
}

}  // namespace

void TCorrelToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                            uint8_t options, TFormulaValue& result) {
  EvaluateCorrelation(true, list, info, calcState, options, result);
}

void TCoVarToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  EvaluateCorrelation(false, list, info, calcState, options, result);
}

// ---- MMULT ----

namespace {

constexpr int64_t kMaxMatrixElements = int64_t(1) << 24;

// One factor of MMULT: an array, or the cells of a range read when the shapes are known to fit.
struct TMatrix {
  int32_t Rows = 0;
  int32_t Cols = 0;
  // Null after a successful Read means the factor is a range; only then does First matter and does
  // Load have work to do.
  TFormulaArrayPtr Array;
  TAddress First;
  std::vector<TSingleFormulaValue> Items;  // row-major

  // kNoError, or the error of the operand.
  int32_t Read(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options) {
    TAddress last;
    const int32_t code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorValue, Array, First, last, options);
    if (code != kNoError) return code;
    if (Array != nullptr) {
      Items = RowMajor(*Array, Rows, Cols);
      return kNoError;
    }
    // Load reads every cell from the sheet of First, so both corners have to lie on it.
    if (!CornersOnOneSheet(First, last)) return kErrorRef;
    int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    OrderCornerBounds(First, last, firstRow, firstCol, lastRow, lastCol);
    // First becomes the top left corner, from which Load counts its offsets. The bounds are
    // inclusive: A2:C5 gives 4 rows and 3 columns.
    First.Row = firstRow;
    First.Col = firstCol;
    Rows = lastRow - firstRow + 1;
    Cols = lastCol - firstCol + 1;
    return kNoError;
  }
  int64_t Size() const { return int64_t(Rows) * int64_t(Cols); }
  // The cells of a range, dates as serial numbers.
  void Load(TCalcState& calcState, uint8_t options) {
    // The items of an array were already unpacked by Read. For a range, call this once, since it
    // appends to Items.
    if (Array != nullptr) return;
    const bool dates1904 = First.Workbook->GetOptions1904Dates();
    Items.reserve(size_t(Size()));
    TFormulaValue value, serial;
    for (int32_t r = 0; r < Rows; ++r) {
      for (int32_t c = 0; c < Cols; ++c) {
        ReadWorkbookCell(*First.Workbook, First.Sheet, First.Row + r, First.Col + c, calcState, options, value);
        FormulaValueDateToSerialEx(value, dates1904, serial);
        Items.push_back(serial.ToSingle());
      }
    }
  }
  const TSingleFormulaValue& At(int32_t row, int32_t col) const { return Items[size_t(row) * size_t(Cols) + size_t(col)]; }
};

}  // namespace

void TMMultToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  TMatrix a, b;
  int32_t code = b.Read(list, info, calcState, options);
  if (code != kNoError) {
    // The other factor is still waiting in the list and has to be passed over so that the list
    // stays in step.
    list.SkipNext();
    return result.SetError(code);
  }
  code = a.Read(list, info, calcState, options);
  if (code != kNoError) return result.SetError(code);
  if (a.Cols != b.Rows || a.Rows <= 0 || b.Cols <= 0) return result.SetError(kErrorValue);
  // Tested before any cell is loaded, so an oversized range costs no reading. The product needs
  // its own test: 5000 x 1 by 1 x 5000 has small factors but 25,000,000 results.
  if (int64_t(a.Rows) * b.Cols > kMaxMatrixElements || a.Size() > kMaxMatrixElements || b.Size() > kMaxMatrixElements)
    return result.SetError(kErrorNum);
  a.Load(calcState, options);
  b.Load(calcState, options);
  TFormulaArrayPtr product = CreateFormulaArray(a.Rows, b.Cols);
  for (int32_t i = 0; i < a.Rows; ++i) {
    for (int32_t j = 0; j < b.Cols; ++j) {
      double sum = 0;
      for (int32_t k = 0; k < a.Cols; ++k) {
        // The factor from a is judged before the one from b, so its error wins. An error element
        // carries its code in Number; text, booleans and empty elements give #VALUE!.
        for (const TSingleFormulaValue* factor : {&a.At(i, k), &b.At(k, j)}) {
          if (factor->Kind == TFormulaValueKind::Error) return result.SetError(int32_t(factor->Number));
          if (factor->Kind != TFormulaValueKind::Number) return result.SetError(kErrorValue);
        }
        sum += a.At(i, k).Number * b.At(k, j).Number;
      }
      (*product)[size_t(i)][size_t(j)] = TSingleFormulaValue::CreateNumber(sum);
    }
  }
  UnwrapOneByOneArray(TFormulaValue::FromArray(product), result);
}

}  // namespace Vexilo
