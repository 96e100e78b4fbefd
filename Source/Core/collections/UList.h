#pragma once
// The engine's growable list. Every record list, token list and cache of the engine is one of
// these, so the growth rule, the index checks and the failure messages are the same everywhere.
// Indexes are checked against the count: a wrong index is "Index out of bounds", never a read of
// a stale slot.

#include <cstdint>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

#include "Core/collections/QuickSort.h"

namespace Vexilo {

// The next capacity of a list holding n items: 4 for an empty list, doubling below 1000, then
// growing by half (geometric, so appending stays amortised constant; the waste stays bounded).
// A capacity past the 32-bit range raises an overflow error.
int32_t GrowListCapacity(int32_t n);
// Raises EArgumentOutOfRange "Index out of bounds".
[[noreturn]] void RaiseIndexOutOfBounds();
// Raises the overflow error of a list that would pass the 32-bit range.
[[noreturn]] void RaiseListOverflow();

template <class T>
class TuList {
 public:
  TuList() = default;
  virtual ~TuList() = default;
  TuList(const TuList&) = default;
  TuList& operator=(const TuList&) = default;
  TuList(TuList&&) noexcept = default;
  TuList& operator=(TuList&&) noexcept = default;

  int32_t Count() const { return int32_t(items_.size()); }
  int32_t GetCapacity() const { return capacity_; }
  // Sets the capacity to the larger of the count and the request.
  void SetCapacity(int32_t value) { Reallocate(value < Count() ? Count() : value); }

  const T& GetItem(int32_t index) const { CheckIndex(index); return items_[size_t(index)]; }
  T& GetItem(int32_t index) { CheckIndex(index); return items_[size_t(index)]; }
  void SetItem(int32_t index, T item) { CheckIndex(index); items_[size_t(index)] = std::move(item); }
  const T& operator[](int32_t index) const { return GetItem(index); }
  T& operator[](int32_t index) { return GetItem(index); }

  // Appends and returns the new item's index.
  int32_t Add(T item) {
    GrowIfFull(1);
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  // Inserts at index 0..count (count appends).
  void Insert(int32_t index, T item) {
    if (index < 0 || index > Count()) RaiseIndexOutOfBounds();
    GrowIfFull(1);
    items_.insert(items_.begin() + index, std::move(item));
  }
  void Delete(int32_t index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
  }
  // Removes n items from index; nothing for n = 0.
  void DeleteRange(int32_t index, int32_t n) {
    if (n == 0) return;
    if (index < 0 || n < 0 || index > Count() || n > Count() - index) RaiseIndexOutOfBounds();
    items_.erase(items_.begin() + index, items_.begin() + index + n);
  }
  // Releases the item array.
  virtual void Clear() {
    std::vector<T>().swap(items_);
    capacity_ = 0;
  }
  void TrimExcess() { Reallocate(Count()); }
  // Trims the array to the count and returns a copy of the items.
  std::vector<T> ToArray() {
    TrimExcess();
    return items_;
  }
  // Sorts by a three-way comparer (the element type's own order when none is given); not stable.
  template <class Compare = TDefaultCompare>
  void Sort(Compare compare = Compare()) {
    if (Count() > 1) QuickSortRange(items_.data(), 0, Count() - 1, compare);
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  void CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) [[unlikely]] RaiseIndexOutOfBounds();
  }
  // Makes room for n more items: one item grows a full list to GrowListCapacity(count), a bulk
  // append to GrowListCapacity(count + n).
  void GrowIfFull(int32_t n) {
    if (n <= capacity_ - Count()) return;
    if (n > INT32_MAX - Count()) RaiseListOverflow();
    Reallocate(GrowListCapacity(n == 1 ? Count() : Count() + n));
  }
  void Reallocate(int32_t capacity) {
    if (size_t(capacity) > items_.capacity()) {
      items_.reserve(size_t(capacity));
    } else if (size_t(capacity) < items_.capacity()) {
      std::vector<T> fresh;
      fresh.reserve(size_t(capacity));
      for (T& item : items_) fresh.push_back(std::move(item));
      items_.swap(fresh);
    }
    capacity_ = capacity;
  }

  std::vector<T> items_;
  int32_t capacity_ = 0;
};

// The same list under the name some callers use.
template <class T>
using TFList = TuList<T>;

}  // namespace Vexilo
