// The text readers of TXlsxDrawingLoader: a shape's txBody (body properties, list style,
// paragraphs, runs, line breaks and fields) and run properties, into the object properties.
#include <memory>
#include <vector>

#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

namespace Vexilo {

namespace {

// In each of these lists a name's position is the value that gets stored, so the order must match
// the enum or alignment number it is read into. In this one "t" is 0, "ctr" 1 and "b" 2; inserting
// a name in the middle would shift the meaning of those after it.
constexpr const char16_t* kAnchorNames[] = {u"t", u"ctr", u"b", u"just", u"dist"};
constexpr TTokenList kAnchorTokens{kAnchorNames};
constexpr const char16_t* kParagraphAlignNames[] = {u"l", u"ctr", u"r", u"just", u"justLow", u"dist", u"thaiDist"};
constexpr TTokenList kParagraphAlignTokens{kParagraphAlignNames};
constexpr const char16_t* kFontAlignNames[] = {u"auto", u"t", u"ctr", u"base", u"b"};
constexpr TTokenList kFontAlignTokens{kFontAlignNames};
constexpr const char16_t* kUnderlineNames[] = {
    u"none",       u"words",         u"sng",        u"dbl",          u"heavy",           u"dotted",
    u"dottedHeavy", u"dash",         u"dashHeavy",  u"dashLong",     u"dashLongHeavy",   u"dotDash",
    u"dotDashHeavy", u"dotDotDash",  u"dotDotDashHeavy", u"wavy",    u"wavyHeavy",       u"wavyDbl"};
constexpr TTokenList kUnderlineTokens{kUnderlineNames};
constexpr const char16_t* kStrikeNames[] = {u"noStrike", u"sngStrike", u"dblStrike"};
constexpr TTokenList kStrikeTokens{kStrikeNames};
constexpr const char16_t* kCapNames[] = {u"none", u"small", u"all"};
constexpr TTokenList kCapTokens{kCapNames};

// The object's horizontal text alignment for a paragraph alignment: left 1, centre 2, right 3,
// justify 5, distributed 7 (Thai distribution has no alignment of its own: left).
int32_t HorizontalAlignmentOf(TDrawingAlignment alignment) {
  switch (alignment) {
    case TDrawingAlignment::Ctr: return 2;
    case TDrawingAlignment::R: return 3;
    case TDrawingAlignment::Just:
    case TDrawingAlignment::JustLow: return 5;
    case TDrawingAlignment::Dist: return 7;
    default: return 1;
  }
}

// Creates the text properties on first use and otherwise hands back the existing ones, so body
// properties and paragraph alignment can each set their part without wiping the other's.
TObjectTextProperties& TextPropertiesOf(TObjectProperties& properties) {
  if (!properties.TextProperties) {
    properties.TextProperties = std::shared_ptr<TObjectTextProperties>(TObjectTextProperties::CreateDefault(true));
  }
  return *properties.TextProperties;
}

}  // namespace

// Each branch of the loop has to move the reader past the child it stands on, by reading or by
// skipping it; a branch that did neither would meet the same child again. When the element can't
// be entered, the text and alignments stay as they were.
void TXlsxDrawingLoader::ReadTextBody(TObjectProperties& properties) {
  if (!Enter()) return;
  std::vector<TDrawingTextParagraph> paragraphs;
  while (InChild()) {
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "bodyPr") {
      ReadBodyProperties(properties);
    } else if (name == "lstStyle") {
      properties.ListStyleXml = reader_.ReadOuterXml();
    } else if (name == "p") {
      paragraphs.push_back(ReadParagraph());
    } else {
      Skip();
    }
  }
  // The first paragraph's alignment is read after bodyPr and wins over its centring.
  if (!paragraphs.empty()) {
    // The object has one horizontal alignment, so later paragraphs don't count. With anchorCtr set
    // and a first paragraph of algn="r", the 2 from the body properties becomes 3. This has to run
    // before the paragraphs are moved away below.
    TextPropertiesOf(properties).HorizontalAlignment =
        HorizontalAlignmentOf(paragraphs[0].GetParagraphProperties().Alignment);
  }
  properties.Text = TDrawingRichString::FromParagraphs(std::move(paragraphs));
}

void TXlsxDrawingLoader::ReadBodyProperties(TObjectProperties& properties) {
  // Insets are in EMU, 914400 to the inch: a missing left or right inset is 0.1 inch, a missing
  // top or bottom one 0.05 inch.
  const int64_t left = DrawingMeasureAttr(reader_, u"lIns", 91440);
  const int64_t top = DrawingMeasureAttr(reader_, u"tIns", 45720);
  const int64_t right = DrawingMeasureAttr(reader_, u"rIns", 91440);
  const int64_t bottom = DrawingMeasureAttr(reader_, u"bIns", 45720);
  const int32_t anchor = kAnchorTokens.Find(reader_.GetAttribute(u"anchor"), 0);
  const bool anchorCentred = DrawingBoolAttr(reader_, u"anchorCtr", false);
  const bool upright = DrawingBoolAttr(reader_, u"upright", false);
  // This moves the reader past the element, so the attributes have to be read before it.
  std::u16string xml = reader_.ReadOuterXml();
  // The constructor's order is left, markup, upright, centred, anchor, bottom, right, top. The
  // four insets share one type, so swapped ones would still compile.
  properties.BodyProperties =
      std::make_shared<TBodyPr>(left, std::move(xml), upright, anchorCentred, anchor, bottom, right, top);
  TObjectTextProperties& text = TextPropertiesOf(properties);
  // The token position serves directly as the vertical alignment: top 0, centre 1, bottom 2,
  // justify 3, distributed 4.
  text.VerticalAlignment = anchor;
  // Centre is 2 and left is 1. The value lasts only if the body has no paragraph, since
  // ReadTextBody sets it again from the first one.
  text.HorizontalAlignment = anchorCentred ? 2 : 1;
}

TDrawingTextParagraph TXlsxDrawingLoader::ReadParagraph() {
  TDrawingParagraphProperties paragraph = TDrawingParagraphProperties::Default();
  TDrawingTextProperties end;
  std::vector<TDrawingTextRun> runs;
  // A paragraph that can't be entered still comes back, without runs and with default properties,
  // so a blank line keeps its place in the text.
  if (!Enter()) return TDrawingTextParagraph(std::move(runs), paragraph, std::move(end));
  while (InChild()) {
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "pPr") {
      ReadParagraphProperties(paragraph);
    } else if (name == "r" || name == "br") {
      // A line break becomes a run of its own, which keeps it in order between the text runs
      // around it.
      runs.push_back(ReadRun(name == "br"));
    } else if (name == "fld") {
      runs.push_back(ReadField());
    } else if (name == "endParaRPr") {
      end = ReadRunProperties();
    } else {
      Skip();
    }
  }
  return TDrawingTextParagraph(std::move(runs), paragraph, std::move(end));
}

// Each attribute falls back to the value the field already holds, so one that is missing leaves
// the caller's default in place. The attributes are read before Enter, while the reader still
// stands on the start tag.
void TXlsxDrawingLoader::ReadParagraphProperties(TDrawingParagraphProperties& paragraph) {
  paragraph.MarginLeft = DrawingIntAttr(reader_, u"marL", paragraph.MarginLeft);
  paragraph.MarginRight = DrawingIntAttr(reader_, u"marR", paragraph.MarginRight);
  paragraph.Level = DrawingIntAttr(reader_, u"lvl", paragraph.Level);
  paragraph.Indent = DrawingMeasureAttr(reader_, u"indent", paragraph.Indent);
  paragraph.Alignment =
      DrawingTokenAttr<TDrawingAlignment>(reader_, u"algn", kParagraphAlignTokens, int32_t(paragraph.Alignment));
  paragraph.DefaultTabSize = DrawingMeasureAttr(reader_, u"defTabSz", paragraph.DefaultTabSize);
  paragraph.RightToLeft = DrawingBoolAttr(reader_, u"rtl", paragraph.RightToLeft);
  paragraph.EastAsianLineBreak = DrawingBoolAttr(reader_, u"eaLnBrk", paragraph.EastAsianLineBreak);
  paragraph.FontAlignment =
      DrawingTokenAttr<TDrawingFontAlign>(reader_, u"fontAlgn", kFontAlignTokens, int32_t(paragraph.FontAlignment));
  paragraph.LatinLineBreak = DrawingBoolAttr(reader_, u"latinLnBrk", paragraph.LatinLineBreak);
  paragraph.HangingPunctuation = DrawingBoolAttr(reader_, u"hangingPunct", paragraph.HangingPunctuation);
  // Spacing, bullets, tab stops and the default run properties are kept as written.
  paragraph.KeptXml.clear();
  if (!Enter()) return;
  while (InChild()) paragraph.KeptXml += reader_.ReadOuterXml();
}

TDrawingTextRun TXlsxDrawingLoader::ReadRun(bool lineBreak) {
  TDrawingTextRun run;
  // Set before the element is entered, so that a break without children still carries its newline.
  if (lineBreak) run.Text = u"\n";
  if (!Enter()) return run;
  while (InChild()) {
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "rPr") {
      run.Properties = ReadRunProperties();
    } else if (name == "t" && !lineBreak) {
      run.Text = reader_.ReadElementText();
    } else {
      Skip();
    }
  }
  return run;
}

TDrawingTextRun TXlsxDrawingLoader::ReadField() {
  // The field is kept whole for the writer; its text and run properties are read from that copy,
  // so that the text shows like any other run's.
  TDrawingTextRun run;
  // Taking the markup moves the main reader past the whole field, so the parsing below works on
  // the copy alone and leaves the main reader's position as it is.
  run.FieldXml = reader_.ReadOuterXml();
  // Declared before the stream and the reader built over it, so the bytes outlive both.
  const std::string bytes = ToUtf8(run.FieldXml);
  TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
  TXmlReader field(stream);
  // Puts the new reader on the field's own start tag, where Enter expects it.
  field.NextTag();
  // This loader and the code below share one reader: a call on either "loader" or "field" moves
  // the same position.
  TXlsxDrawingLoader loader(field, pictures_);
  run.Text.clear();
  if (!loader.Enter()) return run;
  while (loader.InChild()) {
    const std::string_view name = field.LocalNameUtf8();
    if (name == "rPr") {
      run.Properties = loader.ReadRunProperties();
    } else if (name == "t") {
      run.Text = field.ReadElementText();
    } else {
      loader.Skip();
    }
  }
  return run;
}

// Attributes come first, while the reader is on the start tag, then the children. What the markup
// doesn't mention keeps the default of a new TDrawingTextProperties.
TDrawingTextProperties TXlsxDrawingLoader::ReadRunProperties() {
  TDrawingTextProperties run;
  TDrawingTextAttributes& a = run.Attributes;
  // Sizes are in hundredths of a point and stored so: sz="1800" is 18 points.
  a.Size = DrawingIntAttr(reader_, u"sz", a.Size);
  a.Bold = DrawingBoolAttr(reader_, u"b", a.Bold);
  a.Italic = DrawingBoolAttr(reader_, u"i", a.Italic);
  a.Underline = DrawingTokenAttr<TDrawingUnderlineStyle>(reader_, u"u", kUnderlineTokens, int32_t(a.Underline));
  a.Strike = DrawingTokenAttr<TDrawingTextStrike>(reader_, u"strike", kStrikeTokens, int32_t(a.Strike));
  a.Capitalization = DrawingTokenAttr<TDrawingTextCapitalization>(reader_, u"cap", kCapTokens, int32_t(a.Capitalization));
  a.Kern = DrawingIntAttr(reader_, u"kern", a.Kern);
  a.Spacing = DrawingMeasureAttr(reader_, u"spc", a.Spacing);
  a.NormalizeHeight = DrawingBoolAttr(reader_, u"normalizeH", a.NormalizeHeight);
  a.Baseline = DrawingPercentAttr(reader_, u"baseline", a.Baseline);
  a.NoProof = DrawingBoolAttr(reader_, u"noProof", a.NoProof);
  a.Dirty = DrawingBoolAttr(reader_, u"dirty", a.Dirty);
  a.SpellingError = DrawingBoolAttr(reader_, u"err", a.SpellingError);
  a.SmartTagClean = DrawingBoolAttr(reader_, u"smtClean", a.SmartTagClean);
  a.SmartTagId = DrawingIntAttr(reader_, u"smtId", a.SmartTagId);
  // The check tells a missing attribute from an empty one: missing keeps the default, while one
  // that is present replaces it even when empty.
  if (reader_.HasAttribute("bmk")) a.Bookmark = reader_.GetAttribute(u"bmk");
  if (reader_.HasAttribute("altLang")) a.AltLang = reader_.GetAttribute(u"altLang");
  if (reader_.HasAttribute("lang")) a.Lang = reader_.GetAttribute(u"lang");
  a.Kumimoji = DrawingBoolAttr(reader_, u"kumimoji", a.Kumimoji);
  if (!Enter()) return run;
  while (InChild()) {
    IFillStyle fill;
    // Fills are tried first because they come under several element names. On true the child has
    // been consumed, so the loop must go on at once; on false the reader still stands on it and
    // its name is tested below.
    if (ReadFill(fill)) {
      run.Fill = fill;
      continue;
    }
    const std::string_view name = reader_.LocalNameUtf8();
    if (name == "ln") {
      run.Line = ReadLine();
    } else if (name == "effectLst" || name == "effectDag") {
      run.Effects = TEffectProperties::Create(reader_.ReadOuterXml());
    } else if (name == "highlight") {
      run.Highlight = ReadColor();
    } else if (name == "latin") {
      run.Latin = ReadThemeTextFont();
    } else if (name == "ea") {
      run.EastAsian = ReadThemeTextFont();
    } else if (name == "cs") {
      run.ComplexScript = ReadThemeTextFont();
    } else if (name == "sym") {
      run.Symbol = ReadThemeTextFont();
    } else if (name == "hlinkClick") {
      run.ClickHyperlink.Xml = reader_.ReadOuterXml();
    } else if (name == "hlinkMouseOver") {
      run.MouseOverHyperlink.Xml = reader_.ReadOuterXml();
    } else if (name == "rtl") {
      run.RightToLeft = DrawingBoolAttr(reader_, u"val", false);
      // Reading the attribute doesn't move the reader, so the element still has to be passed.
      Skip();
    } else if (name == "uLn" || name == "uLnTx") {
      // Both forms share one field, and the kept markup still tells which was written; if both
      // occur, the later one wins. The underline's fill below works the same way.
      run.Underline.LineXml = reader_.ReadOuterXml();
    } else if (name == "uFill" || name == "uFillTx") {
      run.Underline.FillXml = reader_.ReadOuterXml();
    } else {
      Skip();
    }
  }
  return run;
}

}  // namespace Vexilo
