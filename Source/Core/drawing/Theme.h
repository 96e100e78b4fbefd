#pragma once
// The workbook theme: what theme colours stand for (colour scheme), which typefaces the heading
// ("major") and body ("minor") fonts are (font scheme), and the fill, line, effect and background
// styles that shape styles pick by index (format scheme). Every workbook has one; a new theme holds
// the built-in "Office Theme".
//
// Themes, elements and schemes are shared by reference (ITheme and the scheme pointers): changing a
// scheme obtained from a theme changes that theme. Clone makes independent deep copies.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ThemeFont.h"

namespace Vexilo {

// The version by which the binary THEME record marks the built-in theme.
constexpr int32_t kDefaultThemeVersion = 124226;
constexpr int32_t kThemeColorCount = 12;

// The built-in styles of the format scheme by index 0..2; any other index gives no fill (or a line
// of width 0 without fill). "phClr" colours are replaced by the colour a shape style gives.
IFillStyle DefaultFillStyle(int32_t index);
IFillStyle DefaultBgFillStyle(int32_t index);
ILineStyle DefaultLineStyle(int32_t index);

class TThemeColorScheme {
 public:
  TThemeColorScheme() { Reset(); }
  // The name "Office" and the twelve built-in colours.
  void Reset();
  std::shared_ptr<TThemeColorScheme> Clone() const { return std::make_shared<TThemeColorScheme>(*this); }
  const std::u16string& GetName() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  bool IsDefault() const;
  // Indexed by theme colour: 0 lt1, 1 dk1, 2 lt2, 3 dk2, 4..9 accent1..6, 10 hlink, 11 folHlink.
  const std::vector<TDrawingColor>& GetColors() const { return colors_; }
  void SetColors(std::vector<TDrawingColor> colors) { colors_ = std::move(colors); }
  // VxlErr 151 ("Theme") for an index outside the scheme or outside 0..11.
  TDrawingColor GetColor(TThemeColor index) const;
  // As GetColor; a theme colour is refused with VxlErr 154.
  void SetColor(TThemeColor index, const TDrawingColor& color);

 private:
  void CheckIndex(TThemeColor index) const;

  std::u16string name_;
  std::vector<TDrawingColor> colors_;
};

class TThemeFontScheme {
 public:
  TThemeFontScheme();
  TThemeFontScheme(const TThemeFontScheme& other);
  TThemeFontScheme& operator=(const TThemeFontScheme&) = delete;
  std::shared_ptr<TThemeFontScheme> Clone() const { return std::make_shared<TThemeFontScheme>(*this); }
  const std::u16string& GetName() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  TThemeFont& GetMajorFont() const { return *major_; }
  TThemeFont& GetMinorFont() const { return *minor_; }
  // Takes the font; none installs the built-in font of that slot.
  void SetMajorFont(std::unique_ptr<TThemeFont> font);
  void SetMinorFont(std::unique_ptr<TThemeFont> font);
  bool IsDefault() const;

 private:
  std::u16string name_;
  std::unique_ptr<TThemeFont> major_;
  std::unique_ptr<TThemeFont> minor_;
};

// An ordered list of fills; entries may be empty.
class TFillStyleList {
 public:
  void Add(IFillStyle style) { items_.push_back(std::move(style)); }
  int32_t Count() const { return int32_t(items_.size()); }
  // Range error for an index outside the list.
  const IFillStyle& GetItem(int32_t index) const;
  // The entry with its placeholder colour replaced by the given colour.
  IFillStyle GetTransformed(int32_t index, const TDrawingColor& color) const;
  // Fewer than 4 entries, each present one of 0..2 equal to the built-in style of its index.
  bool IsDefault(bool background) const;
  TFillStyleList Clone() const;

 private:
  std::vector<IFillStyle> items_;
};

class TLineStyleList {
 public:
  void Add(ILineStyle style) { items_.push_back(std::move(style)); }
  int32_t Count() const { return int32_t(items_.size()); }
  const ILineStyle& GetItem(int32_t index) const;
  // The entry's fill with its placeholder colour replaced (a fill, not a line).
  IFillStyle GetTransformed(int32_t index, const TDrawingColor& color) const;
  // As for fills, against the built-in line styles.
  bool IsDefault() const;
  TLineStyleList Clone() const;

 private:
  std::vector<ILineStyle> items_;
};

// The effect style list is not interpreted: its XML is kept as read (empty: the built-in one).
struct TEffectStyleList {
  std::u16string Xml;
};

class TThemeFormatScheme {
 public:
  TThemeFormatScheme() : name_(u"Office") {}
  std::shared_ptr<TThemeFormatScheme> Clone() const;
  const std::u16string& GetName() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  TFillStyleList& GetFillStyleList() { return fillStyles_; }
  TLineStyleList& GetLineStyleList() { return lineStyles_; }
  TEffectStyleList& GetEffectStyleList() { return effectStyles_; }
  TFillStyleList& GetBgFillStyleList() { return bgFillStyles_; }
  const TFillStyleList& GetFillStyleList() const { return fillStyles_; }
  const TLineStyleList& GetLineStyleList() const { return lineStyles_; }
  const TEffectStyleList& GetEffectStyleList() const { return effectStyles_; }
  const TFillStyleList& GetBgFillStyleList() const { return bgFillStyles_; }
  bool IsDefault() const;

 private:
  std::u16string name_;
  TFillStyleList fillStyles_;
  TLineStyleList lineStyles_;
  TEffectStyleList effectStyles_;
  TFillStyleList bgFillStyles_;
};

class TThemeElements {
 public:
  TThemeElements();
  std::shared_ptr<TThemeElements> Clone() const;
  bool IsDefault() const;
  const std::shared_ptr<TThemeColorScheme>& GetColorScheme() const { return colorScheme_; }
  const std::shared_ptr<TThemeFontScheme>& GetFontScheme() const { return fontScheme_; }
  const std::shared_ptr<TThemeFormatScheme>& GetFormatScheme() const { return formatScheme_; }

 private:
  std::shared_ptr<TThemeColorScheme> colorScheme_;
  std::shared_ptr<TThemeFontScheme> fontScheme_;
  std::shared_ptr<TThemeFormatScheme> formatScheme_;
};

class TTheme;
using ITheme = std::shared_ptr<TTheme>;

class TTheme {
 public:
  // The built-in theme: "Office Theme", version 124226.
  TTheme();
  // A deep copy of the elements only: the copy has an empty name and version 0.
  ITheme Clone() const;
  const std::u16string& GetName() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  const std::shared_ptr<TThemeElements>& GetElements() const { return elements_; }
  int32_t GetThemeVersion() const { return version_; }
  void SetThemeVersion(int32_t version) { version_ = version; }
  // Named "Office Theme" with default elements; the version plays no part (a theme whose colours
  // changed is not default because it still carries the built-in version).
  bool IsDefault() const;

  // Short ways to the schemes.
  TThemeColorScheme& ColorScheme() const { return *elements_->GetColorScheme(); }
  TThemeFontScheme& FontScheme() const { return *elements_->GetFontScheme(); }
  TThemeFormatScheme& FormatScheme() const { return *elements_->GetFormatScheme(); }

 private:
  explicit TTheme(std::shared_ptr<TThemeElements> elements) : elements_(std::move(elements)) {}

  std::u16string name_;
  int32_t version_ = 0;
  std::shared_ptr<TThemeElements> elements_;
};

ITheme CreateTheme();

// The theme font of a scheme: minor (1) or major (2); nullptr for none or no theme.
const TThemeFont* ThemeFontOfScheme(const TTheme* theme, TFontScheme scheme);
// The typeface a "+mj-lt"-style reference names in the theme; any other text, an unknown slot or
// no theme gives the text itself.
std::u16string ResolveThemeTypeface(const std::u16string& typeface, const TTheme* theme);

// Colour resolution with a theme: theme colours come from the theme's colour scheme, the palette
// from the given context (none: no palette, automatic colours only).
class TThemeColorContext final : public IColorContext {
 public:
  TThemeColorContext(ITheme theme, IColorContext* palette) : theme_(std::move(theme)), palette_(palette) {}
  TUIColor GetColorPalette(int32_t index) override;
  int32_t GetNearestColorIndex(TUIColor color) override;
  TDrawingColor GetThemeColor(TThemeColor theme) override { return theme_->ColorScheme().GetColor(theme); }
  int32_t GetPaletteVersion() override { return palette_ ? palette_->GetPaletteVersion() : 0; }

 private:
  ITheme theme_;
  IColorContext* palette_;
};

}  // namespace Vexilo
