/*
 * Converts text between DrawingML paragraphs of runs and the cell-style rich string, and gives the
 * text classes their order and emptiness test. ToRichString joins the run texts and asks RunFont
 * for a font at the offset where a run starts. FromRichStringLike goes the other way: it cuts the
 * text at line feeds and at the font boundaries from CompletedRuns, and PropertiesOfFont turns
 * each named font into run properties. A cell font holds less than a run's properties, so a round
 * trip loses detail. The emptiness test rests on the attribute comparison and decides which runs
 * get a font.
 */
#include "Core/drawing/DrawingRichString.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/colors/ColorContext.h"
#include "Core/drawing/DrawingCompare.h"
#include "Core/drawing/Theme.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

int32_t CompareEnum(auto a, auto b) { return CompareInt(int64_t(a), int64_t(b)); }

[[noreturn]] void RaiseIndex() { throw ERangeError(u"Index out of bounds"); }

// ---- drawing run to cell font --------------------------------------------------------------------

TExcelColor ResolvedColor(const TDrawingColor& color, IDrawingWorkbook* workbook) {
  return TExcelColor::FromUIColor(color.ToUIColor(workbook ? workbook->GetColorContext() : nullptr));
}

uint8_t FamilyOfPitchFamily(TPitchFamily pitchFamily) {
  for (int32_t family = 1; family <= 5; ++family) {
    const int32_t base = family * 16;
    if (pitchFamily >= base && pitchFamily <= base + 2) return uint8_t(family);
  }
  return 0;
}

// An absent font leaves the cell font untouched, which lets RunFont apply several in turn. A
// present one replaces name, scheme, family and character set together, so two typefaces are not
// mixed.
void ApplyTextFont(TVxlFont& font, const Nullable<TThemeTextFont>& textFont, const TTheme* theme) {
  if (!textFont.HasValue()) return;
  font.Name = ResolveThemeTypeface(textFont.Value.Typeface, theme);
  font.Scheme = FontSchemeOfTypeface(textFont.Value.Typeface);
  font.Family = FamilyOfPitchFamily(textFont.Value.PitchFamily);
  font.CharSet = uint8_t(textFont.Value.CharSet);
}

// Layers the font from general to specific: default font, shape style, then the run's own
// properties. Later blocks overwrite what earlier ones set, so their order is the precedence.
TVxlFont RunFont(const TDrawingTextProperties& properties, IDrawingWorkbook* workbook, const TShapeFont* shapeFont) {
  TVxlFont font;
  if (workbook) {
    font = workbook->GetDefaultFont();
  } else {
    font = TVxlFont::Create(u"Tahoma", 160, TExcelColor::FromArgb(0xFF000000), TVxlFontStyles::None,
                            TVxlUnderline::None, 0, 0, TFontScheme::None);
  }
  const TTheme* theme = workbook ? workbook->GetTheme() : nullptr;
  if (shapeFont && workbook) {
    if (const TThemeFont* schemeFont = ThemeFontOfScheme(theme, shapeFont->GetFontScheme())) {
      font.Name = ResolveThemeTypeface(schemeFont->Latin.Typeface, theme);
      font.Color = ResolvedColor(shapeFont->GetColor(), workbook);
    }
  }
  const TDrawingTextAttributes& a = properties.Attributes;
  // Hundredths of a point become twentieths: 1100 * 0.2 = 220. A size of 0 means not given and
  // keeps the base font's size.
  if (a.Size > 0) font.Size20 = int32_t(RoundBanker(a.Size * 0.2));
  // Style flags are added and not removed, so a bold default font stays bold for a run whose Bold
  // is false.
  if (a.Bold) font.Style = font.Style | TVxlFontStyles::Bold;
  if (a.Italic) font.Style = font.Style | TVxlFontStyles::Italic;
  if (a.Strike != TDrawingTextStrike::NoStrike) font.Style = font.Style | TVxlFontStyles::StrikeOut;
  if (a.Underline == TDrawingUnderlineStyle::Dbl) {
    font.Underline = TVxlUnderline::Double;
  } else if (a.Underline != TDrawingUnderlineStyle::None) {
    font.Underline = TVxlUnderline::Single;
  }
  // The margin of 0.05 keeps a tiny shift from counting: 0.3 is superscript, -0.25 subscript, and
  // 0.04 neither.
  if (a.Baseline < -0.05) font.Style = font.Style | TVxlFontStyles::Subscript;
  if (a.Baseline > 0.05) font.Style = font.Style | TVxlFontStyles::Superscript;
  // Later fonts win: the Latin font is applied last.
  ApplyTextFont(font, properties.Symbol, theme);
  ApplyTextFont(font, properties.ComplexScript, theme);
  ApplyTextFont(font, properties.EastAsian, theme);
  ApplyTextFont(font, properties.Latin, theme);
  // A gradient, picture or other non-solid fill has no single colour to give, so the colour of the
  // shape style or default font stays.
  if (const auto* solid = properties.Fill ? properties.Fill->As<TSolidFill>() : nullptr) {
    font.Color = ResolvedColor(solid->GetColor(), workbook);
  }
  return font;
}

// ---- cell font to drawing run --------------------------------------------------------------------

TDrawingTextProperties PropertiesOfFont(const TVxlFont& font, const TDrawingTextProperties& templateProperties,
                                        IDrawingWorkbook* workbook) {
  // Fill, Latin and Attributes are replaced below; the rest, such as effects, hyperlinks and the
  // East Asian font, comes from the template. Attributes is replaced whole, so the template's
  // language, kerning and spacing go back to their defaults.
  TDrawingTextProperties result = templateProperties;
  const TUIColor color = font.Color.ToUIColor(workbook ? workbook->GetColorContext() : nullptr);
  result.Fill = CreateSolidFill(TDrawingColor::FromUIColor(color));

  std::u16string typeface = font.Name;
  // A scheme font is written as a theme reference instead of its name, so the text keeps following
  // the theme's minor or major font.
  if (font.Scheme == TFontScheme::Minor) typeface = u"+mn-lt";
  if (font.Scheme == TFontScheme::Major) typeface = u"+mj-lt";
  const TPitchFamily pitchFamily = font.Family >= 1 && font.Family <= 5 ? font.Family * 16 : 0;
  result.Latin = TThemeTextFont::Create(typeface, u"", pitchFamily, font.CharSet);

  TDrawingTextAttributes attributes;
  // Twentieths back to hundredths of a point: 220 * 5 = 1100.
  attributes.Size = font.Size20 * 5;
  attributes.Bold = HasStyle(font.Style, TVxlFontStyles::Bold);
  attributes.Italic = HasStyle(font.Style, TVxlFontStyles::Italic);
  switch (font.Underline) {
    case TVxlUnderline::Single:
    case TVxlUnderline::SingleAccounting:
      attributes.Underline = TDrawingUnderlineStyle::Sng;
      break;
    case TVxlUnderline::Double:
    case TVxlUnderline::DoubleAccounting:
      attributes.Underline = TDrawingUnderlineStyle::Dbl;
      break;
    default:
      attributes.Underline = TDrawingUnderlineStyle::None;
  }
  attributes.Strike =
      HasStyle(font.Style, TVxlFontStyles::StrikeOut) ? TDrawingTextStrike::SngStrike : TDrawingTextStrike::NoStrike;
  if (HasStyle(font.Style, TVxlFontStyles::Superscript)) {
    attributes.Baseline = 0.3;
  } else if (HasStyle(font.Style, TVxlFontStyles::Subscript)) {
    attributes.Baseline = -0.25;
  }
  result.Attributes = attributes;
  return result;
}

// The font runs with a run of no font at 0 and at the end of the text where they have none.
TRTFRuns CompletedRuns(const TRichString& text) {
  TRTFRuns runs = text.GetRuns();
  // The sort must be stable so that runs starting at the same character keep their given order.
  std::stable_sort(runs.begin(), runs.end(), RTFFirstCharComparer());
  if (runs.empty() || runs.front().FirstChar != 0) runs.insert(runs.begin(), TRTFRun{0, TVxlFont()});
  // The closing run gives the last real run an end, since a run ends where the next one starts. A
  // 5-character text with one run at 2 yields starts 0, 2 and 5.
  if (runs.back().FirstChar < text.Length()) runs.push_back(TRTFRun{text.Length(), TVxlFont()});
  return runs;
}

}  // namespace

// ---- value records ---------------------------------------------------------------------------------

int32_t TDrawingTextAttributes::CompareTo(const TDrawingTextAttributes& o) const {
  // A new field has to be added to this chain as well: Equals uses it, and so does
  // TDrawingTextProperties::IsEmpty, so a run differing in an unlisted field would count as
  // unformatted and get no font in ToRichString.
  if (int32_t c = CompareBool(Kumimoji, o.Kumimoji)) return c;
  if (int32_t c = CompareOrdinal(Lang, o.Lang)) return c;
  if (int32_t c = CompareOrdinal(AltLang, o.AltLang)) return c;
  if (int32_t c = CompareInt(Size, o.Size)) return c;
  if (int32_t c = CompareBool(Bold, o.Bold)) return c;
  if (int32_t c = CompareBool(Italic, o.Italic)) return c;
  if (int32_t c = CompareEnum(Underline, o.Underline)) return c;
  if (int32_t c = CompareEnum(Strike, o.Strike)) return c;
  if (int32_t c = CompareInt(Kern, o.Kern)) return c;
  if (int32_t c = CompareEnum(Capitalization, o.Capitalization)) return c;
  if (int32_t c = CompareInt(Spacing, o.Spacing)) return c;
  if (int32_t c = CompareBool(NormalizeHeight, o.NormalizeHeight)) return c;
  if (int32_t c = CompareDouble(Baseline, o.Baseline)) return c;
  if (int32_t c = CompareBool(NoProof, o.NoProof)) return c;
  if (int32_t c = CompareBool(Dirty, o.Dirty)) return c;
  if (int32_t c = CompareBool(SpellingError, o.SpellingError)) return c;
  if (int32_t c = CompareBool(SmartTagClean, o.SmartTagClean)) return c;
  if (int32_t c = CompareInt(SmartTagId, o.SmartTagId)) return c;
  return CompareOrdinal(Bookmark, o.Bookmark);
}

int32_t TDrawingParagraphProperties::CompareTo(const TDrawingParagraphProperties& o) const {
  if (int32_t c = CompareInt(MarginLeft, o.MarginLeft)) return c;
  if (int32_t c = CompareInt(MarginRight, o.MarginRight)) return c;
  if (int32_t c = CompareInt(Level, o.Level)) return c;
  if (int32_t c = CompareInt(Indent, o.Indent)) return c;
  if (int32_t c = CompareEnum(Alignment, o.Alignment)) return c;
  if (int32_t c = CompareInt(DefaultTabSize, o.DefaultTabSize)) return c;
  if (int32_t c = CompareBool(RightToLeft, o.RightToLeft)) return c;
  if (int32_t c = CompareBool(EastAsianLineBreak, o.EastAsianLineBreak)) return c;
  if (int32_t c = CompareEnum(FontAlignment, o.FontAlignment)) return c;
  if (int32_t c = CompareBool(LatinLineBreak, o.LatinLineBreak)) return c;
  if (int32_t c = CompareBool(HangingPunctuation, o.HangingPunctuation)) return c;
  return CompareOrdinal(KeptXml, o.KeptXml);
}

// Target and External take no part: two links with the same XML and different targets compare as
// 0.
int32_t TDrawingHyperlink::CompareTo(const TDrawingHyperlink& other) const { return CompareOrdinal(Xml, other.Xml); }

bool TDrawingTextProperties::IsEmpty() const {
  // Fill and Line count as absent only when null, so a run with an explicit no-fill object is not
  // empty.
  return !Fill && !Line && Effects.IsEmpty() && !Highlight.HasValue() && Underline.IsEmpty() && !Latin.HasValue() &&
         !EastAsian.HasValue() && !ComplexScript.HasValue() && !Symbol.HasValue() && ClickHyperlink.IsEmpty() &&
         MouseOverHyperlink.IsEmpty() && !RightToLeft && Attributes.Equals(TDrawingTextAttributes::Default());
}

int32_t TDrawingTextRun::CompareTo(const TDrawingTextRun& other) const {
  // An empty text sorts first, which the ordinal order already gives.
  return CompareOrdinal(Text, other.Text);
}

TDrawingTextParagraph TDrawingTextParagraph::FromText(std::u16string text, const TDrawingParagraphProperties& properties,
                                                      TDrawingTextProperties endProperties) {
  return TDrawingTextParagraph({TDrawingTextRun{std::move(text), {}}}, properties, std::move(endProperties));
}

const TDrawingTextRun& TDrawingTextParagraph::GetRun(int32_t index) const {
  if (index < 0 || index >= GetRunCount()) RaiseIndex();
  return runs_[index];
}

std::u16string TDrawingTextParagraph::GetText() const {
  std::u16string text;
  for (const TDrawingTextRun& run : runs_) text += run.Text;
  return text;
}

int32_t TDrawingTextParagraph::CompareTo(const TDrawingTextParagraph& other) const {
  // The count goes first, so one run "z" sorts before the two runs "a" and "b", and "ab" in one
  // run differs from "a" plus "b". Equal counts also keep the index below within both lists.
  if (int32_t c = CompareInt(int64_t(runs_.size()), int64_t(other.runs_.size()))) return c;
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (int32_t c = runs_[i].CompareTo(other.runs_[i])) return c;
  }
  // Paragraph properties break the tie between equal runs; the end properties are not compared.
  return properties_.CompareTo(other.properties_);
}

int32_t TShapeFont::GetHashCode() const { return HashValues({scheme_, color_.GetHashCode()}); }

IShapeFont CreateShapeFont(TFontScheme scheme, const TDrawingColor& color) {
  return std::make_shared<TShapeFont>(scheme, color);
}

// ---- rich string -----------------------------------------------------------------------------------

TDrawingRichString TDrawingRichString::FromString(std::u16string text) {
  // Line feeds in the text are not split into paragraphs here, unlike in FromRichStringLike. An
  // empty text still gives a paragraph with one empty run, so HasValue is true.
  TDrawingRichString result;
  result.paragraphs_.push_back(TDrawingTextParagraph::FromText(std::move(text), {}, {}));
  return result;
}

TDrawingRichString TDrawingRichString::FromParagraphs(std::vector<TDrawingTextParagraph> paragraphs) {
  TDrawingRichString result;
  result.paragraphs_ = std::move(paragraphs);
  return result;
}

const TDrawingTextParagraph& TDrawingRichString::GetParagraph(int32_t index) const {
  if (index < 0 || index >= GetParagraphCount()) RaiseIndex();
  return paragraphs_[index];
}

std::u16string TDrawingRichString::GetText() const {
  std::u16string text;
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    if (i > 0) text += u'\n';
    text += paragraphs_[i].GetText();
  }
  return text;
}

int32_t TDrawingRichString::CompareTo(const TDrawingRichString& other) const {
  if (int32_t c = CompareInt(int64_t(paragraphs_.size()), int64_t(other.paragraphs_.size()))) return c;
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    if (int32_t c = paragraphs_[i].CompareTo(other.paragraphs_[i])) return c;
  }
  return 0;
}

TRichString TDrawingRichString::ToRichString(IDrawingWorkbook* workbook, const TShapeFont* shapeFont) const {
  std::u16string text;
  TRTFRuns runs;
  for (size_t p = 0; p < paragraphs_.size(); ++p) {
    if (p > 0) text += u'\n';
    for (const TDrawingTextRun& run : paragraphs_[p].GetRuns()) {
      // The run starts at the length of the text so far, counting the feeds between paragraphs:
      // "ab" and "c" with a shape font give "ab\nc" with fonts at 0 and 3.
      if (shapeFont || !run.Properties.IsEmpty()) {
        runs.push_back(TRTFRun{int32_t(text.size()), RunFont(run.Properties, workbook, shapeFont)});
      }
      text += run.Text;
    }
  }
  return TRichString::CreateFromRunList(std::move(text), &runs);
}

TDrawingRichString TDrawingRichString::FromRichStringLike(const TDrawingRichString& templateText,
                                                          const TRichString& text, IDrawingWorkbook* workbook) {
  if (text.Length() == 0) return FromString(u"");

  TDrawingParagraphProperties paragraphProperties;
  TDrawingTextProperties endProperties;
  TDrawingTextProperties runProperties;
  // The template may have no paragraphs, as from FromRichStringDefault, or a first paragraph
  // without runs; the default properties then stand.
  if (templateText.GetParagraphCount() > 0) {
    const TDrawingTextParagraph& first = templateText.paragraphs_[0];
    paragraphProperties = first.GetParagraphProperties();
    endProperties = first.GetEndParagraphProperties();
    if (first.GetRunCount() > 0) runProperties = first.GetRun(0).Properties;
  }

  const TRTFRuns fontRuns = CompletedRuns(text);
  const std::u16string& all = text.GetText();
  std::vector<TDrawingTextParagraph> paragraphs;
  size_t cursor = 0;  // shared by every line: a font run over a line feed is met again by the next line
  int32_t lineStart = 0;
  while (true) {
    const size_t feed = all.find(u'\n', size_t(lineStart));
    const int32_t lineEnd = feed == std::u16string::npos ? int32_t(all.size()) : int32_t(feed);
    std::vector<TDrawingTextRun> runs;
    // The previous line stopped at the first run starting at or after its end, so the run before
    // may reach over the feed. For "ab\ncd" with starts 0, 1 and 5, the second line steps back
    // from 2 to 1 and finds the run covering "cd".
    if (cursor > 0) --cursor;
    for (; cursor + 1 < fontRuns.size() && fontRuns[cursor].FirstChar < lineEnd; ++cursor) {
      const TRTFRun& run = fontRuns[cursor];
      const int32_t next = fontRuns[cursor + 1].FirstChar;
      if (next < lineStart) continue;
      const int32_t from = std::max(run.FirstChar, lineStart);
      const int32_t to = std::min(next, lineEnd);
      // Drops a run that has no character in this line, such as one covering just the line feed.
      if (to <= from) continue;
      const TDrawingTextProperties properties =
          run.Font.HasName() ? PropertiesOfFont(run.Font, runProperties, workbook) : runProperties;
      runs.push_back(TDrawingTextRun{all.substr(size_t(from), size_t(to - from)), properties});
    }
    // An empty line is added too, as a paragraph without runs, so the number of lines is kept.
    paragraphs.emplace_back(std::move(runs), paragraphProperties, endProperties);
    if (feed == std::u16string::npos) break;
    // Skips the feed itself. After a feed at the very end the search starts at the text's size and
    // finds nothing, so "a\n" gives "a" and an empty paragraph.
    lineStart = lineEnd + 1;
  }
  return FromParagraphs(std::move(paragraphs));
}

}  // namespace Vexilo
