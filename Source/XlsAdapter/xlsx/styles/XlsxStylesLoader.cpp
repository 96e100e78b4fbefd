/*
 * Reads the style sheet of an xlsx package into the workbook globals: number formats, fonts,
 * fills, borders, cell and style XFs, named styles and the palette. The loaders place the reader
 * on the first start tag, ReadStylesPart finds the styleSheet element, and a table sends each
 * known child to its reader. Differential formats, recent colours, table styles and unknown
 * children are kept as elements instead of being interpreted. Entries are added in file order
 * because XFs name them by position. Those positions are checked after the whole sheet is read, so
 * the mending step must stay last.
 */
#include "XlsAdapter/xlsx/styles/XlsxStylesLoader.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/ExcelGradient.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"

namespace Vexilo {

namespace {

// The automatic colours a fill's pattern and background stand for when "auto" is given.
constexpr TAutomaticColor kAutomaticFillForeground = 3;
constexpr TAutomaticColor kAutomaticFillBackground = 2;

// ---- fills and borders ---------------------------------------------------------------------

void LoadPatternFill(TOpenXmlReader& reader, TVxlFillPattern& fill) {
  // Attributes belong to the tag the reader stands on, so they are read before the walk moves on
  // to the children.
  const std::string_view pattern = reader.GetAttributeUtf8("patternType");
  // Without a patternType the pattern set by the caller stays. LoadFillFromXml relies on this for
  // differential fills, where a missing type means solid.
  if (!pattern.empty()) fill.Pattern = TVxlPatternStyle(PatternFromText(pattern));
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "fgColor") {
      fill.FgColor = ReadXlsxColor(reader, kAutomaticFillForeground);
      reader.SkipLeafElement();
    } else if (name == "bgColor") {
      fill.BgColor = ReadXlsxColor(reader, kAutomaticFillBackground);
      reader.SkipLeafElement();
    } else {
      // Reading the element and dropping the result moves the reader past an unknown child; each
      // branch has to consume its element before the walk goes on.
      reader.ReadElementXml();
    }
  }
}

// A stop without a position is placed at 0, and one without a color child keeps a default colour.
TGradientStop LoadGradientStop(TOpenXmlReader& reader) {
  TGradientStop stop = TGradientStop::Create(TExcelColor(), reader.GetDoubleAttribute("position", 0));
  ReadEachChild(reader, "color", [&] {
    stop.Color = ReadXlsxColor(reader, 0);
    reader.SkipLeafElement();
  });
  return stop;
}

void LoadGradientFill(TOpenXmlReader& reader, TVxlFillPattern& fill) {
  // Everything but "path" is linear, a missing type included. The numbers for both kinds are read
  // here, before the stops move the reader off this tag, and the kind that is not chosen ignores
  // its numbers.
  const bool path = reader.GetAttributeUtf8("type") == "path";
  const double degree = reader.GetDoubleAttribute("degree", 0);
  const double top = reader.GetDoubleAttribute("top", 0), left = reader.GetDoubleAttribute("left", 0);
  const double bottom = reader.GetDoubleAttribute("bottom", 0), right = reader.GetDoubleAttribute("right", 0);
  // An empty gradientFill holds no gradient: the fill stays as it was.
  if (reader.IsEmptyElement()) {
    // The empty element must still be stepped over, or the caller's walk would meet it again.
    reader.NextTag();
    return;
  }
  TGradientStops stops;
  ReadEachChild(reader, "stop", [&] { stops.push_back(LoadGradientStop(reader)); });
  if (path) {
    const TExcelRectangularGradient gradient(std::move(stops), top, left, bottom, right);
    fill.SetGradient(&gradient);
  } else {
    const TExcelLinearGradient gradient(std::move(stops), degree);
    fill.SetGradient(&gradient);
  }
}

// Starts from a fresh side that replaces the caller's old one whole, so an element without a style
// or colour resets both to their defaults.
TVxlOneBorder LoadBorderSide(TOpenXmlReader& reader) {
  TVxlOneBorder side;
  const std::string_view style = reader.GetAttributeUtf8("style");
  if (!style.empty()) side.Style = TVxlBorderStyle(BorderStyleFromText(style));
  ReadEachChild(reader, "color", [&] {
    side.Color = ReadXlsxColor(reader, 0);
    reader.SkipLeafElement();
  });
  return side;
}

// ---- XFs -------------------------------------------------------------------------------------

// Whether the XF takes the part from its style. Style XFs say "applies" (default true), cell XFs
// say the opposite: a cell XF without apply attributes takes every part from its style.
bool ReadApplyFlag(TOpenXmlReader& reader, std::string_view attribute, bool isStyle) {
  // The same text gives opposite results: applyFont="1" yields true for a style XF and false for a
  // cell XF, whose own font then counts.
  return isStyle ? reader.GetBoolAttribute(attribute, true) : !reader.GetBoolAttribute(attribute, false);
}

// Collects what the attributes of an xf say. The indexes are taken as they stand, even when out of
// range, and MendXfIndexes corrects them later.
TXFValues CreateXfValues(TOpenXmlReader& reader, bool isStyle) {
  TXFValues v;
  v.LinkedStyle.AutomaticChoice = false;  // the flags are the file's, as binary XFs keep them
  v.LinkedStyle.NumberFormat = ReadApplyFlag(reader, "applyNumberFormat", isStyle);
  v.LinkedStyle.Font = ReadApplyFlag(reader, "applyFont", isStyle);
  v.LinkedStyle.Fill = ReadApplyFlag(reader, "applyFill", isStyle);
  v.LinkedStyle.Border = ReadApplyFlag(reader, "applyBorder", isStyle);
  v.LinkedStyle.Alignment = ReadApplyFlag(reader, "applyAlignment", isStyle);
  v.LinkedStyle.Protection = ReadApplyFlag(reader, "applyProtection", isStyle);
  v.FormatIndex = reader.GetIntAttribute("numFmtId", 0);
  v.FillIndex = reader.GetIntAttribute("fillId", 0);
  v.BorderIndex = reader.GetIntAttribute("borderId", 0);
  // Font index 4 is never used in the binary numbering kept here, so positions from 4 on move up
  // by one: position 3 stays 3, position 4 becomes 5.
  v.FontIndex = MapFontIndex(reader.GetIntAttribute("fontId", 0));
  v.IsStyle = isStyle;
  // Style XFs have no parent. A cell XF without an xfId hangs on style XF 0.
  v.Parent = isStyle ? kNoParent : reader.GetIntAttribute("xfId", 0);
  v.QuotePrefix = !isStyle && reader.GetBoolAttribute("quotePrefix", false);
  v.PivotButton = reader.GetBoolAttribute("pivotButton", false);
  // Locked and bottom-aligned are the format's defaults. They are set here because ReadProtection
  // and ReadAlignment run just when the XF has those child elements.
  v.Locked = true;
  v.VAlign = 2;  // bottom
  return v;
}

// The position in the table is the stored code, so "center" gives 2. A missing or unknown text
// matches nothing and keeps the current value.
int32_t HorizontalFromText(std::string_view text, int32_t current) {
  static constexpr std::string_view kTexts[] = {"general", "left",    "center",           "right",
                                                "fill",    "justify", "centerContinuous", "distributed"};
  for (size_t i = 0; i < std::size(kTexts); ++i)
    if (text == kTexts[i]) return int32_t(i);
  return current;
}

// Works like HorizontalFromText; "bottom" is 2, the value CreateXfValues starts with.
int32_t VerticalFromText(std::string_view text, int32_t current) {
  static constexpr std::string_view kTexts[] = {"top", "center", "bottom", "justify", "distributed"};
  for (size_t i = 0; i < std::size(kTexts); ++i)
    if (text == kTexts[i]) return int32_t(i);
  return current;
}

// Values no XF field can hold (a rotation above 255, a negative indent) are cut to the field.
uint8_t ByteOf(int32_t value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

// Every attribute but the two alignments is written, so a missing one resets its field.
void ReadAlignment(TOpenXmlReader& reader, TXFValues& v) {
  v.HAlign = HorizontalFromText(reader.GetAttributeUtf8("horizontal"), v.HAlign);
  v.VAlign = VerticalFromText(reader.GetAttributeUtf8("vertical"), v.VAlign);
  v.Rotation = ByteOf(reader.GetIntAttribute("textRotation", 0));
  v.WrapText = reader.GetBoolAttribute("wrapText", false);
  v.Indent = ByteOf(reader.GetIntAttribute("indent", 0));
  v.JustifyLastLine = reader.GetBoolAttribute("justifyLastLine", false);
  v.ShrinkToFit = reader.GetBoolAttribute("shrinkToFit", false);
  // Cut to a byte first and then to its low two bits: -1 becomes 0 and 5 becomes 1.
  v.ReadingOrder = ByteOf(reader.GetIntAttribute("readingOrder", 0)) & 3;
}

void ReadProtection(TOpenXmlReader& reader, TXFValues& v) {
  // A protection element without "locked" still locks the cell, as does an XF without the element.
  v.Locked = reader.GetBoolAttribute("locked", true);
  v.FormulaHidden = reader.GetBoolAttribute("hidden", false);
}

// Attributes come first, then the children refine the same values. The record is built last, so
// that it includes alignment, protection and the kept elements.
std::unique_ptr<TXFRecord> ReadXf(TOpenXmlReader& reader, bool isStyle) {
  TXFValues v = CreateXfValues(reader, isStyle);
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "alignment") {
      ReadAlignment(reader, v);
      reader.SkipLeafElement();
    } else if (name == "protection") {
      ReadProtection(reader, v);
      reader.SkipLeafElement();
    } else {
      KeepElement(reader, v.FutureStorage);
    }
  }
  return std::make_unique<TXFRecord>(v);
}

// ---- the other lists -------------------------------------------------------------------------

std::unique_ptr<TFormatRecord> ReadNumFmt(TOpenXmlReader& reader) {
  // A missing id becomes -1, which no built-in format has, so an empty code then ends up as
  // General.
  const int32_t id = reader.GetIntAttribute("numFmtId", -1);
  // The code is of escaped-string type: a damaged one reaches a package as "_x0000_".
  std::u16string code = reader.GetXstringAttribute(u"formatCode");
  // This has to come before the empty test, since taking out the NUL characters can leave nothing
  // of the code.
  LeaveOutNulCharacters(code, id);
  if (code.empty()) {
    // An empty code (some writers give built-in format 0 one) means the id's built-in format, and
    // General for an id without one, as other readers take it.
    if (id >= 0 && id <= kLastBuiltInFormat) code = GetBuiltInFormat(id);
    if (code.empty()) code = u"General";
    if (TraceHandlerActive())
      ReportAndFree(std::make_unique<TFileValueMended>(
          u"The empty code of number format " + FromUtf8(std::to_string(id)) + u" was read as \"" + code + u"\".", u""));
  }
  // The code is moved away here, so the report above, which quotes it, must come first.
  std::unique_ptr<TFormatRecord> format = TFormatRecord::CreateNew(std::move(code), id, true);
  reader.SkipLeafElement();
  return format;
}

// Builds a named style. All attributes are read before the walk leaves the tag, and an id that is
// missing or above 255 is stored as -1 with category 0.
std::unique_ptr<TStyleRecord> ReadCellStyle(TOpenXmlReader& reader) {
  const int32_t builtInId = reader.GetIntAttribute("builtinId", -1);
  const int32_t level = reader.GetIntAttribute("iLevel", -1);
  // Ids past the byte the binary format keeps have no built-in name: such a style is the user's.
  const bool builtIn = builtInId >= 0 && builtInId <= 255;
  // For a built-in style the name comes from the id and level, and the file's own name attribute
  // is not used. The level tells apart built-in styles that share one id.
  std::u16string name = builtIn ? GetBuiltInStyleName(uint8_t(builtInId), level) : reader.GetAttribute(u"name");
  std::unique_ptr<TStyleRecord> style =
      TStyleRecord::CreateNew(std::move(name), builtIn ? BuiltInStyleCategory(builtInId) : 0,
                              reader.GetBoolAttribute("customBuiltin", false), reader.GetBoolAttribute("hidden", false),
                              level, builtIn ? builtInId : -1, reader.GetIntAttribute("xfId", 0));
  TXlsxElementWalk walk(reader);
  while (walk.Next()) KeepElement(reader, style->FutureStorage);
  return style;
}

// Child i of indexedColors sets palette entry i - 8: the first eight are the fixed colours, which no
// palette changes, and the palette has 56 entries.
void ReadIndexedColors(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  // Counts every rgbColor, including those that set nothing, because the position decides the
  // entry: child 8 sets entry 0, child 63 sets entry 55, and later ones are ignored.
  int32_t i = 0;
  ReadEachChild(reader, "rgbColor", [&] {
    if (i >= 8 && i <= 63)
      globals.SetPaletteColor(i - 8, TUIColor::Create(uint32_t(reader.GetHexAttribute("rgb", 0)) | 0xFF000000u));
    // Must run for skipped colours too, or all later entries would shift.
    ++i;
    reader.SkipLeafElement();
  });
}

void ReadColors(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "indexedColors") ReadIndexedColors(reader, globals);
    else if (name == "mruColors") KeepElement(reader, globals.XlsxMruColors);
    else reader.ReadElementXml();
  }
}

void ReadFonts(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  ReadEachChild(reader, "font", [&] {
    // A font element may leave properties out, so reading starts from a complete font. The mask is
    // needed for the call and its result is not used here.
    TVxlFont font = TVxlFont::InitArial();
    TVxlApplyFont mask;
    ReadXlsxRunProperties(reader, font, mask);
    globals.Fonts.AddRecord(TFontRecord::CreateFromFont(font));
  });
}

void ReadFills(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  // Passing false means a patternFill without a patternType keeps the default pattern instead of
  // becoming solid.
  ReadEachChild(reader, "fill", [&] { globals.Fills.Add(LoadFillFromXml(reader, false)); });
}

void ReadBorders(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  ReadEachChild(reader, "border", [&] {
    TVxlApplyBorders mask;
    // With no object for inner lines, "vertical" and "horizontal" children are read past and
    // dropped.
    globals.Borders.Add(LoadBordersFromXml(reader, mask, nullptr));
  });
}

// What each child of the style sheet is read with; any other child is kept in the globals.
struct TStyleSheetChild {
  std::string_view Name;
  void (*Read)(TOpenXmlReader& reader, TWorkbookGlobals& globals);
};
// Children are looked up by name, so the order here does not matter. The lambdas capture nothing
// from outside, which lets them convert to plain function pointers; the globals must come in
// through the parameter.
constexpr TStyleSheetChild kStyleSheetChildren[] = {
    {"numFmts", [](TOpenXmlReader& r, TWorkbookGlobals& g) { ReadEachChild(r, "numFmt", [&] { g.Formats.AddRecord(ReadNumFmt(r)); }); }},
    {"fonts", ReadFonts},
    {"fills", ReadFills},
    {"borders", ReadBorders},
    {"cellStyleXfs", [](TOpenXmlReader& r, TWorkbookGlobals& g) { ReadEachChild(r, "xf", [&] { g.StyleXFs.Add(ReadXf(r, true)); }); }},
    {"cellXfs", [](TOpenXmlReader& r, TWorkbookGlobals& g) { ReadEachChild(r, "xf", [&] { g.CellXFs.Add(ReadXf(r, false)); }); }},
    {"cellStyles", [](TOpenXmlReader& r, TWorkbookGlobals& g) { ReadEachChild(r, "cellStyle", [&] { g.Styles.Add(ReadCellStyle(r)); }); }},
    // Differential formats are kept whole, one text each in file order, for the conditional
    // formats and tables that refer to them by position.
    {"dxfs", [](TOpenXmlReader& r, TWorkbookGlobals& g) { ReadEachChild(r, "dxf", [&] { KeepElement(r, g.XlsxDxfs); }); }},
    {"colors", ReadColors},
    {"tableStyles", [](TOpenXmlReader& r, TWorkbookGlobals& g) { KeepElement(r, g.TableStyleRecords.XlsxTableStyles); }},
};

// ---- indexes -----------------------------------------------------------------------------------

void ReportMendedIndex(std::u16string_view xfKind, int32_t xf, std::u16string_view what, int32_t index,
                       std::u16string_view became) {
  // Just the message depends on a listener. The callers correct the index whether or not it is
  // reported.
  if (!TraceHandlerActive()) return;
  const std::u16string value = FromUtf8(std::to_string(index));
  ReportAndFree(std::make_unique<TFileValueMended>(std::u16string(xfKind) + u" " + FromUtf8(std::to_string(xf)) +
                                                       u" named " + std::u16string(what) + u" " + value +
                                                       u", which the file does not hold; it was read as " +
                                                       std::u16string(became) + u".",
                                                   value));
}

// An XF's indexes into the lists of the style sheet are checked once the whole sheet is read (the
// lists may follow the XFs). One that names nothing (a fillId of 255 with two fills, a negative or
// huge number) takes the first entry, which every workbook has, and is reported: an index that
// names nothing would fail only later, when the workbook is saved. Fonts and fills are counted as
// the defaults that follow the styles will leave them (a font 0, two fills).
void MendXfIndexes(TWorkbookGlobals& globals, TXFRecordList& xfs, bool isStyle) {
  const std::u16string_view kind = isStyle ? u"Cell style format" : u"Cell format";
  const int32_t fonts = std::max(globals.Fonts.Count(), 1);
  const int32_t fills = std::max(globals.Fills.Count(), 2);
  const int32_t borders = std::max(globals.Borders.Count(), 1);
  const int32_t styles = std::max(globals.StyleXFs.Count(), 1);
  for (int32_t i = 0; i < xfs.Count(); ++i) {
    // The checks work on a copy of the values, which is written back just when something was
    // changed.
    TXFValues v = xfs[i]->Values();
    bool mended = false;
    // The index is passed by reference and set to 0, while the number shown is a separate value,
    // so that a font can be reported by its position in the file.
    const auto mend = [&](int32_t& index, bool valid, std::u16string_view what, int32_t shown, std::u16string_view became) {
      if (valid) return;
      ReportMendedIndex(kind, i, what, shown, became);
      index = 0;
      mended = true;
    };
    // Undoes the shift of MapFontIndex so the index can be compared with the count. With five
    // fonts, index 5 is position 4 and valid, while index 6 is position 5 and becomes font 0.
    // Index 4 itself names no font and is refused.
    const int32_t fontPosition = v.FontIndex > 4 ? v.FontIndex - 1 : v.FontIndex;
    mend(v.FontIndex, v.FontIndex >= 0 && v.FontIndex != 4 && fontPosition < fonts, u"font", fontPosition, u"font 0");
    mend(v.FillIndex, v.FillIndex >= 0 && v.FillIndex < fills, u"fill", v.FillIndex, u"fill 0");
    mend(v.BorderIndex, v.BorderIndex >= 0 && v.BorderIndex < borders, u"border", v.BorderIndex, u"border 0");
    // Number formats are named by id and not by position, so the format list is asked instead of
    // comparing with a count.
    mend(v.FormatIndex, globals.Formats.NamesFormat(v.FormatIndex), u"number format", v.FormatIndex, u"General");
    // Style XFs hold kNoParent, which this check would wrongly turn into 0.
    if (!isStyle) mend(v.Parent, v.Parent >= 0 && v.Parent < styles, u"cell style format", v.Parent, u"the Normal style");
    if (mended) xfs.ChangeItem(i, [&v](TXFRecord& xf) { xf.SetValues(v); });
  }
}

void ReadStyleSheet(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    // Stays null for a child the table does not name; that child is then kept whole in the
    // globals.
    const TStyleSheetChild* child = nullptr;
    for (const TStyleSheetChild& c : kStyleSheetChildren)
      if (c.Name == name) child = &c;
    if (child) child->Read(reader, globals);
    else KeepElement(reader, globals.XlsxStylesFutureStorage);
  }
  // Runs after the walk because the counts are final just then; checked earlier, a good index into
  // a later list would be replaced by 0.
  MendXfIndexes(globals, globals.StyleXFs, true);
  MendXfIndexes(globals, globals.CellXFs, false);
  // Counts at least one style XF, as in MendXfIndexes, so index 0 is accepted even if the file
  // lists none.
  const int32_t styleXFs = std::max(globals.StyleXFs.Count(), 1);
  for (int32_t i = 0; i < globals.Styles.Count(); ++i) {
    TStyleRecord& style = *globals.Styles[i];
    if (style.StyleXF >= 0 && style.StyleXF < styleXFs) continue;
    ReportMendedIndex(u"Cell style", i, u"cell style format", style.StyleXF, u"cell style format 0");
    style.StyleXF = 0;
  }
}

}  // namespace

// The one position no index can hold maps to -1, which names no font either.
int32_t MapFontIndex(int32_t position) { return position < 4 ? position : position < INT32_MAX ? position + 1 : -1; }

TVxlFillPattern LoadFillFromXml(TOpenXmlReader& reader, bool isDifferential) {
  TVxlFillPattern fill;
  fill.InitDefault();
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "patternFill") {
      // Set before LoadPatternFill, which overwrites it if a patternType is given. It matches
      // SaveFillToXml, which writes a differential solid fill without one.
      if (isDifferential) fill.Pattern = TVxlPatternStyle::Solid;
      LoadPatternFill(reader, fill);
    } else if (name == "gradientFill") {
      LoadGradientFill(reader, fill);
    } else {
      reader.ReadElementXml();
    }
  }
  return fill;
}

// The reader must stand on the border's start tag, otherwise this throws. Flags in the mask are
// set just when the caller passes it active, and inner lines are read just when inner is not null.
TVxlBorders LoadBordersFromXml(TOpenXmlReader& reader, TVxlApplyBorders& mask, TVxlOutsideBorders* inner) {
  if (reader.IsEndTag() || reader.ElementNameUtf8() != "border")
    throw EAssertionFailed(u"LoadFromXml should be called from the start of a border element");
  TVxlBorders borders;
  borders.InitDefault();
  const bool up = reader.GetBoolAttribute("diagonalUp", false);
  const bool down = reader.GetBoolAttribute("diagonalDown", false);
  if (up) borders.DiagonalStyle = TVxlDiagonalBorder::DiagUp;
  // Handles "down" second so it can combine with "up": both attributes true give Both, and neither
  // leaves the default style.
  if (down) borders.DiagonalStyle = up ? TVxlDiagonalBorder::Both : TVxlDiagonalBorder::DiagDown;
  // Presence counts and not the value: diagonalUp="0" still marks the direction as set, which is
  // how a differential format removes a diagonal.
  if (mask.Active && (reader.HasAttribute("diagonalUp") || reader.HasAttribute("diagonalDown")))
    mask.DiagonalDirection = true;
  // Ties an element name to its border field and its mask flag through member pointers, so the
  // three cannot get out of step and one loop serves all the sides.
  struct TSide {
    std::string_view Name;
    TVxlOneBorder TVxlBorders::*Border;
    bool TVxlApplyBorders::*Flag;
  };
  static constexpr TSide kSides[] = {{"left", &TVxlBorders::Left, &TVxlApplyBorders::Left},
                                     {"right", &TVxlBorders::Right, &TVxlApplyBorders::Right},
                                     {"top", &TVxlBorders::Top, &TVxlApplyBorders::Top},
                                     {"bottom", &TVxlBorders::Bottom, &TVxlApplyBorders::Bottom},
                                     {"diagonal", &TVxlBorders::Diagonal, &TVxlApplyBorders::Diagonal}};
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    const TSide* side = nullptr;
    for (const TSide& s : kSides)
      if (s.Name == name) side = &s;
    if (side) {
      borders.*side->Border = LoadBorderSide(reader);
      // An empty side element sets the flag as well, which keeps "no line here" apart from "not
      // mentioned".
      if (mask.Active) mask.*side->Flag = true;
    } else if (inner && name == "horizontal") {
      inner->Horizontal = LoadBorderSide(reader);
      // Set whatever the mask says, since SaveBordersToXml reads these flags from the inner
      // object.
      inner->HorizontalSet = true;
    } else if (inner && name == "vertical") {
      inner->Vertical = LoadBorderSide(reader);
      inner->VerticalSet = true;
    } else {
      reader.ReadElementXml();
    }
  }
  return borders;
}

void LoadStylesPart(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  reader.OpenStylesPart();
  // Moves to the first tag; ReadStylesPart reads nothing unless the reader stands on a start tag.
  reader.NextTag();
  ReadStylesPart(reader, globals);
}

void LoadStylesPart(TPackageReader& package, std::u16string_view workbookPart, TWorkbookGlobals& globals) {
  const std::vector<TRelationship> styles = package.GetRelationshipsByType(workbookPart, kStylesRelationship);
  // Just the first styles relationship is used. Without one, or when it points outside the
  // package, the globals stay as they were.
  if (styles.empty() || styles.front().IsExternal) return;
  // The target is combined with the workbook part's name because relationship targets may be
  // relative to the part that holds them.
  const std::u16string name = CombinePartUri(workbookPart, styles.front().Target);
  if (!package.PartExists(name)) return;  // a missing styles part is no error: defaults follow
  ReadingPart(name, [&] {
    // The reader works on this part's stream, so the part is declared first: locals are destroyed
    // in reverse order, and the stream outlives the reader.
    std::unique_ptr<TPackagePartReader> part = package.OpenPart(name);
    std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(part->Stream(), kSpreadsheetMLNamespaceUri);
    reader->NextTag();
    ReadStylesPart(*reader, globals);
  });
}

// Reads on as long as start tags follow and passes over top-level elements other than styleSheet.
void ReadStylesPart(TOpenXmlReader& reader, TWorkbookGlobals& globals) {
  try {
    while (reader.OnStartTag()) {
      if (reader.ElementNameUtf8() == "styleSheet") ReadStyleSheet(reader, globals);
      else reader.ReadElementXml();
    }
  } catch (...) {
    // Exceptions from reading and from index mending alike come through here with the reader at
    // hand, so the error can be tied to the part being read.
    RaiseInPartBeingRead(&reader);
  }
}

}  // namespace Vexilo
