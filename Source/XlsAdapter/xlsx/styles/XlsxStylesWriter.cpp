// The styles part, top to bottom: number formats, fonts, fills, borders, style XFs, cell XFs, named
// styles, differential formats, colours. Ids are positions in the workbook's lists, the same
// positions the cells, rows and columns of the sheet parts refer to.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

// The alignment of an XF (or a differential format with a forced mask) as the schema's defaults
// leave it: horizontal general, vertical bottom, nothing else set.
struct TAlignmentValues {
  int32_t HAlign = 0, VAlign = 2, Rotation = 0, Indent = 0, RelativeIndent = 0, ReadingOrder = 0;
  bool Wrap = false, JustifyLastLine = false, ShrinkToFit = false;
  std::array<bool, 9> Forced{};  // by TDXFAlignPart: written whatever its value
  bool IsForced(TDXFAlignPart part) const { return Forced[size_t(part)]; }
};

constexpr std::string_view kHorizontalTexts[] = {"general", "left",    "center",           "right",
                                                 "fill",    "justify", "centerContinuous", "distributed"};

std::string_view VerticalText(int32_t value) {
  switch (value) {
    case 0: return "top";
    case 1: return "center";
    case 3: return "justify";
    case 4: return "distributed";
    default: return "bottom";
  }
}

// A value is written when it differs from the default or when it is forced (the parts a
// differential format sets); XFs force nothing.
void WriteAlignment(TOpenXmlWriter& writer, const TAlignmentValues& a) {
  using P = TDXFAlignPart;
  const bool anyForced = std::any_of(a.Forced.begin(), a.Forced.begin() + 8, [](bool f) { return f; });
  if (!anyForced && a.HAlign == 0 && a.VAlign == 2 && a.Rotation == 0 && !a.Wrap && a.Indent == 0 && !a.JustifyLastLine &&
      !a.ShrinkToFit && a.ReadingOrder == 0)
    return;
  writer.WriteStartElement("alignment");
  if (a.HAlign != 0 || a.IsForced(P::Horizontal))
    writer.WriteAsciiAttribute("horizontal", a.HAlign >= 1 && a.HAlign <= 7 ? kHorizontalTexts[a.HAlign] : "general");
  if (a.VAlign != 2 || a.IsForced(P::Vertical)) writer.WriteAsciiAttribute("vertical", VerticalText(a.VAlign));
  if (a.Rotation != 0 || a.IsForced(P::Rotation)) writer.WriteIntAttribute("textRotation", a.Rotation);
  writer.WriteBoolAttributeDefEx("wrapText", a.Wrap, a.IsForced(P::Wrap), false);
  if (a.Indent != 0 || a.IsForced(P::Indent)) writer.WriteIntAttribute("indent", a.Indent);
  if (a.RelativeIndent != 0 || a.IsForced(P::RelativeIndent)) writer.WriteIntAttribute("relativeIndent", a.RelativeIndent);
  writer.WriteBoolAttributeDefEx("justifyLastLine", a.JustifyLastLine, a.IsForced(P::JustifyLastLine), false);
  writer.WriteBoolAttributeDefEx("shrinkToFit", a.ShrinkToFit, a.IsForced(P::ShrinkToFit), false);
  if (a.ReadingOrder != 0 || a.IsForced(P::ReadingOrder)) writer.WriteIntAttribute("readingOrder", a.ReadingOrder);
  writer.WriteEndElement();
}

// Nothing for the default of a cell (locked, visible) unless a flag is forced.
void WriteProtection(TOpenXmlWriter& writer, bool locked, bool hidden, bool forceLocked = false,
                     bool forceHidden = false) {
  if (!hidden && locked && !forceLocked && !forceHidden) return;
  writer.WriteStartElement("protection");
  writer.WriteBoolAttributeDefEx("hidden", hidden, forceHidden, false);
  writer.WriteBoolAttributeDefEx("locked", locked, forceLocked, true);
  writer.WriteEndElement();
}

// The alignment fields XFs and differential formats share.
template <class TFormat>
TAlignmentValues AlignmentOf(const TFormat& format) {
  TAlignmentValues alignment;
  alignment.HAlign = format.HAlign;
  alignment.VAlign = format.VAlign;
  alignment.Rotation = format.Rotation;
  alignment.Wrap = format.WrapText;
  alignment.Indent = format.Indent;
  alignment.JustifyLastLine = format.JustifyLastLine;
  alignment.ShrinkToFit = format.ShrinkToFit;
  alignment.ReadingOrder = format.ReadingOrder;
  return alignment;
}

constexpr int32_t kAsciiIgnoreCase = 1;  // the string comparison mode style names are compared in

// Whether a character of a style name is written as itself: a control character (and the two
// non-characters, and half of a surrogate pair alone) can only be written as an escape that other
// readers take literally, seven characters for one, so that the name grows with every save.
bool WrittenAsItself(std::u16string_view name, size_t i) {
  const char16_t c = name[i];
  if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
  if (c >= 0xD800 && c <= 0xDBFF) return i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF;
  if (c >= 0xDC00 && c <= 0xDFFF) return i > 0 && name[i - 1] >= 0xD800 && name[i - 1] <= 0xDBFF;
  return true;
}

// At most max characters of text, a surrogate pair not split.
std::u16string CutToFit(std::u16string text, size_t max) {
  if (text.size() <= max) return text;
  if (max > 0 && text[max - 1] >= 0xD800 && text[max - 1] <= 0xDBFF) --max;
  text.resize(max);
  return text;
}

// The names the written styles go by, in the order of places. A name is written as it is when it
// can be: 1 to 255 characters, each written as itself. Otherwise what can be written of it is
// kept (the other characters dropped, the rest cut to 255), or, when nothing is left (a .xls may
// store an empty name), "Style" and its position; such a name is made unique among the workbook's
// style names with trailing "_", as a package's styles are told apart by name.
std::vector<std::u16string> SavedStyleNames(const TStyleRecordList& styles, const std::vector<int32_t>& written) {
  const auto fits = [](const std::u16string& name) {
    if (name.empty() || name.size() > size_t(kMaxStyleName)) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (!WrittenAsItself(name, i)) return false;
    return true;
  };
  std::vector<std::u16string> taken;
  for (int32_t i = 0; i < styles.Count(); ++i)
    if (fits(styles[i]->Name)) taken.push_back(styles[i]->Name);
  const auto isTaken = [&](const std::u16string& name) {
    return std::any_of(taken.begin(), taken.end(),
                       [&](const std::u16string& other) { return StrEquals(other, name, kAsciiIgnoreCase); });
  };
  std::vector<std::u16string> names;
  for (const int32_t index : written) {
    const std::u16string& name = styles[index]->Name;
    if (fits(name)) {
      names.push_back(name);
      continue;
    }
    std::u16string base;
    for (size_t i = 0; i < name.size(); ++i)
      if (WrittenAsItself(name, i)) base += name[i];
    if (base.empty()) base = u"Style" + FromUtf8(std::to_string(index + 1));
    std::u16string candidate = CutToFit(base, size_t(kMaxStyleName));
    for (size_t marks = 1; isTaken(candidate) && marks <= size_t(kMaxStyleName); ++marks)
      candidate = CutToFit(base, size_t(kMaxStyleName) - marks) + std::u16string(marks, u'_');
    taken.push_back(candidate);
    names.push_back(std::move(candidate));
  }
  return names;
}

void WriteApplyAttribute(TOpenXmlWriter& writer, std::string_view name, bool linkedToParent, bool isStyle) {
  // A part the XF sets itself: style XFs say "0" (it does not apply to cells using the style
  // unless they ask), cell XFs "1".
  if (!linkedToParent) writer.WriteBoolAttribute(name, !isStyle);
}

// The named styles in the order readers number them, and where each style format goes. Readers
// find the format of the n-th named style (by their xfIds) at place n of cellStyleXfs (openpyxl
// numbers them so), so every saved style gets a place of its own, ordered by its style format,
// and its format is written there; style formats no style names (the binary format's formats of
// unnamed outline styles) have no place, and their cells are of the style of format 0 (Normal).
struct TNamedStyleLayout {
  std::vector<int32_t> Styles;      // place -> position in the style list
  std::vector<int32_t> PlaceOfXF;   // style format -> first place naming it, -1 for none
  int32_t ParentPlace(int32_t styleXF) const {
    if (styleXF >= 0 && size_t(styleXF) < PlaceOfXF.size() && PlaceOfXF[size_t(styleXF)] >= 0)
      return PlaceOfXF[size_t(styleXF)];
    return !PlaceOfXF.empty() && PlaceOfXF[0] >= 0 ? PlaceOfXF[0] : 0;
  }
};

TNamedStyleLayout NamedStyleLayout(const TWorkbookGlobals& globals) {
  const TStyleRecordList& styles = globals.Styles;
  TNamedStyleLayout layout;
  layout.PlaceOfXF.assign(size_t(globals.StyleXFs.Count()), -1);
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const TStyleRecord& style = *styles[i];
    // Placeholders the binary writer leaves out have no place here either.
    if (style.NotSaved || style.StyleXF < 0 || style.StyleXF >= globals.StyleXFs.Count()) continue;
    const bool repeated = std::any_of(layout.Styles.begin(), layout.Styles.end(), [&](int32_t other) {
      return !style.Name.empty() && StrEquals(styles[other]->Name, style.Name, kAsciiIgnoreCase);
    });
    if (!repeated) layout.Styles.push_back(i);
  }
  std::stable_sort(layout.Styles.begin(), layout.Styles.end(),
                   [&](int32_t a, int32_t b) { return styles[a]->StyleXF < styles[b]->StyleXF; });
  for (size_t place = layout.Styles.size(); place-- > 0;)
    layout.PlaceOfXF[size_t(styles[layout.Styles[place]]->StyleXF)] = int32_t(place);
  return layout;
}

}  // namespace

void TXlsxRecordWriter::WriteStylesPart() {
  writer_.CreatePart(u"/xl/styles.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
  writer_.AddRelationshipToCurrentN(u"/xl/workbook.xml", OfficeRelationshipType(u"styles"),
                                    int64_t(SheetCount()) + 2);
  writer_.WriteStartDocument("styleSheet", false);
  WriteNumFmts();
  WriteFonts();
  WriteFills();
  WriteBorders();
  WriteXfList("cellStyleXfs", Globals().StyleXFs, true);
  WriteXfList("cellXfs", Globals().CellXFs, false);
  WriteCellStyles();
  WriteDxfs();
  writer_.WriteFutureStorage(&Globals().TableStyleRecords.XlsxTableStyles);
  WriteColors();
  writer_.WriteFutureStorage(&Globals().XlsxStylesFutureStorage);
  writer_.WriteEndDocument();
}

void TXlsxRecordWriter::WriteNumFmts() {
  const TFormatRecordList& formats = Globals().Formats;
  if (formats.IsEmpty()) return;
  writer_.WriteStartElement("numFmts");
  writer_.WriteIntAttribute("count", formats.StoredCount());
  for (int32_t id = 0; id < formats.Count(); ++id) {
    const TFormatRecord* format = formats.GetItem(id);
    if (format != nullptr) WriteNumFmt(writer_, id, format->Text);
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteFonts() {
  const TFontRecordList& fonts = Globals().Fonts;
  if (fonts.Count() == 0) return;
  writer_.WriteStartElement("fonts");
  writer_.WriteIntAttribute("count", fonts.Count());
  for (int32_t i = 0; i < fonts.Count(); ++i) {
    writer_.WriteStartElement("font", false);
    WriteXlsxRunProperties(writer_, fonts[i]->GetFont(), true, TVxlApplyFont{});
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteFills() {
  const TPatternList& fills = Globals().Fills;
  if (fills.Count() == 0) return;
  writer_.WriteStartElement("fills");
  writer_.WriteIntAttribute("count", fills.Count());
  for (int32_t i = 0; i < fills.Count(); ++i) {
    writer_.WriteStartElement("fill", false);
    SaveFillToXml(writer_, fills.GetPattern(i), false);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteBorders() {
  const TBorderList& borders = Globals().Borders;
  if (borders.Count() == 0) return;
  writer_.WriteStartElement("borders");
  writer_.WriteIntAttribute("count", borders.Count());
  const TVxlApplyBorders mask{.Active = true};
  for (int32_t i = 0; i < borders.Count(); ++i) {
    writer_.WriteStartElement("border", false);
    SaveBordersToXml(writer_, borders.GetBorders(i), mask, false, nullptr);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

// Style formats: one for each named style (NamedStyleLayout). Cell formats: each with the place
// of its style.
void TXlsxRecordWriter::WriteXfList(std::string_view element, const TXFRecordList& list, bool isStyle) {
  if (list.Count() == 0) return;
  const TNamedStyleLayout layout = NamedStyleLayout(Globals());
  writer_.WriteStartElement(element);
  if (isStyle) {
    // Without a saved style the Normal format still comes first.
    const size_t count = std::max<size_t>(layout.Styles.size(), 1);
    writer_.WriteIntAttribute("count", int64_t(count));
    for (size_t place = 0; place < count; ++place)
      WriteXf(*list[layout.Styles.empty() ? 0 : Globals().Styles[layout.Styles[place]]->StyleXF], true);
    writer_.WriteEndElement();
    return;
  }
  writer_.WriteIntAttribute("count", list.Count());
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TXFRecord& xf = *list[i];
    const int32_t parent = layout.ParentPlace(xf.Parent());
    if (parent == xf.Parent()) {
      WriteXf(xf, false);
      continue;
    }
    TXFRecord placed(xf.Values());
    placed.SetParent(parent);
    WriteXf(placed, false);
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteXf(const TXFRecord& xf, bool isStyle) {
  const TXFValues& v = xf.Values();
  writer_.WriteStartElement("xf", false);
  WriteApplyAttribute(writer_, "applyNumberFormat", v.LinkedStyle.NumberFormat, isStyle);
  WriteApplyAttribute(writer_, "applyFont", v.LinkedStyle.Font, isStyle);
  WriteApplyAttribute(writer_, "applyFill", v.LinkedStyle.Fill, isStyle);
  WriteApplyAttribute(writer_, "applyBorder", v.LinkedStyle.Border, isStyle);
  WriteApplyAttribute(writer_, "applyAlignment", v.LinkedStyle.Alignment, isStyle);
  WriteApplyAttribute(writer_, "applyProtection", v.LinkedStyle.Protection, isStyle);
  // Binary font indexes skip 4; positions in the fonts element do not.
  int32_t fontId = v.FontIndex > 3 ? v.FontIndex - 1 : v.FontIndex;
  if (fontId < 0 || fontId >= Globals().Fonts.Count()) fontId = 0;
  writer_.WriteIntAttribute("fontId", fontId);
  // A binary XF may name a format its file does not hold (0xFFFF from some writers); it shows as
  // General, and a package must name a format it defines.
  writer_.WriteIntAttribute("numFmtId", Globals().Formats.NamesFormat(v.FormatIndex) ? v.FormatIndex : 0);
  writer_.WriteIntAttribute("fillId", v.FillIndex);
  writer_.WriteIntAttribute("borderId", v.BorderIndex);
  if (!isStyle) writer_.WriteIntAttribute("xfId", v.Parent);
  writer_.WriteBoolAttributeDef("quotePrefix", v.QuotePrefix, false);
  writer_.WriteBoolAttributeDef("pivotButton", v.PivotButton, false);
  WriteAlignment(writer_, AlignmentOf(v));
  WriteProtection(writer_, v.Locked, v.FormulaHidden);
  writer_.WriteFutureStorage(&v.FutureStorage);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteCellStyles() {
  const TStyleRecordList& styles = Globals().Styles;
  const TNamedStyleLayout layout = NamedStyleLayout(Globals());
  writer_.WriteStartElement("cellStyles", false);
  writer_.WriteIntAttribute("count", int64_t(layout.Styles.size()));
  const std::vector<std::u16string> names = SavedStyleNames(styles, layout.Styles);
  for (size_t place = 0; place < layout.Styles.size(); ++place) {
    const TStyleRecord& style = *styles[layout.Styles[place]];
    writer_.WriteStartElement("cellStyle", false);
    writer_.WriteStringAttribute("name", names[place]);
    writer_.WriteIntAttribute("xfId", int64_t(place));
    if (style.IsBuiltIn()) writer_.WriteIntAttribute("builtinId", style.BuiltInId);
    if (style.Level >= 0) writer_.WriteIntAttribute("iLevel", style.Level);
    writer_.WriteBoolAttributeDef("hidden", style.Hidden, false);
    writer_.WriteBoolAttributeDef("customBuiltin", style.Custom, false);
    writer_.WriteFutureStorage(&style.FutureStorage);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

// The differential formats a package was read with stay as their XML; those of a binary workbook
// are written from their DXF records. Both keep their positions, which table styles refer to. The
// formats of a binary workbook's conditional-format rules follow them, then those of its colour
// filters.
void TXlsxRecordWriter::WriteDxfs() {
  const TWorkbookGlobals& globals = Globals();
  std::vector<const TDXFRecord*> records;
  for (int32_t i = 0; i < globals.DXFRecords.Count(); ++i)
    if (const auto* dxf = dynamic_cast<const TDXFRecord*>(globals.DXFRecords[i])) records.push_back(dxf);
  writer_.WriteStartElement("dxfs", false);
  writer_.WriteIntAttribute("count", int64_t(FirstFilterDxf(workbook_.SheetCount())));
  writer_.WriteFutureStorage(&globals.XlsxDxfs);
  for (const TDXFRecord* dxf : records) WriteDxf(*dxf);
  WriteRuleDxfs();
  WriteFilterDxfs();
  writer_.WriteEndElement();
}

// Only what the format sets: the masked font properties, the number format, the fill (a solid
// fill's colours trade places, as the file stores them), the forced alignment, the masked borders
// with the inner ones, the forced protection flags.
void TXlsxRecordWriter::WriteDxf(const TDXFRecord& dxf) {
  writer_.WriteStartElement("dxf", false);
  if (dxf.Font.HasName()) {
    writer_.WriteStartElement("font", false);
    WriteXlsxRunProperties(writer_, dxf.Font, true, dxf.FontMask);
    writer_.WriteEndElement();
  }
  if (dxf.NumberFormat) WriteNumFmt(writer_, dxf.NumberFormat->FormatId, dxf.NumberFormat->Text);
  if (dxf.HasFill) {
    writer_.WriteStartElement("fill", false);
    SaveFillToXml(writer_, dxf.Fill, true);
    writer_.WriteEndElement();
  }
  TAlignmentValues alignment = AlignmentOf(dxf);
  alignment.RelativeIndent = dxf.RelativeIndent;
  alignment.Forced = dxf.AlignmentSet;
  WriteAlignment(writer_, alignment);
  if (dxf.Borders.IsSet()) {
    writer_.WriteStartElement("border", false);
    SaveBordersToXml(writer_, dxf.Borders, dxf.BordersMask, true, dxf.InsideBorders.get());
    writer_.WriteEndElement();
  }
  WriteProtection(writer_, dxf.Locked, dxf.Hidden, dxf.LockedSet, dxf.HiddenSet);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteColors() {
  const TPaletteRecord* palette = Globals().Palette.get();
  writer_.WriteStartElement("colors");
  if (palette != nullptr && !palette->IsDefault()) {
    writer_.WriteStartElement("indexedColors");
    // Positions 0..7 of the indexed table are the fixed colours (black, white, red, green, blue,
    // yellow, magenta, cyan), which no palette changes; the palette's 56 entries follow from 8.
    static constexpr uint32_t kFixedColors[8] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                                 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    for (uint32_t argb : kFixedColors) {
      writer_.WriteStartElement("rgbColor");
      writer_.WriteHexAttribute("rgb", 6, argb);
      writer_.WriteEndElement();
    }
    for (int32_t i = 0; i < 56; ++i) {
      writer_.WriteStartElement("rgbColor");
      writer_.WriteHexAttribute("rgb", 6, palette->GetColor(i).Argb | 0xFF000000u);
      writer_.WriteEndElement();
    }
    writer_.WriteEndElement();
  }
  writer_.WriteFutureStorage(&Globals().XlsxMruColors);
  writer_.WriteEndElement();
}

}  // namespace Vexilo
