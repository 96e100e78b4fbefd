/*
 * Builds cell ranges from text or from the sheet limits, and moves them without changing their
 * size.
 */
#include "Core/cells/XlsCellRange.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/ReferenceText.h"

namespace Vexilo {

TXlsCellRange TXlsCellRange::CreateFromText(std::u16string_view text) {
  // Only a text of length zero is caught here; one of blanks alone is trimmed to nothing and goes
  // on to the parser.
  if (text.empty()) RaiseCoreError(VxlErr::InvalidRange, {u""});
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsWhiteSpaceChar(text[first])) ++first;
  while (last > first && IsWhiteSpaceChar(text[last - 1])) --last;
  TParsedReference ref;
  ParseReferenceText(nullptr, text.substr(first, last - first), -1, ref);
  return Create(ref.FirstRow, ref.FirstCol, ref.LastRow, ref.LastCol);
}

TXlsCellRange TXlsCellRange::CreateFullSheet() { return Create(1, 1, kSheetRowCount, kSheetColCount); }

TXlsCellRange TXlsCellRange::OffsetTo(int32_t newTop, int32_t newLeft) const {
  TXlsCellRange moved = *this;
  // The old extent is added to the new corner: rows 2 to 5 moved to row 10 become 10 to 13.
  moved.Bottom = newTop + (Bottom - Top);
  moved.Right = newLeft + (Right - Left);
  moved.Top = newTop;
  moved.Left = newLeft;
  return moved;
}

TXlsCellRange TXlsCellRange::OffsetToForInsertMode(int32_t newTop, int32_t newLeft, int32_t insertMode) const {
  // Pinning moves the whole range, so rows 2 to 5 become 0 to 3 whatever newTop was.
  if (insertMode == 3) newTop = 0;
  if (insertMode == 2) newLeft = 0;
  return OffsetTo(newTop, newLeft);
}

}  // namespace Vexilo
