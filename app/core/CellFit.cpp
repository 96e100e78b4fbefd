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

}  // namespace

std::u16string FitCellText(const TCellDisplay& cell, int32_t width, const TTextWidth& textWidth) {
  if (cell.Kind == TCellTextKind::Text || textWidth(cell.Text) <= width) return cell.Text;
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
