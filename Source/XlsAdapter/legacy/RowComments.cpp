/*
 * Keeps a list of numbers for each row and finds rows by binary search. Add, Delete and RowEntries
 * go through FindRow, whose index is either the match or the place where an insertion keeps the
 * order.
 */
#include "XlsAdapter/legacy/RowComments.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

void CheckIndex(int32_t index, int32_t count) {
  if (index < 0 || index >= count) throw EArgumentOutOfRange(u"Index out of bounds");
}

}  // namespace

int32_t TCommentRowPos::operator[](int32_t index) const {
  CheckIndex(index, Count());
  return items_[size_t(index)];
}

void TCommentRowPos::Delete(int32_t index) {
  CheckIndex(index, Count());
  items_.erase(items_.begin() + index);
}

bool TRowComments::FindRow(int32_t row, int32_t& index) const {
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  bool found = false;
  while (hi >= lo) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t midRow = rows_[size_t(mid)]->Row;
    if (midRow < row) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (midRow == row) {
        // With lo at mid and hi at mid - 1 the loop ends here, so index is the match.
        lo = mid;
        found = true;
      }
    }
  }
  index = lo;
  return found;
}

void TRowComments::Add(int32_t row, int32_t pos) {
  int32_t index = 0;
  if (!FindRow(row, index)) rows_.insert(rows_.begin() + index, std::make_unique<TCommentRowPos>(row));
  rows_[size_t(index)]->Add(pos);
}

void TRowComments::Delete(int32_t row, int32_t col) {
  int32_t index = 0;
  if (!FindRow(row, index)) return;
  TCommentRowPos& entries = *rows_[size_t(index)];
  // Read before the erase; a bad col raises here, before anything changes.
  const int32_t removed = entries[col];
  entries.Delete(col);
  // Removing 1 from 0, 1, 2 leaves 0, 1. A row emptied this way stays listed.
  for (auto& other : rows_)
    for (int32_t& value : other->Items())
      if (value > removed) --value;
}

const TCommentRowPos& TRowComments::RowEntries(int32_t row) const {
  int32_t index = 0;
  return FindRow(row, index) ? *rows_[size_t(index)] : emptySlot_;
}

}  // namespace Vexilo
