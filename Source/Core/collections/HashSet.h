#pragma once
// A set of values on the engine's dictionary: membership is the presence of the key.

#include <cstdint>

#include "Core/collections/UDictionary.h"

namespace Vexilo {

template <class T, class C = TDefaultEqualityComparer<T>>
class HashSet {
 public:
  explicit HashSet(int32_t capacity = 0, C comparer = C()) : items_(capacity, std::move(comparer)) {}
  int32_t Count() const { return items_.Count(); }
  // Adds the value; false when it was already there.
  bool Add(const T& value) {
    if (items_.ContainsKey(value)) return false;
    items_.Add(value, true);
    return true;
  }
  bool Contains(const T& value) const { return items_.ContainsKey(value); }
  // Removes the value; false when it was not there.
  bool Remove(const T& value) { return items_.Remove(value); }
  void Clear() { items_.Clear(); }

 private:
  TuDictionary<T, bool, C> items_;
};

}  // namespace Vexilo
