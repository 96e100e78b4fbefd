#pragma once
// The legacy VML drawings of a sheet: the text shapes of its comments (the note shapes) and of its
// form controls, each with the look of its "v:shape" and the "x:ClientData" that says what the
// object is, where it stands and how it behaves; and the drawing of its header and footer pictures,
// whose shapes are named after the place they fill. A VML part is read alone, through its own XML
// reader: Office writes it as loose XML whose namespaces are the VML ones ("v", "o", "x").

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/colors/DrawingColor.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ObjectProperties.h"

namespace Vexilo {

class IColorContext;
class IRowColSize;
class TStream;
class TVxlFormat;

inline constexpr std::u16string_view kVmlNamespace = u"urn:schemas-microsoft-com:vml";
inline constexpr std::u16string_view kVmlOfficeNamespace = u"urn:schemas-microsoft-com:office:office";
inline constexpr std::u16string_view kVmlExcelNamespace = u"urn:schemas-microsoft-com:office:excel";

// The shape options a VML text shape stands for in the binary drawing's property tables; colour
// options name a system colour with 0x08000000 and its Windows index + 56.
namespace VmlOption {
constexpr int32_t ProtectionFlags = 0x07F, TextFlags = 0x0BF, FillColor = 0x181, FillFlags = 0x1BF,
                  LineColor = 0x1C0, LineFlags = 0x1FF, Description = 0x381, ShapeFlags = 0x3BF;
constexpr int64_t SystemColorFlag = 0x08000000;
constexpr int32_t FirstSystemColorIndex = 56;
}  // namespace VmlOption

// The object kinds of "x:ClientData" (the binary OBJ kinds) and their "ObjectType" texts.
inline constexpr int32_t kVmlNoteObject = 25;
// The outlines of the binary drawing's shape types a note's box is read and written with.
inline constexpr int32_t kVmlTextBoxShape = 202, kVmlRoundRectangle = 2;
// "Button" 7, "Checkbox" 11, "Radio" 12, "Label" 14, "Spin" 16, "Scroll" 17, "List" 18, "GBox" 19,
// "Drop" 20, "Note" 25; -1 for any other text, and empty for any other kind.
int32_t VmlObjectType(std::u16string_view text);
// The eight numbers of an "x:Anchor" text (column, offset, row, offset of each corner; 0-based,
// pixels); false when it holds another count of numbers.
bool VmlAnchorParts(std::u16string_view text, int32_t (&parts)[8]);
// The corners those eight numbers name, 1-based, as the pixel anchors of the drawing layer take them.
TPixelCorners VmlAnchorCorners(const int32_t (&parts)[8]);
std::u16string_view VmlObjectTypeText(int32_t objectType);

// One shape of a VML drawing as read. A control keeps its formulas as the file wrote them in its
// properties (linked cell, macro, the list's input range).
struct TVmlShape {
  IObjectProperties Properties;  // anchor 1-based, unset when the shape has no "x:Anchor"
  int32_t ObjectType = -1;       // -1 for a shape without a known "x:ClientData"
  int32_t Row = -1, Col = -1;    // 0-based cell of a note; -1 until "x:Row" and "x:Column" name it
  // The look of the box as shape options: colours with red in the low byte, or 0x08000000 and the
  // Windows system colour index + 56; -1 when the shape gives none.
  int64_t FillColor = -1, LineColor = -1;
  bool Filled = true, Stroked = true;
  int32_t SpinValue = 0;     // the current value of a spinner, scroll bar or list
  bool FirstButton = false;  // an option button that opens its group
  int64_t Number = 0;        // the number the drawing gives the shape ("o:spid"), 0 for none
  // The outline of the box by its element: 202 a text box ("v:shape"), 1 a rectangle ("v:rect"), 2
  // a rounded one ("v:roundrect") whose corners Adjust rounds (in 1/21600 of the shorter side, from
  // "arcsize"), 3 an oval ("v:oval").
  int32_t ShapeType = kVmlTextBoxShape;
  int32_t Adjust = -1;
  // The eight numbers of "x:Anchor" as the file wrote them, when the anchor was read from them.
  bool HasAnchorPixels = false;
  int32_t AnchorPixels[8] = {};
};

// The outline a note's box takes from its VML element ("shape", "rect", "roundrect", "oval"), as
// TVmlShape::ShapeType says; 0 for an element that is no box.
int32_t VmlBoxShapeType(std::string_view element);
// The element a box of the shape type is written as: "roundrect", "rect", "oval", or "shape" (a
// text box) for any other type.
std::u16string_view VmlBoxElement(int32_t shapeType);
// A round rectangle's "arcsize" (a fraction, "n%" or "nf" in 1/65536) in 1/21600 of the shorter
// side; its default (a fifth) for a text that is no size.
int32_t VmlArcSizeToAdjust(std::u16string_view text);

// What a VML drawing holds: its note shapes by cell (a later shape of a cell replaces an earlier
// one), its form controls with an anchor in document order, and the markup of every other
// top-level element (shapes of kinds the engine has no object for and the shape types), kept to be
// written back beside the comments and controls.
struct TVmlDrawing {
  std::map<std::pair<int32_t, int32_t>, TVmlShape> Notes;
  std::vector<TVmlShape> Controls;
  std::vector<std::u16string> KeptXml;
  bool KeptShapes = false;  // KeptXml holds a shape (not only shape types and the layout)
};

// True only for "t", "T", "true" and "True".
bool VmlBoolText(std::u16string_view text);
// The text of an "x:" element: false only for "false", "f" and "False", true otherwise (also empty).
bool VmlBoolElementText(std::u16string_view text);
// The entry of a "style" attribute ("key:value" entries separated by ";", both trimmed).
std::u16string VmlStyleValue(std::u16string_view style, std::u16string_view key);
// A VML colour: "#rrggbb" or an HTML colour name, optionally followed by a bracketed index
// ("infoBackground [80]"): 0..55 a palette colour of the workbook (none without one), from 56 the
// Windows system colour index - 56. False when the text names no colour.
bool ReadVmlColor(std::u16string_view text, IColorContext* workbook, TDrawingColor& color);
// A colour as the shape option value of the binary drawing: a system colour as 0x08000000 with its
// Windows index + 56, any other colour resolved (red in the low byte).
int64_t VmlColorToOption(const TDrawingColor& color, IColorContext* workbook);

// A length of a VML style in pixels at 96 dpi: a number followed by "px", "pt", "pc", "in", "cm" or
// "mm"; 0 without a unit, with another one or an unreadable number.
int64_t VmlLengthToPixels(std::u16string_view text);
// The same length with its fraction; false without a unit the table knows or a number.
bool VmlLengthInPixels(std::u16string_view text, double& pixels);
// A length of a shape's style (margin-left, width ...) in pixels: as VmlLengthInPixels, and a number
// without a unit in pixels; false for a percentage or no number.
bool VmlStyleLengthInPixels(std::u16string_view text, double& pixels);
// Whether a style entry's name is the property key (CSS names, compared ignoring ASCII letter case).
bool IsVmlStyleName(std::u16string_view name, std::u16string_view key);
// A 16.16 fixed-point attribute value: "1000f" is 1000 as it stands, "0.5" is 32768; the default for
// a blank text or one that is no number.
int32_t VmlFixedValue(std::u16string_view text, int32_t defaultValue);

// A line of a VML drawing (v:line) as a binary drawing can hold it: its place (the eight numbers of
// its "x:Anchor"), which way it runs in that box (from its "from" and "to" points), whether it is
// drawn, its colour (none: the default black) and its weight in EMU (VML's default 0.75pt).
struct TVmlLine {
  int32_t Anchor[8] = {};
  bool FlipH = false, FlipV = false;
  bool Stroked = true;
  bool HasColor = false;
  TDrawingColor Color;
  int64_t WeightEmu = 9525;
};
// The line a kept shape's markup draws; false for markup that is no v:line or has no anchor.
bool ReadVmlLine(std::u16string_view markup, IColorContext* workbook, TVmlLine& line);

// Reads the whole VML part. sizes (the sheet's rows and columns) turn "x:Anchor" into anchors;
// baseFormat is the format the HTML of text boxes starts from. Malformed XML is "Invalid XML file.";
// a number that is no integer where one must be is a conversion error.
TVmlDrawing ReadVmlDrawing(TStream& part, IRowColSize* sizes, IColorContext* workbook, const TVxlFormat& baseFormat);

// Every "v:shape" of a kept element's markup (a shape, or a group and the shapes inside it) as read,
// with its number: where the shapes of kinds the engine has no object for stand.
std::vector<TVmlShape> ReadVmlShapesIn(std::u16string_view markup, IRowColSize* sizes, IColorContext* workbook,
                                       const TVxlFormat& baseFormat);

// One picture of a header and footer drawing: its place (section 0-2 the left, centre and right
// header, 3-5 the footer's; page kind 0 all pages, 1 the first, 2 even pages), its size in pixels,
// crop, colour settings and resize flags, and the relationship id of its picture part.
struct TVmlHeaderImage {
  int32_t Section = 0, PageKind = 0;
  std::shared_ptr<THeaderOrFooterImageProperties> Properties;
  std::u16string RelationshipId;
};

// The picture shapes of a header and footer drawing, in document order. A shape whose id names no
// place ("RFODD", ...) is passed over. workbook resolves bracketed palette colours.
std::vector<TVmlHeaderImage> ReadVmlHeaderImages(TStream& part, IColorContext* workbook);

}  // namespace Vexilo
