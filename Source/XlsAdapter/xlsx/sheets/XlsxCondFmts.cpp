#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"

#include <algorithm>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/ConditionalFormatDef.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"
#include "XlsAdapter/xlsx/styles/XlsxStylesLoader.h"

namespace Vexilo {

namespace {

constexpr int32_t kCondFmt12RecordId = 0x0879;
constexpr int32_t kCF12RecordId = 0x087A;
// Both records start with a 12-byte future-record header whose bytes 4..11 are a range (Ref8).
constexpr size_t kFrtRefHeaderSize = 12;

// The kinds of CF12 rules by their type byte (1..6), as a package's cfRule names them.
constexpr std::u16string_view kCF12RuleKinds[] = {u"", u"cellIs", u"expression", u"colorScale", u"dataBar", u"top10",
                                                  u"iconSet"};

// The operators of a cell-value rule by their binary number (1..8).
constexpr std::string_view kRuleOperators[] = {"",         "between",  "notBetween",         "equal",          "notEqual",
                                           "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};

// The rule kinds a package states by a formula of its own (the text, blank, error and date rules):
// in a binary file they are formula rules.
constexpr std::string_view kFormulaRuleKinds[] = {"expression",        "containsText",  "notContainsText",
                                              "beginsWith",        "endsWith",      "containsBlanks",
                                              "notContainsBlanks", "containsErrors", "notContainsErrors",
                                              "timePeriod"};

constexpr TVxlFontStyles kRuleBoldItalic = TVxlFontStyles::Bold | TVxlFontStyles::Italic;
constexpr TVxlFontStyles kRuleScript = TVxlFontStyles::Superscript | TVxlFontStyles::Subscript;

size_t CountInText(std::u16string_view text, std::u16string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// ---- kept text scanned by local names: text the reader cannot take as XML (a prefix bound outside
// it), and the extensions' rules, whose prefixes are whatever the file chose.

constexpr size_t kNone = std::u16string_view::npos;

bool IsPrefixChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
         c == u'.';
}

// The position of the "<" of the next start tag at or after from whose local name is local, with
// any prefix or none; kNone when there is none.
size_t FindStartTag(std::u16string_view text, std::u16string_view local, size_t from) {
  for (size_t at = text.find(local, from); at != kNone; at = text.find(local, at + 1)) {
    const size_t end = at + local.size();
    if (end >= text.size() || !(IsXmlWhitespace(text[end]) || text[end] == u'>' || text[end] == u'/')) continue;
    size_t start = at;
    if (start > 0 && text[start - 1] == u':')
      for (--start; start > 0 && IsPrefixChar(text[start - 1]);) --start;
    if (start > from && text[start - 1] == u'<') return start - 1;
  }
  return kNone;
}

// The text of the start tag at tag, "<" to ">" (to the end of the text when it has no ">").
std::u16string_view StartTag(std::u16string_view text, size_t tag) {
  const size_t close = text.find(u'>', tag);
  return text.substr(tag, close == kNone ? kNone : close + 1 - tag);
}

// The element whose start tag is at tag, to the end of its end tag (elements of the name inside it
// are not looked for: a rule's elements hold none of their own kind).
std::u16string_view ElementAt(std::u16string_view text, size_t tag) {
  const std::u16string_view start = StartTag(text, tag);
  if (start.ends_with(u"/>")) return start;
  size_t nameEnd = 1;
  while (nameEnd < start.size() && !IsXmlWhitespace(start[nameEnd]) && start[nameEnd] != u'>' && start[nameEnd] != u'/') ++nameEnd;
  const std::u16string endTag = u"</" + std::u16string(start.substr(1, nameEnd - 1));
  const size_t end = text.find(endTag, tag + start.size());
  if (end == kNone) return text.substr(tag);
  const size_t close = text.find(u'>', end);
  return text.substr(tag, close == kNone ? kNone : close + 1 - tag);
}

// The value of the attribute of a start tag, as written (the names of rules and ranges hold no
// entities); empty when the tag has none.
std::u16string AttributeOfTag(std::u16string_view tag, std::u16string_view name) {
  for (size_t at = tag.find(name); at != kNone; at = tag.find(name, at + 1)) {
    const size_t equals = at + name.size();
    if (at == 0 || !IsXmlWhitespace(tag[at - 1]) || equals + 1 >= tag.size() || tag[equals] != u'=') continue;
    const char16_t quote = tag[equals + 1];
    const size_t close = quote == u'"' || quote == u'\'' ? tag.find(quote, equals + 2) : kNone;
    if (close != kNone) return std::u16string(tag.substr(equals + 2, close - equals - 2));
  }
  return {};
}

// The text of an element's first child of the local name, blanks trimmed; empty when it has none.
std::u16string ChildText(std::u16string_view element, std::u16string_view local) {
  const size_t tag = FindStartTag(element, local, 1);
  if (tag == kNone) return {};
  const std::u16string_view start = StartTag(element, tag);
  if (start.ends_with(u"/>")) return {};
  std::u16string_view text = element.substr(tag + start.size());
  text = text.substr(0, text.find(u'<'));
  while (!text.empty() && IsXmlWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlWhitespace(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// The rules of a conditionalFormatting element's text, each with the element's cells: its sqref
// attribute, else its sqref child (the extensions' form), and the kind its cfRule's type names. A
// rule whose id is one of skipIds is passed over.
std::vector<TCondFmtRuleLoss> RulesInText(std::u16string_view element, const std::vector<std::u16string>& skipIds = {}) {
  std::u16string range = AttributeOfTag(StartTag(element, 0), u"sqref");
  if (range.empty()) range = ChildText(element, u"sqref");
  std::vector<TCondFmtRuleLoss> rules;
  for (size_t at = FindStartTag(element, u"cfRule", 1); at != kNone; at = FindStartTag(element, u"cfRule", at + 1)) {
    const std::u16string_view tag = StartTag(element, at);
    const std::u16string id = skipIds.empty() ? std::u16string() : AttributeOfTag(tag, u"id");
    if (!id.empty() && std::find(skipIds.begin(), skipIds.end(), id) != skipIds.end()) continue;
    rules.push_back({range, AttributeOfTag(tag, u"type")});
  }
  return rules;
}

// The ids by which rules of the sheet's own elements name their extension (a data bar's newer
// options: the text of an <x14:id> in the rule's extension list).
std::vector<std::u16string> ExtensionIdsOfRules(const std::vector<std::u16string>& elements) {
  std::vector<std::u16string> ids;
  for (const std::u16string_view xml : elements)
    for (size_t at = FindStartTag(xml, u"id", 0); at != kNone; at = FindStartTag(xml, u"id", at + 1))
      // ChildText looks from the text's second character: the tag's "<" stands there.
      if (std::u16string id = at > 0 ? ChildText(xml.substr(at - 1), u"id") : u""; !id.empty()) ids.push_back(std::move(id));
  return ids;
}

// The rules of the conditionalFormatting elements of a sheet's kept extension list, but those that
// extend a rule of the sheet's own elements (their id one of ownRuleIds): one entry per rule, that
// rule's own.
void AddExtensionRules(std::u16string_view xml, const std::vector<std::u16string>& ownRuleIds,
                       std::vector<TCondFmtRuleLoss>& into) {
  for (size_t at = FindStartTag(xml, u"conditionalFormatting", 0); at != kNone;
       at = FindStartTag(xml, u"conditionalFormatting", at + 1)) {
    const std::vector<TCondFmtRuleLoss> rules = RulesInText(ElementAt(xml, at), ownRuleIds);
    into.insert(into.end(), rules.begin(), rules.end());
  }
}

// Whether the current element has the local name: a kept element's text may carry its prefix
// without the declaration, which was made outside it.
bool IsNamed(TOpenXmlReader& reader, std::string_view local) {
  const std::string_view name = reader.ElementNameUtf8();
  return name == local ||
         (name.size() > local.size() && name.ends_with(local) && name[name.size() - local.size() - 1] == ':');
}

bool HasRanges(const TCondFmt& block) { return block.RangeValuesList->Count() > 0; }

void WriteRuleColor(TOpenXmlWriter& writer, std::string_view name, const TExcelColor& color) {
  writer.WriteStartElement(name, false);
  WriteXlsxColor(writer, color);
  writer.WriteEndElement();
}

// ---- reading a package's elements

TBytes KeptXmlBytes(std::u16string_view text) {
  const std::string bytes = ToUtf8(text);
  return TBytes(bytes.begin(), bytes.end());
}

// A reader standing on the first tag of a kept element's text.
struct TKeptElementReader {
  explicit TKeptElementReader(std::u16string_view xml)
      : Stream(KeptXmlBytes(xml)), Reader(TOpenXmlReader::CreateForXml(Stream)) {
    Reader->NextTag();
  }
  TMemoryStream Stream;
  std::unique_ptr<TOpenXmlReader> Reader;
};

// The font of a differential format: what a binary rule holds of it. Bold and italic are one part
// there, as are super- and subscript; the name, family, scheme and the other styles are cut.
void ReadDxfFont(TOpenXmlReader& reader, TConditionalFormatDefStandard& def, bool& cut) {
  TVxlFont font = TVxlFont::InitEmpty();
  TVxlApplyFont mask;
  mask.Active = true;
  ReadXlsxRunProperties(reader, font, mask);
  const TVxlFontStyles styles = TVxlFontStyles(mask.Style);
  if (mask.Size) def.ApplySize = true, def.Size20 = font.Size20;
  if (mask.Color) def.ApplyFontColor = true, def.FontColor = font.Color;
  def.ApplyBoldAndItalic = HasStyle(styles, kRuleBoldItalic);
  def.ApplyStrikeOut = HasStyle(styles, TVxlFontStyles::StrikeOut);
  def.ApplyScript = HasStyle(styles, kRuleScript);
  def.FontStyle = font.Style & (kRuleBoldItalic | TVxlFontStyles::StrikeOut | kRuleScript);
  if (mask.Underline) def.ApplyUnderline = true, def.Underline = font.Underline;
  // Excel writes the legacy styles (condense, extend) switched off: only one switched on is lost.
  const uint16_t other =
      uint16_t(styles & font.Style) & ~uint16_t(kRuleBoldItalic | TVxlFontStyles::StrikeOut | kRuleScript);
  if ((mask.Name && !font.Name.empty()) || other != 0) cut = true;
}

// A pattern fill sets each of its parts it names; a gradient has no binary form.
void ReadDxfFill(TOpenXmlReader& reader, TConditionalFormatDefStandard& def, bool& cut) {
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (reader.ElementNameUtf8() != "patternFill") {
      cut = true;
      reader.SkipElement();
      continue;
    }
    const std::string_view pattern = reader.GetAttributeUtf8("patternType");
    if (!pattern.empty()) def.ApplyPattern = true, def.Pattern = TVxlPatternStyle(PatternFromText(pattern));
    TXlsxElementWalk colors(reader);
    while (colors.Next()) {
      const std::string_view name = reader.ElementNameUtf8();
      if (name == "fgColor") def.ApplyPatternColor = true, def.PatternColor = ReadXlsxColor(reader, 0);
      else if (name == "bgColor") def.ApplyBackgroundColor = true, def.BackgroundColor = ReadXlsxColor(reader, 0);
      reader.SkipElement();  // past the colour's element, or any other
    }
  }
}

void ReadDxfBorder(TOpenXmlReader& reader, TConditionalFormatDefStandard& def, bool& cut) {
  TVxlApplyBorders mask;
  mask.Active = true;
  const TVxlBorders borders = LoadBordersFromXml(reader, mask, nullptr);
  if (mask.Left) def.ApplyLeftBorder = true, def.LeftBorder = borders.Left;
  if (mask.Right) def.ApplyRightBorder = true, def.RightBorder = borders.Right;
  if (mask.Top) def.ApplyTopBorder = true, def.TopBorder = borders.Top;
  if (mask.Bottom) def.ApplyBottomBorder = true, def.BottomBorder = borders.Bottom;
  if ((mask.Diagonal && borders.Diagonal.Style != TVxlBorderStyle::None) || borders.DiagonalStyle != TVxlDiagonalBorder::None)
    cut = true;
}

}  // namespace

TConditionalFormatDefStandard RuleFormatOfDxf(std::u16string_view xml, bool& cut, TDxfNumberFormat* number) {
  TConditionalFormatDefStandard def;
  TKeptElementReader kept(xml);
  TOpenXmlReader& reader = *kept.Reader;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    // The style readers know the parts by their plain names: a prefixed part is cut.
    if (name == "font") {
      ReadDxfFont(reader, def, cut);
    } else if (name == "fill") {
      ReadDxfFill(reader, def, cut);
    } else if (name == "border") {
      ReadDxfBorder(reader, def, cut);
    } else if (name == "numFmt" && number != nullptr) {
      number->Id = reader.GetIntAttribute("numFmtId", -1);
      number->Code = reader.GetAttribute(u"formatCode");
      reader.SkipElement();
    } else {
      if (name != "extLst") cut = true;
      reader.SkipElement();
    }
  }
  return def;
}

namespace {

// One cfRule as read, before its block's base cell is known.
struct TPackageRule {
  std::u16string Type;  // as the cfRule names its kind
  int32_t Priority = 0;
  bool FormulaCondition = false;
  int32_t Operator = 0;
  std::vector<std::u16string> Formulas;
  int32_t DxfId = -1;
};

// The rule, or false for a kind without a binary form.
bool ReadPackageRule(TOpenXmlReader& reader, TPackageRule& rule) {
  const std::string_view type = reader.GetAttributeUtf8("type");
  rule.Type = FromUtf8(type);
  rule.Priority = reader.GetIntAttribute("priority", 0);
  rule.DxfId = reader.GetIntAttribute("dxfId", -1);
  const std::string_view op = reader.GetAttributeUtf8("operator");
  const bool cellValue = type == "cellIs";
  rule.FormulaCondition = std::find(std::begin(kFormulaRuleKinds), std::end(kFormulaRuleKinds), type) != std::end(kFormulaRuleKinds);
  if (cellValue)
    for (int32_t i = 1; i < int32_t(std::size(kRuleOperators)); ++i)
      if (kRuleOperators[i] == op) rule.Operator = i;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (IsNamed(reader, "formula")) rule.Formulas.push_back(reader.ReadElementText());
    else reader.SkipElement();
  }
  if (rule.FormulaCondition) return !rule.Formulas.empty();
  const size_t needed = rule.Operator == 1 || rule.Operator == 2 ? 2 : 1;
  return cellValue && rule.Operator > 0 && rule.Formulas.size() >= needed;
}

std::unique_ptr<TParsedTokenList> ParsedRuleFormula(const std::u16string& text, IFormulaParsingWorkbook* workbook,
                                                    const TCondFmt& block) {
  return ParseRuleFormula(u"=" + text, workbook, true, block.Bounds.R1, block.Bounds.C1);
}

// The rule for the block, or none when a formula does not parse.
std::unique_ptr<TCFRecord> BinaryRule(const TPackageRule& read, const TCondFmt& block,
                                      const std::vector<std::u16string>& dxfs, IFormulaParsingWorkbook* workbook,
                                      bool& cut) {
  auto rule = std::make_unique<TCFRecord>();
  rule->FormulaCondition = read.FormulaCondition;
  rule->Operator = read.Operator;
  try {
    rule->FirstFormula.Tokens = ParsedRuleFormula(read.Formulas[0], workbook, block);
    if (read.Operator == 1 || read.Operator == 2)
      rule->SecondFormula.Tokens = ParsedRuleFormula(read.Formulas[1], workbook, block);
  } catch (const EVexiloException&) {
    return nullptr;
  }
  if (read.DxfId >= 0 && size_t(read.DxfId) < dxfs.size()) *rule->Format = RuleFormatOfDxf(dxfs[size_t(read.DxfId)], cut);
  return rule;
}

// One conditionalFormatting element as a block with its lowest priority; the block has no rules when
// none of the element's has a binary form.
std::pair<int32_t, std::unique_ptr<TCondFmt>> BinaryBlock(std::u16string_view xml, const std::vector<std::u16string>& dxfs,
                                                          IFormulaParsingWorkbook* workbook, TBinaryCondFmts& result) {
  TKeptElementReader kept(xml);
  TOpenXmlReader& reader = *kept.Reader;
  auto block = std::make_unique<TCondFmt>();
  for (const TXlsCellRange& r : reader.GetRangeListAttribute("sqref", false))
    block->RangeValuesList->AddRaw(std::make_unique<TExcelRange>(r.Top, r.Left, r.Bottom, r.Right));
  block->RecalcBounds();
  const std::u16string ranges = block->RangesA1();
  std::vector<TPackageRule> rules;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (!IsNamed(reader, "cfRule")) {
      reader.SkipElement();
      continue;
    }
    TPackageRule rule;
    if (ReadPackageRule(reader, rule)) rules.push_back(std::move(rule));
    else result.RulesLeftOut.push_back({ranges, rule.Type});
  }
  std::stable_sort(rules.begin(), rules.end(),
                   [](const TPackageRule& a, const TPackageRule& b) { return a.Priority < b.Priority; });
  if (block->RangeValuesList->Count() == 0) {
    for (const TPackageRule& read : rules) result.RulesLeftOut.push_back({ranges, read.Type});
    return {0, nullptr};
  }
  for (const TPackageRule& read : rules) {
    bool cut = false;
    std::unique_ptr<TCFRecord> rule = BinaryRule(read, *block, dxfs, workbook, cut);
    if (!rule) {
      result.RulesLeftOut.push_back({ranges, read.Type});
      continue;
    }
    if (cut) result.FormatsCut.push_back({ranges, read.Type});
    block->Rules.push_back(std::move(rule));
  }
  const int32_t first = rules.empty() ? 0 : rules.front().Priority;
  return {first, block->Rules.empty() ? nullptr : std::move(block)};
}

}  // namespace

int32_t BinaryRuleCount(const TSheet& sheet) {
  int32_t count = 0;
  for (int32_t i = 0; i < sheet.ConditionalFormats.Count(); ++i) {
    const TCondFmt& block = sheet.ConditionalFormats[i];
    if (HasRanges(block)) count += int32_t(block.Rules.size());
  }
  return count;
}

void WriteRuleDxf(TOpenXmlWriter& writer, const TConditionalFormatDefStandard& def, int32_t numFmtId,
                  const std::u16string& formatCode) {
  writer.WriteStartElement("dxf", false);
  if (def.HasFontFormat()) {
    TVxlFont font = TVxlFont::InitEmpty();
    TVxlApplyFont mask;
    mask.Active = true;
    mask.Size = def.ApplySize, font.Size20 = def.Size20;
    mask.Color = def.ApplyFontColor, font.Color = def.FontColor;
    mask.Underline = def.ApplyUnderline, font.Underline = def.Underline;
    TVxlFontStyles styles = TVxlFontStyles::None;
    if (def.ApplyBoldAndItalic) styles = styles | kRuleBoldItalic;
    if (def.ApplyStrikeOut) styles = styles | TVxlFontStyles::StrikeOut;
    if (def.ApplyScript) styles = styles | kRuleScript;
    mask.Style = uint16_t(styles);
    font.Style = def.FontStyle & styles;
    writer.WriteStartElement("font", false);
    WriteXlsxRunProperties(writer, font, true, mask);
    writer.WriteEndElement();
  }
  if (numFmtId >= 0) WriteNumFmt(writer, numFmtId, formatCode);
  if (def.HasFillFormat()) {
    // Each part only when the rule sets it: a rule that colours the cell names no pattern.
    writer.WriteStartElement("fill", false);
    writer.WriteStartElement("patternFill", false);
    if (def.ApplyPattern) writer.WriteAsciiAttribute("patternType", PatternTypeText(int32_t(def.Pattern)));
    if (def.ApplyPatternColor) WriteRuleColor(writer, "fgColor", def.PatternColor);
    if (def.ApplyBackgroundColor) WriteRuleColor(writer, "bgColor", def.BackgroundColor);
    writer.WriteEndElement();
    writer.WriteEndElement();
  }
  if (def.HasBorderFormat()) {
    TVxlBorders borders;
    borders.InitDefault();
    TVxlApplyBorders mask;
    mask.Active = true;
    mask.Left = def.ApplyLeftBorder, borders.Left = def.LeftBorder;
    mask.Right = def.ApplyRightBorder, borders.Right = def.RightBorder;
    mask.Top = def.ApplyTopBorder, borders.Top = def.TopBorder;
    mask.Bottom = def.ApplyBottomBorder, borders.Bottom = def.BottomBorder;
    writer.WriteStartElement("border", false);
    SaveBordersToXml(writer, borders, mask, true, nullptr);
    writer.WriteEndElement();
  }
  writer.WriteEndElement();
}

TBinaryCondFmts BinaryCondFmts(const std::vector<std::u16string>& elements,
                               const std::vector<std::u16string>& extensionXml,
                               const std::vector<std::u16string>& dxfs, IFormulaParsingWorkbook* workbook) {
  TBinaryCondFmts result;
  std::vector<std::pair<int32_t, std::unique_ptr<TCondFmt>>> blocks;
  for (const std::u16string& xml : elements) {
    const size_t leftOut = result.RulesLeftOut.size(), cut = result.FormatsCut.size();
    try {
      auto block = BinaryBlock(xml, dxfs, workbook, result);
      if (block.second) blocks.push_back(std::move(block));
    } catch (const std::exception&) {
      // An element kept as read that does not read as one (its prefix bound outside it): its rules
      // are left out, named as far as its text names them, and the save goes on.
      result.RulesLeftOut.resize(leftOut);
      result.FormatsCut.resize(cut);
      std::vector<TCondFmtRuleLoss> named = RulesInText(xml);
      if (named.empty()) named.push_back({AttributeOfTag(StartTag(xml, 0), u"sqref"), u""});
      result.RulesLeftOut.insert(result.RulesLeftOut.end(), named.begin(), named.end());
    }
  }
  std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& block : blocks) result.Blocks.push_back(std::move(block.second));
  // The rules of the extensions (data bars with their newer options, icon sets of their own) live in
  // the sheet's kept extension list.
  const std::vector<std::u16string> ownRuleIds = ExtensionIdsOfRules(elements);
  for (const std::u16string& xml : extensionXml) AddExtensionRules(xml, ownRuleIds, result.RulesLeftOut);
  return result;
}

namespace {

// A range of a future record (Ref8: first and last row, first and last column), or false for one
// whose first row or column lies past its last.
bool ReadRef8(TRecordReader& reader, TExcelRange& range) {
  range.Load(reader.ReadBytes(8), true);
  return range.R1 <= range.R2 && range.C1 <= range.C2;
}

// The ranges of a CONDFMT12 body as A1 text: after its header, the count and options of its rules and
// its bounding range, the list of its ranges. Empty when the list is empty or damaged.
std::u16string CondFmt12Ranges(const TBytes& body) {
  try {
    TRecordReader reader(body);
    reader.Skip(kFrtRefHeaderSize + 2 + 2 + 8);
    const uint16_t count = reader.ReadUInt16();
    std::u16string text;
    for (uint16_t i = 0; i < count; ++i) {
      TExcelRange range;
      if (!ReadRef8(reader, range)) return {};
      text += (i == 0 ? u"" : u" ") + range.A1Text();
    }
    return text;
  } catch (const EVexiloException&) {
    return {};  // a body short of the ranges it counts
  }
}

// A CF12 rule as a report names it: its cells those of the CONDFMT12 before it (blockRanges), else
// the range of its own header; its kind by the type byte after that header.
TCondFmtRuleLoss CF12Rule(const TBytes& body, const std::u16string& blockRanges) {
  TCondFmtRuleLoss rule{blockRanges, u""};
  try {
    TRecordReader reader(body);
    reader.Skip(4);
    TExcelRange own;
    if (ReadRef8(reader, own) && rule.Range.empty()) rule.Range = own.A1Text();
    const uint8_t kind = reader.ReadByte();
    if (kind < std::size(kCF12RuleKinds)) rule.Rule = kCF12RuleKinds[kind];
  } catch (const EVexiloException&) {
    // a body short of its header or type: what was read names the rule
  }
  return rule;
}

template <class TReport>
void ReportRules(std::u16string_view message, const std::u16string& sheetName,
                 const std::vector<TCondFmtRuleLoss>& rules) {
  for (const TCondFmtRuleLoss& rule : rules) {
    // The place follows the text users know: "... the dataBar rule on Sheet1 A1:A10."
    std::u16string text = std::u16string(message) + u": the " + (rule.Rule.empty() ? u"" : rule.Rule + u" ") +
                          u"rule on " + sheetName + (rule.Range.empty() ? u"" : u" " + rule.Range) + u".";
    ReportLeftOut(std::make_unique<TReport>(std::move(text), sheetName, rule.Range, rule.Rule));
  }
}

}  // namespace

std::vector<TCondFmtRuleLoss> BinaryOnlyRules(const TSheet& sheet) {
  std::vector<TCondFmtRuleLoss> rules;
  std::u16string blockRanges;  // of the last CONDFMT12
  for (int32_t i = 0; i < sheet.OtherRecords.Count(); ++i) {
    const TBaseRecord* record = sheet.OtherRecords[i];
    const auto* kept = dynamic_cast<const TxBaseRecord*>(record);
    if (record->GetId() == kCondFmt12RecordId) blockRanges = kept ? CondFmt12Ranges(kept->Data) : u"";
    else if (record->GetId() == kCF12RecordId) rules.push_back(CF12Rule(kept ? kept->Data : TBytes(), blockRanges));
  }
  return rules;
}

void ReportCondFmtRulesLeftOut(const std::u16string& sheetName, const std::vector<TCondFmtRuleLoss>& rules) {
  ReportRules<TConditionalFormatsLeftOut>(u"Conditional-format rules the file format cannot hold were left out of the save",
                                          sheetName, rules);
}

void ReportCondFmtPartsLeftOut(const std::u16string& sheetName, const std::vector<TCondFmtRuleLoss>& rules) {
  ReportRules<TConditionalFormatPartsLeftOut>(
      u"Conditional-format rules were saved without parts of their formats the file format cannot hold", sheetName,
      rules);
}

// ---- the package writer's side

// The dxf of each rule follows the styles' own and those of the binary table styles, sheet by sheet.
int32_t TXlsxRecordWriter::FirstRuleDxf(int32_t sheetIndex) const {
  const TWorkbookGlobals& globals = Globals();
  int32_t first = int32_t(globals.XlsxDxfs.size());
  for (int32_t i = 0; i < globals.DXFRecords.Count(); ++i)
    first += dynamic_cast<const TDXFRecord*>(globals.DXFRecords[i]) != nullptr;
  for (int32_t i = 0; i < sheetIndex; ++i) first += BinaryRuleCount(*workbook_.Sheets[i]);
  return first;
}

void TXlsxRecordWriter::WriteRuleDxfs() {
  for (int32_t i = 0; i < workbook_.SheetCount(); ++i) {
    const TSheet& sheet = *workbook_.Sheets[i];
    for (int32_t b = 0; b < sheet.ConditionalFormats.Count(); ++b) {
      const TCondFmt& block = sheet.ConditionalFormats[b];
      if (!HasRanges(block)) continue;
      for (const auto& rule : block.Rules) WriteRuleDxf(writer_, *rule->Format);
    }
  }
}

// A binary file's rules hold each cell's first match only: every rule stops the ones after it. Their
// formulas are relative to the top-left cell of the block's ranges.
void TXlsxRecordWriter::WriteBinaryCondFmts(const TSheet& sheet, int32_t sheetIndex) {
  int32_t dxf = FirstRuleDxf(sheetIndex);
  int32_t priority = 1;
  for (const std::u16string& xml : sheet.XlsxConditionalFormats) priority += int32_t(CountInText(xml, u"<cfRule "));
  TFormulaTextOptions options;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.Globals = formulaGlobals_.get();
  struct TRuleText {
    const TCFRecord* Rule;
    int32_t DxfId;
    std::u16string First, Second;
  };
  std::vector<TCondFmtRuleLoss> leftOut;
  for (int32_t b = 0; b < sheet.ConditionalFormats.Count(); ++b) {
    const TCondFmt& block = sheet.ConditionalFormats[b];
    if (!HasRanges(block)) continue;
    std::vector<TRuleText> rules;
    for (const auto& rule : block.Rules) {
      TRuleText text{rule.get(), dxf++, {}, {}};
      const auto leaveOut = [&] { leftOut.push_back({block.RangesA1(), rule->FormulaCondition ? u"expression" : u"cellIs"}); };
      try {
        if (rule->FirstFormula.IsSet())
          text.First = TokensToFormulaText(*rule->FirstFormula.Tokens, block.Bounds.R1, block.Bounds.C1, options);
        if (!rule->FormulaCondition && rule->SecondFormula.IsSet())
          text.Second = TokensToFormulaText(*rule->SecondFormula.Tokens, block.Bounds.R1, block.Bounds.C1, options);
      } catch (const EVexiloException&) {
        leaveOut();  // a reference into another workbook, which a package formula cannot name here
        continue;
      } catch (const ERangeError&) {
        leaveOut();  // malformed tokens of a damaged file: an operator short of operands
        continue;
      }
      const bool twoValues = rule->Operator == 1 || rule->Operator == 2;
      const bool known = rule->FormulaCondition || (rule->Operator > 0 && rule->Operator < int32_t(std::size(kRuleOperators)));
      if (text.First.empty() || !known || (!rule->FormulaCondition && twoValues && text.Second.empty())) {
        leaveOut();  // no condition a package rule could state
        continue;
      }
      rules.push_back(std::move(text));
    }
    if (rules.empty()) continue;
    std::vector<TXlsCellRange> ranges;
    for (int32_t i = 0; i < block.RangeValuesList->Count(); ++i) {
      const TExcelRange& r = *block.RangeValuesList->GetItem(i);
      ranges.push_back(TXlsCellRange::Create(r.R1, r.C1, r.R2, r.C2));
    }
    writer_.WriteStartElement("conditionalFormatting", false);
    writer_.WriteRangeListAttribute("sqref", ranges, false);
    for (const TRuleText& text : rules) {
      const TCFRecord& rule = *text.Rule;
      writer_.WriteStartElement("cfRule", false);
      writer_.WriteAsciiAttribute("type", rule.FormulaCondition ? "expression" : "cellIs");
      writer_.WriteIntAttribute("dxfId", text.DxfId);
      writer_.WriteIntAttribute("priority", priority++);
      writer_.WriteBoolAttribute("stopIfTrue", true);
      if (!rule.FormulaCondition) writer_.WriteAsciiAttribute("operator", kRuleOperators[rule.Operator]);
      writer_.WriteElementText("formula", text.First);
      if (!text.Second.empty()) writer_.WriteElementText("formula", text.Second);
      writer_.WriteEndElement();
    }
    writer_.WriteEndElement();
  }
  // A binary file's CF12 rules (the newer kinds it keeps beside the CONDFMT blocks, after them) are
  // not converted into package rules.
  const std::vector<TCondFmtRuleLoss> binaryOnly = BinaryOnlyRules(sheet);
  leftOut.insert(leftOut.end(), binaryOnly.begin(), binaryOnly.end());
  ReportCondFmtRulesLeftOut(workbook_.SheetNames()[size_t(sheetIndex)], leftOut);
}

}  // namespace Vexilo
