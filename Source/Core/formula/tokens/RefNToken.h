#pragma once
// Relative references of shared formulas, conditional formats and validations (ptgRefN, ptgAreaN):
// a part whose absolute flag is clear holds a signed offset from the formula's cell, and resolves
// wrapped around the sheet's edges.

#include <cstdint>

#include "Core/formula/tokens/RefToken.h"

namespace Vexilo {

// A part whose absolute flag is clear resolves relative to the formula's cell, wrapped into the sheet.
int32_t ResolveRelativeRow(int32_t stored, bool absolute, int32_t formulaRow, int32_t rowOffset);
int32_t ResolveRelativeCol(int32_t stored, bool absolute, int32_t formulaCol, int32_t colOffset);

// What the relative forms change of a plain reference class.
template <class TPlain>
class TRelativeRef : public TPlain {
 public:
  using TPlain::TPlain;
  TTokenPtr CloneIfMutable() const override { return this->Clone(); }
  bool IsRelative() const override { return true; }
  int32_t GetRowFor(int32_t row, bool absolute, int32_t formulaRow, int32_t rowOffset) const override {
    return ResolveRelativeRow(row, absolute, formulaRow, rowOffset);
  }
  int32_t GetColFor(int32_t col, bool absolute, int32_t formulaCol, int32_t colOffset) const override {
    return ResolveRelativeCol(col, absolute, formulaCol, colOffset);
  }
  // ptgRefN 0x2C becomes ptgRefErr 0x2A, ptgAreaN 0x2D ptgAreaErr 0x2B (class bits kept).
  void MarkInvalid() override {
    if (!this->IsInvalid()) this->TokenId -= 2;
  }
};

class TRefNToken : public TRelativeRef<TRefToken> {
 public:
  // mode: 0 BIFF5, 1 BIFF8, 2 the current sheet size; relative parts are normalised into its signed range.
  TRefNToken(int32_t tokenId, int32_t mode, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);

  TTokenPtr Clone() const override { return TTokenPtr(new TRefNToken(TokenId, 2, Row, Col, RowAbsolute, ColAbsolute)); }
  // A plain cell reference (id - 8) for the cell, relative parts wrapped into the mode's sheet.
  TTokenPtr ToAbsoluteToken(int32_t row, int32_t col, int32_t mode) const override;
};

class TAreaNToken : public TRelativeRef<TAreaToken> {
 public:
  TAreaNToken(int32_t tokenId, int32_t mode, const TAreaBounds& bounds)
      : TRelativeRef<TAreaToken>(tokenId, WrapRelativeBounds(bounds, mode)) {}

  TTokenPtr Clone() const override { return TTokenPtr(new TAreaNToken(TokenId, 2, Bounds())); }
  TTokenPtr ToAbsoluteToken(int32_t row, int32_t col, int32_t mode) const override;
};

}  // namespace Vexilo
