/*
 * Supplies the built-in Office theme and the operations that read, copy and compare themes.
 * Built-in fills and lines are created by index around a placeholder colour, and the style lists
 * of a new format scheme stay empty, leaving shape styles to fall back on those built-ins. The
 * default tests run downwards from theme to elements to the three schemes, and each compares with
 * freshly made built-in values instead of keeping a changed flag. Cloning follows the same path,
 * so a copy shares no scheme with its source. The last part resolves typeface references and
 * palette colours against a theme.
 */
#include "Core/drawing/Theme.h"

#include "Core/base/VexiloException.h"
#include "Core/colors/SystemColors.h"
#include "Core/errors/CoreErrors.h"

namespace Vexilo {

namespace {

constexpr TSystemColor kSystemWindow = 28;
constexpr TSystemColor kSystemWindowText = 30;

// The index is not checked here, so callers must stay within 0 to 11, as the loops in Reset and
// IsDefault do.
TDrawingColor DefaultSchemeColor(int32_t index) {
  static constexpr uint32_t kRgb[kThemeColorCount] = {0,        0,        0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                                      0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
  // The first two slots are system colours, not fixed RGB values. Their zeros in kRgb are never
  // read and only keep the other entries at their own index: slot 4 gives 0xFF000000 | 0x4F81BD =
  // 0xFF4F81BD.
  if (index == 0) return TDrawingColor::FromSystem(kSystemWindow);
  if (index == 1) return TDrawingColor::FromSystem(kSystemWindowText);
  return TDrawingColor::FromUIColor(TUIColor::Create(0xFF000000 | kRgb[index]));
}

// The placeholder colour followed by transforms as (kind, value) pairs.
TDrawingColor Ph(std::initializer_list<TColorTransform> transforms) {
  // The transforms are passed on in the order written, so the lists below should not be reordered
  // casually.
  return TDrawingColor::AddTransforms(PlaceholderColor(), TColorTransforms(transforms));
}

constexpr auto kTint = TColorTransformType::Tint;
constexpr auto kShade = TColorTransformType::Shade;
constexpr auto kSatMod = TColorTransformType::SatMod;

TDrawingGradientStop Stop(double position, const TDrawingColor& color) {
  return TDrawingGradientStop::Create(color, position);
}

IFillStyle Gradient(TDrawingGradientStops stops, std::unique_ptr<TDrawingGradientDef> def) {
  return CreateGradientFill({}, true, TFlipMode::None, std::move(stops), std::move(def));
}

// Must not return: the GetItem methods subscript their vector straight after calling it.
[[noreturn]] void RaiseListIndex() { throw ERangeError(u"Index out of bounds"); }

}  // namespace

// ---- built-in styles -------------------------------------------------------------------------------

IFillStyle DefaultFillStyle(int32_t index) {
  // Indices 1 and 2 are three-stop linear gradients whose stops are all variants of the one
  // placeholder colour, so a single colour from the shape style recolours the whole gradient. Stop
  // positions are fractions from 0 to 1.
  switch (index) {
    case 0:
      return CreateSolidFill(PlaceholderColor());
    case 1:
      return Gradient({Stop(0, Ph({{kTint, 0.5}, {kSatMod, 3}})), Stop(0.35, Ph({{kTint, 0.37}, {kSatMod, 3}})),
                       Stop(1, Ph({{kTint, 0.15}, {kSatMod, 3.5}}))},
                      TDrawingLinearGradient::Create(270, true));
    case 2:
      return Gradient({Stop(0, Ph({{kShade, 0.51}, {kSatMod, 1.3}})), Stop(0.8, Ph({{kShade, 0.93}, {kSatMod, 1.3}})),
                       Stop(1, Ph({{kShade, 0.94}, {kSatMod, 1.35}}))},
                      TDrawingLinearGradient::Create(270, false));
    default:
      return CreateNoFill();
  }
}

IFillStyle DefaultBgFillStyle(int32_t index) {
  // Index 0 matches the ordinary fills; 1 and 2 are circular path gradients instead of linear
  // ones. The rectangle of index 1 reaches outside the 0 to 1 range (-0.8 and 1.8), while that of
  // index 2 has all four values at 0.5.
  switch (index) {
    case 0:
      return CreateSolidFill(PlaceholderColor());
    case 1:
      return Gradient({Stop(0, Ph({{kTint, 0.4}, {kSatMod, 3.5}})),
                       Stop(0.4, Ph({{kTint, 0.45}, {kShade, 0.99}, {kSatMod, 3.5}})),
                       Stop(1, Ph({{kShade, 0.2}, {kSatMod, 2.55}}))},
                      TDrawingPathGradient::Create(TDrawingRelativeRect::Create(0.5, -0.8, 0.5, 1.8),
                                                   TPathShadeType::Circle));
    case 2:
      return Gradient({Stop(0, Ph({{kTint, 0.8}, {kSatMod, 3}})), Stop(1, Ph({{kShade, 0.3}, {kSatMod, 2}}))},
                      TDrawingPathGradient::Create(TDrawingRelativeRect::Create(0.5, 0.5, 0.5, 0.5),
                                                   TPathShadeType::Circle));
    default:
      return CreateNoFill();
  }
}

ILineStyle DefaultLineStyle(int32_t index) {
  static constexpr int32_t kWidths[3] = {9525, 25400, 38100};
  // Must precede the subscript of the three-entry kWidths. Callers such as TShapeLine pass stored
  // theme indices without checking them.
  if (index < 0 || index > 2) return CreateLineStyleWithWidth(nullptr, 0);
  // Only index 0 alters the placeholder colour; 1 and 2 use it as it is and differ from each other
  // in width alone.
  const TDrawingColor color = index == 0 ? Ph({{kShade, 0.95}, {kSatMod, 1.05}}) : PlaceholderColor();
  return CreateLineStyleFull(CreateSolidFill(color), kWidths[index], TPenAlignment::Center, TLineCap::Flat,
                             TCompoundLineType::Single, TLineDashing::Solid, {}, {}, {});
}

// ---- colour scheme ---------------------------------------------------------------------------------

void TThemeColorScheme::Reset() {
  name_ = u"Office";
  // Clearing first lets Reset serve a scheme already in use: without it the built-in colours would
  // be appended behind the old ones.
  colors_.clear();
  for (int32_t i = 0; i < kThemeColorCount; ++i) colors_.push_back(DefaultSchemeColor(i));
}

bool TThemeColorScheme::IsDefault() const {
  // The size test guards the loop below, since SetColors can install a list of any length.
  if (name_ != u"Office" || colors_.size() != size_t(kThemeColorCount)) return false;
  for (int32_t i = 0; i < kThemeColorCount; ++i) {
    if (!(colors_[i] == DefaultSchemeColor(i))) return false;
  }
  return true;
}

void TThemeColorScheme::CheckIndex(TThemeColor index) const {
  // The constant limits the index to known theme colours and the size test covers a shorter list
  // from SetColors: with five colours, index 7 passes the first two tests and fails the third. The
  // negative test must come before the cast, which would turn -1 into a huge number.
  if (index < 0 || index >= kThemeColorCount || size_t(index) >= colors_.size()) {
    RaiseCoreError(VxlErr::ColorInvalidEnumValue, {u"Theme"});
  }
}

TDrawingColor TThemeColorScheme::GetColor(TThemeColor index) const {
  CheckIndex(index);
  return colors_[index];
}

void TThemeColorScheme::SetColor(TThemeColor index, const TDrawingColor& color) {
  CheckIndex(index);
  // Theme colours are looked up in this very scheme, so an entry of that kind could end up
  // referring to itself.
  if (color.Kind() == TDrawingColorType::Theme) RaiseCoreError(VxlErr::ThemedColorInTheme);
  colors_[index] = color;
}

// ---- font scheme -----------------------------------------------------------------------------------

TThemeFontScheme::TThemeFontScheme()
    : name_(u"Office"), major_(CreateDefaultThemeFont(true)), minor_(CreateDefaultThemeFont(false)) {}

// Needed because the fonts are held by unique_ptr, which can't be copied; Clone relies on it. The
// fonts are dereferenced without a test, as the constructors and setters never leave one null.
TThemeFontScheme::TThemeFontScheme(const TThemeFontScheme& other)
    : name_(other.name_), major_(other.major_->Clone()), minor_(other.minor_->Clone()) {}

void TThemeFontScheme::SetMajorFont(std::unique_ptr<TThemeFont> font) {
  // Replacing the font destroys the old one, so a reference taken earlier from GetMajorFont is no
  // longer valid.
  major_ = font ? std::move(font) : CreateDefaultThemeFont(true);
}

void TThemeFontScheme::SetMinorFont(std::unique_ptr<TThemeFont> font) {
  minor_ = font ? std::move(font) : CreateDefaultThemeFont(false);
}

namespace {

// Default with this Latin typeface: plain text fonts, and every script font that is there found
// in the built-in table with the same typeface (missing scripts do not matter).
bool IsDefaultThemeFont(const TThemeFont& font, bool major) {
  if (!font.Latin.IsDefaultWith(major ? u"Cambria" : u"Calibri")) return false;
  if (!font.EastAsian.IsDefaultWith(u"") || !font.ComplexScript.IsDefaultWith(u"")) return false;
  for (const std::u16string& script : font.GetScripts()) {
    const char16_t* typeface = DefaultScriptTypeface(major, script);
    // A script unknown to the built-in table makes the font non-default. The null test has to stay
    // ahead of the comparison.
    if (!typeface || font.GetFont(script) != typeface) return false;
  }
  return true;
}

}  // namespace

bool TThemeFontScheme::IsDefault() const {
  return name_ == u"Office" && IsDefaultThemeFont(*major_, true) && IsDefaultThemeFont(*minor_, false);
}

// ---- style lists -----------------------------------------------------------------------------------

const IFillStyle& TFillStyleList::GetItem(int32_t index) const {
  // The returned reference points into the vector, so a later Add may invalidate it.
  if (index < 0 || index >= Count()) RaiseListIndex();
  return items_[index];
}

IFillStyle TFillStyleList::GetTransformed(int32_t index, const TDrawingColor& color) const {
  const IFillStyle& item = GetItem(index);
  // An empty entry gives nullptr, whereas an index outside the list throws.
  return item ? item->TransformColors(color) : nullptr;
}

bool TFillStyleList::IsDefault(bool background) const {
  // Built-in styles exist for indices 0 to 2, so a fourth entry can't belong to the default set.
  // An empty list passes, as do empty entries, for which TShapeFill uses the built-in style
  // anyway.
  if (Count() >= 4) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!items_[i]) continue;
    const IFillStyle builtIn = background ? DefaultBgFillStyle(i) : DefaultFillStyle(i);
    if (!items_[i]->Equals(*builtIn)) return false;
  }
  return true;
}

TFillStyleList TFillStyleList::Clone() const {
  TFillStyleList copy;
  // Empty entries are copied as empty instead of being dropped, because shape styles refer to
  // entries by position.
  for (const IFillStyle& item : items_) copy.Add(item ? item->CloneIntf() : nullptr);
  return copy;
}

const ILineStyle& TLineStyleList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseListIndex();
  return items_[index];
}

IFillStyle TLineStyleList::GetTransformed(int32_t index, const TDrawingColor& color) const {
  const ILineStyle& item = GetItem(index);
  return item ? item->GetTransformedFill(color) : nullptr;
}

bool TLineStyleList::IsDefault() const {
  if (Count() >= 4) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    if (items_[i] && !items_[i]->Equals(*DefaultLineStyle(i))) return false;
  }
  return true;
}

TLineStyleList TLineStyleList::Clone() const {
  TLineStyleList copy;
  for (const ILineStyle& item : items_) copy.Add(item ? item->Clone() : nullptr);
  return copy;
}

// ---- format scheme, elements, theme ----------------------------------------------------------------

std::shared_ptr<TThemeFormatScheme> TThemeFormatScheme::Clone() const {
  // Members are copied one by one, so a new field must be added here or clones will lose it. The
  // effect list is plain text and needs no clone of its own.
  auto copy = std::make_shared<TThemeFormatScheme>();
  copy->name_ = name_;
  copy->fillStyles_ = fillStyles_.Clone();
  copy->lineStyles_ = lineStyles_.Clone();
  copy->effectStyles_ = effectStyles_;
  copy->bgFillStyles_ = bgFillStyles_.Clone();
  return copy;
}

bool TThemeFormatScheme::IsDefault() const {
  // The line styles and a kept effect list count too: a theme reported default may be replaced by
  // the built-in one, which would lose them.
  return name_ == u"Office" && fillStyles_.IsDefault(false) && bgFillStyles_.IsDefault(true) &&
         lineStyles_.IsDefault() && effectStyles_.Xml.empty();
}

TThemeElements::TThemeElements()
    : colorScheme_(std::make_shared<TThemeColorScheme>()),
      fontScheme_(std::make_shared<TThemeFontScheme>()),
      formatScheme_(std::make_shared<TThemeFormatScheme>()) {}

std::shared_ptr<TThemeElements> TThemeElements::Clone() const {
  auto copy = std::make_shared<TThemeElements>();
  copy->colorScheme_ = colorScheme_->Clone();
  copy->fontScheme_ = fontScheme_->Clone();
  copy->formatScheme_ = formatScheme_->Clone();
  return copy;
}

bool TThemeElements::IsDefault() const {
  return colorScheme_->IsDefault() && fontScheme_->IsDefault() && formatScheme_->IsDefault();
}

TTheme::TTheme()
    : name_(u"Office Theme"), version_(kDefaultThemeVersion), elements_(std::make_shared<TThemeElements>()) {}

// The constructor used is private, which std::make_shared can't reach, hence the plain new. Since
// the copy has no name, its IsDefault is false even when the source is the built-in theme.
ITheme TTheme::Clone() const { return ITheme(new TTheme(elements_->Clone())); }

bool TTheme::IsDefault() const { return name_ == u"Office Theme" && elements_->IsDefault(); }

ITheme CreateTheme() { return std::make_shared<TTheme>(); }

// The pointer refers to a font owned by the theme and lasts until that font is replaced or the
// scheme goes away.
const TThemeFont* ThemeFontOfScheme(const TTheme* theme, TFontScheme scheme) {
  if (!theme) return nullptr;
  if (scheme == TFontScheme::Minor) return &theme->FontScheme().GetMinorFont();
  if (scheme == TFontScheme::Major) return &theme->FontScheme().GetMajorFont();
  return nullptr;
}

std::u16string ResolveThemeTypeface(const std::u16string& typeface, const TTheme* theme) {
  // A null font is passed on without a test, and a null result falls back to the input. If the
  // major Latin typeface is Cambria, "+mj-lt" gives "Cambria", while a plain name such as
  // "Calibri" comes back unchanged.
  const TThemeFont* font = ThemeFontOfScheme(theme, FontSchemeOfTypeface(typeface));
  const TThemeTextFont* text = SelectThemeTextFont(typeface, font);
  return text ? text->Typeface : typeface;
}

// ---- colour context --------------------------------------------------------------------------------

TUIColor TThemeColorContext::GetColorPalette(int32_t index) {
  // The palette context is optional and not owned, so it must outlive this object. The theme has
  // no such fallback: GetThemeColor dereferences it directly and needs one to be set.
  return palette_ ? palette_->GetColorPalette(index) : TUIColor::Empty();
}

int32_t TThemeColorContext::GetNearestColorIndex(TUIColor color) {
  return palette_ ? palette_->GetNearestColorIndex(color) : 1;
}

}  // namespace Vexilo
