#pragma once
// The pictures of a sheet by the row of their anchor: each row lists the engine's picture numbers
// anchored there, in the order they were added. Rows are kept sorted; a row without pictures answers
// with an empty list, never with none.

#include <cstdint>
#include <memory>
#include <vector>

namespace Vexilo {

class TCommentRowPos {
 public:
  explicit TCommentRowPos(int32_t row) : Row(row) {}
  int32_t Count() const { return int32_t(items_.size()); }
  // Raises "Index out of bounds" outside the list.
  int32_t operator[](int32_t index) const;
  void Add(int32_t value) { items_.push_back(value); }
  void Delete(int32_t index);
  std::vector<int32_t>& Items() { return items_; }
  const std::vector<int32_t>& Items() const { return items_; }

  int32_t Row;

 private:
  std::vector<int32_t> items_;
};

class TRowComments {
 public:
  TRowComments() : emptySlot_(0) {}

  void Add(int32_t row, int32_t pos);
  // Removes entry `col` (0-based) of the row, and renumbers the entries above the removed one in
  // every row. Nothing when the row has no entries.
  void Delete(int32_t row, int32_t col);
  const TCommentRowPos& RowEntries(int32_t row) const;
  // True and the row's index when it has an item; false and the index where it would go.
  bool FindRow(int32_t row, int32_t& index) const;
  int32_t Count() const { return int32_t(rows_.size()); }

 private:
  std::vector<std::unique_ptr<TCommentRowPos>> rows_;
  TCommentRowPos emptySlot_;
};

}  // namespace Vexilo
