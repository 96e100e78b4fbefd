// The protection, range and link elements of a sheet part that come after the cell data: sheet
// protection, allow-edit ranges, data validations and hyperlinks, in the order the schema gives them.

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/drawing/DataValidationInfo.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetProtection.h"

namespace Vexilo {

namespace {

// The longest texts a validation's messages may have.
constexpr size_t kMaxErrorTitle = 32;
constexpr size_t kMaxErrorText = 225;
constexpr size_t kMaxPromptTitle = 32;
constexpr size_t kMaxPromptText = 255;

constexpr std::string_view kValidationTypes[] = {"", "whole", "decimal", "list", "date", "time", "textLength", "custom"};
constexpr std::string_view kErrorStyles[] = {"", "warning", "information"};
constexpr std::string_view kImeModes[] = {"",         "off",          "on",          "disabled",  "hiragana", "fullKatakana",
                                          "halfKatakana", "fullAlpha", "halfAlpha", "fullHangul", "halfHangul"};
constexpr std::string_view kOperators[] = {"",         "notBetween",         "equal",          "notEqual",
                                           "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};

template <size_t N>
std::string_view TextOf(const std::string_view (&texts)[N], int32_t value) {
  return value > 0 && size_t(value) < N ? texts[value] : std::string_view();
}

// A keyword attribute; nothing for a value without a keyword.
void WriteKeyword(TOpenXmlWriter& writer, std::string_view name, std::string_view keyword) {
  if (!keyword.empty()) writer.WriteAsciiAttribute(name, keyword);
}

std::u16string_view Cut(const std::u16string& text, size_t length) {
  return std::u16string_view(text).substr(0, length);
}

// Validation formulas are stored without "=", an explicit list with its items separated by commas.
std::u16string ValidationFormula(std::u16string text, bool explicitList) {
  if (!text.empty() && text.front() == u'=') text.erase(0, 1);
  if (explicitList)
    for (char16_t& c : text)
      if (c == 0) c = u',';
  return text;
}

}  // namespace

// Only for a sheet whose contents are protected: its password verifier, what else is protected,
// and each action by whether it stays allowed (a sheet without the protection feature allows only
// selecting cells).
void TXlsxRecordWriter::WriteSheetProtection(const TSheet& sheet) {
  const TSheetProtection& protection = sheet.Protection();
  if (!ProtectedFlag(protection.Protect.get())) return;
  writer_.WriteStartElement("sheetProtection", false);
  if (protection.Password && protection.Password->HasPassword())
    writer_.WriteHexAttribute("password", 0, protection.Password->GetHash());
  writer_.WriteBoolAttribute("sheet", true);
  writer_.WriteBoolAttributeDef("objects", ProtectedFlag(protection.ObjProtect.get()), false);
  writer_.WriteBoolAttributeDef("scenarios", ProtectedFlag(protection.ScenProtect.get()), false);
  for (const TXlsxProtectionOption& option : kXlsxProtectionOptions) {
    const bool allowed = protection.SheetProtect ? protection.SheetProtect->GetOption(option.Option)
                                                 : !option.NotAllowedByDefault;
    writer_.WriteBoolAttributeDef(option.Attribute, !allowed, option.NotAllowedByDefault);
  }
  writer_.WriteEndElement();
}

// The allow-edit ranges with the password hash as it was read.
void TXlsxRecordWriter::WriteProtectedRanges(const TSheet& sheet) {
  const TProtectedRangeList& ranges = *sheet.SheetGlobals().ProtectedRanges;
  writer_.WriteStartElement("protectedRanges");
  for (int32_t i = 0; i < ranges.Count(); ++i) {
    const TProtectedRange& range = ranges.GetItem(i);
    writer_.WriteStartElement("protectedRange");
    writer_.WriteStringAttribute("password", range.PasswordHashText);
    writer_.WriteRangeListAttribute("sqref", range.Ranges(), false);
    writer_.WriteStringAttribute("name", range.Name);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::ReportValidationLeftOut(int32_t index, const std::vector<TXlsCellRange>& ranges) const {
  // The rule's ranges count rows and columns from 1.
  const std::u16string cell =
      ranges.empty() ? std::u16string() : ColumnLetters(ranges.front().Left) + IntToString(ranges.front().Top);
  auto report = std::make_unique<TXlsValidationLeftOut>(
      u"A validation rule whose formula has no text the file format can hold was left out of the save.", cell);
  report->SheetName = Globals().GetSheetName(index);
  ReportLeftOut(std::move(report));
}

void TXlsxRecordWriter::WriteDataValidations(const TSheet& sheet, int32_t index) {
  const TDataValidationList& list = sheet.DataValidations;
  TFormulaTextOptions options;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.Globals = formulaGlobals_.get();
  // A rule whose formulas cannot be written (they reach into other workbooks, or their tokens are
  // malformed) is left out whole and reported: a rule without its formula would mean something else.
  struct TRule {
    TDataValidationInfo Info;
    std::vector<TXlsCellRange> Ranges;
  };
  std::vector<TRule> rules;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TDataValidation& rule = list[i];
    if (rule.IsEmpty()) continue;
    TRule written;
    written.Ranges = rule.GetRanges(true);
    try {
      rule.GetInfo(options, true, written.Info);
    } catch (const EVexiloException&) {
      ReportValidationLeftOut(index, written.Ranges);
      continue;
    } catch (const ERangeError&) {  // malformed tokens of a damaged file: an operator short of operands
      ReportValidationLeftOut(index, written.Ranges);
      continue;
    }
    rules.push_back(std::move(written));
  }
  if (rules.empty()) return;
  writer_.WriteStartElement("dataValidations");
  writer_.WriteIntAttributeDef("xWindow", list.GetWindowLeft(), 0);
  writer_.WriteIntAttributeDef("yWindow", list.GetWindowTop(), 0);
  writer_.WriteBoolAttributeDef("disablePrompts", list.PromptBoxesClosed(), false);
  writer_.WriteIntAttribute("count", int64_t(rules.size()));
  for (const TRule& rule : rules) {
    const TDataValidationInfo& info = rule.Info;
    writer_.WriteStartElement("dataValidation", false);
    WriteKeyword(writer_, "type", TextOf(kValidationTypes, info.ValidationType));
    WriteKeyword(writer_, "errorStyle", TextOf(kErrorStyles, info.ErrorIcon));
    WriteKeyword(writer_, "imeMode", TextOf(kImeModes, info.ImeMode));
    WriteKeyword(writer_, "operator", TextOf(kOperators, info.Condition));
    writer_.WriteBoolAttributeDef("allowBlank", info.IgnoreEmptyCells, false);
    // The file stores the opposite of the drop-down flag.
    writer_.WriteBoolAttributeDef("showDropDown", !info.InCellDropDown, false);
    writer_.WriteBoolAttributeDef("showInputMessage", info.ShowInputBox, false);
    writer_.WriteBoolAttributeDef("showErrorMessage", info.ShowErrorBox, false);
    writer_.WriteStringAttribute("errorTitle", Cut(info.ErrorBoxCaption, kMaxErrorTitle));
    writer_.WriteStringAttribute("error", Cut(info.ErrorBoxText, kMaxErrorText));
    writer_.WriteStringAttribute("promptTitle", Cut(info.InputBoxCaption, kMaxPromptTitle));
    writer_.WriteStringAttribute("prompt", Cut(info.InputBoxText, kMaxPromptText));
    writer_.WriteRangeListAttribute("sqref", rule.Ranges, true);
    const std::u16string first = ValidationFormula(info.FirstFormula, info.ExplicitList);
    if (!first.empty()) writer_.WriteElementText("formula1", first);
    const std::u16string second = ValidationFormula(info.SecondFormula, false);
    if (!second.empty()) writer_.WriteElementText("formula2", second);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteHyperlinks(const TSheet& sheet, int32_t& relationshipCounter) {
  const THLinkList& links = sheet.Hyperlinks;
  writer_.WriteStartElement("hyperlinks");
  for (int32_t i = 0; i < links.Count(); ++i) {
    const THLinkRecord& link = links[i];
    // Every hyperlink takes a number, whether or not it gets a relationship.
    ++relationshipCounter;
    writer_.WriteStartElement("hyperlink");
    writer_.WriteRangeAttribute("ref", link.GetCellRange(), false);
    if (!link.Text.empty()) {
      const std::u16string target = link.LinkType == THyperLinkType::hl_UNC ? u"file:///" + link.Text : link.Text;
      writer_.AddRelationshipFromCurrent(target, true, writer_.MakeRelationshipId(relationshipCounter),
                                         OfficeRelationshipType(u"hyperlink"));
      writer_.WriteRelIdAttribute("id", relationshipCounter);
    }
    writer_.WriteStringAttribute("location", link.TextMark);
    if (link.Tooltip) writer_.WriteStringAttribute("tooltip", link.Tooltip->Text);
    writer_.WriteStringAttribute("display", link.Description);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

}  // namespace Vexilo
