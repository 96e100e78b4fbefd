#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/FontList.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStringItems.h"
#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

namespace {

// A style bit read from a boolean property: "b", "i", "strike", ... with val defaulting to true.
struct TStyleProperty {
  std::string_view Element;
  TVxlFontStyles Bit;
};
constexpr TStyleProperty kStyleProperties[] = {
    {"b", TVxlFontStyles::Bold},         {"i", TVxlFontStyles::Italic},     {"strike", TVxlFontStyles::StrikeOut},
    {"outline", TVxlFontStyles::Outline}, {"shadow", TVxlFontStyles::Shadow}, {"condense", TVxlFontStyles::Condense},
    {"extend", TVxlFontStyles::Extend},
};

TVxlUnderline UnderlineFromText(std::string_view text) {
  if (text == "double") return TVxlUnderline::Double;
  if (text == "doubleAccounting") return TVxlUnderline::DoubleAccounting;
  if (text == "none") return TVxlUnderline::None;
  if (text == "singleAccounting") return TVxlUnderline::SingleAccounting;
  return TVxlUnderline::Single;  // "single", any other value, or none given
}

// Points to twips, halves to even; a size no 32-bit field holds is a value the file holds that
// cannot be read.
int32_t SizeInTwips(double points) {
  const double twips = RoundBanker(points * 20);
  if (!(std::fabs(twips) <= 2147483647.0)) throw EConvertError(u"Font size outside the range of a font");
  return int32_t(twips);
}

uint8_t ByteProperty(TOpenXmlReader& reader) { return uint8_t(reader.GetIntAttribute("val", 0)); }

// One child of a font element; false when it is none of the font's properties.
bool ReadFontProperty(TOpenXmlReader& reader, std::string_view name, TVxlFont& font, TVxlApplyFont& mask) {
  for (const TStyleProperty& p : kStyleProperties) {
    if (name != p.Element) continue;
    font.Style = WithStyle(font.Style, p.Bit, reader.GetBoolAttribute("val", true));
    mask.Style |= uint16_t(p.Bit);
    return true;
  }
  if (name == "sz") {
    font.Size20 = SizeInTwips(reader.GetDoubleAttribute("val", 10));
    mask.Size = true;
  } else if (name == "color") {
    font.Color = ReadXlsxColor(reader, 0);
    mask.Color = true;
  } else if (name == "name" || name == "rFont") {
    font.Name = reader.GetAttribute(u"val");
    mask.Name = true;
  } else if (name == "family") {
    font.Family = ByteProperty(reader);
    mask.Family = true;
  } else if (name == "charset") {
    font.CharSet = ByteProperty(reader);
    mask.CharSet = true;
  } else if (name == "scheme") {
    font.Scheme = FontSchemeFromText(reader.GetAttribute(u"val"));
    mask.Scheme = true;
  } else if (name == "u") {
    font.Underline = UnderlineFromText(reader.GetAttributeUtf8("val"));
    mask.Underline = true;
  } else if (name == "vertAlign") {
    // Only the bit named is set, so "subscript" after "superscript" leaves both.
    const std::string_view value = reader.GetAttributeUtf8("val");
    const TVxlFontStyles both = TVxlFontStyles::Subscript | TVxlFontStyles::Superscript;
    const TVxlFontStyles bit = value == "subscript"     ? TVxlFontStyles::Subscript
                               : value == "superscript" ? TVxlFontStyles::Superscript
                                                        : both;
    font.Style = WithStyle(font.Style, bit, bit != both);
    mask.Style |= uint16_t(bit);
  } else {
    return false;
  }
  return true;
}

// The font list seen as the rich-text runs need it.
TBytes BiffRunsOf(const TRTFRuns& runs, IFontList& fonts) { return runs.empty() ? TBytes() : RunsToBiffRuns(&fonts, runs); }

}  // namespace


void ResetRichTextRun(TRichTextRun& run) {
  run.FirstChar = 0;
  run.Font = TVxlFont::InitArial();
}

TFontScheme FontSchemeFromText(std::u16string_view text) {
  if (text == u"major") return TFontScheme::Major;
  if (text == u"minor") return TFontScheme::Minor;
  return TFontScheme::None;
}

TExcelColor ReadXlsxColor(TOpenXmlReader& reader, TAutomaticColor automaticKind) {
  const double tint = reader.GetDoubleAttribute("tint", 0);
  if (reader.GetBoolAttribute("auto", false)) return TExcelColor::FromAutomatic(automaticKind);
  const int32_t theme = reader.GetIntAttribute("theme", -1);
  if (theme >= 0 && theme <= 11) return TExcelColor::FromThemeTint(theme, tint);
  const int64_t rgb = reader.GetHexAttribute("rgb", -1);
  if (rgb >= 0) return TExcelColor::FromArgbTint(uint32_t(rgb), tint);
  const int32_t indexed = reader.GetIntAttribute("indexed", -1);
  // Indexed 8 is the first entry of the 56-colour palette; 0..7 are the fixed colours, and
  // indexes past the palette (64 is the system text colour) become the automatic colours they name.
  if (indexed >= 0) return TExcelColor::FromIndex(indexed - 7);
  return TExcelColor::Automatic();
}

void ReadXlsxRunProperties(TOpenXmlReader& reader, TVxlFont& font, TVxlApplyFont& mask) {
  // Marks are collected in a scratch mask and kept only when the caller's mask is active.
  TVxlApplyFont marks = mask;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    ReadFontProperty(reader, reader.ElementNameUtf8(), font, marks);
    reader.SkipLeafElement();
  }
  if (mask.Active) mask = marks;
}

// A shared string keeps what a cell holds: the text of its runs up to 32,767 characters.
void AppendItemText(TOpenXmlReader& reader, TxSSTRecord& record) {
  const bool full = record.Text.size() >= size_t(MaxCellTextLength());
  record.Text += reader.ReadElementText(size_t(MaxCellTextLength()) - std::min(record.Text.size(), size_t(MaxCellTextLength())));
  if (reader.TextWasCut() && !full) ReportCellTextCut(record.Text);
}

void ReadRichRun(TOpenXmlReader& reader, TRichTextRun& run, TxSSTRecord& record) {
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "t") {
      AppendItemText(reader, record);
    } else if (name == "rPr") {
      run.Font = TVxlFont::InitArial();
      TVxlApplyFont mask;  // inactive: a whole font
      ReadXlsxRunProperties(reader, run.Font, mask);
    } else {
      reader.ReadElementXml();
    }
  }
}

TxSSTRecord ReadSharedStringItem(TOpenXmlReader& reader) {
  TxSSTRecord record;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "t") {
      AppendItemText(reader, record);
    } else if (name == "r") {
      TRichTextRun run;
      run.FirstChar = int32_t(record.Text.size());
      run.Font = TVxlFont::InitEmpty();
      ReadRichRun(reader, run, record);
      // A run without properties adds its text only: it keeps the formatting before it.
      if (run.Font.HasName()) record.Runs.push_back({run.FirstChar, std::move(run.Font)});
    } else {
      reader.ReadElementXml();  // phonetic runs and properties, extensions: not kept
    }
  }
  return record;
}

TRichString ReadSharedStringAsRichString(TOpenXmlReader& reader, IFontList*) {
  TxSSTRecord record = ReadSharedStringItem(reader);
  return TRichString::CreateSharingRuns(std::move(record.Text), std::make_shared<const TRTFRuns>(std::move(record.Runs)));
}

void LoadSharedStringsPart(TOpenXmlReader& reader, TSST& sst, IFontList& fonts) {
  reader.OpenSharedStringsPart();
  reader.NextTag();
  ReadSharedStringsPart(reader, sst, fonts);
}

namespace {

// The children of "sst", on whose start tag the reader stands, as an element walk visits them: each
// "si" an item of the table, anything else passed over. Where "sst" and "si" are written without a
// prefix (and so, as the caller found, are of the part's default namespace, as the "t" in them),
// items of the shapes writers give are taken straight from the bytes.
void ReadSharedStringItems(TOpenXmlReader& reader, TSST& sst, IFontList& fonts) {
  if (reader.IsEmptyElement()) {
    reader.NextTag();
    return;
  }
  const std::string name(reader.RawElementNameUtf8());
  std::optional<TSharedStringItemScan> scan;
  if (name == "sst" && reader.Xml() != nullptr) scan.emplace(*reader.Xml(), sst);
  const bool took = scan && scan->TakeItems();
  // A part that ends right after the start tag has no items; one that ends after items is cut off.
  if (!reader.NextTag() && !took) return;
  while (!reader.AtEndOf(name)) {
    if (reader.ElementNameUtf8() != "si") {
      reader.ReadElementXml();
    } else if (scan && reader.RawElementNameUtf8() == "si" && !reader.IsEmptyElement() && scan->TakeItemContent()) {
      scan->TakeItems();
      reader.NextTag();
    } else {
      const TxSSTRecord item = ReadSharedStringItem(reader);
      sst.LoadFromXlsx(item.Text, BiffRunsOf(item.Runs, fonts));
    }
  }
}

}  // namespace

void ReadSharedStringsPart(TOpenXmlReader& reader, TSST& sst, IFontList& fonts) {
  while (reader.OnStartTag()) {
    if (reader.ElementNameUtf8() != "sst") {
      reader.ReadElementXml();
      continue;
    }
    // The count of distinct items sizes the table once, instead of its doubling as items come; a
    // count that does not read as a number sizes nothing (it was never checked).
    const std::string_view uniqueCount = reader.GetAttributeUtf8("uniqueCount");
    int64_t count = 0;
    std::from_chars(uniqueCount.data(), uniqueCount.data() + uniqueCount.size(), count);
    sst.ReserveForXlsxLoad(count);
    ReadSharedStringItems(reader, sst, fonts);
  }
}

}  // namespace Vexilo
