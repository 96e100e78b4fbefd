#pragma once
// The natural-language label tokens of older binary files (the extended token 0x18 with a kind
// byte and four bytes of data). Where a formula was typed with the text of a label cell instead of a
// reference ("='Dec' Profit": the column under the label "Dec" intersected with the name Profit),
// the file holds such a token, naming the label's cell, right before the reference the label stood
// for. The formula calculates with that reference, so the token is transparent to evaluation; it is
// kept to be written back as read, and a cell's formula text shows the quoted label in place of the
// reference. An Open XML save writes the reference: that format has no labels.

#include <array>
#include <cstdint>

#include "Core/formula/tokens/AttrTokens.h"

namespace Vexilo {

class TLabelToken : public TIgnoreInCalcToken {
 public:
  static constexpr int32_t kTokenId = 0x18;

  // Whether kind is a label token with a label cell (the row, column and column-label forms); other
  // extended tokens have no form here.
  static bool IsLabelKind(uint8_t kind);

  TLabelToken(uint8_t kind, const std::array<uint8_t, 4>& data) : kind_(kind), data_(data) {}
  TTokenPtr Clone() const override { return TTokenPtr(new TLabelToken(kind_, data_)); }
  int32_t GetTokenId() const override { return kTokenId; }
  bool SameToken(const TBaseParsedToken* other) const override;

  uint8_t Kind() const { return kind_; }
  const std::array<uint8_t, 4>& Data() const { return data_; }
  // The 0-based cell of the label: a row word, and a column word with the relative flags on top.
  int32_t LabelRow() const { return data_[0] | (data_[1] << 8); }
  int32_t LabelCol() const { return (data_[2] | (data_[3] << 8)) & 0x3FFF; }

 private:
  uint8_t kind_;
  std::array<uint8_t, 4> data_;
};

}  // namespace Vexilo
