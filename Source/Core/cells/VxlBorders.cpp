/*
 * Compares and hashes cell borders under one rule, so that equal records get equal hashes. The
 * whole-record versions build on the one-border ones.
 */
#include "Core/cells/VxlBorders.h"

#include "Core/text/Hashing.h"

namespace Vexilo {

bool TVxlOneBorder::operator==(const TVxlOneBorder& other) const {
  if (Style == TVxlBorderStyle::None && other.Style == TVxlBorderStyle::None) return true;
  return Style == other.Style && Color == other.Color;
}

int32_t TVxlOneBorder::GetHashCode() const {
  // Equality ignores the colour of an absent line, so the hash must too: None in red and None in
  // blue hash alike.
  if (Style == TVxlBorderStyle::None) return CombineHashCodes({0});
  return CombineHashCodes({int32_t(Style), Color.GetHashCode()});
}

void TVxlBorders::InitDefault() {
  // Clear also resets initialised_, so the flag has to be raised after it.
  Clear();
  initialised_ = true;
  SetAllSides(TVxlBorderStyle::None, TExcelColor::Automatic());
}

void TVxlBorders::SetAllSides(TVxlBorderStyle style, const TExcelColor& color) {
  Left = Right = Top = Bottom = TVxlOneBorder::Create(style, color);
}

bool TVxlBorders::operator==(const TVxlBorders& other) const {
  return Left == other.Left && Right == other.Right && Top == other.Top && Bottom == other.Bottom &&
         Diagonal == other.Diagonal && DiagonalStyle == other.DiagonalStyle;
}

int32_t TVxlBorders::GetHashCode() const {
  return HashValues({Left.GetHashCode(), Right.GetHashCode(), Top.GetHashCode(),
                     Bottom.GetHashCode(), Diagonal.GetHashCode(), DiagonalStyle});
}

}  // namespace Vexilo
