/*
 * Carries an average as sum and count, so that partial results can be joined with their proper
 * weights. The division waits until text is asked for, and both text forms share one helper that
 * differs only in its mode.
 */
#include "Core/formula/AverageValue.h"

#include "Core/errors/ErrorCodes.h"
#include "Core/text/NumberHelpers.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

constexpr int32_t DivisionByZeroCode = 7;
constexpr int32_t CurrentMode = 1;
constexpr int32_t InvariantMode = 0;

int64_t AddCounts(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw EIntOverflow(u"Integer overflow");
  return sum;
}

std::u16string AverageText(const TAverageValue& v, int32_t mode) {
  // Tested before the division, so an empty average gives the error text.
  if (v.Count == 0) return ErrorCodeText(DivisionByZeroCode);
  return FloatToStrMode(v.Sum / static_cast<double>(v.Count), mode);
}

}  // namespace

TAverageValue TAverageValue::Add(const TAverageValue& a, const TAverageValue& b) {
  return TAverageValue{a.Sum + b.Sum, AddCounts(a.Count, b.Count)};
}

TAverageValue TAverageValue::Multiply(const TAverageValue& a, const TAverageValue& b) {
  // An empty side is passed over, because its sum of 0 would wipe out the product.
  if (a.Count == 0) return b;
  if (b.Count == 0) return a;
  return TAverageValue{a.Sum * b.Sum, AddCounts(a.Count, b.Count)};
}

std::u16string TAverageValue::ToString() const { return AverageText(*this, CurrentMode); }
std::u16string TAverageValue::ToStringInvariant() const { return AverageText(*this, InvariantMode); }

}  // namespace Vexilo
