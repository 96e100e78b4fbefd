/*
 * Builds workbook colours, resolves them to ARGB values and translates them to and from the colour
 * indexes of the binary format, where palette index n is written as n + 7. The factories all end
 * in CreateChecked, which limits the tint and checks a theme or palette index before the colour is
 * used. Resolving picks the value that belongs to the kind, asks the workbook for palette and
 * theme entries, and applies the tint last. ToBiffIndexCached puts a cache owned by the caller in
 * front of ToBiffIndex and reuses it only after CacheMatches has compared it with the workbook's
 * present state.
 */
#include "Core/colors/ExcelColor.h"

#include <cmath>

#include "Core/streams/ByteHelpers.h"
#include "Core/colors/ColorContext.h"
#include "Core/colors/ColorMath.h"
#include "Core/errors/CoreErrors.h"
#include "Core/colors/HSLColor.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Fillers for fields that do not belong to a colour's kind. The index -9 lies below -7, the lowest
// index FromBiffIndex stores.
constexpr uint32_t kUnusedArgb = 0xFFFFFFFF;
constexpr int32_t kUnusedIndex = -9;
constexpr double kTintTolerance = 1e-6;

// Pairs a binary colour index with a system colour. A System of 0, as for kinds 0 and 6, means
// none, and 32767 marks a kind without an index of its own.
struct TAutomaticEntry {
  int32_t BiffIndex;
  TSystemColor System;
};

// Indexed by the automatic kind 0..8.
constexpr TAutomaticEntry kAutomatic[] = {
    {32767, 0}, {32767, 30}, {64, 30}, {65, 29}, {77, 30}, {78, 29}, {79, 0}, {81, 22}, {127, 29},
};

}  // namespace

std::u16string ColorTypeName(TColorType kind) {
  switch (kind) {
    case TColorType::Automatic: return u"Automatic";
    case TColorType::RGB: return u"RGB";
    case TColorType::Theme: return u"Theme";
    case TColorType::Indexed: return u"Indexed";
  }
  return {};
}

TAutomaticColor AutomaticColorFromBiffIndex(int32_t biffIndex) {
  // Starts at 2 because entries 0 and 1 share 32767; that index therefore gives 0, as an unlisted
  // one does.
  for (TAutomaticColor kind = 2; kind <= 8; ++kind) {
    if (kAutomatic[kind].BiffIndex == biffIndex) return kind;
  }
  return 0;
}

int32_t AutomaticColorToBiffIndex(TAutomaticColor kind, TAutomaticColor defaultKind) {
  // Replaced before the range test, so kind 0 with default 2 gives 64, while kind 0 with default 0
  // gives 32767.
  if (kind == 0) kind = defaultKind;
  return kind >= 2 && kind <= 8 ? kAutomatic[kind].BiffIndex : 32767;
}

TSystemColor AutomaticColorSystemColor(TAutomaticColor kind) {
  return kind >= 0 && kind <= 8 ? kAutomatic[kind].System : 0;
}

TUIColor AutomaticColorToUIColor(TAutomaticColor kind) {
  const TSystemColor system = AutomaticColorSystemColor(kind);
  return system == 0 ? TUIColor::Create(0xFF000000) : SystemColorToUIColor(system);
}

// Accepts -1 because colours of other kinds carry it as their theme; CreateChecked still refuses
// it for a theme colour.
bool IsValidThemeColor(int32_t theme) { return theme >= -1 && theme <= 11; }

TExcelColor TExcelColor::CreateChecked(TColorType kind, TAutomaticColor automaticKind,
                                       TThemeColor theme, uint32_t argb, int32_t index,
                                       double tint, bool raw) {
  TExcelColor c;
  c.Kind = kind;
  c.Tint = ClampSigned(tint);
  c.AutomaticKindValue = automaticKind;
  c.RgbValue = TUIColor::Create(argb);
  if (kind == TColorType::Theme && (theme < 0 || theme > 11)) {
    RaiseCoreError(VxlErr::ColorInvalidEnumValue, {u"Theme"});
  }
  c.ThemeValue = theme;
  // Index 57 becomes binary index 64 and so automatic kind 2; index 0 becomes 7, which is not
  // listed, and gives kind 0. The tint and the original index stay in the colour, but CompareTo
  // ignores the index once the kind is automatic.
  if (!raw && kind == TColorType::Indexed && (index < 1 || index > 56)) {
    c.Kind = TColorType::Automatic;
    // Widened so that extreme indexes cannot overflow; they map to the plain automatic colour.
    const int64_t biff = int64_t(index) + 7;
    c.AutomaticKindValue = biff >= 0 && biff <= 0x7FFF ? AutomaticColorFromBiffIndex(int32_t(biff)) : 0;
  }
  c.IndexValue = index;
  return c;
}

// The kind is stored unchecked; the table lookups test the range themselves and fall back to 32767
// or opaque black.
TExcelColor TExcelColor::FromAutomatic(TAutomaticColor kind) {
  return CreateCore(TColorType::Automatic, kind, -1, kUnusedArgb, kUnusedIndex, 0);
}

TExcelColor TExcelColor::FromArgbTint(uint32_t argb, double tint) {
  return CreateCore(TColorType::RGB, 0, -1, argb, kUnusedIndex, tint);
}

TExcelColor TExcelColor::FromRgbTint(uint8_t red, uint8_t green, uint8_t blue, double tint) {
  return FromArgbTint(TUIColor::FromRgb(red, green, blue).Argb, tint);
}

TExcelColor TExcelColor::FromIndexTint(int32_t index, double tint) {
  return CreateCore(TColorType::Indexed, 0, -1, kUnusedArgb, index, tint);
}

TExcelColor TExcelColor::FromThemeTint(TThemeColor theme, double tint) {
  return CreateCore(TColorType::Theme, 0, theme, kUnusedArgb, kUnusedIndex, tint);
}

TExcelColor TExcelColor::FromBiffIndex(uint16_t value) {
  const int32_t index = value & 0x7FFF;
  if (index >= 64) {
    const TAutomaticColor kind = AutomaticColorFromBiffIndex(index);
    return kind != 0 ? FromAutomatic(kind) : Automatic();
  }
  // Raw keeps binary indexes 0..7 as indexed colours: 3 is stored as -4, which the checked path
  // would turn into an automatic colour. Index 8 becomes palette index 1, and 63 becomes 56.
  return CreateChecked(TColorType::Indexed, 0, -1, kUnusedArgb, index - 7, 0, true);
}

namespace {

uint8_t ByteAt(std::span<const uint8_t> bytes, size_t offset) {
  if (offset >= bytes.size()) RaiseEndOfData(offset, 1, bytes.size());
  return bytes[offset];
}

}  // namespace

TExcelColor TExcelColor::FromExtColor(std::span<const uint8_t> bytes, size_t typeOffset,
                                      size_t tintOffset, size_t rgbOffset, size_t indexOffset,
                                      bool tintIsFraction16, int32_t kind) {
  // A caller that passes a kind of 0 or more has its typeOffset ignored. The tint is read next for
  // every kind, so its bytes must be present even where the kind does not use it.
  if (kind < 0) kind = GetUInt16At(bytes, typeOffset);
  double tint = tintIsFraction16 ? int16_t(GetInt16At(bytes, tintOffset)) / 32767.0
                                 : GetDoubleAt(bytes, tintOffset);
  // Written as a negated test so that a NaN tint also becomes -1. The fraction -32768 / 32767
  // falls just below -1 and is caught here too.
  if (!(tint >= -1)) tint = -1;
  switch (kind) {
    case 1: return FromBiffIndex(ByteAt(bytes, indexOffset));
    case 2: {
      const uint32_t rgb = GetUInt32At(bytes, rgbOffset);
      // Red is in the lowest byte: 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
      return FromRgbTint(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), tint);
    }
    case 3: return FromThemeTint(ByteAt(bytes, indexOffset), tint);
    default: return Automatic();
  }
}

TExcelColor TExcelColor::FromExtColorBytes(std::span<const uint8_t> bytes) {
  return FromExtColor(bytes, 0, 2, 4, 4, true, -1);
}

void TExcelColor::CheckKind(const char16_t* property, TColorType expected) const {
  if (Kind == expected) return;
  RaiseCoreError(VxlErr::ColorWrongKind,
                 {std::u16string(u"TExcelColor.") + property, ColorTypeName(Kind), ColorTypeName(expected)});
}

TUIColor TExcelColor::RGB() const {
  CheckKind(u"RGB", TColorType::RGB);
  return RgbValue;
}

TAutomaticColor TExcelColor::AutomaticKind() const {
  CheckKind(u"Automatic", TColorType::Automatic);
  return AutomaticKindValue;
}

int32_t TExcelColor::Index() const {
  CheckKind(u"Index", TColorType::Indexed);
  // Binary indexes 0..7 are stored as -7..0, so adding 8 gives palette indexes 1..8. Binary index
  // 3, stored as -4, reads as 4, the same entry as binary index 11.
  return IndexValue <= 0 ? IndexValue + 8 : IndexValue;
}

TThemeColor TExcelColor::Theme() const {
  CheckKind(u"Theme", TColorType::Theme);
  return ThemeValue;
}

int TExcelColor::CompareTo(const TExcelColor& other) const {
  if (Kind != other.Kind) return CompareInt(int32_t(Kind), int32_t(other.Kind));
  // Tints 0.5 and 0.5000005 count as equal and the values decide; 0.5 and 0.51 are ordered by tint
  // alone.
  if (Tint != other.Tint && std::fabs(Tint - other.Tint) > kTintTolerance) {
    return Tint < other.Tint ? -1 : 1;
  }
  switch (Kind) {
    case TColorType::Automatic: return CompareInt(AutomaticKindValue, other.AutomaticKindValue);
    case TColorType::RGB: return CompareInt(RgbValue.Argb, other.RgbValue.Argb);
    case TColorType::Theme: return CompareInt(ThemeValue, other.ThemeValue);
    case TColorType::Indexed: return CompareInt(IndexValue, other.IndexValue);
  }
  return 0;
}

// Must hash no field that CompareTo skips for the kind. An automatic colour made from index 57
// equals FromAutomatic(2) although their IndexValue differs, so the index stays out of its hash.
int32_t TExcelColor::GetHashCode() const {
  switch (Kind) {
    case TColorType::Automatic: return CombineHashCodes({int32_t(Kind), AutomaticKindValue});
    case TColorType::RGB: return CombineHashCodes({int32_t(Kind), int32_t(RgbValue.Argb)});
    case TColorType::Theme: return CombineHashCodes({int32_t(Kind), ThemeValue});
    case TColorType::Indexed: return CombineHashCodes({int32_t(Kind), IndexValue});
  }
  return CombineHashCodes({int32_t(Kind)});
}

TUIColor TExcelColor::ApplyTint(TUIColor color) const {
  // Returning early keeps an untinted colour exact, including its alpha, and keeps the empty
  // colour empty. Otherwise only the luminance changes, and the input's alpha is lost on the way
  // through HSL.
  if (Tint == 0 || color.IsEmpty()) return color;
  const THSLColor hsl = THSLColor::FromUIColor(color);
  return THSLColor::Create(hsl.Hue, hsl.Saturation, ApplyTintToLuminance(hsl.Luminance, Tint))
      .ToUIColor();
}

TUIColor TExcelColor::ToUIColorWithDefault(IColorContext* workbook, TUIColor defaultColor) const {
  // The default replaces even an automatic kind that has a system colour, and it still receives
  // this colour's tint.
  if (!defaultColor.IsEmpty() && Kind == TColorType::Automatic) return ApplyTint(defaultColor);
  TUIColor result;
  switch (Kind) {
    case TColorType::Automatic: result = AutomaticColorToUIColor(AutomaticKindValue); break;
    // The stored alpha is ignored here, whereas RGB() returns the value as stored.
    case TColorType::RGB: result = TUIColor::FromAlphaAndColor(255, RgbValue); break;
    case TColorType::Theme:
      if (workbook == nullptr) return TUIColor::Empty();
      result = workbook->GetThemeColor(ThemeValue).ToUIColor(workbook);
      break;
    case TColorType::Indexed:
      if (workbook == nullptr) return TUIColor::Empty();
      // Index() rather than IndexValue, so that stored values of 0 and below reach a real palette
      // entry.
      result = workbook->GetColorPalette(Index());
      break;
    default: result = defaultColor; break;
  }
  return ApplyTint(result);
}

// The colour an RGB or theme colour is matched against the palette with.
TUIColor TExcelColor::ResolveForIndex(IColorContext* workbook) const {
  // The workbook is used without a null test: both callers return earlier without one, and call
  // this for RGB and theme colours only.
  TUIColor color = Kind == TColorType::RGB ? TUIColor::FromAlphaAndColor(255, RgbValue)
                                           : workbook->GetThemeColor(ThemeValue).ToUIColor(workbook);
  return ApplyTint(color);
}

uint8_t TExcelColor::NearestPaletteIndex(IColorContext* workbook) const {
  switch (Kind) {
    case TColorType::RGB:
    case TColorType::Theme:
      if (workbook == nullptr) return 0;
      // The workbook counts palette entries from 1, so entry 1 gives 0 here and 8 in ToBiffIndex.
      return uint8_t(workbook->GetNearestColorIndex(ResolveForIndex(workbook)) - 1);
    case TColorType::Indexed: return uint8_t(Index() - 1);
    default: return 255;
  }
}

int32_t TExcelColor::ToBiffIndex(IColorContext* workbook, TAutomaticColor defaultKind) const {
  switch (Kind) {
    case TColorType::Automatic: return AutomaticColorToBiffIndex(AutomaticKindValue, defaultKind);
    case TColorType::RGB:
    case TColorType::Theme:
      if (workbook == nullptr) return -1;
      return workbook->GetNearestColorIndex(ResolveForIndex(workbook)) + 7;
    // Uses the raw IndexValue so that binary indexes 0..7 survive a round trip: 3 is stored as -4
    // and written as 3 again, not as 11.
    case TColorType::Indexed: return IndexValue + 7;
  }
  return 1;
}

bool TExcelColor::CacheMatches(const TColorIndexCache& cache, IColorContext* workbook) const {
  if (workbook == nullptr || workbook->GetPaletteVersion() != cache.PaletteVersion) return false;
  // Same mapping as in Index(). The initial StoredIndex of -8 becomes 0 and fails the range test,
  // so a fresh cache never matches. Automatic colours give 64 or more, stored as 57 or more, and
  // are recomputed each time; the default kind therefore need not be cached.
  const int32_t index = cache.StoredIndex <= 0 ? cache.StoredIndex + 8 : cache.StoredIndex;
  if (index < 1 || index > 56 || !(cache.Color == *this)) return false;
  if (Kind == TColorType::Theme && !(workbook->GetThemeColor(ThemeValue) == cache.ThemeColor)) {
    return false;
  }
  // Holds only if the palette entry is exactly the resolved colour. An RGB colour that merely lies
  // near its entry is searched again on each call.
  return workbook->GetColorPalette(index) == cache.Argb;
}

int32_t TExcelColor::ToBiffIndexCached(IColorContext* workbook, TAutomaticColor defaultKind,
                                       TColorIndexCache& cache) const {
  // Gives -1 for every kind and leaves the cache untouched, while ToBiffIndex can answer for
  // automatic and indexed colours without a workbook.
  if (workbook == nullptr) return -1;
  if (CacheMatches(cache, workbook)) return cache.StoredIndex + 7;
  const int32_t result = ToBiffIndex(workbook, defaultKind);
  cache.Color = *this;
  cache.PaletteVersion = workbook->GetPaletteVersion();
  cache.Argb = ToUIColor(workbook);
  cache.StoredIndex = result - 7;
  cache.ThemeColor = Kind == TColorType::Theme ? workbook->GetThemeColor(ThemeValue) : TDrawingColor();
  return result;
}

TExcelColor TExcelColor::RemapIndexed(IColorContext* source, IColorContext* target) const {
  if (Kind != TColorType::Indexed || source == nullptr || target == nullptr) return *this;
  const TUIColor sourceColor = source->GetColorPalette(Index());
  // With equal entries the colour stays indexed and keeps following the target's palette.
  if (sourceColor == target->GetColorPalette(Index())) return *this;
  return FromArgbTint(sourceColor.Argb, Tint);  // keeps the tint, so the colour still looks the same
}

}  // namespace Vexilo
