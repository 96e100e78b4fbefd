#pragma once
// The hashing helpers with which the engine's records compute their hash codes (all 32-bit with
// wrap-around), and the default key comparer of the engine's dictionaries. Values that compare
// equal hash equally: -0 and 0 included.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vexilo {

// Bob Jenkins' lookup3 "hashlittle" of count bytes with an initial value.
uint32_t HashLittle(const void* data, size_t count, uint32_t initval);

// h = 17; h = h * p + code for each code, p cycling through 19 primes from 23 to 131.
int32_t CombineHashCodes(std::initializer_list<int32_t> codes);
// lookup3 of the UTF-16LE bytes, initial value 0; 0 for an empty string.
int32_t HashString(std::u16string_view s);
// HashString of s lower-cased code point by code point (0 for an empty string).
int32_t HashStringIgnoreCase(std::u16string_view s);
// 1 or 0.
inline int32_t HashBoolean(bool b) { return b ? 1 : 0; }
// lookup3 of the 8 little-endian bytes of a 64-bit value given as its two halves, initial value 0.
int32_t HashInt64(uint32_t low, uint32_t high);
inline int32_t HashInt64(int64_t value) { return HashInt64(uint32_t(value), uint32_t(uint64_t(value) >> 32)); }
// lookup3 of the binary exponent with, as initial value, lookup3 of the 10-byte extended mantissa.
int32_t HashDouble(double x);

template <class T>
concept HasGetHashCode = requires(const T& v) {
  { v.GetHashCode() } -> std::convertible_to<int32_t>;
};

// The hash of one value by its kind: integers as they are, booleans, characters and strings as
// text, floating values, 64-bit integers, objects by their own GetHashCode (0 for none).
template <class T>
int32_t HashOf(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (HasGetHashCode<U>) {
    return value.GetHashCode();
  } else if constexpr (std::is_convertible_v<const U&, std::u16string_view>) {
    if constexpr (std::is_pointer_v<U>) {
      if (value == nullptr) return 0;
    }
    return HashString(std::u16string_view(value));
  } else if constexpr (std::is_pointer_v<U>) {
    return value == nullptr ? 0 : HashOf(*value);
  } else if constexpr (std::is_same_v<U, bool>) {
    return HashBoolean(value);
  } else if constexpr (std::is_same_v<U, char16_t>) {
    return HashString(std::u16string_view(&value, 1));
  } else if constexpr (std::is_enum_v<U>) {
    return HashOf(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) {
    return int32_t(value);
  } else if constexpr (std::is_integral_v<U>) {
    return HashInt64(int64_t(value));
  } else if constexpr (std::is_floating_point_v<U>) {
    return HashDouble(double(value));
  } else {
    static_assert(std::is_floating_point_v<U>, "no hash for this kind of value");
    return 0;
  }
}

// One value of HashValues, hashed by its kind as HashOf does.
class THashArg {
 public:
  template <class T>
  THashArg(const T& value) : hash_(HashOf(value)) {}  // NOLINT: implicit on purpose
  int32_t Hash() const { return hash_; }

 private:
  int32_t hash_;
};

// CombineHashCodes of the hashes of the values, in order.
int32_t HashValues(std::initializer_list<THashArg> values);

template <class T>
concept HasEquals = requires(const T& a, const T& b) {
  { a.Equals(b) } -> std::convertible_to<bool>;
};

// The default key comparer: a type's own Equals and GetHashCode where it has them, else == and
// HashOf. Strings compare exactly and hash with HashString.
template <class K>
struct TDefaultEqualityComparer {
  bool Equals(const K& a, const K& b) const {
    if constexpr (HasEquals<K>) return a.Equals(b);
    else return a == b;
  }
  int32_t GetHashCode(const K& key) const { return HashOf(key); }
};

// A key comparer held by reference, for the engine's shared comparer objects.
template <class C>
class TComparerRef {
 public:
  TComparerRef(const C& comparer) : comparer_(&comparer) {}  // NOLINT: implicit on purpose
  template <class K>
  bool Equals(const K& a, const K& b) const { return comparer_->Equals(a, b); }
  template <class K>
  int32_t GetHashCode(const K& key) const { return comparer_->GetHashCode(key); }

 private:
  const C* comparer_;
};

}  // namespace Vexilo
