/*
 * Grows spans of sheets, rows and columns, then compares them with a changed range to tell whether
 * a formula can be passed over.
 */
#include "Core/formula/FormulaBounds.h"

#include <algorithm>

namespace Vexilo {

void TFormulaBounds::TSpan::Add(int32_t value) {
  // The first value sets both ends; otherwise the initial 0 would count as a reference.
  if (!IsSet) {
    IsSet = true;
    First = Last = value;
    return;
  }
  First = std::min(First, value);
  Last = std::max(Last, value);
}

void TFormulaBounds::AddSheetRange(int32_t first, int32_t last) {
  if (last < first) return;
  sheets_.Add(first);
  sheets_.Add(last);
}

bool TFormulaBounds::IsUnaffectedBy(const TXlsCellRange& range, int32_t changedSheet, int32_t formulaSheet,
                                    bool skipRowTest, bool skipColTest) const {
  // Comes first, since the spans of an unbounded formula may be incomplete.
  if (unbounded_) return false;
  if (changedSheet != formulaSheet) {
    if (!sheets_.IsSet || changedSheet < sheets_.First || changedSheet > sheets_.Last) return true;
  }
  // No reference to cells at all: nothing can move.
  if (!rows_.IsSet || !cols_.IsSet) return true;
  // With references in rows 5 to 9, a change starting at row 10 leaves them alone.
  if (!skipRowTest && (range.Top > rows_.Last || range.Left > cols_.Last || range.Right < cols_.First)) return true;
  if (!skipColTest && (range.Left > cols_.Last || range.Top > rows_.Last || range.Bottom < rows_.First)) return true;
  return false;
}

}  // namespace Vexilo
