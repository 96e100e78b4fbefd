/*
 * Turns the stored offsets of relative references into sheet positions for a given formula cell.
 * Evaluation comes through ResolveRelativeRow and ResolveRelativeCol, at the current sheet size,
 * while the ToAbsolute methods build a new plain token in the size of the mode they are given.
 * Both paths end in AbsoluteRow and AbsoluteCol, and the source token stays unchanged, so it can
 * be resolved again for another cell.
 */
#include "Core/formula/tokens/RefNToken.h"

#include "Core/base/EngineLimits.h"
#include "Core/formula/tokens/Ref3dNToken.h"

namespace Vexilo {

namespace {

constexpr int32_t kCurrentSize = 2;
constexpr int32_t kRelativeToPlain = 8;    // ptgRefN 0x2C - 8 = ptgRef 0x24

// A sum of coordinates reduced to one turn around the sheet before it is narrowed.
int32_t Reduce(int64_t sum, int32_t maxIndex) { return int32_t(sum % (int64_t(maxIndex) + 1)); }

int32_t AbsoluteRow(int32_t stored, bool absolute, int64_t row, int32_t mode) {
  // The sum is 64-bit because row is, so it cannot overflow before Reduce narrows it. The
  // remainder keeps its sign, which leaves a negative sum for WrapRow to bring onto the sheet.
  return absolute ? stored : WrapRow(Reduce(stored + row, RowLimitForMode(mode)), mode);
}

int32_t AbsoluteCol(int32_t stored, bool absolute, int64_t col, int32_t mode) {
  // Modes 0 and 1 share 256 columns: there an offset of -3 from column 1 sums to -2, which Reduce
  // keeps and WrapCol turns into 254.
  return absolute ? stored : WrapCol(Reduce(stored + col, mode == kCurrentSize ? MaxColumnIndex() : 255), mode);
}

// The bounds of an area for a formula in the given row and column (0-based).
TAreaBounds AbsoluteBounds(const TAreaBounds& b, int32_t row, int32_t col, int32_t mode) {
  // Each corner wraps on its own and the corners are not reordered here.
  return {.FirstRow = AbsoluteRow(b.FirstRow, b.FirstRowAbsolute, row, mode),
          .FirstCol = AbsoluteCol(b.FirstCol, b.FirstColAbsolute, col, mode),
          .LastRow = AbsoluteRow(b.LastRow, b.LastRowAbsolute, row, mode),
          .LastCol = AbsoluteCol(b.LastCol, b.LastColAbsolute, col, mode),
          .FirstRowAbsolute = b.FirstRowAbsolute,
          .FirstColAbsolute = b.FirstColAbsolute,
          .LastRowAbsolute = b.LastRowAbsolute,
          .LastColAbsolute = b.LastColAbsolute};
}

}  // namespace

int32_t ResolveRelativeRow(int32_t stored, bool absolute, int32_t formulaRow, int32_t rowOffset) {
  return AbsoluteRow(stored, absolute, int64_t(formulaRow) + rowOffset, kCurrentSize);
}

int32_t ResolveRelativeCol(int32_t stored, bool absolute, int32_t formulaCol, int32_t colOffset) {
  return AbsoluteCol(stored, absolute, int64_t(formulaCol) + colOffset, kCurrentSize);
}

TRefNToken::TRefNToken(int32_t tokenId, int32_t mode, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute)
    : TRelativeRef<TRefToken>(tokenId, WrapRelativeRow(row, rowAbsolute, mode), WrapRelativeCol(col, colAbsolute, mode), rowAbsolute,
                colAbsolute) {}

TTokenPtr TRefNToken::ToAbsoluteToken(int32_t row, int32_t col, int32_t mode) const {
  // The subtraction keeps the class bits: 0x4C becomes 0x44.
  return TTokenPtr(new TRefToken(TokenId - kRelativeToPlain, AbsoluteRow(Row, RowAbsolute, row, mode),
                                 AbsoluteCol(Col, ColAbsolute, col, mode), RowAbsolute, ColAbsolute));
}

TTokenPtr TAreaNToken::ToAbsoluteToken(int32_t row, int32_t col, int32_t mode) const {
  return TTokenPtr(new TAreaToken(TokenId - kRelativeToPlain, AbsoluteBounds(Bounds(), row, col, mode)));
}

TTokenPtr TRef3dNToken::ToAbsolute3dToken(int32_t row, int32_t col, int32_t mode) const {
  // The flags are copied as they are, though Row and Col now hold positions instead of offsets.
  return TTokenPtr(new TRef3dToken(TokenId, ExternSheet, AbsoluteRow(Row, RowAbsolute, row, mode),
                                   AbsoluteCol(Col, ColAbsolute, col, mode), RowAbsolute, ColAbsolute));
}

TTokenPtr TArea3dNToken::ToAbsolute3dToken(int32_t row, int32_t col, int32_t mode) const {
  return TTokenPtr(new TArea3dToken(TokenId, ExternSheet, AbsoluteBounds(Bounds(), row, col, mode)));
}

}  // namespace Vexilo
