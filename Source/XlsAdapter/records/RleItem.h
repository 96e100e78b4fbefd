#pragma once
// One run of a run-length list: an inclusive range of indexes carrying a value that belongs to the
// subclass (column formats, autofit requests, keep-together levels).

#include <cstdint>
#include <memory>

namespace Vexilo {

class TRleItem {
 public:
  TRleItem(int32_t first, int32_t last) : First(first), Last(last) {}
  virtual ~TRleItem() = default;

  int32_t First;
  int32_t Last;

  // True when the other item carries the same values (false for another class or none).
  virtual bool SameValue(const TRleItem* other) const = 0;
  // A new item of the same class with the same range and values.
  virtual std::unique_ptr<TRleItem> Clone() const = 0;

 protected:
  TRleItem(const TRleItem&) = default;
};

}  // namespace Vexilo
