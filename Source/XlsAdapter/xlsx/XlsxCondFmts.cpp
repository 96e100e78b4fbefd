#include "XlsAdapter/xlsx/XlsxCondFmts.h"

#include <algorithm>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/ConditionalFormatDef.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/XlsxSharedStrings.h"
#include "XlsAdapter/xlsx/XlsxStylesLoader.h"

namespace Vexilo {

namespace {

constexpr int32_t kCF12RecordId = 0x087A;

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

TConditionalFormatDefStandard RuleFormatOfDxf(std::u16string_view xml, bool& cut) {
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
  int32_t Priority = 0;
  bool FormulaCondition = false;
  int32_t Operator = 0;
  std::vector<std::u16string> Formulas;
  int32_t DxfId = -1;
};

// The rule, or false for a kind without a binary form.
bool ReadPackageRule(TOpenXmlReader& reader, TPackageRule& rule) {
  const std::string_view type = reader.GetAttributeUtf8("type");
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
  std::vector<TPackageRule> rules;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (!IsNamed(reader, "cfRule")) {
      reader.SkipElement();
      continue;
    }
    TPackageRule rule;
    if (ReadPackageRule(reader, rule)) rules.push_back(std::move(rule));
    else ++result.RulesLeftOut;
  }
  std::stable_sort(rules.begin(), rules.end(),
                   [](const TPackageRule& a, const TPackageRule& b) { return a.Priority < b.Priority; });
  if (block->RangeValuesList->Count() == 0) {
    result.RulesLeftOut += int32_t(rules.size());
    return {0, nullptr};
  }
  for (const TPackageRule& read : rules) {
    bool cut = false;
    std::unique_ptr<TCFRecord> rule = BinaryRule(read, *block, dxfs, workbook, cut);
    if (!rule) {
      ++result.RulesLeftOut;
      continue;
    }
    if (cut) ++result.FormatsCut;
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

void WriteRuleDxf(TOpenXmlWriter& writer, const TConditionalFormatDefStandard& def) {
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
    const int32_t leftOut = result.RulesLeftOut, cut = result.FormatsCut;
    try {
      auto block = BinaryBlock(xml, dxfs, workbook, result);
      if (block.second) blocks.push_back(std::move(block));
    } catch (const std::exception&) {
      // An element kept as read that does not read as one (its prefix bound outside it): its rules
      // are left out, and the save goes on.
      result.RulesLeftOut = leftOut + int32_t(std::max(CountInText(xml, u"cfRule "), size_t(1)));
      result.FormatsCut = cut;
    }
  }
  std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& block : blocks) result.Blocks.push_back(std::move(block.second));
  // The rules of the extensions (data bars with their newer options, icon sets of their own) live in
  // the sheet's kept extension list.
  for (const std::u16string& xml : extensionXml)
    if (xml.find(u"conditionalFormattings") != std::u16string::npos)
      result.RulesLeftOut += int32_t(CountInText(xml, u":cfRule "));
  return result;
}

int32_t BinaryOnlyRuleCount(const TSheet& sheet) {
  int32_t count = 0;
  for (int32_t i = 0; i < sheet.OtherRecords.Count(); ++i) count += sheet.OtherRecords[i]->GetId() == kCF12RecordId;
  return count;
}

void ReportCondFmtRulesLeftOut(const std::u16string& sheetName, int32_t count) {
  if (count > 0)
    ReportLeftOut(std::make_unique<TConditionalFormatsLeftOut>(
        u"Conditional-format rules the file format cannot hold were left out of the save.", sheetName, count));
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
  // A binary file's CF12 rules (the newer kinds it keeps beside the CONDFMT blocks) are not
  // converted into package rules.
  int32_t leftOut = BinaryOnlyRuleCount(sheet);
  for (int32_t b = 0; b < sheet.ConditionalFormats.Count(); ++b) {
    const TCondFmt& block = sheet.ConditionalFormats[b];
    if (!HasRanges(block)) continue;
    std::vector<TRuleText> rules;
    for (const auto& rule : block.Rules) {
      TRuleText text{rule.get(), dxf++, {}, {}};
      try {
        if (rule->FirstFormula.IsSet())
          text.First = TokensToFormulaText(*rule->FirstFormula.Tokens, block.Bounds.R1, block.Bounds.C1, options);
        if (!rule->FormulaCondition && rule->SecondFormula.IsSet())
          text.Second = TokensToFormulaText(*rule->SecondFormula.Tokens, block.Bounds.R1, block.Bounds.C1, options);
      } catch (const EVexiloException&) {
        ++leftOut;  // a reference into another workbook, which a package formula cannot name here
        continue;
      } catch (const ERangeError&) {
        ++leftOut;  // malformed tokens of a damaged file: an operator short of operands
        continue;
      }
      const bool twoValues = rule->Operator == 1 || rule->Operator == 2;
      const bool known = rule->FormulaCondition || (rule->Operator > 0 && rule->Operator < int32_t(std::size(kRuleOperators)));
      if (text.First.empty() || !known || (!rule->FormulaCondition && twoValues && text.Second.empty())) {
        ++leftOut;  // no condition a package rule could state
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
  ReportCondFmtRulesLeftOut(workbook_.SheetNames()[size_t(sheetIndex)], leftOut);
}

}  // namespace Vexilo
