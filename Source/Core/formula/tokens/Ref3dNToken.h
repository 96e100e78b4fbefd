#pragma once
// The relative forms of 3-D references, used by defined names, shared formulas, conditional formats
// and validations: a part whose absolute flag is clear holds a signed offset from the formula's cell.
// Their ids are those of ptgRef3d and ptgArea3d; they are never turned into plain references when a
// shared formula becomes one cell's (ToAbsoluteToken), only when a formula typed into a cell takes
// its references as cells (ToAbsolute3dToken).

#include <cstdint>

#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/tokens/RefNToken.h"

namespace Vexilo {

class TRef3dNToken : public TRelativeRef<TRef3dToken> {
 public:
  // mode: 0 BIFF5, 1 BIFF8, 2 the current sheet size; relative parts are normalised into its signed range.
  TRef3dNToken(int32_t tokenId, int32_t mode, int32_t externSheet, int32_t row, int32_t col, bool rowAbsolute,
               bool colAbsolute)
      : TRelativeRef<TRef3dToken>(tokenId, externSheet, WrapRelativeRow(row, rowAbsolute, mode),
                                  WrapRelativeCol(col, colAbsolute, mode), rowAbsolute, colAbsolute) {}

  TTokenPtr Clone() const override {
    return TTokenPtr(new TRef3dNToken(TokenId, 2, ExternSheet, Row, Col, RowAbsolute, ColAbsolute));
  }
  // The plain 3-D reference with the same id for the cell (0-based) in the mode's sheet size.
  TTokenPtr ToAbsolute3dToken(int32_t row, int32_t col, int32_t mode) const;
  // The 3-D rule (+2), not the one of the plain relative forms.
  void MarkInvalid() override { TRef3dToken::MarkInvalid(); }
};

class TArea3dNToken : public TRelativeRef<TArea3dToken> {
 public:
  TArea3dNToken(int32_t tokenId, int32_t mode, int32_t externSheet, const TAreaBounds& bounds)
      : TRelativeRef<TArea3dToken>(tokenId, externSheet, WrapRelativeBounds(bounds, mode)) {}

  TTokenPtr Clone() const override { return TTokenPtr(new TArea3dNToken(TokenId, 2, ExternSheet, Bounds())); }
  // The plain 3-D reference with the same id for the cell (0-based) in the mode's sheet size.
  TTokenPtr ToAbsolute3dToken(int32_t row, int32_t col, int32_t mode) const;
  void MarkInvalid() override { TArea3dToken::MarkInvalid(); }
};

}  // namespace Vexilo
