/*
 * Works out how a drawing object is filled and outlined from three layers: an explicit style, the
 * entry of the workbook theme's list at a stored index, and the built-in style of that index.
 * Theme and built-in styles carry a placeholder colour, which the object's theme colour replaces
 * on the way out. The workbook is passed in on each call and nothing is cached, so a changed theme
 * shows at the next query. The has-fill and has-line flags take no part in this; they enter the
 * reference indices and equality instead.
 */
#include "Core/drawing/ShapeStyle.h"

#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/Theme.h"

namespace Vexilo {

namespace {

// Gives nullptr when either the workbook or its theme is missing, so callers test one pointer. The
// scheme stays owned by the theme.
const TThemeFormatScheme* FormatSchemeOf(IDrawingWorkbook* workbook) {
  const TTheme* theme = workbook ? workbook->GetTheme() : nullptr;
  return theme ? &theme->FormatScheme() : nullptr;
}

}  // namespace

// ---- fill ------------------------------------------------------------------------------------------

IFillStyle TShapeFill::GetFillStyle(IDrawingWorkbook* workbook) const {
  // The explicit fill is returned untouched: neither the theme colour nor hasFill_ is looked at.
  if (fill_) return fill_;
  const TThemeFormatScheme* scheme = FormatSchemeOf(workbook);
  if (!scheme) return CreateNoFill();  // no theme to take the style from
  return GetFillStyleFromList(usesBackgroundFills_ ? scheme->GetBgFillStyleList() : scheme->GetFillStyleList());
}

IFillStyle TShapeFill::GetFillStyleFromList(const TFillStyleList& list) const {
  if (!themeColor_.HasValue()) return CreateNoFill();
  // A new theme's lists are empty, so this test fails and the built-in style is used; an empty
  // entry inside the list falls through in the same way. The range tests must come first, because
  // GetItem throws outside the list.
  if (themeIndex_ >= 0 && themeIndex_ < list.Count() && list.GetItem(themeIndex_)) {
    return list.GetTransformed(themeIndex_, themeColor_.Value);
  }
  const IFillStyle builtIn = usesBackgroundFills_ ? DefaultBgFillStyle(themeIndex_) : DefaultFillStyle(themeIndex_);
  return builtIn->TransformColors(themeColor_.Value);
}

int32_t TShapeFill::GetFillRefIndex() const {
  // Index 2 gives 3, or 1003 as a background fill; an unfilled object gives 0 or 1000, so the
  // background flag survives without a fill.
  return (hasFill_ ? themeIndex_ + 1 : 0) + (usesBackgroundFills_ ? 1000 : 0);
}

bool TShapeFill::Equals(const TShapeFill& other) const {
  return hasFill_ == other.hasFill_ && FillsEqual(fill_, other.fill_) && themeColor_ == other.themeColor_ &&
         themeIndex_ == other.themeIndex_ && usesBackgroundFills_ == other.usesBackgroundFills_;
}

IShapeFill CreateShapeFill(bool hasFill, IFillStyle fill) {
  // With no theme colour stored, an empty fill resolves to no fill under any theme.
  return std::make_shared<TShapeFill>(hasFill, std::move(fill), Nullable<TDrawingColor>(), 0, false);
}

IShapeFill CreateShapeFillRef(IFillStyle fill, bool hasFill, int32_t themeIndex, bool usesBackgroundFills,
                              Nullable<TDrawingColor> themeColor) {
  return std::make_shared<TShapeFill>(hasFill, std::move(fill), themeColor, themeIndex, usesBackgroundFills);
}

// ---- line ------------------------------------------------------------------------------------------

IShapeLine TShapeLine::Clone() const {
  return std::make_shared<TShapeLine>(hasLine_, line_ ? line_->Clone() : nullptr, themeColor_, themeIndex_);
}

ILineStyle TShapeLine::ThemeLine(IDrawingWorkbook* workbook) const {
  const TThemeFormatScheme* scheme = FormatSchemeOf(workbook);
  if (!scheme) return nullptr;
  const TLineStyleList& list = scheme->GetLineStyleList();
  // Unlike the fill lookup, an empty entry inside the list comes back as nullptr, and the getters
  // then use their fixed defaults.
  if (themeIndex_ >= 0 && themeIndex_ < list.Count()) return list.GetItem(themeIndex_);
  return DefaultLineStyle(themeIndex_);
}

template <class T>
Nullable<T> TShapeLine::Effective(IDrawingWorkbook* workbook, Nullable<T> TLineStyle::*property) const {
  // The choice is made per property: an explicit line that has only a width keeps it and still
  // takes its dashing and join from the theme.
  if (line_ && ((*line_).*property).HasValue()) return (*line_).*property;
  const ILineStyle theme = ThemeLine(workbook);
  return theme ? (*theme).*property : Nullable<T>();
}

int32_t TShapeLine::GetWidth(IDrawingWorkbook* workbook) const {
  return Effective(workbook, &TLineStyle::Width).GetValueOrDefault();
}

TLineDashing TShapeLine::GetDashing(IDrawingWorkbook* workbook) const {
  const Nullable<TLineDashing> dashing = Effective(workbook, &TLineStyle::Dashing);
  return dashing.HasValue() ? dashing.Value : TLineDashing::Solid;
}

TLineJoin TShapeLine::GetJoin(IDrawingWorkbook* workbook) const {
  const Nullable<TLineJoin> join = Effective(workbook, &TLineStyle::Join);
  return join.HasValue() ? join.Value : TLineJoin::Miter;
}

TLineArrow TShapeLine::GetHeadArrow(IDrawingWorkbook* workbook) const {
  const Nullable<TLineArrow> arrow = Effective(workbook, &TLineStyle::HeadArrow);
  return arrow.HasValue() ? arrow.Value : TLineArrow::Default();
}

TLineArrow TShapeLine::GetTailArrow(IDrawingWorkbook* workbook) const {
  const Nullable<TLineArrow> arrow = Effective(workbook, &TLineStyle::TailArrow);
  return arrow.HasValue() ? arrow.Value : TLineArrow::Default();
}

IFillStyle TShapeLine::GetLineFill(IDrawingWorkbook* workbook) const {
  // The result can be nullptr, where TShapeFill gives a no-fill object, so callers must test it.
  if (line_ && line_->Fill) return line_->Fill;
  const TThemeFormatScheme* scheme = FormatSchemeOf(workbook);
  return scheme ? GetLineFillFromList(scheme->GetLineStyleList()) : nullptr;
}

IFillStyle TShapeLine::GetLineFillFromList(const TLineStyleList& list) const {
  if (!themeColor_.HasValue()) return nullptr;
  const ILineStyle line =
      themeIndex_ >= 0 && themeIndex_ < list.Count() ? list.GetItem(themeIndex_) : DefaultLineStyle(themeIndex_);
  return line ? line->GetTransformedFill(themeColor_.Value) : nullptr;
}

bool TShapeLine::Equals(const TShapeLine& other) const {
  return hasLine_ == other.hasLine_ && LineStylesEqual(line_, other.line_) && themeColor_ == other.themeColor_ &&
         themeIndex_ == other.themeIndex_;
}

IShapeLine CreateShapeLine(bool hasLine, ILineStyle line) {
  return std::make_shared<TShapeLine>(hasLine, std::move(line), Nullable<TDrawingColor>(), 0);
}

IShapeLine CreateShapeLineRef(bool hasLine, ILineStyle line, Nullable<TDrawingColor> themeColor, int32_t themeIndex) {
  return std::make_shared<TShapeLine>(hasLine, std::move(line), themeColor, themeIndex);
}

IShapeEffects CreateShapeEffects(int32_t index, const TDrawingColor& color) {
  return std::make_shared<TShapeEffects>(index, color);
}

}  // namespace Vexilo
