/*
 * Turns fonts, colours, fills, borders and rich text into SpreadsheetML, and maps pattern and
 * border style numbers to the format's texts and back. Small helpers write single elements and the
 * public functions combine them: a rich text run goes through its font's properties and from there
 * to the colour writer. A differential format states just what it changes, so the apply mask or
 * the differential flag decides what is left out and what is written as an explicit reset.
 * Elements come out in the order of the calls, so moving a call changes the document.
 */
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"

#include <algorithm>

#include "Core/cells/ExcelGradient.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"

namespace Vexilo {

namespace {

// Entry 0 is pattern 2, so both lookups shift by 2: solid sits at 0 and gray0625 at 17, which is
// pattern 19. Moving a text changes the number it stands for, and the bounds in PatternTypeText
// must keep matching the length.
constexpr std::string_view kPatternTexts[] = {
    "solid",      "mediumGray",      "darkGray",      "lightGray", "darkHorizontal", "darkVertical",
    "darkDown",   "darkUp",          "darkGrid",      "darkTrellis", "lightHorizontal", "lightVertical",
    "lightDown",  "lightUp",         "lightGrid",     "lightTrellis", "gray125",       "gray0625"};

// The position is the border style number itself, without a shift: none is 0 and slantDashDot is
// 13, the bound written out in BorderStyleText.
constexpr std::string_view kBorderTexts[] = {
    "none",   "thin", "medium",       "dashed",  "dotted",        "thick",            "double",
    "hair",   "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};

constexpr int32_t kMaxFontFamily = 14;

// Picks out the automatic colour that SaveFillToXml leaves unwritten. An automatic colour with a
// nonzero kind value is not plain and still gets its element, with the auto attribute.
bool IsPlainAutomatic(const TExcelColor& color) {
  return color.Kind == TColorType::Automatic && color.AutomaticKindValue == 0;
}

// The font style bits in the order the elements are written.
struct TStyleElement {
  std::string_view Name;
  TVxlFontStyles Style;
};
constexpr TStyleElement kStyleElements[] = {
    {"b", TVxlFontStyles::Bold},         {"i", TVxlFontStyles::Italic},   {"strike", TVxlFontStyles::StrikeOut},
    {"condense", TVxlFontStyles::Condense}, {"extend", TVxlFontStyles::Extend}, {"outline", TVxlFontStyles::Outline},
    {"shadow", TVxlFontStyles::Shadow}};

void WriteValElement(TOpenXmlWriter& writer, std::string_view name, std::string_view value) {
  writer.WriteStartElement(name);
  writer.WriteAsciiAttribute("val", value);
  writer.WriteEndElement();
}

void WriteIntValElement(TOpenXmlWriter& writer, std::string_view name, int64_t value) {
  writer.WriteStartElement(name);
  writer.WriteIntAttribute("val", value);
  writer.WriteEndElement();
}

void WriteColorElement(TOpenXmlWriter& writer, std::string_view name, const TExcelColor& color) {
  writer.WriteStartElement(name);
  WriteXlsxColor(writer, color);
  writer.WriteEndElement();
}

// The gradient type picks the cast, so GradientType must agree with the object's class. A type
// other than rectangular is treated as linear.
void SaveGradientFill(TOpenXmlWriter& writer, const TExcelGradient& gradient, bool isDifferential) {
  writer.WriteStartElement("gradientFill");
  if (gradient.GradientType() == TGradientType::Rectangular) {
    const auto& rect = static_cast<const TExcelRectangularGradient&>(gradient);
    writer.WriteAsciiAttribute("type", "path");
    writer.WriteDoubleAttribute("top", rect.Top());
    writer.WriteDoubleAttribute("left", rect.Left());
    writer.WriteDoubleAttribute("bottom", rect.Bottom());
    writer.WriteDoubleAttribute("right", rect.Right());
  } else {
    // Linear is the format's default type, so a differential fill can leave it out;
    // LoadGradientFill likewise takes a missing type as linear.
    if (!isDifferential) writer.WriteAsciiAttribute("type", "linear");
    writer.WriteDoubleAttribute("degree", static_cast<const TExcelLinearGradient&>(gradient).RotationAngle());
  }
  for (const TGradientStop& stop : gradient.GetStops()) {
    writer.WriteStartElement("stop");
    writer.WriteDoubleAttribute("position", stop.Position);
    WriteColorElement(writer, "color", stop.Color);
    writer.WriteEndElement();
  }
  writer.WriteEndElement();
}

void SaveBorderSide(TOpenXmlWriter& writer, std::string_view name, const TVxlOneBorder& side, bool optional) {
  writer.WriteStartElement(name, optional);
  // A side without a line gets neither attribute nor colour child, so a colour stored on such a
  // side is not written.
  if (side.Style != TVxlBorderStyle::None) {
    writer.WriteAsciiAttribute("style", BorderStyleText(int32_t(side.Style)));
    WriteColorElement(writer, "color", side.Color);
  }
  writer.WriteEndElement();
}

void WriteTextElement(TOpenXmlWriter& writer, std::u16string_view text) { writer.WriteElementText("t", text); }

}  // namespace

std::string_view PatternTypeText(int32_t pattern) {
  return pattern >= 2 && pattern <= 19 ? kPatternTexts[pattern - 2] : "none";
}

std::string_view BorderStyleText(int32_t style) { return style >= 0 && style <= 13 ? kBorderTexts[style] : "none"; }

// Inverse of PatternTypeText by exact, case-sensitive match: "gray125" is found at 16 and gives
// 18. "none" is not in the table and reaches 1 through the fallback, like an unknown text.
int32_t PatternFromText(std::string_view text) {
  for (size_t i = 0; i < std::size(kPatternTexts); ++i)
    if (kPatternTexts[i] == text) return int32_t(i) + 2;
  return 1;
}

int32_t BorderStyleFromText(std::string_view text) {
  for (size_t i = 0; i < std::size(kBorderTexts); ++i)
    if (kBorderTexts[i] == text) return int32_t(i);
  return 0;
}

void WriteXlsxColor(TOpenXmlWriter& writer, const TExcelColor& color) {
  if (color.Tint != 0) writer.WriteDoubleAttribute("tint", color.Tint);
  switch (color.Kind) {
    case TColorType::RGB:
      writer.WriteHexAttribute("rgb", 6, color.RgbValue.Argb);
      break;
    case TColorType::Theme:
      writer.WriteIntAttribute("theme", color.ThemeValue);
      break;
    case TColorType::Indexed:
      // IndexValue counts the palette from 1, while the file puts eight fixed colours before it:
      // value 1 is written as 8 and 56 as 63. The sum is made in 64 bits so it cannot overflow a
      // 32-bit value.
      writer.WriteIntAttribute("indexed", int64_t(color.IndexValue) + 7);
      break;
    default:
      writer.WriteAsciiAttribute("auto", "1");
      break;
  }
}

// With an inactive mask the font is written in full and default values are mostly left out. With
// an active mask a flagged property is written even at its default, because leaving it out would
// mean "not changed" instead of "reset".
void WriteXlsxRunProperties(TOpenXmlWriter& writer, const TVxlFont& font, bool fontMode, const TVxlApplyFont& mask) {
  const bool active = mask.Active;
  for (const TStyleElement& element : kStyleElements) {
    // Style holds one mask bit for each font style, so a bit that is flagged but clear in the font
    // can be told from one the format does not mention.
    const bool flagged = active && (mask.Style & uint16_t(element.Style)) != 0;
    writer.WriteBoolValElement(element.Name, flagged, HasStyle(font.Style, element.Style));
  }
  if (!active || mask.Underline) {
    switch (font.Underline) {
      case TVxlUnderline::Single:
        // An underline element without a val attribute means single in the format. The false
        // argument keeps the element although it is empty.
        writer.WriteStartElement("u", false);
        writer.WriteEndElement();
        break;
      case TVxlUnderline::Double:
        WriteValElement(writer, "u", "double");
        break;
      case TVxlUnderline::SingleAccounting:
        WriteValElement(writer, "u", "singleAccounting");
        break;
      case TVxlUnderline::DoubleAccounting:
        WriteValElement(writer, "u", "doubleAccounting");
        break;
      default:
        // No underline needs an element just under an active mask, where it switches off an
        // underline that lies below.
        if (active) WriteValElement(writer, "u", "none");
        break;
    }
  }
  // Subscript is tested first, so a font with both bits set still yields a single vertAlign
  // element. "baseline" is the reset, written when the mask flags either bit and the font has
  // neither.
  if (HasStyle(font.Style, TVxlFontStyles::Subscript)) {
    WriteValElement(writer, "vertAlign", "subscript");
  } else if (HasStyle(font.Style, TVxlFontStyles::Superscript)) {
    WriteValElement(writer, "vertAlign", "superscript");
  } else if (active && (mask.Style & (uint16_t(TVxlFontStyles::Subscript) | uint16_t(TVxlFontStyles::Superscript)))) {
    WriteValElement(writer, "vertAlign", "baseline");
  }
  if (!active || mask.Size) {
    writer.WriteStartElement("sz");
    // Size20 counts twentieths of a point: 220 gives 11. Dividing by 20.0 keeps fractions, so 210
    // gives 10.5 and not 10.
    writer.WriteDoubleAttribute("val", font.Size20 / 20.0);
    writer.WriteEndElement();
  }
  if (!active || mask.Color) WriteColorElement(writer, "color", font.Color);
  if (!active || mask.Name) {
    writer.WriteStartElement(fontMode ? "name" : "rFont");
    writer.WriteStringAttribute("val", font.Name);
    writer.WriteEndElement();
  }
  // The schema's families are 0..14; a binary file may hold other bytes (pitch bits): 0, not applicable.
  const int32_t family = font.Family <= kMaxFontFamily ? font.Family : 0;
  // Family 0 is left out of a full font but written when an active mask flags it, as a reset. The
  // charset below follows the same rule.
  if ((!active || mask.Family) && (active || family != 0)) WriteIntValElement(writer, "family", family);
  if (!active || mask.Scheme) {
    if (font.Scheme == TFontScheme::Minor) WriteValElement(writer, "scheme", "minor");
    else if (font.Scheme == TFontScheme::Major) WriteValElement(writer, "scheme", "major");
    else if (active) WriteValElement(writer, "scheme", "none");
  }
  if ((!active || mask.CharSet) && (active || font.CharSet != 0)) WriteIntValElement(writer, "charset", font.CharSet);
}

void WriteNumFmt(TOpenXmlWriter& writer, int32_t id, const std::u16string& code) {
  writer.WriteStartElement("numFmt", false);
  writer.WriteIntAttribute("numFmtId", id);
  writer.WriteXstringAttribute("formatCode", code.empty() ? std::u16string_view(u"General") : std::u16string_view(code));
  writer.WriteEndElement();
}

void SaveFillToXml(TOpenXmlWriter& writer, const TVxlFillPattern& fill, bool isDifferential) {
  if (fill.Pattern == TVxlPatternStyle::Gradient) {
    // A gradient pattern without a gradient object writes nothing, which leaves the caller's
    // "fill" element without content.
    if (const auto gradient = fill.GetGradient()) SaveGradientFill(writer, *gradient, isDifferential);
    return;
  }
  writer.WriteStartElement("patternFill");
  // Just the solid pattern trades colours. A differential solid fill with a red FgColor writes red
  // as bgColor; a differential gray125 fill keeps both its places and its patternType.
  const bool swapped = isDifferential && fill.Pattern == TVxlPatternStyle::Solid;
  if (!swapped) writer.WriteAsciiAttribute("patternType", PatternTypeText(int32_t(fill.Pattern)));
  const TExcelColor& foreground = swapped ? fill.BgColor : fill.FgColor;
  const TExcelColor& background = swapped ? fill.FgColor : fill.BgColor;
  if (!IsPlainAutomatic(foreground)) WriteColorElement(writer, "fgColor", foreground);
  if (!IsPlainAutomatic(background)) WriteColorElement(writer, "bgColor", background);
  writer.WriteEndElement();
}

void SaveBordersToXml(TOpenXmlWriter& writer, const TVxlBorders& borders, const TVxlApplyBorders& mask,
                      bool isDifferential, const TVxlOutsideBorders* inner) {
  const auto kind = borders.DiagonalStyle;
  // The single diagonal style becomes two independent attributes: Both sets the two of them, and
  // no diagonal sets neither.
  const bool down = kind == TVxlDiagonalBorder::DiagDown || kind == TVxlDiagonalBorder::Both;
  const bool up = kind == TVxlDiagonalBorder::DiagUp || kind == TVxlDiagonalBorder::Both;
  writer.WriteBoolAttributeDefEx("diagonalDown", down, mask.DiagonalDirection, false);
  writer.WriteBoolAttributeDefEx("diagonalUp", up, mask.DiagonalDirection, false);
  // Outside differential formats this is false whatever the mask says. In a differential one, a
  // flagged side is kept even when empty, so that it can remove a line.
  const auto optional = [&](bool flag) { return isDifferential && !flag; };
  SaveBorderSide(writer, "left", borders.Left, optional(mask.Left));
  SaveBorderSide(writer, "right", borders.Right, optional(mask.Right));
  SaveBorderSide(writer, "top", borders.Top, optional(mask.Top));
  SaveBorderSide(writer, "bottom", borders.Bottom, optional(mask.Bottom));
  SaveBorderSide(writer, "diagonal", borders.Diagonal, optional(mask.Diagonal));
  // Inner lines exist just for callers that pass them. Their set flags live in the inner object
  // itself and not in the mask.
  if (inner == nullptr) return;
  SaveBorderSide(writer, "vertical", inner->Vertical, optional(inner->VerticalSet));
  SaveBorderSide(writer, "horizontal", inner->Horizontal, optional(inner->HorizontalSet));
}

void WriteRichTextRuns(TOpenXmlWriter& writer, std::u16string_view text, const TRTFRuns& runs) {
  if (runs.empty()) {
    WriteTextElement(writer, text);
    return;
  }
  const int32_t length = int32_t(text.size());
  // Clamps both ends so substr never gets a start past the text or a negative length. The start is
  // clamped first because it is the lower bound for the end: with 5 characters, 3 to 9 becomes 3
  // to 5.
  const auto slice = [&](int32_t from, int32_t to) {
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    return text.substr(size_t(from), size_t(to - from));
  };
  // Text before the first run has no font of its own, so it gets no rPr. With 5 characters and
  // runs at 2 and 4 the pieces are 0 to 2, 2 to 4 and 4 to 5.
  if (runs.front().FirstChar > 0) {
    writer.WriteStartElement("r", false);
    WriteTextElement(writer, slice(0, runs.front().FirstChar));
    writer.WriteEndElement();
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t start = runs[i].FirstChar;
    // A run ends where the next one starts, so the runs must be in ascending order.
    const int32_t end = i + 1 < runs.size() ? runs[i + 1].FirstChar : length;
    // Of two runs with the same start the earlier is empty and the later one gives the font. A run
    // at or past the end of the text has nothing to format.
    if (start >= end || start >= length) continue;
    writer.WriteStartElement("r", false);
    writer.WriteStartElement("rPr");
    WriteXlsxRunProperties(writer, runs[i].Font, false, TVxlApplyFont{});
    writer.WriteEndElement();
    WriteTextElement(writer, slice(start, end));
    writer.WriteEndElement();
  }
}

void WriteExcelStringXml(TOpenXmlWriter& writer, IFontList* fonts, const TExcelString& value) {
  if (!value.HasRichText() || value.RichRuns.empty()) {
    WriteTextElement(writer, value.Text);
    return;
  }
  // The stored runs are bytes that refer to fonts in the list, so they are turned into runs
  // holding whole fonts before the shared writer sees them.
  WriteRichTextRuns(writer, value.Text, BiffRunsFromBytes(fonts, value.RichRuns));
}

void WriteRichStringXml(TOpenXmlWriter& writer, const TRichString& value) {
  WriteRichTextRuns(writer, value.GetText(), value.GetRuns());
}

}  // namespace Vexilo
