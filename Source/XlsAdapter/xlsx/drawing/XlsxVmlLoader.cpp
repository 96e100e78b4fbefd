#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "Core/cells/HtmlRichText.h"
#include "Core/cells/RichString.h"
#include "Core/colors/ColorContext.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"

namespace Vexilo {

namespace {

std::u16string_view TrimVml(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\r' || text.front() == u'\n'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n'))
    text.remove_suffix(1);
  return text;
}

bool IsElement(TXmlReader& xml, std::u16string_view namespaceUri, std::string_view localName) {
  return xml.LocalNameUtf8() == localName && xml.GetNamespaceUri() == namespaceUri;
}

// Calls visit on each child of the top-level "xml" elements; other top-level elements are passed
// over, and the reader ends past the last one. visit moves past the child it stands on.
template <class TVisit>
void ForEachVmlElement(TXmlReader& xml, TVisit&& visit) {
  if (!xml.NextTag()) return;
  for (;;) {
    if (xml.LocalNameUtf8() != "xml") xml.SkipElement();
    else if (EnterDrawingElement(xml))
      while (InDrawingChild(xml)) visit();
    if (xml.Eof() || xml.IsEndTag()) break;
  }
}

constexpr std::pair<std::u16string_view, int32_t> kObjectTypes[] = {
    {u"Button", 7}, {u"Checkbox", 11}, {u"Radio", 12}, {u"Label", 14}, {u"Spin", 16},
    {u"Scroll", 17}, {u"List", 18},    {u"GBox", 19},  {u"Drop", 20},  {u"Note", kVmlNoteObject}};

// A VML boolean attribute; the default when it is missing.
bool VmlBoolAttribute(TXmlReader& xml, std::string_view name, bool defaultValue) {
  return xml.HasAttribute(name) ? VmlBoolText(xml.GetAttribute(std::u16string(name.begin(), name.end()))) : defaultValue;
}

// The number of an alignment text; the fallback ("Left", "Top") for any other.
int32_t Alignment(std::u16string_view text, std::initializer_list<std::pair<std::u16string_view, int32_t>> table,
                  int32_t fallback) {
  for (const auto& [name, value] : table)
    if (text == name) return value;
  return fallback;
}

// The fill of a colour attribute as a solid fill, none when the attribute names no colour.
IFillStyle VmlSolidFill(std::u16string_view text, IColorContext* workbook, int64_t& option) {
  TDrawingColor color;
  if (!ReadVmlColor(text, workbook, color)) return nullptr;
  option = VmlColorToOption(color, workbook);
  return CreateSolidFill(color);
}

class TVmlShapeReader {
 public:
  TVmlShapeReader(TXmlReader& xml, IRowColSize* sizes, IColorContext* workbook, const TVxlFormat& baseFormat)
      : xml_(xml), sizes_(sizes), workbook_(workbook), baseFormat_(baseFormat) {}

  TVmlShape Read();

 private:
  void ReadClientData(TVmlShape& shape);
  void ReadClientDataChild(TVmlShape& shape, std::string_view name);
  void ReadTextBox(TObjectProperties& properties);
  TComboBoxProperties& ListProperties(TObjectProperties& properties);
  TSpinProperties& SpinProperties(TObjectProperties& properties);
  std::u16string ElementText() { return xml_.ReadElementText(); }
  int32_t ElementInt() { return StrToIntPlain(TrimVml(ElementText())); }
  bool ElementBool() { return VmlBoolElementText(ElementText()); }
  void PlaceAnchor(TVmlShape& shape);

  TXmlReader& xml_;
  IRowColSize* sizes_;
  IColorContext* workbook_;
  const TVxlFormat& baseFormat_;
  int32_t anchorType_ = 0;
  std::u16string anchorText_;
  bool spinRead_ = false;
};

TVmlShape TVmlShapeReader::Read() {
  TVmlShape shape;
  auto properties = std::make_shared<TObjectProperties>(TClientAnchor(), u"");
  properties->TextProperties = TObjectTextProperties::CreateDefault(true);
  properties->SetLockAspectRatio(false);
  // Until "x:NoThreeD", "x:AutoFill" and "x:AutoLine" say otherwise.
  properties->Shading3D = true;
  properties->SetAutoFill(true);
  properties->SetAutoLine(true);
  shape.Properties = properties;
  if (xml_.GetNamespaceUri() == kVmlNamespace) shape.ShapeType = VmlBoxShapeType(xml_.LocalNameUtf8());
  if (shape.ShapeType == kVmlRoundRectangle) shape.Adjust = VmlArcSizeToAdjust(xml_.GetAttribute(u"arcsize"));
  // An id that only numbers the shape is no name the user gave it.
  if (const std::u16string id = xml_.GetAttribute(u"id"); VmlShapeIdNumber(id) == 0) properties->SetShapeName(id);
  properties->SetAltText(xml_.GetAttribute(u"alt"));
  shape.Filled = VmlBoolAttribute(xml_, "filled", true);
  shape.Stroked = VmlBoolAttribute(xml_, "stroked", true);
  properties->Fill = CreateShapeFill(shape.Filled, VmlSolidFill(xml_.GetAttribute(u"fillcolor"), workbook_, shape.FillColor));
  IFillStyle line = VmlSolidFill(xml_.GetAttribute(u"strokecolor"), workbook_, shape.LineColor);
  properties->Line = CreateShapeLine(shape.Stroked, line ? CreateLineStyle(line) : nullptr);
  properties->Hidden = VmlStyleValue(xml_.GetAttribute(u"style"), u"visibility") == u"hidden";
  if (!EnterDrawingElement(xml_)) return shape;
  while (InDrawingChild(xml_)) {
    if (IsElement(xml_, kVmlExcelNamespace, "ClientData")) {
      ReadClientData(shape);
    } else if (IsElement(xml_, kVmlOfficeNamespace, "lock")) {
      properties->SetLockAspectRatio(VmlBoolAttribute(xml_, "aspectratio", properties->GetLockAspectRatio()));
      xml_.SkipElement();
    } else if (IsElement(xml_, kVmlNamespace, "textbox")) {
      ReadTextBox(*properties);
    } else {
      xml_.SkipElement();
    }
  }
  return shape;
}

// The client data of a kind the engine has no object for (an ActiveX control's or embedded object's
// picture) is read too: its place is kept with its markup.
void TVmlShapeReader::ReadClientData(TVmlShape& shape) {
  shape.ObjectType = VmlObjectType(xml_.GetAttribute(u"ObjectType"));
  if (!EnterDrawingElement(xml_)) return;
  while (InDrawingChild(xml_)) {
    if (xml_.GetNamespaceUri() != kVmlExcelNamespace) {
      xml_.SkipElement();
      continue;
    }
    ReadClientDataChild(shape, xml_.LocalNameUtf8());
    PlaceAnchor(shape);
  }
}

void TVmlShapeReader::ReadClientDataChild(TVmlShape& shape, std::string_view name) {
  TObjectProperties& properties = *shape.Properties;
  if (name == "Anchor") anchorText_ = ElementText();
  else if (name == "AutoFill") properties.SetAutoFill(ElementBool());
  else if (name == "AutoLine") properties.SetAutoLine(ElementBool());
  else if (name == "DefaultSize") properties.SetDefaultSize(ElementBool());
  else if (name == "Disabled") properties.SetDisabled(ElementBool());
  else if (name == "Locked") properties.SetLocked(ElementBool());
  else if (name == "PrintObject") properties.SetPrint(ElementBool());
  else if (name == "LockText") properties.TextProperties->LockText = ElementBool();
  else if (name == "NoThreeD" || name == "NoThreeD2") properties.Shading3D = !ElementBool();
  // The two flags say what the object does not do: present, it keeps its size (2), or its place too (3).
  else if (name == "MoveWithCells") anchorType_ = ElementBool() ? 3 : anchorType_;
  else if (name == "SizeWithCells") anchorType_ = ElementBool() ? (anchorType_ == 0 ? 2 : 3) : anchorType_;
  else if (name == "Checked") {
    const int32_t state = ElementInt();
    if (state == 1 || state == 2) properties.CheckState = state;
  } else if (name == "Row") shape.Row = ElementInt();
  else if (name == "Column") shape.Col = ElementInt();
  else if (name == "FmlaLink") properties.LinkedCell = ElementText();
  else if (name == "FmlaMacro") properties.SetMacro(ElementText());
  else if (name == "FmlaRange") ListProperties(properties).InputRange = ElementText();
  else if (name == "DropLines") ListProperties(properties).DropLines = ElementInt();
  else if (name == "Sel") ListProperties(properties).SelectedIndex = ElementInt();
  else if (name == "SelType") {
    const std::u16string text = ElementText();
    ListProperties(properties).SelectionType = text == u"Multi" ? 1 : text == u"Extend" ? 2 : 0;
  } else if (name == "Val") {
    SpinProperties(properties);
    shape.SpinValue = ElementInt();
  } else if (name == "Min") SpinProperties(properties).Min = ElementInt();
  else if (name == "Max") SpinProperties(properties).Max = ElementInt();
  else if (name == "Inc") SpinProperties(properties).Incr = ElementInt();
  else if (name == "Page") SpinProperties(properties).Page = ElementInt();
  else if (name == "Dx") SpinProperties(properties).Width = ElementInt();
  else if (name == "FirstButton") shape.FirstButton = ElementBool();
  else if (name == "TextHAlign")
    properties.TextProperties->HorizontalAlignment =
        Alignment(ElementText(), {{u"Center", 2}, {u"Right", 3}, {u"Justify", 5}, {u"Distributed", 7}}, 1);
  else if (name == "TextVAlign")
    properties.TextProperties->VerticalAlignment =
        Alignment(ElementText(), {{u"Center", 1}, {u"Bottom", 2}, {u"Justify", 3}, {u"Distributed", 4}}, 0);
  else xml_.SkipElement();
}

TComboBoxProperties& TVmlShapeReader::ListProperties(TObjectProperties& properties) {
  if (!properties.ComboBox) properties.ComboBox = std::make_shared<TComboBoxProperties>();
  return *properties.ComboBox;
}

// The scroll settings start from zeros with the default width when the first of them is read.
TSpinProperties& TVmlShapeReader::SpinProperties(TObjectProperties& properties) {
  if (!spinRead_) properties.Spin = InitSpinProperties();
  spinRead_ = true;
  return properties.Spin;
}

// The anchor from the eight numbers of "x:Anchor" (0-based columns and rows, offsets in pixels),
// with the anchor type the flags read so far give.
void TVmlShapeReader::PlaceAnchor(TVmlShape& shape) {
  if (anchorText_.empty()) return;
  int32_t parts[8];
  if (!VmlAnchorParts(anchorText_, parts)) return;
  shape.HasAnchorPixels = true;
  std::copy(std::begin(parts), std::end(parts), shape.AnchorPixels);
  shape.Properties->SetAnchor(TClientAnchor::FromPixelsWithFile(anchorType_, VmlAnchorCorners(parts), sizes_));
}

void TVmlShapeReader::ReadTextBox(TObjectProperties& properties) {
  const std::u16string style = xml_.GetAttribute(u"style");
  if (VmlStyleValue(style, u"layout-flow") == u"vertical") {
    const std::u16string direction = VmlStyleValue(style, u"mso-layout-flow-alt");
    properties.TextProperties->TextRotation = direction == u"bottom-to-top" ? 1 : direction == u"top-to-bottom" ? 3 : 2;
  }
  properties.AutoSize = VmlBoolText(VmlStyleValue(style, u"mso-fit-shape-to-text"));
  if (xml_.IsEmptyElement()) {
    xml_.NextTag();
    return;
  }
  const std::u16string html = xml_.ReadInnerXml();
  xml_.NextTag();
  if (TrimVml(html).empty()) return;
  const TRichString text = TRichString::FromHtmlEx(html, baseFormat_, true, workbook_);
  if (!text.Value.empty()) properties.Text = TDrawingRichString::FromRichStringDefault(text, nullptr);
}

// A shape read from its own markup, with its number; false for markup without a tag.
bool ReadOneShape(std::u16string_view markup, IRowColSize* sizes, IColorContext* workbook,
                  const TVxlFormat& baseFormat, TVmlShape& shape) {
  const std::string bytes = ToUtf8(markup);
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  TXmlReader xml(stream);
  if (!xml.NextTag()) return false;
  shape = TVmlShapeReader(xml, sizes, workbook, baseFormat).Read();
  shape.Number = VmlShapeNumber(markup);
  return true;
}

// A box of another element than "v:shape" (Excel writes a "v:roundrect" when the user changed the
// box's outline) is a note as a text shape is: read into the table of its cell, not kept besides.
// False for an element that is no note, whose markup stays as read; one whose content does not
// read is kept so too, as it was before it was looked into.
bool ReadNoteBoxMarkup(std::u16string_view markup, IRowColSize* sizes, IColorContext* workbook,
                       const TVxlFormat& baseFormat, TVmlDrawing& drawing) {
  if (markup.find(u"Note") == std::u16string_view::npos) return false;
  TVmlShape shape;
  try {
    if (!ReadOneShape(markup, sizes, workbook, baseFormat, shape) || shape.ObjectType != kVmlNoteObject) return false;
  } catch (const EVexiloException&) {
    return false;
  } catch (const EPlatformError&) {
    return false;
  }
  if (shape.Row >= 0 && shape.Col >= 0) drawing.Notes[{shape.Row, shape.Col}] = std::move(shape);
  return true;
}

// A shape read from its own markup: a note goes into the table of its cell, a control with an
// anchor into the list of controls; the markup of any other shape is kept.
void ReadShapeMarkup(std::u16string& markup, IRowColSize* sizes, IColorContext* workbook,
                     const TVxlFormat& baseFormat, TVmlDrawing& drawing) {
  TVmlShape shape;
  if (!ReadOneShape(markup, sizes, workbook, baseFormat, shape)) return;
  if (shape.ObjectType == kVmlNoteObject) {
    if (shape.Row >= 0 && shape.Col >= 0) drawing.Notes[{shape.Row, shape.Col}] = std::move(shape);
    return;
  }
  // A control without a place on the sheet has nowhere to go.
  if (shape.ObjectType >= 0) {
    if (shape.Properties->GetAnchor().HasValue()) drawing.Controls.push_back(std::move(shape));
    return;
  }
  drawing.KeptXml.push_back(std::move(markup));
  drawing.KeptShapes = true;
}

}  // namespace

int32_t VmlBoxShapeType(std::string_view element) {
  static constexpr std::pair<std::string_view, int32_t> kBoxes[] = {
      {"shape", kVmlTextBoxShape}, {"rect", 1}, {"roundrect", kVmlRoundRectangle}, {"oval", 3}};
  for (const auto& [name, type] : kBoxes)
    if (element == name) return type;
  return 0;
}

std::u16string_view VmlBoxElement(int32_t shapeType) {
  switch (shapeType) {
    case 1: return u"rect";
    case kVmlRoundRectangle: return u"roundrect";
    case 3: return u"oval";
    default: return u"shape";
  }
}

int32_t VmlArcSizeToAdjust(std::u16string_view text) {
  constexpr double kDefault = 0.2;
  text = TrimVml(text);
  double fraction = kDefault;
  if (text.size() > 1 && (text.back() == u'f' || text.back() == u'%')) {
    double number = 0;
    if (TryStrToFloatMode(TrimVml(text.substr(0, text.size() - 1)), 0, number))
      fraction = text.back() == u'f' ? number / 65536 : number / 100;
  } else if (double number = 0; !text.empty() && TryStrToFloatMode(text, 0, number)) {
    fraction = number;
  }
  if (!std::isfinite(fraction)) fraction = kDefault;
  return int32_t(std::lround(std::clamp(fraction, 0.0, 0.5) * 21600));
}

int32_t VmlObjectType(std::u16string_view text) {
  for (const auto& [name, type] : kObjectTypes)
    if (text == name) return type;
  return -1;
}

std::u16string_view VmlObjectTypeText(int32_t objectType) {
  for (const auto& [name, type] : kObjectTypes)
    if (type == objectType) return name;
  return {};
}

bool VmlBoolText(std::u16string_view text) {
  return text == u"t" || text == u"T" || text == u"true" || text == u"True";
}

bool VmlBoolElementText(std::u16string_view text) {
  const std::u16string_view trimmed = TrimVml(text);
  return !(trimmed == u"false" || trimmed == u"f" || trimmed == u"False");
}

bool IsVmlStyleName(std::u16string_view name, std::u16string_view key) {
  // Style property names are CSS's, whose letter case does not count ("MARGIN-TOP" is margin-top).
  return name.size() == key.size() && UpperCaseAscii(name) == UpperCaseAscii(key);
}

std::u16string VmlStyleValue(std::u16string_view style, std::u16string_view key) {
  while (!style.empty()) {
    const size_t end = style.find(u';');
    const std::u16string_view entry = style.substr(0, end);
    style = end == std::u16string_view::npos ? std::u16string_view() : style.substr(end + 1);
    const size_t colon = entry.find(u':');
    if (colon == std::u16string_view::npos) continue;
    const std::u16string_view name = TrimVml(entry.substr(0, colon)), value = TrimVml(entry.substr(colon + 1));
    if (!name.empty() && !value.empty() && IsVmlStyleName(name, key)) return std::u16string(value);
  }
  return {};
}

bool ReadVmlColor(std::u16string_view text, IColorContext* workbook, TDrawingColor& color) {
  const size_t open = text.find(u'[');
  if (open == std::u16string_view::npos || open == 0) {
    const TUIColor html = ParseHtmlColor(TrimVml(text));
    if (html.IsEmpty()) return false;
    color = TDrawingColor::FromUIColor(html);
    return true;
  }
  const size_t close = text.find(u']', open);
  if (close == std::u16string_view::npos) return false;
  // "#rrggbb [n]": the colour stands before the index, which only says where it came from.
  if (TrimVml(text).front() == u'#') return ReadVmlColor(TrimVml(text.substr(0, open)), workbook, color);
  int32_t index = 0;
  if (!TryStrToIntPlain(TrimVml(text.substr(open + 1, close - open - 1)), index) || index < 0) return false;
  if (index < VmlOption::FirstSystemColorIndex) {
    if (workbook == nullptr || index == 0) return false;
    color = TDrawingColor::FromUIColor(workbook->GetColorPalette(index));
    return true;
  }
  const TSystemColor system = SystemColorFromWinIndex(index - VmlOption::FirstSystemColorIndex);
  if (system == 0) return false;
  color = TDrawingColor::FromSystem(system);
  return true;
}

int64_t VmlColorToOption(const TDrawingColor& color, IColorContext* workbook) {
  if (color.Kind() == TDrawingColorType::System)
    return VmlOption::SystemColorFlag | (SystemColorToWinIndex(color.System()) + VmlOption::FirstSystemColorIndex);
  const TUIColor rgb = color.ToUIColor(workbook);
  return int64_t(rgb.R()) | (int64_t(rgb.G()) << 8) | (int64_t(rgb.B()) << 16);
}

bool VmlLengthInPixels(std::u16string_view text, double& pixels) {
  text = TrimVml(text);
  if (text.size() <= 2) return false;
  static constexpr std::pair<std::u16string_view, double> kUnits[] = {
      {u"px", 1}, {u"pt", 96.0 / 72}, {u"pc", 12 * 96.0 / 72}, {u"in", 96}, {u"cm", 96 / 2.54}, {u"mm", 96 / 25.4}};
  const std::u16string_view unit = text.substr(text.size() - 2);
  double number = 0;
  if (!TryStrToFloatMode(TrimVml(text.substr(0, text.size() - 2)), 0, number)) return false;
  for (const auto& [name, factor] : kUnits) {
    if (unit != name) continue;
    pixels = number * factor;
    return std::isfinite(pixels);
  }
  return false;
}

namespace {

// A VML point "x,y" as two lengths in pixels (0 for a part that is no length).
std::pair<double, double> VmlPoint(std::u16string_view text) {
  const size_t comma = text.find(u',');
  double x = 0, y = 0;
  VmlLengthInPixels(text.substr(0, comma), x);
  if (comma != std::u16string_view::npos) VmlLengthInPixels(text.substr(comma + 1), y);
  return {x, y};
}

}  // namespace

bool VmlStyleLengthInPixels(std::u16string_view text, double& pixels) {
  if (VmlLengthInPixels(text, pixels)) return true;
  // A number without a unit is a length in pixels, VML's unit for the lengths of a style. A
  // percentage is of the shape's container, not of the sheet: no place in rows or columns gives
  // it, so such a length is kept as written (false).
  text = TrimVml(text);
  double number = 0;
  if (text.empty() || !TryStrToFloatMode(text, 0, number) || !std::isfinite(number)) return false;
  pixels = number;
  return true;
}

int64_t VmlLengthToPixels(std::u16string_view text) {
  double number = 0;
  if (!VmlLengthInPixels(text, number)) return 0;
  const double pixels = std::trunc(number);
  if (pixels >= 9.2e18) return INT64_MAX;
  if (pixels <= -9.2e18) return INT64_MIN;
  return int64_t(pixels);
}

bool ReadVmlLine(std::u16string_view markup, IColorContext* workbook, TVmlLine& line) {
  const std::string bytes = ToUtf8(markup);
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  try {
    TXmlReader xml(stream);
    if (!xml.NextTag() || !IsElement(xml, kVmlNamespace, "line")) return false;
    const auto [fromX, fromY] = VmlPoint(xml.GetAttribute(u"from"));
    const auto [toX, toY] = VmlPoint(xml.GetAttribute(u"to"));
    line.FlipH = toX < fromX;
    line.FlipV = toY < fromY;
    line.Stroked = VmlBoolAttribute(xml, "stroked", true);
    line.HasColor = ReadVmlColor(xml.GetAttribute(u"strokecolor"), workbook, line.Color);
    if (double weight = 0; VmlLengthInPixels(xml.GetAttribute(u"strokeweight"), weight) && weight >= 0)
      line.WeightEmu = int64_t(std::min(std::round(weight * 9525), 2e9));
    bool placed = false;
    while (!placed && xml.NextTag())
      if (!xml.IsEndTag() && IsElement(xml, kVmlExcelNamespace, "Anchor"))
        placed = VmlAnchorParts(xml.ReadElementText(), line.Anchor);
    return placed;
  } catch (const EVexiloException&) {
    return false;  // markup kept as read that is no XML draws nothing
  }
}

int32_t VmlFixedValue(std::u16string_view text, int32_t defaultValue) {
  text = TrimVml(text);
  if (text.empty()) return defaultValue;
  if (text.back() == u'f') {
    int32_t value = 0;
    return TryStrToIntPlain(text.substr(0, text.size() - 1), value) ? value : defaultValue;
  }
  double number = 0;
  if (!TryStrToFloatMode(text, 0, number)) return defaultValue;
  const double fixed = std::trunc(number * 65536);
  return int32_t(std::clamp(fixed, double(INT32_MIN), double(INT32_MAX)));
}

std::vector<TVmlShape> ReadVmlShapesIn(std::u16string_view markup, IRowColSize* sizes, IColorContext* workbook,
                                       const TVxlFormat& baseFormat) {
  std::vector<TVmlShape> shapes;
  const std::string bytes = ToUtf8(markup);
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  TXmlReader xml(stream);
  bool more = xml.NextTag();
  while (more) {
    if (xml.IsEndTag() || !IsElement(xml, kVmlNamespace, "shape")) {
      more = xml.NextTag();
      continue;
    }
    const std::u16string shape = xml.ReadOuterXml();  // moves on to the next tag
    more = !xml.Eof() || xml.IsEndTag();
    TVmlShape read;
    if (ReadOneShape(shape, sizes, workbook, baseFormat, read)) shapes.push_back(std::move(read));
  }
  return shapes;
}

TVmlDrawing ReadVmlDrawing(TStream& part, IRowColSize* sizes, IColorContext* workbook, const TVxlFormat& baseFormat) {
  TVmlDrawing drawing;
  TXmlReader xml(part);
  ForEachVmlElement(xml, [&] {
    const bool isShape = IsElement(xml, kVmlNamespace, "shape");
    // The other drawn elements (a line, a rectangle, an oval, a group of them) are shapes the user
    // drew too: kept as read. Shape types and the layout only describe shapes.
    const std::string_view name = xml.LocalNameUtf8();
    const bool drawn = !isShape && name != "shapetype" && name != "shapelayout";
    std::u16string markup = xml.ReadOuterXml();
    if (isShape) {
      ReadShapeMarkup(markup, sizes, workbook, baseFormat, drawing);
      return;
    }
    if (drawn && ReadNoteBoxMarkup(markup, sizes, workbook, baseFormat, drawing)) return;
    drawing.KeptXml.push_back(std::move(markup));
    drawing.KeptShapes = drawing.KeptShapes || drawn;
  });
  return drawing;
}

}  // namespace Vexilo

namespace Vexilo {

namespace {

// The place a header or footer picture's shape id names: "LH", "CH", "RH", "LF", "CF" or "RF",
// followed by nothing (all pages), "FIRST" or "EVEN". False for any other id.
bool HeaderImagePlace(std::u16string_view id, int32_t& section, int32_t& pageKind) {
  static constexpr std::u16string_view kSections[] = {u"LH", u"CH", u"RH", u"LF", u"CF", u"RF"};
  if (id.size() < 2) return false;
  const std::u16string_view rest = id.substr(2);
  if (rest.empty()) pageKind = 0;
  else if (rest == u"FIRST") pageKind = 1;
  else if (rest == u"EVEN") pageKind = 2;
  else return false;
  for (section = 0; section < 6; ++section)
    if (id.substr(0, 2) == kSections[section]) return true;
  return false;
}

void ReadImageData(TXmlReader& xml, IColorContext* workbook, TVmlHeaderImage& image) {
  THeaderOrFooterImageProperties& properties = *image.Properties;
  image.RelationshipId = xml.GetAttributeNs(u"relid", kVmlOfficeNamespace);
  properties.SetFileName(xml.GetAttributeNs(u"title", kVmlOfficeNamespace));
  const auto fixed = [&](const char16_t* name, int32_t defaultValue) {
    return VmlFixedValue(xml.GetAttribute(name), defaultValue);
  };
  properties.SetCropArea(InitCropArea(fixed(u"croptop", 0), fixed(u"cropbottom", 0), fixed(u"cropleft", 0),
                                      fixed(u"cropright", 0)));
  properties.SetBrightness(fixed(u"blacklevel", 0));
  properties.SetContrast(fixed(u"gain", 65536));
  properties.SetGamma(fixed(u"gamma", 0));
  properties.SetGrayscale(VmlBoolText(xml.GetAttribute(u"grayscale")));
  properties.SetBiLevel(VmlBoolText(xml.GetAttribute(u"bilevel")));
  TDrawingColor key;
  if (ReadVmlColor(xml.GetAttribute(u"chromakey"), workbook, key))
    properties.SetTransparentColor(VmlColorToOption(key, workbook));
  xml.SkipElement();
}

// One picture shape; false for a shape whose id names no place.
bool ReadHeaderImageShape(TXmlReader& xml, IColorContext* workbook, TVmlHeaderImage& image) {
  if (!HeaderImagePlace(xml.GetAttribute(u"id"), image.Section, image.PageKind)) {
    xml.SkipElement();
    return false;
  }
  image.Properties = CreateHeaderOrFooterImageProperties();
  const std::u16string style = xml.GetAttribute(u"style");
  // A negative width or height is no size (CSS refuses one): the picture has none in that direction.
  // The binary anchor holds 32 bits, which a larger length would wrap.
  const auto size = [&](std::u16string_view key) {
    double pixels = 0;
    if (!VmlStyleLengthInPixels(VmlStyleValue(style, key), pixels)) return int64_t(0);
    return int64_t(std::clamp(std::trunc(pixels), 0.0, double(INT32_MAX)));
  };
  image.Properties->SetAnchor(InitObjectExtent(size(u"width"), size(u"height")));
  const std::u16string relative = xml.GetAttributeNs(u"preferrelative", kVmlOfficeNamespace);
  image.Properties->SetPreferRelativeResize(relative.empty() || VmlBoolText(relative));
  image.Properties->SetLockAspectRatio(true);
  if (!EnterDrawingElement(xml)) return true;
  while (InDrawingChild(xml)) {
    if (IsElement(xml, kVmlOfficeNamespace, "lock")) {
      image.Properties->SetLockAspectRatio(VmlBoolAttribute(xml, "aspectratio", true));
      xml.SkipElement();
    } else if (IsElement(xml, kVmlNamespace, "imagedata")) {
      ReadImageData(xml, workbook, image);
    } else {
      xml.SkipElement();
    }
  }
  return true;
}

}  // namespace

std::vector<TVmlHeaderImage> ReadVmlHeaderImages(TStream& part, IColorContext* workbook) {
  std::vector<TVmlHeaderImage> images;
  TXmlReader xml(part);
  ForEachVmlElement(xml, [&] {
    TVmlHeaderImage image;
    if (!IsElement(xml, kVmlNamespace, "shape")) xml.SkipElement();
    else if (ReadHeaderImageShape(xml, workbook, image)) images.push_back(std::move(image));
  });
  return images;
}

TPixelCorners VmlAnchorCorners(const int32_t (&parts)[8]) {
  return {.Row1 = parts[2] + 1,
          .RowOffset1 = double(parts[3]),
          .Col1 = parts[0] + 1,
          .ColOffset1 = double(parts[1]),
          .Row2 = parts[6] + 1,
          .RowOffset2 = double(parts[7]),
          .Col2 = parts[4] + 1,
          .ColOffset2 = double(parts[5])};
}

bool VmlAnchorParts(std::u16string_view text, int32_t (&parts)[8]) {
  size_t count = 0, start = 0;
  for (;;) {
    const size_t comma = text.find(u',', start);
    const std::u16string_view part = text.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start);
    if (count == 8) return false;
    parts[count++] = StrToIntPlain(TrimVml(part));
    if (comma == std::u16string_view::npos) break;
    start = comma + 1;
  }
  return count == 8;
}

}  // namespace Vexilo
