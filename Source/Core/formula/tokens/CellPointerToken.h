#pragma once
// Tokens that point to another cell instead of holding a formula: the master cell of an array or
// shared formula (ptgExp) and the first interior cell of a data table (ptgTbl). Both keep the row
// and column (0-based) exactly as read.

#include <cstdint>

#include "Core/formula/tokens/AttrTokens.h"

namespace Vexilo {

class TCellPointerToken : public TIgnoreInCalcToken {
 public:
  TCellPointerToken(int32_t row, int32_t col) : Row(row), Col(col) {}
  int32_t Row;
  int32_t Col;
  bool SameToken(const TBaseParsedToken* other) const override {
    return TBaseParsedToken::SameToken(other) && static_cast<const TCellPointerToken*>(other)->Row == Row &&
           static_cast<const TCellPointerToken*>(other)->Col == Col;
  }
};

// ptgExp: the cell belongs to the array or shared formula whose master cell is (Row, Col).
class TExp_Token : public TCellPointerToken {
 public:
  static constexpr int32_t kTokenId = 0x01;

  using TCellPointerToken::TCellPointerToken;
  TTokenPtr Clone() const override { return TTokenPtr(new TExp_Token(Row, Col)); }
  int32_t GetTokenId() const override { return kTokenId; }
};

}  // namespace Vexilo
