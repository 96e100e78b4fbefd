#pragma once
// A list of 32-bit unsigned values with bulk appends (sector chains, offsets).

#include <cstdint>
#include <span>

#include "Core/collections/UList.h"

namespace Vexilo {

class UInt32List : public TuList<uint32_t> {
 public:
  // Appends n copies of value; nothing for n <= 0.
  void AddRepeated(uint32_t value, int32_t n) {
    if (n <= 0) return;
    GrowIfFull(n);
    items_.insert(items_.end(), size_t(n), value);
  }
  // Appends the values.
  void AddRange(std::span<const uint32_t> values) {
    if (values.empty()) return;
    if (values.size() > size_t(INT32_MAX)) RaiseListOverflow();
    GrowIfFull(int32_t(values.size()));
    items_.insert(items_.end(), values.begin(), values.end());
  }
};

}  // namespace Vexilo
