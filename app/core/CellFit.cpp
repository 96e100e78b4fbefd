#include "core/CellFit.h"

#include <algorithm>

#include "Core/numberformat/CompiledNumberFormat.h"

namespace Tabrovik {

namespace {

// As many "#" as the width holds; one at least, so that a number that cannot be shown is never
// taken for an empty cell.
std::u16string Hashes(int32_t width, const TTextWidth& textWidth) {
  const int32_t one = std::max(textWidth(u"#"), 1);
  std::u16string hashes(static_cast<size_t>(std::max(width / one, 1)), u'#');
  // A font's advances are not whole pixels: the row of them may be a pixel wider than its count says.
  while (hashes.size() > 1 && textWidth(hashes) > width) hashes.pop_back();
  return hashes;
}

// The text with its fill character repeated where it stands, as often as the width holds.
std::u16string Filled(const TCellDisplay& cell, int32_t width, const TTextWidth& textWidth) {
  const size_t at = static_cast<size_t>(cell.FillAt);
  const size_t length = at + 1 < cell.Text.size() && cell.Text[at] >= 0xD800 && cell.Text[at] <= 0xDBFF ? 2 : 1;
  const std::u16string_view fill = std::u16string_view(cell.Text).substr(at, length);
  const int32_t one = textWidth(fill);
  if (one <= 0) return cell.Text;
  // The fill already stands there once; the room left takes as many more as fit.
  const int32_t more = (width - textWidth(cell.Text)) / one;
  std::u16string text = cell.Text;
  for (int32_t k = 0; k < more; ++k) text.insert(at, fill);
  // A font's advances are not whole pixels: the row of them may be a pixel wider than its count says.
  while (text.size() > cell.Text.size() && textWidth(text) > width) text.erase(at, length);
  return text;
}

}  // namespace

std::u16string FitCellText(const TCellDisplay& cell, int32_t width, const TTextWidth& textWidth) {
  const bool fills = cell.FillAt >= 0 && static_cast<size_t>(cell.FillAt) < cell.Text.size();
  if (cell.Kind == TCellTextKind::Text && !fills) return cell.Text;
  if (textWidth(cell.Text) <= width) return fills ? Filled(cell, width, textWidth) : cell.Text;
  // A text too wide for its cell is cut by the painting.
  if (cell.Kind == TCellTextKind::Text) return cell.Text;
  if (cell.Kind == TCellTextKind::GeneralNumber) {
    // Fewer characters until the text fits; the general text of the standard width is the widest.
    for (int32_t characters = Vexilo::kGeneralNumberWidth; characters >= 1; --characters) {
      std::u16string text = Vexilo::GeneralNumberText(cell.Number, cell.DecimalSeparator, characters);
      if (textWidth(text) <= width) return text;
    }
  }
  return Hashes(width, textWidth);
}

}  // namespace Tabrovik
