// The range elements of a sheet part: the sheet's protection and its allow-edit ranges, the auto
// filter, merged cells, hyperlinks and data validations, each into the sheet's own holder or list.

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/DataValidationInfo.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/graphics/HyperLink.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/records/RangeValuesList.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxNewerValidations.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetProtection.h"

namespace Vexilo {

namespace {

// True when the hyperlink target is an address with a scheme ("://" after its first character) or
// a mail address.
bool IsUrlTarget(std::u16string_view target) {
  const size_t scheme = target.find(u"://");
  return (scheme != std::u16string_view::npos && scheme > 0) || target.starts_with(u"mailto:");
}

THyperLinkType HyperlinkTypeOf(THyperLink& link, bool isUrl) {
  if (link.Text.empty()) return THyperLinkType::hl_CurrentWorkbook;
  static constexpr std::u16string_view kFile = u"file:///";
  bool file = link.Text.size() >= kFile.size();
  for (size_t i = 0; file && i < kFile.size(); ++i) {
    char16_t c = link.Text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    file = c == kFile[i];
  }
  if (file) {
    link.Text.erase(0, kFile.size());
    return THyperLinkType::hl_UNC;
  }
  return isUrl ? THyperLinkType::hl_URL : THyperLinkType::hl_LocalFile;
}

int32_t IndexOfText(std::string_view text, std::initializer_list<std::string_view> names, int32_t otherwise) {
  int32_t i = 0;
  for (std::string_view name : names) {
    if (name == text) return i;
    ++i;
  }
  return otherwise;
}

bool HasFilterDatabaseName(const TWorkbookGlobals& globals, int32_t sheet) {
  for (int32_t i = 0; i < globals.Names.Count(); ++i) {
    const TNameRecord& name = *globals.Names[i];
    if (name.IsBuiltIn() && name.Name.size() == 1 && name.Name[0] == kBuiltInFilterDatabase && name.NameSheetIndex == sheet)
      return true;
  }
  return false;
}

}  // namespace

// The sheet's protection records: PROTECT for the contents, OBJPROTECT and SCENPROTECT, PASSWORD
// with a verifier, and the protection feature's option bits, each set when its action stays allowed
// while the sheet is protected. The hash-based attributes of newer files are not read.
void TXlsxRecordLoader::ReadSheetProtection(TSheet& sheet) {
  TSheetProtection& protection = sheet.Protection();
  const int64_t verifier = reader_.GetHexAttribute("password", 0);
  if (verifier != 0) protection.Password = TPasswordRecord::CreateWithHash(uint16_t(verifier));
  const bool objects = reader_.GetBoolAttribute("objects", false);
  const bool scenarios = reader_.GetBoolAttribute("scenarios", false);
  protection.Protect = TProtectRecord::CreateWithValue(reader_.GetBoolAttribute("sheet", false));
  protection.ObjProtect = TObjProtectRecord::CreateWithValue(objects);
  protection.ScenProtect = TScenProtectRecord::CreateWithValue(scenarios);
  protection.SheetProtect = TSheetProtectRecord::CreateNew();
  protection.SheetProtect->SetOption(0, !objects);
  protection.SheetProtect->SetOption(1, !scenarios);
  for (const TXlsxProtectionOption& option : kXlsxProtectionOptions)
    protection.SheetProtect->SetOption(option.Option, !reader_.GetBoolAttribute(option.Attribute, option.NotAllowedByDefault));
  reader_.SkipElement();
}

// Decision: an allow-edit range whose name is missing, invalid or taken is left out rather than
// refusing the whole workbook.
void TXlsxRecordLoader::ReadProtectedRanges(TSheet& sheet) {
  ReadEachChild(reader_, "protectedRange", [&] {
    auto range = std::make_unique<TProtectedRange>();
    range->SetRanges(reader_.GetRangeListAttribute("sqref", false));
    range->Name = reader_.GetAttribute(u"name");
    range->PasswordHashText = reader_.GetAttribute(u"password");
    try {
      sheet.SheetGlobals().ProtectedRanges->Add(std::move(range));
    } catch (const EVexiloException&) {
    }
    reader_.SkipElement();
  });
}

// The filter's range lives in the sheet's hidden filter-database name, which files write among the
// defined names; one is made when the file has none. The filter columns and sort state are kept.
// A range written from its last corner to its first ("A2:S1") is the same block of cells.
void TXlsxRecordLoader::ReadAutoFilter(TOpenXmlReader& reader, TSheet& sheet, int32_t sheetIndex) {
  TAutoFilter& filter = sheet.SortAndFilter().AutoFilter;
  TXlsCellRange range = reader.GetRangeAttribute("ref", true);
  if (range.HasValue) {
    if (range.Top > range.Bottom) std::swap(range.Top, range.Bottom);
    if (range.Left > range.Right) std::swap(range.Left, range.Right);
    filter.ColumnCount = range.Right - range.Left + 1;
    if (file_ != nullptr && !HasFilterDatabaseName(globals_, sheetIndex - 1)) {
      const TXlsNamedRange name = TXlsNamedRange::CreateWithOptions(
          std::u16string(1, kBuiltInFilterDatabase), sheetIndex, sheetIndex, NameOptions::Hidden | NameOptions::BuiltIn,
          range.Top, range.Left, range.Bottom, range.Right, u"");
      globals_.Names.Add(TNameRecord::CreateFromNamedRange(name, *file_));
    }
  }
  TXlsxElementWalk walk(reader);
  while (walk.Next()) KeepElement(reader, filter.FutureStorage);
}

// Each mergeCell with a ref is a merged-cell record of its own.
void TXlsxRecordLoader::ReadMergeCells(TSheet& sheet) {
  ReadEachChild(reader_, "mergeCell", [&] {
    const TXlsCellRange range = reader_.GetRangeAttribute("ref", false);
    if (range.HasValue) {
      auto merged = std::make_unique<TMergedCells>();
      merged->RangeValuesList->Add(std::make_unique<TExcelRange>(range.Top, range.Left, range.Bottom, range.Right));
      sheet.MergedCells.Add(std::move(merged));
    }
    reader_.SkipElement();
  });
}

void TXlsxRecordLoader::ReadHyperlinks(TSheet& sheet) {
  ReadEachChild(reader_, "hyperlink", [&] {
    const TXlsCellRange range = reader_.GetRangeAttribute("ref", false);
    THyperLink link;
    link.Init();
    bool isUrl = true;
    const std::u16string id = FromUtf8(reader_.GetAttributeUtf8("id"));
    // A sheet part read alone has no relationships to name a target.
    if (!id.empty() && reader_.CurrentPart() != nullptr) {
      link.Text = reader_.GetRelationshipTarget(id);
      isUrl = IsUrlTarget(link.Text);
    }
    link.TextMark = reader_.GetAttribute(u"location");
    link.Hint = reader_.GetAttribute(u"tooltip");
    link.Description = reader_.GetAttribute(u"display");
    link.LinkType = HyperlinkTypeOf(link, isUrl);
    sheet.Hyperlinks.Add(THLinkRecord::CreateForRange(range, link));
    reader_.SkipElement();
  });
}

// A self-closing dataValidations holds no rules, and its attributes are not read.
void TXlsxRecordLoader::ReadDataValidations(TSheet& sheet) {
  if (!reader_.IsEmptyElement()) {
    sheet.DataValidations.SetPromptBoxesClosed(reader_.GetBoolAttribute("disablePrompts", false));
    // Positions outside 0..65535 are XlsErr 31 from the setters.
    sheet.DataValidations.SetWindowLeft(reader_.GetInt64Attribute("xWindow", 0));
    sheet.DataValidations.SetWindowTop(reader_.GetInt64Attribute("yWindow", 0));
  }
  ReadEachChild(reader_, "dataValidation", [&] { ReadDataValidation(sheet); });
}

TDataValidationInfo DataValidationAttributes(TOpenXmlReader& reader) {
  TDataValidationInfo info;
  info.Clear();
  info.ValidationType = IndexOfText(reader.GetAttributeUtf8("type"),
                                    {"none", "whole", "decimal", "list", "date", "time", "textLength", "custom"}, 0);
  info.ErrorIcon = IndexOfText(reader.GetAttributeUtf8("errorStyle"), {"stop", "warning", "information"}, 0);
  info.ImeMode = IndexOfText(reader.GetAttributeUtf8("imeMode"),
                             {"noControl", "off", "on", "disabled", "hiragana", "fullKatakana", "halfKatakana", "fullAlpha",
                              "halfAlpha", "fullHangul", "halfHangul"},
                             0);
  info.Condition = IndexOfText(reader.GetAttributeUtf8("operator"),
                               {"between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan",
                                "greaterThanOrEqual", "lessThanOrEqual"},
                               0);
  info.IgnoreEmptyCells = reader.GetBoolAttribute("allowBlank", false);
  info.InCellDropDown = !reader.GetBoolAttribute("showDropDown", false);
  info.ShowInputBox = reader.GetBoolAttribute("showInputMessage", false);
  info.ShowErrorBox = reader.GetBoolAttribute("showErrorMessage", false);
  info.ErrorBoxCaption = reader.GetAttribute(u"errorTitle");
  info.ErrorBoxText = reader.GetAttribute(u"error");
  info.InputBoxCaption = reader.GetAttribute(u"promptTitle");
  info.InputBoxText = reader.GetAttribute(u"prompt");
  return info;
}

void SetDataValidationFormulas(TDataValidationInfo& info, const std::u16string* first, const std::u16string* second) {
  info.FirstFormula = first ? u"=" + *first : u"";
  info.SecondFormula = second ? u"=" + *second : u"";
  info.ExplicitList = info.ValidationType == 3 && first && first->starts_with(u'"');
  // The items of an explicit list are separated by U+0000 in the engine's validation records.
  if (info.ExplicitList)
    for (char16_t& c : info.FirstFormula)
      if (c == u',') c = u'\0';
}

void TXlsxRecordLoader::ReadDataValidation(TSheet& sheet) {
  TDataValidationInfo info = DataValidationAttributes(reader_);
  const std::vector<TXlsCellRange> ranges = reader_.GetRangeListAttribute("sqref", false);

  std::optional<std::u16string> first, second;
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    if (name == "formula1") first = reader_.ReadElementText();
    else if (name == "formula2") second = reader_.ReadElementText();
    else reader_.SkipElement();
  }
  SetDataValidationFormulas(info, first ? &*first : nullptr, second ? &*second : nullptr);
  if (ranges.empty()) return;
  // The base cell: the top-left of the first range, moved to any later range that lies further left
  // or higher up.
  int32_t baseRow = ranges[0].Top, baseCol = ranges[0].Left;
  for (const TXlsCellRange& r : ranges)
    if (r.Left < baseCol || r.Top < baseRow) {
      baseRow = r.Top;
      baseCol = r.Left;
    }
  for (const TXlsCellRange& r : ranges) sheet.DataValidations.SetValidation(r, info, file_, baseRow, baseCol, true, false);
}

// ---- the newer rules of a sheet's extension list ----

namespace {

// An "x14:dataValidation": the attributes of any rule, formulas in "xm:f" under "x14:formula1" and
// "x14:formula2", the ranges as the text of "xm:sqref".
TNewerValidation ReadNewerValidation(TOpenXmlReader& reader) {
  TNewerValidation rule;
  rule.Info = DataValidationAttributes(reader);
  std::optional<std::u16string> formulas[2];
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::u16string name = reader.LocalName();
    if (name == u"formula1" || name == u"formula2") {
      std::optional<std::u16string>& formula = formulas[name == u"formula1" ? 0 : 1];
      TXlsxElementWalk inner(reader);
      while (inner.Next()) {
        if (reader.LocalName() == u"f") formula = reader.ReadElementText();
        else reader.SkipElement();
      }
    } else if (name == u"sqref") {
      const std::u16string text = reader.ReadElementText();
      size_t from = 0;
      while (from <= text.size()) {
        size_t to = text.find(u' ', from);
        if (to == std::u16string::npos) to = text.size();
        if (to > from) rule.Ranges.push_back(ParseRangeRef(std::u16string_view(text).substr(from, to - from), false));
        from = to + 1;
      }
    } else {
      reader.SkipElement();
    }
  }
  SetDataValidationFormulas(rule.Info, formulas[0] ? &*formulas[0] : nullptr, formulas[1] ? &*formulas[1] : nullptr);
  return rule;
}

}  // namespace

std::vector<TNewerValidation> NewerValidationsOfSheet(const std::vector<std::u16string>& keptMarkup) {
  std::vector<TNewerValidation> rules;
  for (const std::u16string& markup : keptMarkup) {
    // Only an extension list can hold them; the text is searched first, so that other kept
    // elements are not read at all.
    if (markup.find(u"dataValidation") == std::u16string::npos) continue;
    const std::string bytes = ToUtf8(markup);
    TMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
    try {
      std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream);
      bool more = reader->NextTag();
      while (more) {
        if (!reader->IsEndTag() && reader->LocalName() == u"dataValidation" &&
            reader->NamespaceUri() != kSpreadsheetMLNamespaceUri) {
          rules.push_back(ReadNewerValidation(*reader));
          more = !reader->Eof();  // the reader is past the rule already
        } else {
          more = reader->NextTag();
        }
      }
    } catch (const std::exception&) {
      // Markup kept as read that is no rule (a range no sheet has, malformed XML) ends what is read
      // of it: the rules before it are kept.
    }
  }
  return rules;
}

}  // namespace Vexilo
