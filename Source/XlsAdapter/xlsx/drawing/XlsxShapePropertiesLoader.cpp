// The shape readers of TXlsxDrawingLoader: spPr (transform, geometry, fill, line, effects) and the
// style references of a shape, into the object properties and their shape properties.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/drawing/ShapeTypeNames.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

namespace Vexilo {

namespace {

constexpr int32_t kBlackAndWhiteModeOption = 0x304;
constexpr int32_t kRotationOption = 4;

// "clr" 0, "auto" 1 .. "hidden" 10.
constexpr const char16_t* kBlackWhiteModes[] = {u"clr",       u"auto",       u"gray",  u"ltGray", u"invGray", u"grayWhite",
                                                u"blackGray", u"blackWhite", u"black", u"white",  u"hidden"};
constexpr TTokenList kBlackWhiteModeTokens{kBlackWhiteModes};

// A whole number that may need all 64 bits (the extents of a shape).
int64_t Int64Attr(TXmlReader& reader, std::u16string_view name, int64_t fallback) {
  // A missing or empty attribute gives the fallback, while text that is no plain whole number is
  // reported as a bad value and never replaced by the fallback.
  const std::u16string text = reader.GetAttribute(name);
  if (text.empty()) return fallback;
  int64_t value = 0;
  if (!TryStrToInt64Plain(text, value)) RaiseBadDrawingValue(reader, name, text);
  return value;
}

// Creates the shape properties and their option list on demand, so callers may use
// GetShapeOptions() without a null check. What is already there is kept, which lets the readers
// below add to the same object one after another.
TShapeProperties& ShapePropertiesOf(TObjectProperties& properties) {
  if (!properties.GetShapeProperties()) properties.SetShapeProperties(CreateShapeProperties());
  TShapeProperties& shape = *properties.GetShapeProperties();
  if (!shape.GetShapeOptions()) shape.SetShapeOptions(CreateShapeOptionList());
  return shape;
}

// A null fill is not "no fill": the result is false for it, and ReadStyleReferences relies on that
// difference.
bool IsNoFill(const IFillStyle& fill) { return fill && fill->GetFillKind() == TFillStyleType::NoFill; }

// The adjust option's value when the shape type does not store one.
int64_t AdjustDefault(int32_t shapeType) {
  switch (shapeType) {
    case 2: return 3424;
    case 7: case 8: case 9: case 11: case 22: case 132: case 1047: return 5400;
    case 10: return 6171;
    case 96: return 17400;
    case 111: case 117: case 119: return 4320;
    default: return 10800;
  }
}

}  // namespace

// The shape type must be set before this call, because it decides the cap, the shift and the
// default below. Guides that ParseAdjustName does not know, or whose formula is not a plain
// constant, are passed over and store no option.
void StorePresetAdjustValues(TShapeProperties& shape, const TShapeGeom& geometry) {
  const int32_t shapeType = shape.GetShapeType();
  if (!shape.GetShapeOptions()) shape.SetShapeOptions(CreateShapeOptionList());
  for (const IShapeGuide& guide : geometry.GetAdjustValues().Items()) {
    const int32_t option = ParseAdjustName(guide->GetName());
    const auto* constant = dynamic_cast<const TShapeVal*>(guide->GetFormula());
    if (option == 0 || !constant) continue;
    // In 1/100000 of the reference length; the option counts 21600 for the whole length.
    const double rounded = RoundBanker(constant->GetValue() * 0.216);
    // Written as a negated comparison so that a NaN fails it too; the conversion to an integer
    // below is then always in range.
    if (!(std::fabs(rounded) <= 2147483647.0))
      RaiseFileValueError(u"the shape's adjustment " + guide->GetName() + u" is past what it may hold");
    // For example, an adjustment of 50000 gives 50000 * 0.216 = 10800, and 16667 gives 3600.07,
    // stored as 3600.
    int64_t value = int64_t(rounded);
    // Only the upper end is capped, so negative values pass. 150000 becomes 32400 and then 21600,
    // except for option 328 (the guide "adj2") of a block arrow, which keeps 32400.
    if (value > 21600 && !(option == 328 && IsBlockArrowShapeType(shapeType))) value = 21600;
    // The shift comes after the cap, so the result may exceed 21600 here: 4653 gives 1005, stored
    // as 17520.
    if (shapeType == 96) value += 16515;
    shape.GetShapeOptions()->SetInt64(option, value, AdjustDefault(shapeType));
  }
}

// The attributes of the element have to be read before Enter() moves the reader on to the
// children. Within the loop each branch consumes its own child, so a new branch must do so as well
// or end in Skip().
void TXlsxDrawingLoader::ReadShapeProperties(TObjectProperties& properties) {
  TShapeProperties& shape = ShapePropertiesOf(properties);
  const int32_t mode = kBlackWhiteModeTokens.Find(reader_.GetAttribute(u"bwMode"), 0);
  shape.GetShapeOptions()->SetInt64(kBlackAndWhiteModeOption, mode, 0);
  if (!Enter()) return;
  while (InChild()) {
    IFillStyle fill;
    // True means that the child was a fill element and has been consumed, even when the fill
    // itself comes back null.
    if (ReadFill(fill)) {
      // A picture fill that yields no picture leaves the fill that the shape had.
      if (fill) properties.SetShapeFill(CreateShapeFill(!IsNoFill(fill), fill));
      continue;
    }
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "xfrm") {
      ReadTransform(properties);
    } else if (name == "custGeom") {
      // Custom geometry has no preset name; the shape type stays as it was and no adjust options
      // are stored.
      shape.SetShapeGeom(TXlsxShapeReader(reader_).ReadGeometry(u""));
    } else if (name == "prstGeom") {
      const std::u16string preset = reader_.GetAttribute(u"prst");
      // The type goes first because StorePresetAdjustValues reads it back from the shape. The
      // geometry is then moved into the shape last, after its adjust values have been used.
      shape.SetShapeType(ShapeTypeFromPresetName(preset));
      IShapeGeom geometry = TXlsxShapeReader(reader_).ReadGeometry(preset);
      StorePresetAdjustValues(shape, *geometry);
      shape.SetShapeGeom(std::move(geometry));
    } else if (name == "ln") {
      ILineStyle line = ReadLine();
      // An existing line object is kept and only its style is replaced, so whatever else it holds
      // is not rebuilt.
      if (properties.Line) {
        properties.Line->SetLineStyle(std::move(line));
      } else {
        properties.SetShapeLine(CreateShapeLine(true, std::move(line)));
      }
    } else if (name == "effectLst" || name == "effectDag") {
      // ReadOuterXml takes the whole element as text and moves past it, which is why no Skip()
      // follows.
      properties.Effects = TEffectProperties::Create(reader_.ReadOuterXml());
    } else {
      Skip();
    }
  }
}

void TXlsxDrawingLoader::ReadTransform(TObjectProperties& properties) {
  TShapeProperties& shape = ShapePropertiesOf(properties);
  const bool flipH = DrawingBoolAttr(reader_, u"flipH", false);
  const bool flipV = DrawingBoolAttr(reader_, u"flipV", false);
  shape.SetFlipH(flipH);
  shape.SetFlipV(flipV);
  // A flip mirrors the turn too; two flips are a half turn and keep its direction.
  double rotation = DrawingAngleAttr(reader_, u"rot", 0);
  // With one flip a rotation of 30 is stored as -30; with none or both it stays 30.
  if (flipH != flipV) rotation = -rotation;
  shape.GetShapeOptions()->SetFixed(kRotationOption, rotation, 0);
  if (!Enter()) return;
  while (InChild()) {
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "off" || name == "chOff") {
      const TDrawingPoint point = TDrawingPoint::Create(TDrawingCoordinate::Create(DrawingMeasureAttr(reader_, u"x", 0)),
                                                        TDrawingCoordinate::Create(DrawingMeasureAttr(reader_, u"y", 0)));
      if (name == "off") {
        properties.Position = point;
      } else {
        properties.ChildOffset = point;
      }
    } else if (name == "ext" || name == "chExt") {
      // Extents are 64-bit in the file format: a large one is a size like any other.
      const TUISize size = TUISize::Create(double(Int64Attr(reader_, u"cx", 0)), double(Int64Attr(reader_, u"cy", 0)));
      if (name == "ext") {
        properties.Size = size;
      } else {
        properties.ChildExtent = size;
      }
    }
    // Known children carry their data in attributes only, so they are skipped here just like
    // unknown ones.
    Skip();
  }
}

void TXlsxDrawingLoader::ReadStyleReferences(TObjectProperties& properties) {
  TShapeProperties& shape = ShapePropertiesOf(properties);
  if (!Enter()) return;
  while (InChild()) {
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "fillRef") {
      // The index is read before ReadColor(), which moves the reader past the element. Values from
      // 1000 up select the background list: 1002 becomes index 2 with the background flag set, and
      // is passed on as the zero-based 1.
      int32_t index = DrawingIntAttr(reader_, u"idx", 0);
      const bool background = index >= 1000;
      if (background) index -= 1000;
      const TDrawingColor color = ReadColor();
      const IFillStyle explicitFill = properties.Fill ? properties.Fill->GetFill() : nullptr;
      // Index 0 refers to no theme fill, so the shape is filled only if it already has a fill of
      // its own other than "no fill". With another index a missing fill counts as filled, since
      // the theme supplies it. This depends on the shape's own fill having been read earlier.
      const bool filled = index == 0 ? explicitFill && !IsNoFill(explicitFill) : !IsNoFill(explicitFill);
      properties.SetShapeFill(
          CreateShapeFillRef(explicitFill, filled, index == 0 ? 0 : index - 1, background, Nullable<TDrawingColor>(color)));
    } else if (name == "lnRef") {
      const int32_t index = DrawingIntAttr(reader_, u"idx", 0);
      // Turns the one-based reference into a zero-based one that is never negative: 3 gives 2,
      // 1002 gives 1, and both 0 and 1000 give 0.
      const int32_t themeIndex = std::max(index >= 1000 ? index - 1000 : index, 1) - 1;
      const Nullable<TDrawingColor> color(ReadColor());
      // A line that exists already only gains the theme index and colour. Without one, a line is
      // created from the reference alone, and its first argument is false for the indexes 0 and
      // 1000.
      if (properties.Line) {
        properties.Line->SetThemeLineIndex(themeIndex);
        properties.Line->SetThemeColor(color);
      } else {
        properties.SetShapeLine(CreateShapeLineRef(index != 0 && index != 1000, nullptr, color, themeIndex));
      }
    } else if (name == "effectRef") {
      const int32_t index = DrawingIntAttr(reader_, u"idx", 0);
      properties.EffectReference = CreateShapeEffects(index, ReadColor());
    } else if (name == "fontRef") {
      const std::u16string index = reader_.GetAttribute(u"idx");
      const TFontScheme scheme =
          index == u"minor" ? TFontScheme::Minor : (index == u"major" ? TFontScheme::Major : TFontScheme::None);
      shape.SetShapeFont(CreateShapeFont(scheme, ReadColor()));
    } else {
      Skip();
    }
  }
}

// Reads a single element held as text, whatever its name is. Text without a start tag leaves the
// properties untouched.
void ReadShapePropertiesXml(std::string_view xml, TObjectProperties& properties) {
  TReadOnlyMemoryStream stream(xml.data(), int64_t(xml.size()));
  TXmlReader reader(stream);
  if (!reader.NextTag() || reader.IsEndTag()) return;
  TXlsxDrawingLoader(reader).ReadShapeProperties(properties);
}

}  // namespace Vexilo
