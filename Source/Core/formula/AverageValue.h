#pragma once
// The running sum and count of the averaging worksheet functions.

#include <cstdint>
#include <string>

namespace Vexilo {

struct TAverageValue {
  double Sum = 0;
  int64_t Count = 0;

  static TAverageValue Create(double sum, int64_t count) { return TAverageValue{sum, count}; }
  // Sums added and counts added; a count beyond 64 bits raises EIntOverflow.
  static TAverageValue Add(const TAverageValue& a, const TAverageValue& b);
  static TAverageValue AddForSquaredDiff(const TAverageValue& a, const TAverageValue& b) { return Add(a, b); }
  static TAverageValue AddForNSquaredDiff(const TAverageValue& a, const TAverageValue& b) { return Add(a, b); }
  static TAverageValue AddForModDiff(const TAverageValue& a, const TAverageValue& b) { return Add(a, b); }
  // A side with count 0 gives the other side; otherwise the product of the sums with the sum of
  // the counts.
  static TAverageValue Multiply(const TAverageValue& a, const TAverageValue& b);

  bool Equals(const TAverageValue& other) const { return Sum == other.Sum && Count == other.Count; }
  // Sum / count as text with the current settings, "#DIV/0!" for count 0.
  std::u16string ToString() const;
  std::u16string ToStringInvariant() const;
  void Clear() { *this = TAverageValue(); }
};

}  // namespace Vexilo
