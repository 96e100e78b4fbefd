#pragma once
// A value that may be "not set": drawing, theme and page-setup properties use it to tell an
// absent setting from a value. A default-constructed one is null.

#include <utility>

namespace Vexilo {

// Raises the platform's base exception "Invalid operation, Nullable type has no value".
[[noreturn]] void RaiseNullableHasNoValue();

template <class T>
struct Nullable {
  T Value{};

  Nullable() = default;
  Nullable(T value) : Value(std::move(value)), hasValue_(true) {}  // NOLINT: implicit on purpose
  static Nullable Create(T value) { return Nullable(std::move(value)); }

  bool HasValue() const { return hasValue_; }
  // The value; raises when null.
  const T& GetValue() const {
    if (!hasValue_) RaiseNullableHasNoValue();
    return Value;
  }
  // The value, or the zero value of T when null.
  T GetValueOrDefault() const { return hasValue_ ? Value : T{}; }
  // Makes it null (the value field keeps its contents).
  void Clear() { hasValue_ = false; }

  // Two nulls are equal; a null never equals a value.
  bool operator==(const Nullable& other) const {
    return hasValue_ == other.hasValue_ && (!hasValue_ || Value == other.Value);
  }

 private:
  bool hasValue_ = false;
};

}  // namespace Vexilo
