#pragma once
// The text a grid cell shows in its width, as a spreadsheet shows it: a text is cut at the cell's
// edge (by the painting); a number in the general format is rounded to the digits that fit, in
// scientific notation where its whole part does not fit; any other number or date that does not fit
// shows "#" filling the cell, never a part of its digits, which would read as another value. A number
// whose format has a fill character ("* " of an accounting format) repeats it where it stands until
// the text fills the width, so that "$" stays at the left edge and the amount at the right; a text
// that fits its cell does the same ("@*.").

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Workbook.h"

namespace Tabrovik {

// Width in pixels of a text in the grid's font.
using TTextWidth = std::function<int32_t(std::u16string_view)>;

// `width`: the pixels the cell's text may take (the cell less its margins).
std::u16string FitCellText(const TCellDisplay& cell, int32_t width, const TTextWidth& textWidth);

}  // namespace Tabrovik
