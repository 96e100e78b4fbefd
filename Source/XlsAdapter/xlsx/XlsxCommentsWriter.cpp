// The comments of a sheet: the comments part with the authors and texts, and the legacy VML
// drawing with one text shape per comment (its box: look, anchor and cell) followed by the kept
// shapes of the sheet's form controls. Each takes the sheet's next relationship number in the
// sheet part ("legacyDrawing" there; the comments part is found by its type).

#include <string>

#include "Core/cells/HtmlRichText.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/XlsxVmlReader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kVml = kVmlNamespace, kOffice = kVmlOfficeNamespace, kExcel = kVmlExcelNamespace;

using namespace VmlOption;
constexpr int64_t kCommentFill = 0xE1FFFF;        // red 255, green 255, blue 225
constexpr int32_t kInfoBackgroundIndex = 24;       // the system colour comment boxes fall back to

std::u16string Number(int64_t value) { return IntToStrMode(value, 0); }

// A colour option as VML writes it: "name [index]" for a system colour (the fallback for one the
// engine does not know), "#rrggbb" or an HTML colour name otherwise; empty for none.
std::u16string VmlColorText(const TShapeOptionList& options, int32_t option, int64_t defaultValue,
                            int32_t fallbackIndex) {
  const int64_t value = options.GetInt64(option, defaultValue);
  if (value < 0 || value >= 0xFFFFFFFF) return {};
  if (value & SystemColorFlag) {
    int32_t index = int32_t(value & 0xFF) - FirstSystemColorIndex;
    TSystemColor system = SystemColorFromWinIndex(index);
    if (system == 0 && fallbackIndex >= 0) system = SystemColorFromWinIndex(index = fallbackIndex);
    const std::u16string name = system == 0 ? std::u16string() : SystemColorName(system);
    return name.empty() ? name : name + u" [" + Number(index + FirstSystemColorIndex) + u"]";
  }
  return HtmlColorName(TUIColor::FromRgb(uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF), uint8_t((value >> 16) & 0xFF)));
}

void Attribute(TXmlWriter& xml, std::u16string_view name, std::u16string_view value) {
  if (!value.empty()) xml.WriteAttribute(name, value);
}

// "x:" elements: an empty one, or one with a text.
void ExcelElement(TXmlWriter& xml, std::u16string_view name, std::u16string_view text = {}) {
  xml.WriteStartElementPrefixed(u"x", name, kExcel);
  if (!text.empty()) xml.WriteString(text, false);
  xml.WriteEndElement();
}

// The comment's "x:ClientData": how its box follows the cells, where it stands (columns and rows
// 0-based, offsets in pixels), its object flags and its cell.
void WriteNoteClientData(TXmlWriter& xml, TNoteRecord& note, IRowColSize& sizes) {
  xml.WriteStartElementPrefixed(u"x", u"ClientData", kExcel);
  xml.WriteAttribute(u"ObjectType", u"Note");
  // A comment without a box of its own (a binary file whose box went missing) gets the default
  // box beside its cell.
  const TClientAnchor anchor =
      note.Shape ? note.GetAnchor() : DefaultCommentProperties(note.Row + 1, note.Col + 1, &sizes, nullptr)->GetAnchor();
  if (anchor.HasValue()) {
    if (anchor.AnchorType != 0 && anchor.AnchorType != 2) ExcelElement(xml, u"MoveWithCells");
    if (anchor.AnchorType != 0) ExcelElement(xml, u"SizeWithCells");
    const std::u16string text = Number(anchor.Col1 - 1) + u", " + Number(anchor.CalcDx1Pixels(sizes)) + u", " +
                                Number(anchor.Row1 - 1) + u", " + Number(anchor.CalcDy1Pixels(sizes)) + u", " +
                                Number(anchor.Col2 - 1) + u", " + Number(anchor.CalcDx2Pixels(sizes)) + u", " +
                                Number(anchor.Row2 - 1) + u", " + Number(anchor.CalcDy2Pixels(sizes));
    ExcelElement(xml, u"Anchor", text);
  }
  const TCommentObjectFlags flags = note.Shape ? note.Shape->ObjectFlags() : TCommentObjectFlags();
  if (!flags.Locked) ExcelElement(xml, u"Locked", u"False");
  if (flags.DefaultSize) ExcelElement(xml, u"DefaultSize");
  if (!flags.Print) ExcelElement(xml, u"PrintObject", u"False");
  if (flags.Disabled) ExcelElement(xml, u"Disabled");
  if (!flags.AutoFill) ExcelElement(xml, u"AutoFill", u"False");
  if (!flags.AutoLine) ExcelElement(xml, u"AutoLine", u"False");
  TCommentTextBox textBox;
  if (note.Shape && note.Shape->GetTextBox(textBox)) {
    static constexpr std::u16string_view kHorizontal[] = {u"", u"", u"Center", u"Right", u"", u"Justify", u"", u"Distributed"};
    static constexpr std::u16string_view kVertical[] = {u"", u"Center", u"Bottom", u"Justify", u"Distributed"};
    if (textBox.HorizontalAlignment >= 0 && textBox.HorizontalAlignment < 8 && !kHorizontal[textBox.HorizontalAlignment].empty())
      ExcelElement(xml, u"TextHAlign", kHorizontal[textBox.HorizontalAlignment]);
    if (textBox.VerticalAlignment >= 0 && textBox.VerticalAlignment < 5 && !kVertical[textBox.VerticalAlignment].empty())
      ExcelElement(xml, u"TextVAlign", kVertical[textBox.VerticalAlignment]);
    if (!textBox.LockText) ExcelElement(xml, u"LockText", u"False");
  }
  ExcelElement(xml, u"Row", Number(note.Row));
  ExcelElement(xml, u"Column", Number(note.Col));
  xml.WriteEndElement();
}

// One comment's box as a VML text shape (type 202): its colours, visibility, a shadow, and the text
// box, which stays empty: the text is in the comments part.
void WriteNoteShape(TXmlWriter& xml, TNoteRecord& note, IRowColSize& sizes) {
  IShapeOptionList options = note.Shape ? note.Shape->ShapeOptions() : nullptr;
  if (!options) options = CreateShapeOptionList();
  xml.WriteStartElementPrefixed(u"v", u"shape", kVml);
  Attribute(xml, u"alt", options->GetString(Description, u""));
  if (!options->GetBool(FillFlags, true, 4)) xml.WriteAttribute(u"filled", u"f");
  Attribute(xml, u"fillcolor", VmlColorText(*options, FillColor, kCommentFill, kInfoBackgroundIndex));
  if (!options->GetBool(LineFlags, true, 3)) xml.WriteAttribute(u"stroked", u"f");
  Attribute(xml, u"strokecolor", VmlColorText(*options, LineColor, -1, -1));
  const bool hidden = options->GetBool(ShapeFlags, note.Shape == nullptr, 1);
  xml.WriteAttribute(u"style", hidden ? u"position:absolute;visibility:hidden" : u"position:absolute");
  xml.WriteAttribute(u"coordsize", u"21600,21600");
  xml.WriteAttribute(u"path", u"m,l,21600r21600,l21600,xe");
  xml.WriteAttributePrefixed(u"o", u"spt", kOffice, u"202");
  xml.WriteAttributePrefixed(u"o", u"insetmode", kOffice, u"auto");

  xml.WriteStartElementPrefixed(u"v", u"stroke", kVml);
  xml.WriteAttribute(u"joinstyle", u"miter");
  xml.WriteEndElement();
  xml.WriteStartElementPrefixed(u"v", u"shadow", kVml);
  xml.WriteAttribute(u"on", u"t");
  xml.WriteAttribute(u"color", u"black");
  xml.WriteAttribute(u"obscured", u"t");
  xml.WriteEndElement();
  xml.WriteStartElementPrefixed(u"v", u"path", kVml);
  xml.WriteAttribute(u"gradientshapeok", u"t");
  xml.WriteAttributePrefixed(u"o", u"connecttype", kOffice, u"none");
  xml.WriteEndElement();
  if (options->GetBool(ProtectionFlags, false, 7)) {
    xml.WriteStartElementPrefixed(u"o", u"lock", kOffice);
    xml.WriteAttributePrefixed(u"v", u"ext", kVml, u"edit");
    xml.WriteAttribute(u"aspectratio", u"t");
    xml.WriteEndElement();
  }
  std::u16string style = u"mso-direction-alt:auto";
  if (options->GetBool(TextFlags, false, 1)) style += u";mso-fit-shape-to-text:t";
  TCommentTextBox textBox;
  if (note.Shape && note.Shape->GetTextBox(textBox)) {
    if (textBox.Rotation == 1) style += u";layout-flow:vertical;mso-layout-flow-alt:bottom-to-top";
    else if (textBox.Rotation == 2) style += u";layout-flow:vertical";
    else if (textBox.Rotation == 3) style += u";layout-flow:vertical;mso-layout-flow-alt:top-to-bottom";
  }
  xml.WriteStartElementPrefixed(u"v", u"textbox", kVml);
  xml.WriteAttribute(u"style", style);
  xml.WriteStartElement(u"div");
  xml.WriteAttribute(u"style", u"text-align:left");
  xml.WriteEndElement();
  xml.WriteEndElement();
  WriteNoteClientData(xml, note, sizes);
  xml.WriteEndElement();
}

}  // namespace

bool TXlsxRecordWriter::HasLegacyDrawing(const TSheet& sheet) {
  return sheet.Notes.RowCount() > 0 || !sheet.KeptParts.VmlShapes.empty();
}

void TXlsxRecordWriter::WriteLegacyDrawingParts(const TSheet& sheet, int32_t sheetIndex, std::u16string_view sheetPart) {
  const std::u16string source(sheetPart);
  if (legacyDrawingNumber_ > 0) {
    std::u16string name;
    do name = u"/xl/drawings/vmlDrawing" + Number(vmlCounter_++) + u".vml";
    while (!keptWriter_->TakeName(name));
    writer_.CreatePart(name, u"application/vnd.openxmlformats-officedocument.vmlDrawing");
    writer_.AddRelationshipToCurrentN(source, std::u16string(kRelationshipTypeBase) + u"vmlDrawing", legacyDrawingNumber_);
    WriteVmlBody(sheet);
  }
  if (commentsNumber_ > 0) {
    const std::u16string name = u"/xl/comments" + Number(int64_t(sheetIndex) + 1) + u".xml";
    keptWriter_->TakeName(name);
    writer_.CreatePart(name, u"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
    writer_.AddRelationshipToCurrentN(source, std::u16string(kRelationshipTypeBase) + u"comments", commentsNumber_);
    WriteCommentsBody(sheet);
  }
  legacyDrawingNumber_ = commentsNumber_ = 0;
}

void TXlsxRecordWriter::WriteVmlBody(const TSheet& sheet) {
  TXmlWriter& xml = writer_.Xml();
  xml.WriteStartElement(u"xml");
  xml.WriteAttributePrefixed(u"xmlns", u"v", {}, kVml);
  xml.WriteAttributePrefixed(u"xmlns", u"o", {}, kOffice);
  xml.WriteAttributePrefixed(u"xmlns", u"x", {}, kExcel);
  // The sheet's sizes measure the anchors; measuring changes nothing of the sheet.
  RowColSize sizes(const_cast<TSheet&>(sheet));
  for (int32_t row = 0; row < sheet.Notes.RowCount(); ++row)
    for (TNoteRecord* note : sheet.Notes.GetRow(row)) WriteNoteShape(xml, *note, sizes);
  for (const std::u16string& shape : sheet.KeptParts.VmlShapes) xml.WriteRaw(shape);
  xml.WriteEndElement();
  xml.WriteEndDocument();
}

void TXlsxRecordWriter::WriteCommentsBody(const TSheet& sheet) {
  const TNoteAuthorList authors = sheet.Notes.CollectAuthors();
  writer_.WriteStartDocument("comments", false);
  writer_.WriteStartElement("authors", false);
  for (const std::u16string& author : authors.Authors()) writer_.WriteElementText("author", author);
  writer_.WriteEndElement();
  writer_.WriteStartElement("commentList", false);
  for (int32_t row = 0; row < sheet.Notes.RowCount(); ++row) {
    for (TNoteRecord* note : sheet.Notes.GetRow(row)) {
      writer_.WriteStartElement("comment", false);
      writer_.WriteCellRefAttribute("ref", note->Row, note->Col);
      writer_.WriteIntAttribute("authorId", authors.IndexOfAuthor(note->GetAuthorForSave()));
      writer_.WriteStartElement("text", false);
      WriteRichStringXml(writer_, note->GetText());
      writer_.WriteEndElement();
      writer_.WriteEndElement();
    }
  }
  writer_.WriteEndElement();
  writer_.WriteEndDocument();
}

}  // namespace Vexilo
