// The legacy VML drawings of a sheet. The drawing of its comments and form controls holds one text
// shape per comment box (type 202) and per control (type 201), each with its look, its text box and
// the "x:ClientData" that says what the object is, where it stands and how it behaves; the shapes of
// other kinds read from a package follow as they were read. The drawing of its header and footer
// pictures holds one picture shape per picture, named after the place it fills, with its picture
// related from the drawing as a media part.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <tuple>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>

#include "Core/base/Utf.h"
#include "Core/cells/HtmlRichText.h"
#include "Core/cells/RichString.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/ComboBoxProperties.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/DrawingObjectNames.h"
#include "Core/graphics/PictureData.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherHeaderAnchorRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxEmbeddedObjects.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kVml = kVmlNamespace, kOffice = kVmlOfficeNamespace, kExcel = kVmlExcelNamespace;

constexpr int64_t kCommentFill = 0xE1FFFF;  // red 255, green 255, blue 225
// The Windows system colours a system colour without a name falls back to: comment fills
// (infoBackground), control fills (window) and control lines (windowText).
constexpr int32_t kInfoBackgroundIndex = 24, kWindowIndex = 5, kWindowTextIndex = 8;
constexpr int32_t kGeometryFlags = 0x17F;
// A rounded rectangle's rounding option and its default (a sixth of the shorter side).
constexpr int32_t kAdjustValue = 327, kRoundRectangleAdjust = 3600;

std::u16string VmlNumber(int64_t value) { return IntToStrMode(value, 0); }

// A colour option as VML writes it: "name [index]" for a system colour (the fallback for one the
// engine does not know), "#rrggbb" or an HTML colour name otherwise; empty for none.
std::u16string VmlColorText(const TShapeOptionList& options, int32_t option, int64_t defaultValue,
                            int32_t fallbackIndex) {
  const int64_t value = options.GetInt64(option, defaultValue);
  if (value < 0 || value >= 0xFFFFFFFF) return {};
  if (value & VmlOption::SystemColorFlag) {
    int32_t index = int32_t(value & 0xFF) - VmlOption::FirstSystemColorIndex;
    TSystemColor system = SystemColorFromWinIndex(index);
    if (system == 0 && fallbackIndex >= 0) system = SystemColorFromWinIndex(index = fallbackIndex);
    const std::u16string name = system == 0 ? std::u16string() : SystemColorName(system);
    return name.empty() ? name : name + u" [" + VmlNumber(index + VmlOption::FirstSystemColorIndex) + u"]";
  }
  return HtmlColorName(TUIColor::FromRgb(uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF), uint8_t((value >> 16) & 0xFF)));
}

void VmlAttribute(TXmlWriter& xml, std::u16string_view name, std::u16string_view value) {
  if (!value.empty()) xml.WriteAttribute(name, value);
}

void VmlElement(TXmlWriter& xml, std::u16string_view prefix, std::u16string_view name, std::u16string_view namespaceUri,
             std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> attributes) {
  xml.WriteStartElementPrefixed(prefix, name, namespaceUri);
  for (const auto& [attribute, value] : attributes) {
    const size_t colon = attribute.find(u':');
    if (colon == std::u16string_view::npos) xml.WriteAttribute(attribute, value);
    else if (attribute.substr(0, colon) == u"o") xml.WriteAttributePrefixed(u"o", attribute.substr(colon + 1), kOffice, value);
    else xml.WriteAttributePrefixed(u"v", attribute.substr(colon + 1), kVml, value);
  }
  xml.WriteEndElement();
}

// "x:" elements: an empty one, or one with a text.
void ExcelElement(TXmlWriter& xml, std::u16string_view name, std::u16string_view text = {}) {
  xml.WriteStartElementPrefixed(u"x", name, kExcel);
  if (!text.empty()) xml.WriteString(text, false);
  xml.WriteEndElement();
}

std::u16string_view VmlFlag(bool value) { return value ? u"t" : u"f"; }

// Where an object stands as "x:Anchor" orders it: column, offset, row, offset of each corner;
// columns and rows 0-based, offsets in pixels.
using TVmlPixels = std::array<int32_t, 8>;

TVmlPixels AnchorPixels(const TClientAnchor& anchor, IRowColSize& sizes) {
  return {anchor.Col1 - 1, anchor.CalcDx1Pixels(sizes), anchor.Row1 - 1, anchor.CalcDy1Pixels(sizes),
          anchor.Col2 - 1, anchor.CalcDx2Pixels(sizes), anchor.Row2 - 1, anchor.CalcDy2Pixels(sizes)};
}

// The numbers an object's place was read from while its anchor stays as they gave it (see
// TEscherImageAnchorRecord::SetVmlPlace); none otherwise.
std::optional<TVmlPixels> PlaceAsRead(const TEscherBaseClientAnchorRecord* record) {
  int32_t read[8];
  const auto* image = dynamic_cast<const TEscherImageAnchorRecord*>(record);
  if (!image || !image->VmlPlaceAsRead(read)) return std::nullopt;
  return std::to_array(read);
}

std::u16string VmlAnchorText(const TVmlPixels& pixels) {
  std::u16string text;
  for (const int32_t number : pixels) text += (text.empty() ? u"" : u", ") + VmlNumber(number);
  return text;
}

std::u16string VmlAnchorText(const TClientAnchor& anchor, IRowColSize& sizes) {
  return VmlAnchorText(AnchorPixels(anchor, sizes));
}

// What a form control adds to its "x:ClientData", taken from its OBJ record; formulas as the file
// stores them.
struct TVmlControlData {
  int32_t CheckState = -1;  // check boxes and option buttons
  std::u16string Link, Range, Macro;
  bool HasSpin = false;
  int32_t SpinValue = 0;
  TSpinProperties Spin;
  bool HasList = false;
  TComboBoxProperties List;
  bool Shading3D = false;
  bool FirstButton = false;
};

// A control's data from its OBJ, the formulas as the file stores them (formula gives the text of a
// sub-record's formula).
TVmlControlData ControlDataOf(const TMsObj& obj, const std::function<std::u16string(uint16_t)>& formula) {
  const TObjRecord& record = *obj.Record();
  const int32_t type = obj.GetObjType();
  TVmlControlData control;
  if (type == 11 || type == 12) control.CheckState = record.GetCheckState();
  control.Link = formula(obj.GetLinkFt());
  control.Range = formula(kFtLbsData);
  control.Macro = formula(kFtMacro);
  control.HasSpin = obj.HasSpinProperties();
  control.Spin = obj.GetSpinProperties();
  control.SpinValue = obj.GetSpinValue();
  control.HasList = obj.GetComboBoxProperties(control.List);
  control.Shading3D = record.GetShading3D();
  control.FirstButton = type == 12 && obj.GetFirstInGroup();
  return control;
}

// What a VML text shape is written from: a comment's box or a form control.
struct TVmlTextShape {
  int32_t ObjectType = kVmlNoteObject;
  std::u16string Name;
  int64_t Number = 0;  // written as "o:spid" when not 0
  IShapeOptionList Options;
  TClientAnchor Anchor;
  std::optional<TVmlPixels> AnchorAsRead;  // the numbers the anchor was read from, while it stays so
  TCommentObjectFlags Flags;
  bool HasTextBox = false;
  TObjectTextProperties TextBox{true, 1, 0, 0};
  std::u16string TextHtml;     // a control's caption as HTML; a comment's text is in the comments part
  int32_t Row = -1, Col = -1;  // a comment's cell
  int32_t ShapeType = kVmlTextBoxShape;  // a comment box's outline
  bool HiddenByDefault = false;  // hidden unless its options say otherwise
  const TVmlControlData* Control = nullptr;
};

// The "x:ClientData": how the object follows the cells, where it stands (columns and rows 0-based,
// offsets in pixels), its object flags, a control's state and formulas, the text alignment and a
// comment's cell.
void WriteVmlClientData(TXmlWriter& xml, const TVmlTextShape& shape, IRowColSize& sizes) {
  xml.WriteStartElementPrefixed(u"x", u"ClientData", kExcel);
  xml.WriteAttribute(u"ObjectType", VmlObjectTypeText(shape.ObjectType));
  const TClientAnchor& anchor = shape.Anchor;
  if (anchor.HasValue()) {
    if (anchor.AnchorType != 0 && anchor.AnchorType != 2) ExcelElement(xml, u"MoveWithCells");
    if (anchor.AnchorType != 0) ExcelElement(xml, u"SizeWithCells");
    ExcelElement(xml, u"Anchor", shape.AnchorAsRead ? VmlAnchorText(*shape.AnchorAsRead) : VmlAnchorText(anchor, sizes));
  }
  const TCommentObjectFlags& flags = shape.Flags;
  if (!flags.Locked) ExcelElement(xml, u"Locked", u"False");
  if (flags.DefaultSize) ExcelElement(xml, u"DefaultSize");
  if (!flags.Print) ExcelElement(xml, u"PrintObject", u"False");
  if (flags.Disabled) ExcelElement(xml, u"Disabled");
  if (!flags.AutoFill) ExcelElement(xml, u"AutoFill", u"False");
  if (!flags.AutoLine) ExcelElement(xml, u"AutoLine", u"False");
  if (const TVmlControlData* control = shape.Control) {
    if (control->CheckState >= 0) ExcelElement(xml, u"Checked", VmlNumber(control->CheckState));
    if (!control->Link.empty()) ExcelElement(xml, u"FmlaLink", control->Link);
    if (control->HasSpin) {
      const TSpinProperties& spin = control->Spin;
      for (const auto& [name, value] : {std::pair<std::u16string_view, int32_t>{u"Val", control->SpinValue},
                                        {u"Min", spin.Min}, {u"Max", spin.Max}, {u"Inc", spin.Incr},
                                        {u"Page", spin.Page}, {u"Dx", spin.Width}})
        ExcelElement(xml, name, VmlNumber(value));
    }
    if (!control->Range.empty()) ExcelElement(xml, u"FmlaRange", control->Range);
    if (control->HasList) {
      ExcelElement(xml, u"Sel", VmlNumber(control->List.SelectedIndex));
      if (control->List.DropLines > 0) ExcelElement(xml, u"DropLines", VmlNumber(control->List.DropLines));
      const int32_t type = control->List.SelectionType;
      if (type != 0) ExcelElement(xml, u"SelType", type == 1 ? u"Multi" : type == 2 ? u"Extend" : u"Single");
    }
    if (!control->Macro.empty()) ExcelElement(xml, u"FmlaMacro", control->Macro);
    if (!control->Shading3D) ExcelElement(xml, shape.ObjectType == 18 || shape.ObjectType == 20 ? u"NoThreeD2" : u"NoThreeD");
    // Marks the button that opens its group, as the flag of its OBJ says.
    if (control->FirstButton) ExcelElement(xml, u"FirstButton");
  }
  if (shape.HasTextBox) {
    static constexpr std::u16string_view kHorizontal[] = {u"", u"", u"Center", u"Right", u"", u"Justify", u"", u"Distributed"};
    static constexpr std::u16string_view kVertical[] = {u"", u"Center", u"Bottom", u"Justify", u"Distributed"};
    const int32_t h = shape.TextBox.HorizontalAlignment, v = shape.TextBox.VerticalAlignment;
    if (h >= 0 && h < 8 && !kHorizontal[h].empty()) ExcelElement(xml, u"TextHAlign", kHorizontal[h]);
    if (v >= 0 && v < 5 && !kVertical[v].empty()) ExcelElement(xml, u"TextVAlign", kVertical[v]);
    if (!shape.TextBox.LockText) ExcelElement(xml, u"LockText", u"False");
  }
  if (shape.ObjectType == kVmlNoteObject) {
    ExcelElement(xml, u"Row", VmlNumber(shape.Row));
    ExcelElement(xml, u"Column", VmlNumber(shape.Col));
  }
  xml.WriteEndElement();
}

// One comment box (type 202, with a shadow, filled in the comment colour by default; a box the
// user gave a rectangle, rounded rectangle or oval outline is that element) or control (type 201,
// filled and lined in the window colours when it names a system colour the engine does not know).
void WriteVmlTextShape(TXmlWriter& xml, const TVmlTextShape& shape, IRowColSize& sizes) {
  const bool note = shape.ObjectType == kVmlNoteObject;
  const TShapeOptionList& options = *shape.Options;
  const std::u16string_view element = note ? VmlBoxElement(shape.ShapeType) : u"shape";
  const bool textShape = element == u"shape";
  xml.WriteStartElementPrefixed(u"v", element, kVml);
  // A control without a name is named by its number: readers find controls by their ids.
  const std::u16string number = shape.Number > 0 ? u"_x0000_s" + VmlNumber(shape.Number) : std::u16string();
  VmlAttribute(xml, u"id", shape.Name.empty() && !note ? number : shape.Name);
  if (!number.empty() && !shape.Name.empty()) xml.WriteAttributePrefixed(u"o", u"spid", kOffice, number);
  VmlAttribute(xml, u"alt", options.GetString(VmlOption::Description, u""));
  if (!options.GetBool(VmlOption::FillFlags, true, 4)) xml.WriteAttribute(u"filled", u"f");
  VmlAttribute(xml, u"fillcolor", VmlColorText(options, VmlOption::FillColor, note ? kCommentFill : -1,
                                               note ? kInfoBackgroundIndex : kWindowIndex));
  if (!options.GetBool(VmlOption::LineFlags, true, 3)) xml.WriteAttribute(u"stroked", u"f");
  VmlAttribute(xml, u"strokecolor", VmlColorText(options, VmlOption::LineColor, -1, note ? -1 : kWindowTextIndex));
  const bool hidden = options.GetBool(VmlOption::ShapeFlags, shape.HiddenByDefault, 1);
  xml.WriteAttribute(u"style", hidden ? u"position:absolute;visibility:hidden" : u"position:absolute");
  // The corners' rounding as 1/65536 of the shorter side, as Excel writes it ("10923f" a sixth).
  if (element == u"roundrect")
    xml.WriteAttribute(u"arcsize",
                       VmlNumber(std::lround(double(options.GetInt64(kAdjustValue, kRoundRectangleAdjust)) * 65536 / 21600)) + u"f");
  if (textShape) {
    xml.WriteAttribute(u"coordsize", u"21600,21600");
    // A control's outline is its type's: a path of its own makes readers take it for a drawn shape.
    if (note) xml.WriteAttribute(u"path", u"m,l,21600r21600,l21600,xe");
    xml.WriteAttributePrefixed(u"o", u"spt", kOffice, note ? u"202" : u"201");
  }
  xml.WriteAttributePrefixed(u"o", u"insetmode", kOffice, u"auto");

  VmlElement(xml, u"v", u"stroke", kVml, {{u"joinstyle", u"miter"}});
  if (note) {
    VmlElement(xml, u"v", u"shadow", kVml, {{u"on", u"t"}, {u"color", u"black"}, {u"obscured", u"t"}});
    VmlElement(xml, u"v", u"path", kVml, {{u"gradientshapeok", u"t"}, {u"o:connecttype", u"none"}});
  } else {
    VmlElement(xml, u"v", u"path", kVml,
            {{u"shadowok", VmlFlag(options.GetBool(kGeometryFlags, false, 5))},
             {u"strokeok", VmlFlag(options.GetBool(kGeometryFlags, false, 3))},
             {u"fillok", VmlFlag(options.GetBool(kGeometryFlags, false, 0))},
             {u"o:extrusionok", u"f"},
             {u"o:connecttype", u"rect"}});
  }
  if (options.GetBool(VmlOption::ProtectionFlags, false, 7)) VmlElement(xml, u"o", u"lock", kOffice, {{u"v:ext", u"edit"}, {u"aspectratio", u"t"}});
  std::u16string style = u"mso-direction-alt:auto";
  if (options.GetBool(VmlOption::TextFlags, false, 1)) style += u";mso-fit-shape-to-text:t";
  if (shape.HasTextBox) {
    const int32_t rotation = shape.TextBox.TextRotation;
    if (rotation == 1) style += u";layout-flow:vertical;mso-layout-flow-alt:bottom-to-top";
    else if (rotation == 2) style += u";layout-flow:vertical";
    else if (rotation == 3) style += u";layout-flow:vertical;mso-layout-flow-alt:top-to-bottom";
  }
  xml.WriteStartElementPrefixed(u"v", u"textbox", kVml);
  xml.WriteAttribute(u"style", style);
  xml.WriteStartElement(u"div");
  xml.WriteAttribute(u"style", u"text-align:left");
  if (!shape.TextHtml.empty()) xml.WriteRaw(shape.TextHtml);
  xml.WriteEndElement();
  xml.WriteEndElement();
  WriteVmlClientData(xml, shape, sizes);
  xml.WriteEndElement();
}

// The object flags of an OBJ's ftCmo.
TCommentObjectFlags CmoObjectFlags(int32_t cmoFlags) {
  TCommentObjectFlags flags;
  flags.Locked = cmoFlags & 0x01;
  flags.DefaultSize = cmoFlags & 0x04;
  flags.Published = cmoFlags & 0x08;
  flags.Print = cmoFlags & 0x10;
  flags.Disabled = cmoFlags & 0x80;
  flags.AutoFill = cmoFlags & 0x2000;
  flags.AutoLine = cmoFlags & 0x4000;
  return flags;
}

// The OBJ of the object's container; nullptr when it has none.
const TMsObj* ControlObj(const TDrawing& drawing, int32_t index) {
  const TEscherContainerRecord* container = drawing.FindObjectContainer(index, u"");
  for (int32_t i = 0; container && i < container->Children.GetCount(); ++i)
    if (const auto* client = dynamic_cast<const TEscherClientDataRecord*>(container->Children.GetItem(i)))
      if (const auto* obj = dynamic_cast<const TMsObj*>(client->ClientData()); obj && obj->Record()) return obj;
  return nullptr;
}

// The root of a VML drawing, declaring the prefixes of the VML namespaces.
void WriteVmlRoot(TXmlWriter& xml) {
  xml.WriteStartElement(u"xml");
  xml.WriteAttributePrefixed(u"xmlns", u"v", {}, kVml);
  xml.WriteAttributePrefixed(u"xmlns", u"o", {}, kOffice);
  xml.WriteAttributePrefixed(u"xmlns", u"x", {}, kExcel);
}

// The form controls a VML drawing shows; the drop-down arrows of an auto filter are the
// application's own.
bool IsVmlControl(const TMsObj* obj) {
  if (!obj || obj->Record()->IsSystemDropDown()) return false;
  const int32_t objectType = obj->GetObjType();
  return objectType == 7 || objectType == 11 || objectType == 12 || objectType == 14 ||
         (objectType >= 16 && objectType <= 20);
}

// Points to a hundredth, as VML styles give lengths.
std::u16string VmlPoints(double pixels) { return FloatToStrMode(std::round(pixels * 7200 / 96) / 100, 0) + u"pt"; }

// A box on the sheet in pixels.
struct TVmlBox {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

TVmlBox AnchorBox(const TClientAnchor& anchor, IRowColSize& sizes) {
  TVmlBox box;
  anchor.CalcPosition(sizes, box.Top, box.Left, box.Width, box.Height);
  return box;
}

// A shape's markup with the lengths of its style named (on its start tag: "margin-left", "width"
// ...) as given, in pixels; the other entries of the style stay, and so does the white space before
// a name (Excel breaks a long style into lines inside the attribute).
std::u16string WithVmlLengths(std::u16string_view shape, std::span<const std::pair<std::u16string_view, double>> lengths) {
  const size_t startTagEnd = shape.find(u'>');
  const std::u16string startTag = ReplaceAttributeValues(
      shape.substr(0, startTagEnd), [](std::u16string_view name) { return name == u"style"; },
      [&](std::u16string_view style) {
        std::u16string out;
        for (size_t from = 0; from <= style.size();) {
          const size_t end = std::min(style.find(u';', from), style.size());
          std::u16string_view entry = style.substr(from, end - from);
          const size_t colon = entry.find(u':');
          const std::u16string_view name = colon == std::u16string_view::npos ? std::u16string_view() : entry.substr(0, colon);
          size_t first = 0, last = name.size();
          while (first < last && IsXmlWhitespace(name[first])) ++first;
          while (last > first && IsXmlWhitespace(name[last - 1])) --last;
          const std::u16string_view key = name.substr(first, last - first);
          for (const auto& [wanted, pixels] : lengths)
            if (!key.empty() && IsVmlStyleName(key, wanted)) {
              out += std::u16string(name.substr(0, first)) + std::u16string(key) + u":" + VmlPoints(pixels);
              entry = {};
              break;
            }
          out += entry;
          if (end < style.size()) out += u';';
          from = end + 1;
        }
        return out;
      });
  return startTag + std::u16string(shape.substr(startTagEnd));
}

// A shape's (or group's) markup placed where its place stands now: each edge of its style whose
// corner moved with the cells says where that corner is, measured as the rows and columns now
// stand; an edge whose corner stayed is left as written (Excel's measure of the columns may give
// other pixels than the engine's). A shape that keeps its size (a group, a shape placed by its
// style alone) keeps its width and height as written. The lengths are whole pixels, as the places
// Excel writes.
std::u16string WithVmlPlace(std::u16string_view shape, const TClientAnchor& read, const TClientAnchor& now,
                            IRowColSize& sizes, bool keepSize) {
  const std::u16string_view startTag = shape.substr(0, shape.find(u'>'));
  const std::vector<std::u16string> styles =
      AttributeValues(startTag, [](std::u16string_view name) { return name == u"style"; });
  const std::u16string style = styles.empty() ? std::u16string() : styles.front();
  const TVmlBox box = AnchorBox(now, sizes);
  const bool spanChanged[2] = {now.Col2 - now.Col1 != read.Col2 - read.Col1 || now.Dx1 != read.Dx1 || now.Dx2 != read.Dx2,
                               now.Row2 - now.Row1 != read.Row2 - read.Row1 || now.Dy1 != read.Dy1 || now.Dy2 != read.Dy2};
  const std::tuple<std::u16string_view, bool, double> edges[] = {
      {u"margin-left", now.Col1 != read.Col1 || now.Dx1 != read.Dx1, box.Left},
      {u"margin-top", now.Row1 != read.Row1 || now.Dy1 != read.Dy1, box.Top},
      {u"width", !keepSize && spanChanged[0], box.Width},
      {u"height", !keepSize && spanChanged[1], box.Height}};
  std::vector<std::pair<std::u16string_view, double>> lengths;
  for (const auto& [key, moved, pixels] : edges) {
    double written = 0;
    if (moved && VmlStyleLengthInPixels(VmlStyleValue(style, key), written)) lengths.emplace_back(key, std::round(pixels));
  }
  return lengths.empty() ? std::u16string(shape) : WithVmlLengths(shape, lengths);
}

// A shape's (or group's) markup moved on the sheet as the box of its place moved, from read to now:
// each length of its style changes by as much as that edge of the box did, and one whose edge
// stayed is left as written.
std::u16string WithVmlBoxMoved(std::u16string_view shape, const TVmlBox& read, const TVmlBox& now) {
  const std::u16string_view startTag = shape.substr(0, shape.find(u'>'));
  const std::vector<std::u16string> styles =
      AttributeValues(startTag, [](std::u16string_view name) { return name == u"style"; });
  const std::u16string style = styles.empty() ? std::u16string() : styles.front();
  const std::pair<std::u16string_view, double> moves[] = {{u"margin-left", std::round(now.Left - read.Left)},
                                                          {u"margin-top", std::round(now.Top - read.Top)},
                                                          {u"width", std::round(now.Width - read.Width)},
                                                          {u"height", std::round(now.Height - read.Height)}};
  std::vector<std::pair<std::u16string_view, double>> lengths;
  for (const auto& [key, move] : moves) {
    double pixels = 0;
    if (move == 0 || !VmlStyleLengthInPixels(VmlStyleValue(style, key), pixels)) continue;
    lengths.emplace_back(key, pixels + move);
  }
  return lengths.empty() ? std::u16string(shape) : WithVmlLengths(shape, lengths);
}

// A group places its shapes in its own coordinates and itself by its style. Its own place, read
// from its style, follows the cells as Excel moves objects that move with them: by the rows and
// columns inserted or deleted before it, keeping its size (the shapes in it keep their places in
// its coordinates). A group without a place of its own moves and grows as the box around the
// anchors of its shapes did, so that they stand where their anchors say. The markup as it is when
// nothing moved.
std::u16string WithMovedGroup(std::u16string_view group, const TKeptObjectPlaces& places, IRowColSize& sizes) {
  const std::u16string_view startTag = group.substr(0, group.find(u'>'));
  const int64_t own = VmlShapeNumber(startTag);
  if (TClientAnchor readAnchor, nowAnchor; places.Places(own, readAnchor, nowAnchor))
    return WithVmlPlace(group, readAnchor, nowAnchor, sizes, true);
  bool any = false;
  TVmlBox read, now;  // the box around the shapes' boxes, as read and now
  const auto extend = [&](TVmlBox& around, const TVmlBox& box) {
    if (!any) {
      around = box;
      return;
    }
    const double right = std::max(around.Left + around.Width, box.Left + box.Width);
    const double bottom = std::max(around.Top + around.Height, box.Top + box.Height);
    around.Left = std::min(around.Left, box.Left);
    around.Top = std::min(around.Top, box.Top);
    around.Width = right - around.Left;
    around.Height = bottom - around.Top;
  };
  for (const int64_t number : VmlShapeNumbers(group)) {
    TClientAnchor readAnchor, nowAnchor;
    if (number == own || !places.Places(number, readAnchor, nowAnchor)) continue;
    extend(read, AnchorBox(readAnchor, sizes));
    extend(now, AnchorBox(nowAnchor, sizes));
    any = true;
  }
  return WithVmlBoxMoved(group, read, now);
}

}  // namespace

void TXlsxRecordWriter::WriteVmlBody(const TSheet& sheet) {
  TXmlWriter& xml = writer_.Xml();
  WriteVmlRoot(xml);
  // The sheet's sizes measure the anchors; measuring changes nothing of the sheet.
  RowColSize sizes(const_cast<TSheet&>(sheet));
  for (int32_t row = 0; row < sheet.Notes.RowCount(); ++row)
    for (TNoteRecord* note : sheet.Notes.GetRow(row)) {
      TVmlTextShape shape;
      shape.Options = note->Shape ? note->Shape->ShapeOptions() : nullptr;
      if (!shape.Options) shape.Options = CreateShapeOptionList();
      // A comment without a box of its own (a binary file whose box went missing) gets the default
      // box beside its cell, hidden.
      shape.HiddenByDefault = !note->Shape;
      shape.Anchor = note->Shape ? note->GetAnchor()
                                 : DefaultCommentProperties(note->Row + 1, note->Col + 1, &sizes, nullptr)->GetAnchor();
      if (note->Shape) shape.Flags = note->Shape->ObjectFlags();
      TCommentTextBox textBox;
      shape.HasTextBox = note->Shape && note->Shape->GetTextBox(textBox);
      shape.TextBox = TObjectTextProperties(textBox.LockText, textBox.HorizontalAlignment, textBox.VerticalAlignment,
                                            textBox.Rotation);
      shape.Row = note->Row;
      shape.Col = note->Col;
      if (note->Shape) shape.ShapeType = note->Shape->ShapeType();
      if (int32_t read[8]; note->Shape && note->Shape->VmlPlaceAsRead(read)) shape.AnchorAsRead = std::to_array(read);
      WriteVmlTextShape(xml, shape, sizes);
    }
  WriteVmlControlShapes(sheet, sizes);
  WriteKeptVmlShapes(sheet);
  xml.WriteEndElement();
  xml.WriteEndDocument();
}

void TXlsxRecordWriter::WriteKeptVmlShapes(const TSheet& sheet) {
  const TKeptSheetParts& kept = sheet.KeptParts;
  std::unordered_map<std::u16string, std::u16string> ids;
  const std::u16string source = writer_.CurrentPartName();
  pendingVmlParts_.clear();
  for (size_t i = 0; i < kept.VmlRelationships.size(); ++i) {
    const TKeptRelationship& relationship = kept.VmlRelationships[i];
    const int64_t number = int64_t(i) + 1;
    ids.emplace(relationship.Id, writer_.MakeRelationshipId(number));
    if (relationship.External || relationship.Part == nullptr)
      writer_.AddRelationshipFrom(source, relationship.Target, ids.at(relationship.Id), relationship.Type, true);
    else
      pendingVmlParts_.emplace_back(number, &relationship);
  }
  RowColSize sizes(const_cast<TSheet&>(sheet));
  for (const std::u16string& read : kept.VmlShapes) {
    // A shape whose place moved with the cells says so in its "x:Anchor", and a shape standing on
    // its own in its style too.
    std::u16string shape = read;
    if (!sheet.KeptPlaces.Empty()) {
      shape = WithVmlClientText(read, u"Anchor", [&](int64_t number) {
        TClientAnchor anchor;
        return sheet.KeptPlaces.MovedAnchor(number, anchor) ? VmlAnchorText(anchor, sizes) : std::u16string();
      });
      for (const auto& link : {std::pair{u"FmlaLink", TKeptLink::Cell}, std::pair{u"FmlaRange", TKeptLink::Range}})
        shape = WithVmlClientText(shape, link.first, [&](int64_t number) {
          std::string text;
          if (const TParsedTokenList* moved = sheet.KeptPlaces.MovedLink(number, link.second))
            AppendEscapedXml(text, FormulaText(*moved, 0, 0));
          return FromUtf8(text);
        });
      // A shape without an anchor of its own stands by its style alone, which gave its place.
      if (TClientAnchor read, now; !StartsWithVmlElement(shape, u"v:group") &&
                                   sheet.KeptPlaces.Places(VmlShapeNumber(shape.substr(0, shape.find(u'>'))), read, now))
        shape = WithVmlPlace(shape, read, now, sizes, shape.find(u"<x:Anchor>") == std::u16string::npos);
      if (StartsWithVmlElement(shape, u"v:group")) shape = WithMovedGroup(shape, sheet.KeptPlaces, sizes);
    }
    std::u16string markup = keptShapeNumbers_.empty() ? shape : WithVmlShapeNumbers(shape, [&](int64_t number) {
      const auto renumbered = keptShapeNumbers_.find(number);
      return renumbered != keptShapeNumbers_.end() ? renumbered->second : number;
    });
    if (!ids.empty())
      markup = ReplaceVmlRelationshipIds(markup, [&](std::u16string_view id) {
        const auto found = ids.find(std::u16string(id));
        return found != ids.end() ? found->second : std::u16string(id);
      });
    writer_.Xml().WriteRaw(markup);
  }
}

std::set<int64_t> TXlsxRecordWriter::VmlControlShapeIds(const TSheet& sheet) {
  std::set<int64_t> ids;
  for (int32_t i = 0; i < sheet.Drawing.ObjectCount(); ++i)
    if (IsVmlControl(ControlObj(sheet.Drawing, i))) ids.insert(sheet.Drawing.GetObjectShapeId(i));
  return ids;
}

bool TXlsxRecordWriter::HasLegacyDrawing(const TSheet& sheet) {
  if (sheet.Notes.RowCount() > 0 || !sheet.KeptParts.VmlShapes.empty()) return true;
  for (int32_t i = 0; i < sheet.Drawing.ObjectCount(); ++i)
    if (IsVmlControl(ControlObj(sheet.Drawing, i))) return true;
  return false;
}

void TXlsxRecordWriter::WriteVmlControlShapes(const TSheet& sheet, IRowColSize& sizes) {
  const TDrawing& drawing = sheet.Drawing;
  const TVxlFormat baseFormat = Globals().GetCellFormat(0);
  for (int32_t i = 0; i < drawing.ObjectCount(); ++i) {
    const TMsObj* obj = ControlObj(drawing, i);
    if (!IsVmlControl(obj)) continue;
    const auto* container = dynamic_cast<const TEscherSpContainerRecord*>(drawing.FindObjectContainer(i, u""));
    TVmlTextShape shape;
    shape.ObjectType = obj->GetObjType();
    // The sheet's "controls" entry of the control (kept or written for it) names it by its shape id.
    shape.Number = drawing.GetObjectShapeId(i);
    shape.Options = container && container->OPT ? container->OPT->ToShapeOptionList() : CreateShapeOptionList();
    if (container && container->OPT) shape.Name = container->OPT->GetShapeName();
    if (!container || !container->ClientAnchor || !container->ClientAnchor->GetAnchor(shape.Anchor))
      shape.Anchor = TClientAnchor();
    else
      shape.AnchorAsRead = PlaceAsRead(container->ClientAnchor);
    const TObjRecord& record = *obj->Record();
    shape.Flags = CmoObjectFlags(record.GetCmoFlags());
    for (int32_t c = 0; container && c < container->Children.GetCount(); ++c)
      if (const auto* client = dynamic_cast<const TEscherClientDataRecord*>(container->Children.GetItem(c)))
        if (const auto* txo = dynamic_cast<const TTXO*>(client->ClientData())) {
          shape.HasTextBox = true;
          shape.TextBox =
              TObjectTextProperties(txo->GetLockText(), txo->GetHAlign(), txo->GetVAlign(), txo->GetTextRotation());
          const std::u16string text = txo->GetText();
          // XML entities only: the text box is XML, not HTML.
          if (!text.empty())
            // In a font element: readers take the caption from the fonts of the text box.
            shape.TextHtml = u"<font>" +
                             TRichString(text).ToHtmlEx(&Globals(), baseFormat, 3, true, nullptr, false, THtmlVersion::XHtml) +
                             u"</font>";
        }
    const TVmlControlData control =
        ControlDataOf(*obj, [&](uint16_t ft) { return ObjFormulaText(*obj->Record(), ft); });
    shape.Control = &control;
    WriteVmlTextShape(writer_.Xml(), shape, sizes);
  }
}

std::u16string TXlsxRecordWriter::ObjFormulaText(const TObjRecord& record, uint16_t ft) const {
  const TFmlaObjSubrecord* formula = record.GetFmlaSubrecord(ft);
  return formula ? FormulaText(formula->Formula().Tokens(), 0, 0) : std::u16string();
}

// ---- header and footer pictures ----------------------------------------------------------------

namespace {
// The header drawing's property tables that show a picture (a file's drawing may give its group
// shape a table of its own).
const TEscherOPTRecord* HeaderPicture(const TDrawing& drawing, int32_t index) {
  const TEscherOPTRecord* table = drawing.Cache().OPTCache->GetItem(index);
  return table && table->HasBlips() ? table : nullptr;
}
}  // namespace

bool TXlsxRecordWriter::HasHeaderImages(const TSheet& sheet) {
  for (int32_t i = 0; i < sheet.HeaderDrawing.ImageCount(); ++i)
    if (HeaderPicture(sheet.HeaderDrawing, i)) return true;
  return false;
}

void TXlsxRecordWriter::WriteVmlHeaderImagesBody(const TSheet& sheet) {
  TXmlWriter& xml = writer_.Xml();
  WriteVmlRoot(xml);
  // The picture shape type every picture names.
  xml.WriteStartElementPrefixed(u"o", u"shapelayout", kOffice);
  xml.WriteAttributePrefixed(u"v", u"ext", kVml, u"edit");
  VmlElement(xml, u"o", u"idmap", kOffice, {{u"v:ext", u"edit"}, {u"data", u"1"}});
  xml.WriteEndElement();
  xml.WriteRaw(PictureShapeTypeMarkup());

  const TDrawing& drawing = sheet.HeaderDrawing;
  std::set<int64_t> related;  // the picture numbers this part relates already
  for (int32_t i = 0; i < drawing.ImageCount(); ++i) {
    const TEscherOPTRecord* table = HeaderPicture(drawing, i);
    if (!table) continue;
    const int64_t number = HeaderImageMediaNumber(*table);
    if (related.insert(number).second) {
      writer_.AddRelationshipFromCurrent(u"../media/" + headerMedia_.at(number), false,
                                         writer_.MakeRelationshipId(number), OfficeRelationshipType(u"image"));
    }
    const TEscherSpContainerRecord* container = table->ShapeContainer();
    const auto* anchor = container ? dynamic_cast<const TEscherHeaderAnchorRecord*>(container->ClientAnchor) : nullptr;
    const THeaderOrFooterAnchor size = anchor ? anchor->GetExtent() : THeaderOrFooterAnchor();
    xml.WriteStartElementPrefixed(u"v", u"shape", kVml);
    VmlAttribute(xml, u"id", table->GetShapeName());
    xml.WriteAttributePrefixed(u"o", u"spid", kOffice, u"_x0000_s" + VmlNumber(table->GetShapeId()));
    xml.WriteAttribute(u"type", u"#_x0000_t75");
    xml.WriteAttribute(u"style", u"position:absolute;margin-left:0;margin-top:0;width:" +
                                     FloatToStrMode(double(size.Width) * 72 / 96, 0) +
                                     u"pt;height:" + FloatToStrMode(double(size.Height) * 72 / 96, 0) +
                                     u"pt;z-index:" + VmlNumber(int64_t(i) + 1));
    if (!table->GetPreferRelativeResize()) xml.WriteAttributePrefixed(u"o", u"preferrelative", kOffice, u"f");
    xml.WriteStartElementPrefixed(u"v", u"imagedata", kVml);
    xml.WriteAttributePrefixed(u"o", u"relid", kOffice, writer_.MakeRelationshipId(number));
    if (const std::u16string title = table->GetImageFileName(); !title.empty())
      xml.WriteAttributePrefixed(u"o", u"title", kOffice, title);
    const TCropArea crop = table->GetCropArea();
    const auto fixed = [&](std::u16string_view name, int32_t value, int32_t defaultValue) {
      if (value != defaultValue) xml.WriteAttribute(name, VmlNumber(value) + u"f");
    };
    fixed(u"croptop", crop.CropFromTop, 0);
    fixed(u"cropbottom", crop.CropFromBottom, 0);
    fixed(u"cropleft", crop.CropFromLeft, 0);
    fixed(u"cropright", crop.CropFromRight, 0);
    fixed(u"blacklevel", table->GetBrightness(), 0);
    fixed(u"gain", table->GetContrast(), 65536);
    fixed(u"gamma", table->GetGamma(), 0);
    if (const int64_t key = table->GetTransparentColor(); key >= 0 && key < 0x1000000)
      xml.WriteAttribute(u"chromakey", HtmlColorName(TUIColor::FromRgb(uint8_t(key & 0xFF), uint8_t((key >> 8) & 0xFF),
                                                                       uint8_t((key >> 16) & 0xFF))));
    if (table->GetGrayscale()) xml.WriteAttribute(u"grayscale", u"t");
    if (table->GetBiLevel()) xml.WriteAttribute(u"bilevel", u"t");
    xml.WriteEndElement();
    xml.WriteStartElementPrefixed(u"o", u"lock", kOffice);
    xml.WriteAttributePrefixed(u"v", u"ext", kVml, u"edit");
    xml.WriteAttribute(u"rotation", u"t");
    if (!table->GetLockAspectRatio()) xml.WriteAttribute(u"aspectratio", u"f");
    xml.WriteEndElement();
    xml.WriteEndElement();
  }
  xml.WriteEndElement();
  xml.WriteEndDocument();
}

// Header and footer pictures are numbered after the pictures of the sheets' drawings; each is
// written once as a media part, queued while the drawing that shows it is written.
int64_t TXlsxRecordWriter::HeaderImageMediaNumber(const TEscherOPTRecord& table) {
  const TEscherBStoreRecord* sheetPictures = Globals().DrawingGroup.GetBlipStore();
  const int64_t number = table.GetBlipId() + (sheetPictures ? sheetPictures->GetBlipCount() : 0);
  if (headerMedia_.count(number)) return number;
  TMemoryStream bytes;
  const TXlsImgType type = table.SaveGraphicToStream(bytes);
  const std::u16string_view contentType = ImageContentType(type);
  if (contentType.empty()) RaiseXlsError(XlsErr::ErrorReadingRecords);
  std::u16string name;
  for (int64_t n = number;; ++n) {
    name = u"image" + VmlNumber(n) + std::u16string(ImageFileExtension(type));
    if (keptWriter_->TakeName(u"/xl/media/" + name)) break;
  }
  headerMedia_.emplace(number, name);
  writer_.AddPendingPart(u"/xl/media/" + name, contentType, bytes.Bytes());
  return number;
}

}  // namespace Vexilo

// ---- control properties of form controls ---------------------------------------------------------

namespace Vexilo {

namespace {

constexpr std::u16string_view kControlPropertiesContentType = u"application/vnd.ms-excel.controlproperties+xml";
constexpr std::string_view kExcel2009Namespace = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kSheetDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr int64_t kEmuPerPixel = 9525;

// The kind a control's properties part names, by OBJ type.
std::string_view ControlKindText(int32_t objectType) {
  switch (objectType) {
    case 7: return "Button";
    case 11: return "CheckBox";
    case 12: return "Radio";
    case 14: return "Label";
    case 16: return "Spin";
    case 17: return "Scroll";
    case 18: return "List";
    case 19: return "GBox";
    case 20: return "Drop";
    default: return {};
  }
}

void AppendAttribute(std::string& out, std::string_view name, std::u16string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscapedAttribute(out, value);
  out += '"';
}

void AppendAttribute(std::string& out, std::string_view name, int64_t value) {
  AppendAttribute(out, name, IntToStrMode(value, 0));
}

// The properties part of a control: what its VML client data says, in the attributes of one element.
std::string ControlPropertiesXml(int32_t objectType, const TVmlControlData& control, const TObjectTextProperties* text) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<formControlPr xmlns=\"";
  xml += kExcel2009Namespace;
  xml += "\" objectType=\"";
  xml += ControlKindText(objectType);
  xml += '"';
  if (control.CheckState == 1) AppendAttribute(xml, "checked", u"Checked");
  else if (control.CheckState == 2) AppendAttribute(xml, "checked", u"Mixed");
  if (control.HasList) {
    if (control.List.DropLines > 0) AppendAttribute(xml, "dropLines", control.List.DropLines);
    if (objectType == 20) AppendAttribute(xml, "dropStyle", u"combo");
  }
  if (control.HasSpin) {
    AppendAttribute(xml, "dx", control.Spin.Width);
    AppendAttribute(xml, "inc", control.Spin.Incr);
    AppendAttribute(xml, "max", control.Spin.Max);
    AppendAttribute(xml, "min", control.Spin.Min);
    AppendAttribute(xml, "page", control.Spin.Page);
  }
  if (control.FirstButton) AppendAttribute(xml, "firstButton", u"1");
  if (!control.Link.empty()) AppendAttribute(xml, "fmlaLink", control.Link);
  if (!control.Range.empty()) AppendAttribute(xml, "fmlaRange", control.Range);
  if (text && !text->LockText) AppendAttribute(xml, "lockText", u"0");
  if (!control.Shading3D) AppendAttribute(xml, objectType == 18 || objectType == 20 ? "noThreeD2" : "noThreeD", u"1");
  if (control.HasList) {
    AppendAttribute(xml, "sel", control.List.SelectedIndex);
    const int32_t type = control.List.SelectionType;
    if (type == 1) AppendAttribute(xml, "selType", u"multi");
    else if (type == 2) AppendAttribute(xml, "selType", u"extend");
  }
  if (control.HasSpin) AppendAttribute(xml, "val", control.SpinValue);
  xml += "/>";
  return xml;
}

void AppendMarker(std::string& out, std::string_view element, int32_t col, int64_t colOffset, int32_t row,
                  int64_t rowOffset) {
  out += "<";
  out += element;
  out += ">";
  for (const auto& [name, value] : {std::pair<std::string_view, int64_t>{"col", col}, {"colOff", colOffset},
                                    {"row", row}, {"rowOff", rowOffset}}) {
    out += "<xdr:" + std::string(name) + ">" + std::to_string(value) + "</xdr:" + std::string(name) + ">";
  }
  out += "</";
  out += element;
  out += ">";
}

// The flags of an object's properties element ("controlPr", "objectPr") that differ from the
// defaults there.
void AppendObjectFlags(std::string& xml, const TCommentObjectFlags& flags, bool defaultSize) {
  if (!flags.Locked) AppendAttribute(xml, "locked", u"0");
  if (!defaultSize) AppendAttribute(xml, "defaultSize", u"0");
  if (!flags.Print) AppendAttribute(xml, "print", u"0");
  if (flags.Disabled) AppendAttribute(xml, "disabled", u"1");
  if (!flags.AutoFill) AppendAttribute(xml, "autoFill", u"0");
  if (!flags.AutoLine) AppendAttribute(xml, "autoLine", u"0");
}

// Where the object stands (its place in pixels as "x:Anchor" orders it) and how it follows the
// cells, as the "anchor" of its properties element. Unlike the VML flags of the same names, which
// say that the object stays put, these say plainly that it moves (sizes) with its cells.
void AppendObjectAnchor(std::string& xml, int32_t anchorType, const TVmlPixels& place) {
  xml += "<anchor";
  if (anchorType == 0 || anchorType == 2) AppendAttribute(xml, "moveWithCells", u"1");
  if (anchorType == 0 || anchorType == 1) AppendAttribute(xml, "sizeWithCells", u"1");
  xml += " xmlns:xdr=\"";
  xml += kSheetDrawing;
  xml += "\">";
  AppendMarker(xml, "from", place[0], int64_t(place[1]) * kEmuPerPixel, place[2], int64_t(place[3]) * kEmuPerPixel);
  AppendMarker(xml, "to", place[4], int64_t(place[5]) * kEmuPerPixel, place[6], int64_t(place[7]) * kEmuPerPixel);
  xml += "</anchor>";
}

void AppendObjectAnchor(std::string& xml, const TClientAnchor& anchor, IRowColSize& sizes) {
  AppendObjectAnchor(xml, anchor.AnchorType, AnchorPixels(anchor, sizes));
}

// The element of the markup that starts with "<" and name (followed by a blank, "/" or ">"), with
// its end: its offset and length; npos when it has none.
std::pair<size_t, size_t> ElementSpan(std::u16string_view xml, std::u16string_view name) {
  const std::u16string open = u"<" + std::u16string(name);
  for (size_t at = xml.find(open); at != std::u16string_view::npos; at = xml.find(open, at + 1)) {
    const size_t after = at + open.size();
    if (after >= xml.size() || (xml[after] != u' ' && xml[after] != u'>' && xml[after] != u'/')) continue;
    const size_t close = xml.find(u'>', after);
    if (close == std::u16string_view::npos) break;
    if (xml[close - 1] == u'/') return {at, close + 1 - at};
    const std::u16string end = u"</" + std::u16string(name) + u">";
    const size_t endAt = xml.find(end, close);
    if (endAt == std::u16string_view::npos) break;
    return {at, endAt + end.size() - at};
  }
  return {std::u16string_view::npos, 0};
}

// The control properties part with the control's links (an empty text leaves its attribute); an
// attribute the part does not have stays out.
std::string WithControlLinks(std::string_view part, std::u16string_view link, std::u16string_view range) {
  const std::u16string text = FromUtf8(part);
  const auto escaped = [](std::u16string_view value) {
    std::string out;
    AppendEscapedAttribute(out, value);
    return FromUtf8(out);
  };
  std::u16string updated = ReplaceAttributeValues(
      text, [](std::u16string_view name) { return name == u"fmlaLink"; },
      [&](std::u16string_view old) { return link.empty() ? std::u16string(old) : escaped(link); });
  updated = ReplaceAttributeValues(
      updated, [](std::u16string_view name) { return name == u"fmlaRange"; },
      [&](std::u16string_view old) { return range.empty() ? std::u16string(old) : escaped(range); });
  return ToUtf8(updated);
}

}  // namespace

// Each form control of the sheet that no kept entry names (and that the package it was read from
// did not show without one) gets an entry of its own, naming a new
// properties part that says what the control is; the entry holds the control's place.
void TXlsxRecordWriter::AddNewControlEntries(const TSheet& sheet, int32_t& relationshipCounter,
                                             std::vector<std::u16string>& entries) {
  const TDrawing& drawing = sheet.Drawing;
  RowColSize sizes(const_cast<TSheet&>(sheet));
  for (int32_t i = 0; i < drawing.ObjectCount(); ++i) {
    const TMsObj* obj = ControlObj(drawing, i);
    if (!IsVmlControl(obj)) continue;
    const int64_t shapeId = drawing.GetObjectShapeId(i);
    if (shapeId <= 0 || namedControlShapes_.count(shapeId) || sheet.KeptParts.ControlsWithoutEntry.count(shapeId)) continue;
    const auto* container = dynamic_cast<const TEscherSpContainerRecord*>(drawing.FindObjectContainer(i, u""));
    TClientAnchor anchor;
    if (!container || !container->ClientAnchor || !container->ClientAnchor->GetAnchor(anchor)) continue;
    const int32_t objectType = obj->GetObjType();
    const TVmlControlData control =
        ControlDataOf(*obj, [&](uint16_t ft) { return ObjFormulaText(*obj->Record(), ft); });
    std::optional<TObjectTextProperties> text;
    for (int32_t c = 0; c < container->Children.GetCount(); ++c)
      if (const auto* client = dynamic_cast<const TEscherClientDataRecord*>(container->Children.GetItem(c)))
        if (const auto* txo = dynamic_cast<const TTXO*>(client->ClientData()))
          text = TObjectTextProperties(txo->GetLockText(), txo->GetHAlign(), txo->GetVAlign(), txo->GetTextRotation());
    std::u16string part;
    do part = u"/xl/ctrlProps/ctrlProp" + VmlNumber(++controlPropertiesNumber_) + u".xml";
    while (!keptWriter_->TakeName(part));
    const std::string properties = ControlPropertiesXml(objectType, control, text ? &*text : nullptr);
    writer_.AddPendingPart(part, kControlPropertiesContentType, TBytes(properties.begin(), properties.end()));
    const std::u16string id = writer_.MakeRelationshipId(++relationshipCounter);
    writer_.AddRelationshipFrom(writer_.CurrentPartName(),
                                TOpenXmlWriter::MakeRelativePartPath(writer_.CurrentPartName(), part), id,
                                kControlPropertiesRelationship, false);
    std::u16string name = container->OPT ? container->OPT->GetShapeName() : std::u16string();
    if (name.empty()) name = std::u16string(ObjectNames::ObjectTypeName(objectType)) + u" " + VmlNumber(shapeId);
    const TCommentObjectFlags flags = CmoObjectFlags(obj->Record()->GetCmoFlags());
    std::string xml = "<mc:AlternateContent xmlns:mc=\"";
    xml += kMarkupCompatibility;
    xml += "\"><mc:Choice xmlns:x14=\"";
    xml += kExcel2009Namespace;
    xml += "\" Requires=\"x14\"><control xmlns=\"";
    xml += "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    xml += "\"";
    AppendAttribute(xml, "shapeId", shapeId);
    AppendAttribute(xml, "r:id", id);
    AppendAttribute(xml, "name", name);
    xml += "><controlPr";
    AppendObjectFlags(xml, flags, flags.DefaultSize);
    AppendAttribute(xml, "autoPict", u"0");
    if (!control.Macro.empty()) AppendAttribute(xml, "macro", control.Macro);
    xml += ">";
    AppendObjectAnchor(xml, anchor.AnchorType, PlaceAsRead(container->ClientAnchor).value_or(AnchorPixels(anchor, sizes)));
    xml += "</controlPr></control></mc:Choice></mc:AlternateContent>";
    entries.push_back(FromUtf8(xml));
  }
}

std::u16string TXlsxRecordWriter::EntryAtPlace(const TSheet& sheet, std::u16string_view entry,
                                               const TClientAnchor& anchor) {
  std::u16string xml(entry);
  const auto [at, length] = ElementSpan(xml, u"anchor");
  if (at == std::u16string::npos) return xml;
  RowColSize sizes(const_cast<TSheet&>(sheet));
  std::string written;
  AppendObjectAnchor(written, anchor, sizes);
  xml.replace(at, length, FromUtf8(written));
  return xml;
}

// A kept entry of a form control of the sheet's drawing says where the control stands and which
// cells it links to as the control does now: its anchor is written anew from the control's place
// (which the VML shape is written from too), and its control properties part, when the links the
// control's OBJ holds differ from the part's, is written as a copy with those links. The links
// follow the cells as the OBJ's formulas do: one whose cell was deleted reads as the OBJ says
// (#REF!), as every other reference to a deleted cell does.
std::u16string TXlsxRecordWriter::KeptControlEntry(const TSheet& sheet, const TKeptSheetObject& object,
                                                   std::vector<TKeptRelationship>& relationships) {
  const TDrawing& drawing = sheet.Drawing;
  const int32_t index = drawing.FindObjectByShapeId(object.ShapeId);
  const TMsObj* obj = index >= 0 ? ControlObj(drawing, index) : nullptr;
  const auto* container =
      index >= 0 ? dynamic_cast<const TEscherSpContainerRecord*>(drawing.FindObjectContainer(index, u"")) : nullptr;
  TClientAnchor anchor;
  if (!obj || !container || !container->ClientAnchor || !container->ClientAnchor->GetAnchor(anchor)) return object.Xml;
  // A control that stands where it was read keeps its entry's anchor as read.
  const std::u16string xml =
      PlaceAsRead(container->ClientAnchor) ? object.Xml : EntryAtPlace(sheet, object.Xml, anchor);
  const TVmlControlData control = ControlDataOf(*obj, [&](uint16_t ft) { return ObjFormulaText(*obj->Record(), ft); });
  WithControlPropertiesLinks(relationships, control.Link, control.Range);
  return xml;
}

void TXlsxRecordWriter::WithControlPropertiesLinks(std::vector<TKeptRelationship>& relationships,
                                                   std::u16string_view link, std::u16string_view range) {
  for (TKeptRelationship& relationship : relationships) {
    if (relationship.Type != kControlPropertiesRelationship || relationship.Part == nullptr) continue;
    const std::string_view before(reinterpret_cast<const char*>(relationship.Part->Data.data()),
                                  relationship.Part->Data.size());
    const std::string after = WithControlLinks(before, link, range);
    if (after == before) continue;
    auto copy = std::make_unique<TKeptPart>();
    copy->Name = relationship.Part->Name;
    copy->ContentType = relationship.Part->ContentType;
    copy->Data.assign(after.begin(), after.end());
    copy->Relationships = relationship.Part->Relationships;
    relationship.Part = copy.get();
    rewrittenParts_.push_back(std::move(copy));
  }
}

// An entry naming a shape kept as markup says what its VML shape says of a place or link that
// moved with the cells: its anchor, its links (an ActiveX control's linked cell and list range on
// the entry, a form control's in its properties part). A place that moved by whole rows and
// columns moves the anchor's corners by as many, their offsets as written: rows inserted above an
// object move it down alone.
std::u16string TXlsxRecordWriter::KeptShapeEntry(const TSheet& sheet, const TKeptSheetObject& object,
                                                 std::u16string xml, std::vector<TKeptRelationship>& relationships) {
  const TKeptObjectPlaces& places = sheet.KeptPlaces;
  if (TClientAnchor read, now; places.Places(object.ShapeId, read, now) && !now.Equals(read)) {
    if (now.Dx1 == read.Dx1 && now.Dy1 == read.Dy1 && now.Dx2 == read.Dx2 && now.Dy2 == read.Dy2) {
      const int32_t moves[4] = {now.Col1 - read.Col1, now.Row1 - read.Row1, now.Col2 - read.Col2, now.Row2 - read.Row2};
      xml = WithSheetObjectAnchorMoved(xml, moves);
    } else {
      xml = EntryAtPlace(sheet, xml, now);
    }
  }
  std::u16string texts[2];
  for (const TKeptLink kind : {TKeptLink::Cell, TKeptLink::Range})
    if (const TParsedTokenList* link = places.MovedLink(object.ShapeId, kind)) texts[size_t(kind)] = FormulaText(*link, 0, 0);
  if (texts[0].empty() && texts[1].empty()) return xml;
  const auto escaped = [](std::u16string_view value) {
    std::string out;
    AppendEscapedAttribute(out, value);
    return FromUtf8(out);
  };
  // Named fields, not a structured binding: the lambdas below capture them.
  for (const auto& link : {std::pair<std::u16string_view, std::u16string_view>{u"linkedCell", texts[0]},
                           {u"listFillRange", texts[1]}})
    if (!link.second.empty())
      xml = ReplaceAttributeValues(xml, [&](std::u16string_view attribute) { return attribute == link.first; },
                                   [&](std::u16string_view) { return escaped(link.second); });
  WithControlPropertiesLinks(relationships, texts[0], texts[1]);
  return xml;
}

// ---- embedded objects of a binary file -----------------------------------------------------------

std::u16string PictureShapeTypeMarkup() {
  std::u16string xml =
      u"<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
      u"path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/><v:formulas>";
  for (const char16_t* equation :
       {u"if lineDrawn pixelLineWidth 0", u"sum @0 1 0", u"sum 0 0 @1", u"prod @2 1 2", u"prod @3 21600 pixelWidth",
        u"prod @3 21600 pixelHeight", u"sum @0 0 1", u"prod @6 1 2", u"prod @7 21600 pixelWidth", u"sum @8 21600 0",
        u"prod @7 21600 pixelHeight", u"sum @10 21600 0"})
    xml += u"<v:f eqn=\"" + std::u16string(equation) + u"\"/>";
  return xml + u"</v:formulas><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
               u"<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>";
}

// As Excel writes an embedded object: the entry with its properties (the picture, the anchor) in
// a choice for the versions that read them, and the bare entry as the fallback.
std::u16string EmbeddedObjectEntryXml(const TEmbeddedObjectEntry& entry, IRowColSize& sizes) {
  constexpr uint16_t kAutoPict = 0x01, kIcon = 0x08, kDefaultSize = 0x100, kAutoLoad = 0x200;
  std::string object = "<oleObject";
  if (!entry.ProgId.empty()) AppendAttribute(object, "progId", entry.ProgId);
  if (entry.PictureFlags & kIcon) AppendAttribute(object, "dvAspect", u"DVASPECT_ICON");
  if (entry.PictureFlags & kAutoLoad) AppendAttribute(object, "autoLoad", u"1");
  AppendAttribute(object, "shapeId", entry.ShapeId);
  AppendAttribute(object, "r:id", entry.ObjectId);
  std::string xml = "<mc:AlternateContent xmlns:mc=\"";
  xml += kMarkupCompatibility;
  xml += "\"><mc:Choice xmlns:x14=\"";
  xml += kExcel2009Namespace;
  xml += "\" Requires=\"x14\">" + object + "><objectPr";
  AppendObjectFlags(xml, CmoObjectFlags(entry.CmoFlags), entry.PictureFlags & kDefaultSize);
  if (!(entry.PictureFlags & kAutoPict)) AppendAttribute(xml, "autoPict", u"0");
  AppendAttribute(xml, "r:id", entry.PictureId);
  xml += ">";
  AppendObjectAnchor(xml, entry.Anchor, sizes);
  xml += "</objectPr></oleObject></mc:Choice><mc:Fallback>" + object + "/></mc:Fallback></mc:AlternateContent>";
  return FromUtf8(xml);
}

// The shape that shows the object's picture in the VML drawing, numbered as the entry names it.
std::u16string EmbeddedObjectVmlShape(const TEmbeddedObjectEntry& entry, IRowColSize& sizes) {
  double top = 0, left = 0, width = 0, height = 0;
  entry.Anchor.CalcPosition(sizes, top, left, width, height);
  std::string xml = "<v:shape";
  const std::u16string number = u"_x0000_s" + VmlNumber(entry.ShapeId);
  AppendAttribute(xml, "id", entry.Name.empty() ? number : entry.Name);
  if (!entry.Name.empty()) AppendAttribute(xml, "o:spid", number);
  AppendAttribute(xml, "type", u"#_x0000_t75");
  AppendAttribute(xml, "style", u"position:absolute;margin-left:" + VmlPoints(left) + u";margin-top:" + VmlPoints(top) +
                                    u";width:" + VmlPoints(width) + u";height:" + VmlPoints(height));
  xml += "><v:imagedata";
  AppendAttribute(xml, "o:relid", entry.PictureId);
  AppendAttribute(xml, "o:title", u"");
  xml += "/><x:ClientData ObjectType=\"Pict\">";
  if (entry.Anchor.AnchorType != 0 && entry.Anchor.AnchorType != 2) xml += "<x:MoveWithCells/>";
  if (entry.Anchor.AnchorType != 0) xml += "<x:SizeWithCells/>";
  xml += "<x:Anchor>";
  AppendEscapedXml(xml, VmlAnchorText(entry.Anchor, sizes));
  xml += "</x:Anchor><x:CF>Pict</x:CF>";
  if (entry.PictureFlags & 0x01) xml += "<x:AutoPict/>";
  xml += "</x:ClientData></v:shape>";
  return FromUtf8(xml);
}

}  // namespace Vexilo
