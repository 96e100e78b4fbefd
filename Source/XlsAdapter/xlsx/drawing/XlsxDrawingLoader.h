#pragma once
// The DrawingML element readers: colours with their transforms, fills, lines and text fonts, and
// the theme part built from them. Each reader starts on its element's start tag and leaves the
// XML reader on the tag after the element. Unknown children are passed over.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ThemeKeptXml.h"
#include "Core/drawing/ThemeFont.h"
#include "XlsAdapter/xlsx/charts/ChartShapeProps.h"

namespace Vexilo {

class IRowColSize;
class TXmlReader;
class TPackageReader;
class TXlsxChartSpace;
class TTheme;
class TFillStyleList;
class TObjectProperties;
class TShapeProperties;
class TShapeGeom;

// The picture bytes a blip names by its relationship id.
class IBlipPictureSource {
 public:
  virtual ~IBlipPictureSource() = default;
  // Fills the bytes, the part name and the content type; false when the part is not there.
  virtual bool ReadPicture(const std::u16string& relationshipId, std::vector<uint8_t>& data, std::u16string& name,
                           std::u16string& contentType) = 0;
  // The file a blip's link names (outside the package), as a drawing record names it; empty when
  // the relationship names none.
  virtual std::u16string LinkedFile(const std::u16string& relationshipId) { (void)relationshipId; return {}; }
};

// The pictures the relationships of a part of the package name.
std::unique_ptr<IBlipPictureSource> PackagePictures(TPackageReader& package, std::u16string partName);

// The chart parts graphic frames name by relationship id.
class IDrawingChartSource {
 public:
  virtual ~IDrawingChartSource() = default;
  // The chart space of the part; none when it cannot be read.
  virtual std::shared_ptr<TXlsxChartSpace> LoadChart(const std::u16string& relationshipId) = 0;
};

// One anchored object of a drawing part: its properties (anchor 0-based, unset when the anchor
// gives no place; a group's members as children; a graphic frame that shows no chart keeps its
// graphic as KeptGraphicXml).
struct TXlsxDrawingObject {
  IObjectProperties Properties;
  bool HasShape = false;  // the anchor held a shape element (else it held nothing the reader knows)
};

// One anchor of a chart's user shapes: where it stands in the chart and the object it holds.
struct TXlsxUserShape {
  TXlsxDrawingObject Object;
  TChartShapeAnchor Anchor;
};

class TXlsxDrawingLoader {
 public:
  explicit TXlsxDrawingLoader(TXmlReader& reader, IBlipPictureSource* pictures = nullptr)
      : reader_(reader), pictures_(pictures) {}

  // The element holding one colour (solidFill, fgClr, a scheme slot, ...).
  TDrawingColor ReadColor();
  // On one of the six fill elements: reads it and answers true (a picture fill that yields no
  // picture fill gives a null fill); on any other element reads nothing and answers false.
  bool ReadFill(IFillStyle& fill);
  ILineStyle ReadLine();
  // latin, ea, cs, sym: typeface, panose, pitchFamily (0) and charset (1).
  TThemeTextFont ReadThemeTextFont();
  // Appends the picture fill of a blipFill element.
  void ReadBlipFill(std::vector<IFillStyle>& fills);

  // The anchors of the drawing part the reader is at the start of (XlsxDrawingPartLoader.cpp), in
  // order. sizes measures the anchors on the sheet (none: no anchor is placed); chartSheet marks
  // anchors in a chart's own units; charts loads the charts of graphic frames (none: no chart). A
  // shape without a non-negative id, or groups nested deeper than the drawing layer holds them
  // (kMaxEscherGroupDepth), are XlsErr 4.
  void ReadSheetDrawing(IRowColSize* sizes, bool chartSheet, IDrawingChartSource* charts,
                        std::vector<TXlsxDrawingObject>& objects);
  // The anchors of the user-shapes part the reader is at the start of (its "userShapes" root:
  // relSizeAnchor, absSizeAnchor), in order; other elements are passed over. Their objects are
  // placed by their own transforms (no cell anchor) and load no charts; frames of other graphics
  // keep their graphic's XML.
  void ReadChartUserShapes(std::vector<TXlsxUserShape>& shapes);
  // The shapeXml part the reader is at the start of: every anchor of its "anchor" root read into
  // the one object (whose properties it has), no anchor placed.
  void LoadDrawing(TXlsxDrawingObject& object);

  // The theme element of a theme part into the theme; what the theme does not hold goes to kept.
  void LoadTheme(TTheme& theme, TThemeKeptXml& kept);

  // A shape's spPr: black-and-white mode, transform, preset or custom geometry (a preset's adjust
  // values also become shape options), fill, line and effects. Shape properties and their option
  // list are made when the object has none yet.
  void ReadShapeProperties(TObjectProperties& properties);
  // xfrm: flips, rotation (option 4), position and size, and a group's child offset and extent.
  void ReadTransform(TObjectProperties& properties);
  // style: the fill, line, effect and font references into the theme, around what spPr set.
  void ReadStyleReferences(TObjectProperties& properties);
  // txBody: body properties, list style and paragraphs into the object's text, with the object's
  // text alignment from bodyPr and the first paragraph. A self-closing txBody changes nothing.
  void ReadTextBody(TObjectProperties& properties);
  // rPr, endParaRPr (and the run properties of br and fld).
  TDrawingTextProperties ReadRunProperties();

 private:
  // Child iteration: Enter moves into the element (false when it has no children, the reader then
  // past it); InChild is true on each child start tag and consumes the element's end tag at the end.
  bool Enter();
  bool InChild();
  void Skip();
  std::u16string Name() const;

  void ReadColorTransforms(TColorTransforms& transforms);
  IFillStyle ReadGradientFill();
  void ReadGradientStops(TDrawingGradientStops& stops);
  IFillStyle ReadPatternFill();
  IBlip ReadBlip();
  TDrawingRelativeRect ReadRelativeRect();
  TLineArrow ReadLineArrow();

  void ReadThemeElements(TTheme& theme, TThemeKeptXml& kept);
  void ReadColorScheme(TTheme& theme, TThemeKeptXml& kept);
  void ReadFontScheme(TTheme& theme, TThemeKeptXml& kept);
  std::unique_ptr<TThemeFont> ReadThemeFont(std::vector<std::u16string>& kept);
  void ReadFormatScheme(TTheme& theme);
  void ReadFillStyleList(TFillStyleList& list);

  void ReadBodyProperties(TObjectProperties& properties);
  TDrawingTextParagraph ReadParagraph();
  void ReadParagraphProperties(TDrawingParagraphProperties& paragraph);
  TDrawingTextRun ReadRun(bool lineBreak);
  // fld: a run with the field's text, and the field element kept whole.
  TDrawingTextRun ReadField();

  TXmlReader& reader_;
  IBlipPictureSource* pictures_;
};

// The shape a shapeXml package keeps (the metro blob of a binary shape's tertiary property table):
// its package relationship of type shapeXml followed, and the part read as LoadDrawing reads it
// into new object properties (with shape properties and an option list). A package without that
// part reads nothing; a package the zip reader refuses is its error ("Invalid zip file.").
IObjectProperties ReadShapeXmlPackage(std::span<const uint8_t> package);

// The shape properties of a bare spPr element (the chart records keep them as XML), with no
// package to read pictures from.
void ReadShapePropertiesXml(std::string_view xml, TObjectProperties& properties);
// The adjust values of a preset geometry as the shape's Office Drawing adjust options (327 ..
// 336): the value x 0.216, rounded, at most 21600 (but for a block arrow's head), stored unless it
// is the shape type's default. A value past 32 bits is XlsErr 4.
void StorePresetAdjustValues(TShapeProperties& shape, const TShapeGeom& geometry);

// The workbook's theme part ("theme" relationship of the workbook part) into the theme; false
// when the package has none. Failures of the package and XML readers pass through.
bool LoadThemePart(TPackageReader& package, TTheme& theme, TThemeKeptXml& kept);

}  // namespace Vexilo
