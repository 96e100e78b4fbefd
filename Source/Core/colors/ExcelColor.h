#pragma once
// The colour of a cell format part (font, fill, border) or of a sheet setting, kept the way the
// workbook formats keep it: automatic, RGB, a theme colour or a palette index, each with a tint.

#include <cstdint>
#include <span>
#include <string>

#include "Core/colors/DrawingColor.h"
#include "Core/colors/UIColor.h"

namespace Vexilo {

class IColorContext;

enum class TColorType : int32_t { Automatic = 0, RGB = 1, Theme = 2, Indexed = 3 };
std::u16string ColorTypeName(TColorType kind);

// Which automatic colour; kinds 2..8 are the special colour indexes of the binary format.
using TAutomaticColor = int32_t;
TAutomaticColor AutomaticColorFromBiffIndex(int32_t biffIndex);
// An automatic kind of 0 takes the default kind; kinds without an index give 32767.
int32_t AutomaticColorToBiffIndex(TAutomaticColor kind, TAutomaticColor defaultKind);
// The system colour an automatic kind resolves to, 0 when it has none (opaque black).
TSystemColor AutomaticColorSystemColor(TAutomaticColor kind);
TUIColor AutomaticColorToUIColor(TAutomaticColor kind);
// 0..11, or -1.
bool IsValidThemeColor(int32_t theme);

struct TColorIndexCache;

struct TExcelColor {
  TColorType Kind = TColorType::Automatic;
  TAutomaticColor AutomaticKindValue = 0;
  TUIColor RgbValue;
  // Palette index 1..56; 0 and below hold the binary colour indexes 0..7 as index - 7.
  int32_t IndexValue = 0;
  TThemeColor ThemeValue = 0;
  double Tint = 0;  // -1..1

  // The general constructor. Raises VxlErr 151 for a theme colour outside 0..11. Unless raw, an
  // indexed colour outside 1..56 becomes the automatic colour of binary index (index + 7).
  static TExcelColor CreateChecked(TColorType kind, TAutomaticColor automaticKind, TThemeColor theme,
                                   uint32_t argb, int32_t index, double tint, bool raw);
  static TExcelColor CreateCore(TColorType kind, TAutomaticColor automaticKind, TThemeColor theme,
                                uint32_t argb, int32_t index, double tint) {
    return CreateChecked(kind, automaticKind, theme, argb, index, tint, false);
  }
  static TExcelColor Automatic() { return FromAutomatic(0); }
  static TExcelColor FromAutomatic(TAutomaticColor kind);
  static TExcelColor FromArgb(uint32_t argb) { return FromArgbTint(argb, 0); }
  static TExcelColor FromArgbTint(uint32_t argb, double tint);
  static TExcelColor FromRgbTint(uint8_t red, uint8_t green, uint8_t blue, double tint);
  static TExcelColor FromUIColor(TUIColor color) { return FromArgb(color.Argb); }
  static TExcelColor FromIndex(int32_t index) { return FromIndexTint(index, 0); }
  static TExcelColor FromIndexTint(int32_t index, double tint);
  static TExcelColor FromTheme(TThemeColor theme) { return FromThemeTint(theme, 0); }
  static TExcelColor FromThemeTint(TThemeColor theme, double tint);
  // A colour index of the binary format; only the low 15 bits count.
  static TExcelColor FromBiffIndex(uint16_t value);
  // An extended colour inside a binary record. kind < 0: read the kind as the 16-bit value at
  // typeOffset. Reading outside the bytes raises.
  static TExcelColor FromExtColor(std::span<const uint8_t> bytes, size_t typeOffset,
                                  size_t tintOffset, size_t rgbOffset, size_t indexOffset,
                                  bool tintIsFraction16, int32_t kind);
  // The binary format's full colour record: kind at 0, 16-bit tint fraction at 2, value at 4.
  static TExcelColor FromExtColorBytes(std::span<const uint8_t> bytes);

  void Clear() { *this = TExcelColor(); }
  bool IsAutomatic() const { return Kind == TColorType::Automatic; }
  // Field readers; each raises VxlErr 149 when the colour is of another kind.
  TUIColor RGB() const;
  TAutomaticColor AutomaticKind() const;
  int32_t Index() const;  // stored binary indexes 0..7 read as palette indexes 1..8
  TThemeColor Theme() const;

  // Kind, then tint (within 1e-6), then the value of the kind.
  int CompareTo(const TExcelColor& other) const;
  bool operator==(const TExcelColor& other) const { return CompareTo(other) == 0; }
  // Agrees with ==: the tint, compared with a tolerance, is not hashed.
  int32_t GetHashCode() const;

  // The ARGB colour in the workbook; an automatic colour takes a non-empty default.
  TUIColor ToUIColorWithDefault(IColorContext* workbook, TUIColor defaultColor) const;
  TUIColor ToUIColor(IColorContext* workbook) const {
    return ToUIColorWithDefault(workbook, TUIColor::Empty());
  }
  TUIColor ApplyTint(TUIColor color) const;
  // 0-based palette index; 255 for automatic colours.
  uint8_t NearestPaletteIndex(IColorContext* workbook) const;
  int32_t ToBiffIndex(IColorContext* workbook, TAutomaticColor defaultKind) const;
  int32_t ToBiffIndexCached(IColorContext* workbook, TAutomaticColor defaultKind,
                            TColorIndexCache& cache) const;
  bool CacheMatches(const TColorIndexCache& cache, IColorContext* workbook) const;
  // An indexed colour whose palette entry differs between the workbooks becomes its RGB value
  // (with its tint).
  TExcelColor RemapIndexed(IColorContext* source, IColorContext* target) const;

 private:
  void CheckKind(const char16_t* property, TColorType expected) const;
  TUIColor ResolveForIndex(IColorContext* workbook) const;
};

// What a binary writer keeps next to a colour so that it need not search the palette again; the
// cache is only an optimisation, a recomputation gives the same index.
struct TColorIndexCache {
  TExcelColor Color;
  TUIColor Argb;
  TDrawingColor ThemeColor;
  int32_t StoredIndex = -8;  // binary colour index - 7
  int32_t PaletteVersion = 0;
};

}  // namespace Vexilo
