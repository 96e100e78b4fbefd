#pragma once
// An ARGB colour value: alpha in the top byte, then red, green and blue. The second word is 0 for
// every real colour; the empty colour ("no colour at all") has both words set to all ones, so it is
// not equal to opaque white.

#include <cstdint>

namespace Vexilo {

struct TUIColor {
  uint32_t Argb = 0;
  uint32_t Extra = 0;  // 0, or 0xFFFFFFFF for the empty colour

  static constexpr TUIColor Create(uint32_t argb) { return TUIColor{argb, 0}; }
  static constexpr TUIColor FromArgbValue(uint32_t argb) { return Create(argb); }
  static constexpr TUIColor FromInteger(int32_t argb) { return Create(static_cast<uint32_t>(argb)); }
  static constexpr TUIColor FromRgb(uint8_t red, uint8_t green, uint8_t blue) {
    return Create(0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue);
  }
  // Each component is taken modulo 256.
  static constexpr TUIColor FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    return Create((uint32_t(alpha & 0xFF) << 24) | (uint32_t(red & 0xFF) << 16) |
                  (uint32_t(green & 0xFF) << 8) | uint32_t(blue & 0xFF));
  }
  static constexpr TUIColor FromAlphaAndColor(uint8_t alpha, TUIColor color) {
    return Create((uint32_t(alpha) << 24) | (color.Argb & 0x00FFFFFF));
  }
  static constexpr TUIColor Empty() { return TUIColor{0xFFFFFFFFu, 0xFFFFFFFFu}; }

  constexpr bool IsEmpty() const { return Argb == 0xFFFFFFFFu && Extra == 0xFFFFFFFFu; }
  constexpr uint32_t ToArgb() const { return Argb; }
  constexpr int32_t ToInteger() const { return static_cast<int32_t>(Argb); }
  constexpr int64_t ToInt64() const { return static_cast<int32_t>(Argb); }
  constexpr uint8_t A() const { return uint8_t(Argb >> 24); }
  constexpr uint8_t R() const { return uint8_t(Argb >> 16); }
  constexpr uint8_t G() const { return uint8_t(Argb >> 8); }
  constexpr uint8_t B() const { return uint8_t(Argb); }
  constexpr double RedFraction() const { return R() / 255.0; }
  constexpr double GreenFraction() const { return G() / 255.0; }
  constexpr double BlueFraction() const { return B() / 255.0; }

  // Windows colour values: 0x00BBGGRR, or 0xFF0000nn for system colour nn; 0x1FFFFFFF is "no colour".
  // System colours resolve to the Windows default scheme (there is no live system palette to ask).
  static TUIColor FromVclColor(uint32_t value);
  uint32_t ToVclColor() const;

  constexpr bool operator==(const TUIColor&) const = default;
};

// Exchanges the lowest and the third byte of a 32-bit value and drops the top byte.
constexpr uint32_t SwapRedBlue(uint32_t value) {
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

}  // namespace Vexilo
