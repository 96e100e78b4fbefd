#pragma once
// The comments part of a sheet: the authors, then each comment with its cell and rich text. The
// part is read alone; the loader gives each comment its box (XlsxLegacyDrawingLoader.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "Core/cells/RichString.h"

namespace Vexilo {

class IFontList;
class TStream;

struct TXlsxComment {
  int32_t Row = 0, Col = 0;  // 0-based
  std::u16string Author;     // empty for an author id outside the list
  TRichString Text;
};

// The comments in the order of the part, those without text too; a comment without a valid cell is
// left out. fonts takes the fonts of the runs (none: runs keep no fonts of the workbook).
std::vector<TXlsxComment> ReadCommentsPart(TStream& part, IFontList* fonts);

}  // namespace Vexilo
