#pragma once
// The engine's stack: push appends by the list growth rule; popping or peeking an empty stack is
// "Index out of bounds".

#include <cstdint>
#include <utility>

#include "Core/collections/UList.h"

namespace Vexilo {

template <class T>
class TuStack {
 public:
  int32_t Count() const { return items_.Count(); }
  void Push(T item) { items_.Add(std::move(item)); }
  // Removes and returns the top item (an empty stack's index -1 is out of bounds).
  T Pop() {
    T item = std::move(items_.GetItem(items_.Count() - 1));
    items_.Delete(items_.Count() - 1);
    return item;
  }
  // The top item.
  const T& Peek() const { return items_.GetItem(items_.Count() - 1); }
  T& Peek() { return items_.GetItem(items_.Count() - 1); }

 private:
  TuList<T> items_;
};

// The same stack under the name some callers use.
template <class T>
using TFStack = TuStack<T>;

}  // namespace Vexilo
