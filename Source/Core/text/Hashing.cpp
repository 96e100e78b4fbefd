/*
 * Turns byte blocks, strings, 64-bit integers and doubles into 32-bit codes, and folds several
 * codes into one. Strings and numbers pass through HashLittle, which mixes twelve bytes a round
 * into three words; a double takes two passes, the first giving the seed of the second. The
 * arithmetic runs in uint32_t, where overflow wraps, and is cast to int32_t only on return.
 */
#include "Core/text/Hashing.h"

#include <cmath>
#include <cstring>

#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {
// k must lie in 1..31: a shift by 32 would be undefined.
inline uint32_t Rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}

inline void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}

// Built byte by byte, so the data needs no alignment and the result does not depend on the
// machine's byte order.
inline uint32_t Word(const uint8_t* k) { return k[0] | uint32_t(k[1]) << 8 | uint32_t(k[2]) << 16 | uint32_t(k[3]) << 24; }

// Adds the last 0..3 bytes of a block to one of the three words.
inline void AddTail(uint32_t& word, const uint8_t* k, size_t n) {
  for (size_t i = 0; i < n; ++i) word += uint32_t(k[i]) << (8 * i);
}

constexpr int32_t kCombinePrimes[19] = {23, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131};
}  // namespace

uint32_t HashLittle(const void* data, size_t count, uint32_t initval) {
  const auto* k = static_cast<const uint8_t*>(data);
  uint32_t a, b, c;
  a = b = c = 0xdeadbeefu + uint32_t(count) + initval;
  // Strictly more than 12, so a full last block is left for Final: 24 bytes take one Mix and leave
  // 12, while 30 take two and leave 6, four for a and two for b.
  while (count > 12) {
    a += Word(k);
    b += Word(k + 4);
    c += Word(k + 8);
    Mix(a, b, c);
    count -= 12;
    k += 12;
  }
  // Only empty input gets here with nothing left, and it returns the start value unmixed.
  if (count == 0) return c;
  AddTail(a, k, count < 4 ? count : 4);
  if (count > 4) AddTail(b, k + 4, count < 8 ? count - 4 : 4);
  if (count > 8) AddTail(c, k + 8, count - 8);
  Final(a, b, c);
  return c;
}

int32_t CombineHashCodes(std::initializer_list<int32_t> codes) {
  uint32_t h = 17;
  size_t i = 0;
  // The codes 1, 2 give 17 * 23 + 1 = 392, then 392 * 47 + 2 = 18426; swapped they give another
  // result, so order counts.
  for (int32_t code : codes) h = h * uint32_t(kCombinePrimes[i++ % 19]) + uint32_t(code);
  return int32_t(h);
}

int32_t HashString(std::u16string_view s) {
  if (s.empty()) return 0;
  return int32_t(HashLittle(s.data(), s.size() * sizeof(char16_t), 0));
}

int32_t HashStringIgnoreCase(std::u16string_view s) { return HashString(LowerCaseMode(s, true)); }

int32_t HashInt64(uint32_t low, uint32_t high) {
  uint8_t bytes[8];
  std::memcpy(bytes, &low, 4);
  std::memcpy(bytes + 4, &high, 4);
  return int32_t(HashLittle(bytes, 8, 0));
}

int32_t HashDouble(double x) {
  // The mantissa is hashed in its 10-byte extended-precision layout: 64-bit significand with an
  // explicit integer bit, then 15-bit biased exponent and sign.
  uint8_t mantissa[10] = {};
  // Both zeros fail the x != 0 test below and keep these zero fields, which is why -0 and 0 hash
  // alike; NaNs likewise share one pattern.
  int32_t exponent = 0;
  uint64_t significand = 0;
  uint16_t signExponent = 0;
  if (std::isnan(x)) {
    significand = 0xC000000000000000ull;
    signExponent = 0x7FFF;
  } else if (std::isinf(x)) {
    significand = 0x8000000000000000ull;
    signExponent = uint16_t(0x7FFF | (x < 0 ? 0x8000 : 0));
  } else if (x != 0) {
    int e = 0;
    const double m = std::frexp(x, &e);  // |m| in [0.5, 1)
    exponent = e;
    // As |m| is below 1, the product stays under 2^64 and fits. For 1.0, m is 0.5 and e is 1,
    // giving a significand of 2^63.
    significand = uint64_t(std::ldexp(std::fabs(m), 64));
    signExponent = uint16_t((16383 - 1) | (m < 0 ? 0x8000 : 0));
  }
  std::memcpy(mantissa, &significand, 8);
  std::memcpy(mantissa + 8, &signExponent, 2);
  const uint32_t seed = HashLittle(mantissa, sizeof mantissa, 0);
  return int32_t(HashLittle(&exponent, 4, seed));
}

int32_t HashValues(std::initializer_list<THashArg> values) {
  uint32_t h = 17;
  size_t i = 0;
  // Each value was already hashed when its THashArg was built, so this is the same fold as in
  // CombineHashCodes and must stay in step with it.
  for (const THashArg& v : values) h = h * uint32_t(kCombinePrimes[i++ % 19]) + uint32_t(v.Hash());
  return int32_t(h);
}

}  // namespace Vexilo
