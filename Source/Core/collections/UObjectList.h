#pragma once
// Lists of objects. An owning list (the default) frees its objects when they are cleared, deleted
// or when the list goes away; a list told that it does not own them only lets go of them.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/collections/UList.h"

namespace Vexilo {

template <class T>
class TuObjectList {
 public:
  explicit TuObjectList(int32_t capacity = 0, bool ownsObjects = true) : ownsObjects_(ownsObjects) {
    items_.SetCapacity(capacity);
  }
  TuObjectList(const TuObjectList&) = delete;
  TuObjectList& operator=(const TuObjectList&) = delete;
  virtual ~TuObjectList() { LetGoAll(); }

  bool OwnsObjects() const { return ownsObjects_; }
  int32_t Count() const { return items_.Count(); }
  int32_t GetCapacity() const { return items_.GetCapacity(); }
  void SetCapacity(int32_t value) { items_.SetCapacity(value); }

  T* GetItem(int32_t index) const { return items_.GetItem(index).get(); }
  T* operator[](int32_t index) const { return GetItem(index); }
  // Replaces the object at index without freeing the old one: it is handed back to the caller
  // (null when the list does not own its objects).
  [[nodiscard]] std::unique_ptr<T> SetItem(int32_t index, std::unique_ptr<T> item) {
    std::unique_ptr<T> old = std::exchange(items_.GetItem(index), std::move(item));
    if (!ownsObjects_) old.release();
    return old;
  }

  // Appends; an owning list takes the object over.
  int32_t Add(std::unique_ptr<T> item) { return items_.Add(std::move(item)); }
  int32_t Add(T* item) { return items_.Add(std::unique_ptr<T>(item)); }
  void Insert(int32_t index, std::unique_ptr<T> item) { items_.Insert(index, std::move(item)); }
  void Insert(int32_t index, T* item) { items_.Insert(index, std::unique_ptr<T>(item)); }

  // Removes the object at index, freeing it when owning.
  void Delete(int32_t index) {
    LetGo(items_.GetItem(index));
    items_.Delete(index);
  }
  // Removes n objects from index, freeing them when owning.
  void DeleteRange(int32_t index, int32_t n) {
    if (n == 0) return;
    if (index < 0 || n < 0 || index > Count() || n > Count() - index) RaiseIndexOutOfBounds();
    for (int32_t i = index; i < index + n; ++i) LetGo(items_.GetItem(i));
    items_.DeleteRange(index, n);
  }
  // Deletes the object when it is in the list (found by identity).
  void Remove(const T* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0) Delete(index);
  }
  // Index of the object (by identity), -1 when absent.
  int32_t IndexOf(const T* item) const {
    for (int32_t i = 0; i < Count(); ++i)
      if (items_.GetItem(i).get() == item) return i;
    return -1;
  }
  // Sets the count: new slots are empty, dropped objects are freed when owning.
  void SetCount(int32_t count) {
    if (count < 0) RaiseIndexOutOfBounds();
    if (count < Count()) {
      DeleteRange(count, Count() - count);
      return;
    }
    if (GetCapacity() < count) SetCapacity(count);
    while (Count() < count) items_.Add(nullptr);
  }
  // Frees every object when owning, then releases the array.
  virtual void Clear() {
    LetGoAll();
    items_.Clear();
  }
  // Sorts the objects by a three-way comparer of two object pointers; not stable.
  template <class Compare>
  void Sort(Compare compare) {
    items_.Sort([&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return compare(a.get(), b.get()); });
  }
  // The objects up to the count.
  std::vector<T*> ToArray() const {
    std::vector<T*> result;
    result.reserve(size_t(Count()));
    for (const auto& item : items_) result.push_back(item.get());
    return result;
  }

  class Iterator {
   public:
    explicit Iterator(typename std::vector<std::unique_ptr<T>>::const_iterator it) : it_(it) {}
    T* operator*() const { return it_->get(); }
    Iterator& operator++() { ++it_; return *this; }
    bool operator!=(const Iterator& other) const { return it_ != other.it_; }

   private:
    typename std::vector<std::unique_ptr<T>>::const_iterator it_;
  };
  Iterator begin() const { return Iterator(items_.begin()); }
  Iterator end() const { return Iterator(items_.end()); }

 protected:
  // Frees the object when owning, else only forgets it.
  void LetGo(std::unique_ptr<T>& item) {
    if (ownsObjects_) item.reset();
    else (void)item.release();
  }
  void LetGoAll() {
    for (auto& item : items_) LetGo(item);
  }

  TuList<std::unique_ptr<T>> items_;
  bool ownsObjects_;
};

// A typed object list.
template <class T>
using TuVList = TuObjectList<T>;

// An owning object list with room for 4 objects whose SetItem frees the replaced object.
template <class T>
class TFVList : public TuObjectList<T> {
 public:
  TFVList() : TuObjectList<T>(4, true) {}
  TFVList(int32_t capacity, bool ownsObjects) : TuObjectList<T>(capacity, ownsObjects) {}
  void SetItem(int32_t index, std::unique_ptr<T> item) { (void)TuObjectList<T>::SetItem(index, std::move(item)); }
};

}  // namespace Vexilo
