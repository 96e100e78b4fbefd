#pragma once
// The fill, line and effects of one drawing object: an explicit fill or line, a reference into the
// theme's style lists by index with the colour that replaces the styles' placeholder colour, or
// both (an explicit value wins).

#include <cstdint>
#include <memory>

#include "Core/base/Nullable.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"

namespace Vexilo {

class IDrawingWorkbook;
class TFillStyleList;
class TLineStyleList;

class TShapeFill;
using IShapeFill = std::shared_ptr<TShapeFill>;

class TShapeFill {
 public:
  TShapeFill(bool hasFill, IFillStyle fill, Nullable<TDrawingColor> themeColor, int32_t themeIndex,
             bool usesBackgroundFills)
      : hasFill_(hasFill), fill_(std::move(fill)), themeColor_(themeColor), themeIndex_(themeIndex),
        usesBackgroundFills_(usesBackgroundFills) {}

  IShapeFill Clone() const { return std::make_shared<TShapeFill>(*this); }
  // The explicit fill, else the theme's style at the index with the theme colour put in.
  IFillStyle GetFillStyle(IDrawingWorkbook* workbook) const;
  // No fill without a theme colour; beyond the list the built-in style of the index.
  IFillStyle GetFillStyleFromList(const TFillStyleList& list) const;
  // The DrawingML fillRef index: 1-based theme index (0 when not filled), plus 1000 for a
  // background fill.
  int32_t GetFillRefIndex() const;

  bool GetHasFill() const { return hasFill_; }
  void SetHasFill(bool value) { hasFill_ = value; }
  const IFillStyle& GetFill() const { return fill_; }
  void SetFill(IFillStyle fill) { fill_ = std::move(fill); }
  const Nullable<TDrawingColor>& GetThemeColor() const { return themeColor_; }
  void SetThemeColor(Nullable<TDrawingColor> color) { themeColor_ = color; }
  int32_t GetThemeFillIndex() const { return themeIndex_; }
  void SetThemeFillIndex(int32_t index) { themeIndex_ = index; }
  bool GetUsesBackgroundFills() const { return usesBackgroundFills_; }
  void SetUsesBackgroundFills(bool value) { usesBackgroundFills_ = value; }

  bool Equals(const TShapeFill& other) const;

 private:
  bool hasFill_;
  IFillStyle fill_;
  Nullable<TDrawingColor> themeColor_;
  int32_t themeIndex_;
  bool usesBackgroundFills_;
};

IShapeFill CreateShapeFill(bool hasFill, IFillStyle fill);
IShapeFill CreateShapeFillRef(IFillStyle fill, bool hasFill, int32_t themeIndex, bool usesBackgroundFills,
                              Nullable<TDrawingColor> themeColor);

class TShapeLine;
using IShapeLine = std::shared_ptr<TShapeLine>;

class TShapeLine {
 public:
  TShapeLine(bool hasLine, ILineStyle line, Nullable<TDrawingColor> themeColor, int32_t themeIndex)
      : hasLine_(hasLine), line_(std::move(line)), themeColor_(themeColor), themeIndex_(themeIndex) {}

  // A copy with its own copy of the line style.
  IShapeLine Clone() const;
  // The explicit line's fill, else the fill of the theme's line style with the theme colour put in.
  IFillStyle GetLineFill(IDrawingWorkbook* workbook) const;
  IFillStyle GetLineFillFromList(const TLineStyleList& list) const;
  // Each property from the explicit line when it has one, else from the theme's line style.
  int32_t GetWidth(IDrawingWorkbook* workbook) const;         // 0 when none has one
  TLineDashing GetDashing(IDrawingWorkbook* workbook) const;  // solid when none has one
  TLineJoin GetJoin(IDrawingWorkbook* workbook) const;        // miter when none has one
  TLineArrow GetHeadArrow(IDrawingWorkbook* workbook) const;  // the default arrow when none has one
  TLineArrow GetTailArrow(IDrawingWorkbook* workbook) const;
  int32_t GetLineRefIndex() const { return hasLine_ ? themeIndex_ + 1 : 0; }

  bool GetHasLine() const { return hasLine_; }
  void SetHasLine(bool value) { hasLine_ = value; }
  const ILineStyle& GetLineStyle() const { return line_; }
  void SetLineStyle(ILineStyle line) { line_ = std::move(line); }
  int32_t GetThemeLineIndex() const { return themeIndex_; }
  void SetThemeLineIndex(int32_t index) { themeIndex_ = index; }
  const Nullable<TDrawingColor>& GetThemeColor() const { return themeColor_; }
  void SetThemeColor(Nullable<TDrawingColor> color) { themeColor_ = color; }

  bool Equals(const TShapeLine& other) const;

 private:
  // The theme's line style for the index (the built-in one beyond the list); none without a theme.
  ILineStyle ThemeLine(IDrawingWorkbook* workbook) const;
  template <class T>
  Nullable<T> Effective(IDrawingWorkbook* workbook, Nullable<T> TLineStyle::*property) const;

  bool hasLine_;
  ILineStyle line_;
  Nullable<TDrawingColor> themeColor_;
  int32_t themeIndex_;
};

IShapeLine CreateShapeLine(bool hasLine, ILineStyle line);
IShapeLine CreateShapeLineRef(bool hasLine, ILineStyle line, Nullable<TDrawingColor> themeColor, int32_t themeIndex);

class TShapeEffects;
using IShapeEffects = std::shared_ptr<TShapeEffects>;

// The effectRef of a shape style: the index as read (0 for none) and its colour.
class TShapeEffects {
 public:
  TShapeEffects(int32_t index, const TDrawingColor& color) : index_(index), color_(color) {}
  IShapeEffects Clone() const { return std::make_shared<TShapeEffects>(*this); }
  int32_t GetEffectIndex() const { return index_; }
  void SetEffectIndex(int32_t index) { index_ = index; }
  const TDrawingColor& GetColor() const { return color_; }
  void SetColor(const TDrawingColor& color) { color_ = color; }
  bool Equals(const TShapeEffects& other) const { return index_ == other.index_ && color_ == other.color_; }

 private:
  int32_t index_;
  TDrawingColor color_;
};

IShapeEffects CreateShapeEffects(int32_t index, const TDrawingColor& color);

}  // namespace Vexilo
