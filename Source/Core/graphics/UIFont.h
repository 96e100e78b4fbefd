#pragma once
// A font of the drawing layer: what the engine measures text with. A back end derives from it; the
// graphics factory creates it and the caller owns it.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

// Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out; the empty set is regular.
enum class TUIFontStyle : uint8_t { Regular = 0, Bold = 1, Italic = 2, Underline = 4, Strikeout = 8 };
constexpr TUIFontStyle operator|(TUIFontStyle a, TUIFontStyle b) { return TUIFontStyle(uint8_t(a) | uint8_t(b)); }
constexpr TUIFontStyle operator&(TUIFontStyle a, TUIFontStyle b) { return TUIFontStyle(uint8_t(a) & uint8_t(b)); }
constexpr TUIFontStyle operator~(TUIFontStyle a) { return TUIFontStyle(~uint8_t(a) & 0x0F); }
constexpr bool HasStyle(TUIFontStyle set, TUIFontStyle style) { return (set & style) != TUIFontStyle::Regular; }

class TUIFont {
 public:
  virtual ~TUIFont() = default;

  // The family actually created: a substitute family when the one asked for does not exist.
  virtual std::u16string GetName() const = 0;
  virtual float GetSizeInPoints() const = 0;
  virtual TUIFontStyle GetStyle() const = 0;
  // Line height in pixels at that resolution.
  virtual double GetHeight(int32_t dpi) const = 0;
  // Width of the text in pixels at that resolution, laid out typographically: advance widths
  // only, trailing spaces counted, no wrapping.
  virtual double MeasureString(std::u16string_view text, int32_t dpi) const = 0;
  // Extra line spacing in points: size x (line spacing - cell ascent - cell descent) / em height.
  virtual double GetLeading() const = 0;
  // Descent in points: size x cell descent / em height.
  virtual double GetDescent() const = 0;
  // The font file's bytes for embedding, the face's index inside them, and further font bytes.
  // A back end that cannot hand them out gives empty arrays and 0.
  virtual TBytes GetFontData() const { return {}; }
  virtual int32_t GetFontDataIndex() const { return 0; }
  virtual TBytes GetFontCollectionData() const { return {}; }
};

}  // namespace Vexilo
