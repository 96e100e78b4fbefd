#include "XlsAdapter/xlsx/tables/XlsxFilterColumns.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <iterator>
#include <cmath>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"

namespace Vexilo {

namespace {

// The operator attribute of a custom filter by the record's sign, 1 to 6.
constexpr std::array<const char*, 6> kOperatorNames = {"lessThan", "equal", "lessThanOrEqual",
                                                       "greaterThan", "notEqual", "greaterThanOrEqual"};

// The element's name without its prefix: the kept markup may or may not declare its namespace.
std::string_view LocalName(const TOpenXmlReader& reader) {
  const std::string_view name = reader.RawElementNameUtf8();
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

TFilterOperator OperatorFromName(std::string_view name) {
  for (size_t i = 0; i < kOperatorNames.size(); ++i)
    if (name == kOperatorNames[i]) return TFilterOperator(i + 1);
  return TFilterOperator::Equal;
}

// A number written as a number in full ("12", "-0.5", "1E3"); anything else is text.
bool ParseNumber(const std::u16string& text, double& value) {
  const std::string utf8 = ToUtf8(text);
  if (utf8.empty()) return false;
  const char* end = utf8.data() + utf8.size();
  const auto [stop, error] = std::from_chars(utf8.data(), end, value);
  return error == std::errc() && stop == end && std::isfinite(value);
}

// A custom filter's value as a condition: a number, the blank and non-blank tests a package writes
// as "equals nothing" and "differs from a blank", a truth value or error, or text (with its * and ?).
TFilterCondition ConditionOf(TFilterOperator op, const std::u16string& value) {
  TFilterCondition condition;
  condition.Operator = op;
  if (value.empty() && op == TFilterOperator::Equal) {
    condition.Kind = TFilterValueKind::Blanks;
  } else if (value == u" " && op == TFilterOperator::NotEqual) {
    condition.Kind = TFilterValueKind::NonBlanks;
  } else if (ParseNumber(value, condition.Number)) {
    condition.Kind = TFilterValueKind::Number;
  } else if (value == u"TRUE" || value == u"FALSE") {
    condition.Kind = TFilterValueKind::BoolErr;
    condition.BoolErr = value == u"TRUE" ? 1 : 0;
  } else if (IsErrorCode(ErrorCodeFromText(value, false)) && ErrorCodeText(ErrorCodeFromText(value, false)) == value) {
    condition.Kind = TFilterValueKind::BoolErr;
    condition.IsError = true;
    condition.BoolErr = uint8_t(ErrorCodeFromText(value, false));
  } else {
    condition.Kind = TFilterValueKind::Text;
    condition.Text = value;
  }
  return condition;
}

std::u16string ValueText(const TFilterCondition& condition) {
  switch (condition.Kind) {
    case TFilterValueKind::Number: {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, condition.Number).ptr;
      return FromUtf8(std::string(buffer, end));
    }
    case TFilterValueKind::Text: return condition.Text;
    case TFilterValueKind::BoolErr:
      if (condition.IsError) return ErrorCodeText(condition.BoolErr);
      return condition.BoolErr ? u"TRUE" : u"FALSE";
    case TFilterValueKind::NonBlanks: return u" ";
    default: return u"";
  }
}

// A date of the list with the period it stands for; false for a period of no name or a part
// that is not a number of 16 bits.
bool ReadDateGroupItem(TOpenXmlReader& reader, TFilterDateGroup& group) {
  group.Grouping = TAutoFilter12Criteria::DateGroupingOf(reader.GetAttribute(u"dateTimeGrouping"));
  int32_t* const parts[] = {&group.Year, &group.Month, &group.Day, &group.Hour, &group.Minute, &group.Second};
  const char* const names[] = {"year", "month", "day", "hour", "minute", "second"};
  for (size_t i = 0; i < std::size(parts); ++i) {
    *parts[i] = reader.GetIntAttribute(names[i], 0);
    if (*parts[i] < 0 || *parts[i] > 0xFFFF) return false;
  }
  return group.Grouping >= 0;
}

// A value list: its items become "equals" conditions joined by "or", the blank item the test for
// blank cells; a binary file's AUTOFILTER holds two of them at most, its AUTOFILTER12 any number,
// and the dates grouped by period.
bool ReadFilters(TOpenXmlReader& reader, TAutoFilterCriteria& criteria, std::optional<TAutoFilter12Criteria>& extended,
                 std::u16string& leftOut) {
  std::vector<TFilterCondition> items;
  std::vector<TFilterDateGroup> groups;
  if (reader.GetBoolAttribute("blank", false)) {
    items.emplace_back();
    items.back().Kind = TFilterValueKind::Blanks;
  }
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (LocalName(reader) == "filter") {
      items.emplace_back();
      items.back().Kind = TFilterValueKind::Text;
      items.back().Text = reader.GetAttribute(u"val");
    } else if (LocalName(reader) == "dateGroupItem") {
      groups.emplace_back();
      if (!ReadDateGroupItem(reader, groups.back())) leftOut = u"dates grouped by period";
    }
    reader.SkipElement();
  }
  if (!leftOut.empty()) return false;
  if (items.empty() && groups.empty()) return false;
  if (items.size() > 2 || !groups.empty()) {
    extended.emplace();
    extended->Column = criteria.Column;
    extended->Values = std::move(items);
    extended->DateGroups = std::move(groups);
    for (TFilterCondition& item : extended->Values) item.Simple = true;
    return true;
  }
  criteria.Or = items.size() > 1;
  for (size_t i = 0; i < items.size(); ++i) {
    criteria.Conditions[i] = items[i];
    criteria.Conditions[i].Simple = true;
  }
  return true;
}

bool ReadCustomFilters(TOpenXmlReader& reader, TAutoFilterCriteria& criteria) {
  criteria.Or = !reader.GetBoolAttribute("and", false);
  int32_t count = 0;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    if (LocalName(reader) == "customFilter" && count < 2) {
      const TFilterOperator op = OperatorFromName(reader.GetAttributeUtf8("operator"));
      criteria.Conditions[count++] = ConditionOf(op, reader.GetAttribute(u"val"));
    }
    reader.SkipElement();
  }
  return count > 0;
}

bool ReadTop10(TOpenXmlReader& reader, TAutoFilterCriteria& criteria, std::u16string& leftOut) {
  criteria.Top10 = true;
  criteria.Top = reader.GetBoolAttribute("top", true);
  criteria.Percent = reader.GetBoolAttribute("percent", false);
  const double count = reader.GetDoubleAttribute("val", 10);
  if (!(count >= 1 && count <= TAutoFilterCriteria::MaxTopCount) || count != std::floor(count))
    return leftOut = u"the top " + reader.GetAttribute(u"val") + u" items", false;
  criteria.TopCount = int32_t(count);
  // The value the items were cut at, as a binary file keeps it beside them.
  if (reader.HasAttribute("filterVal")) {
    TFilterCondition& cut = criteria.Conditions[0];
    cut.Kind = TFilterValueKind::Number;
    cut.Operator = criteria.Top ? TFilterOperator::GreaterOrEqual : TFilterOperator::LessOrEqual;
    cut.Number = reader.GetDoubleAttribute("filterVal", 0);
  }
  reader.SkipElement();
  return true;
}

// A dynamic filter: its type in the AUTOFILTER12 record, the values it was cut at as conditions of
// the AUTOFILTER record (above or below the average; a period of dates from its first day to the
// next period's).
bool ReadDynamicFilter(TOpenXmlReader& reader, TAutoFilterCriteria& criteria,
                       std::optional<TAutoFilter12Criteria>& extended, std::u16string& leftOut) {
  const std::u16string type = reader.GetAttribute(u"type");
  const int32_t number = TAutoFilter12Criteria::DynamicTypeOf(type);
  if (number == 0) return leftOut = u"the dynamic filter " + type, reader.SkipElement(), false;
  extended.emplace();
  extended->Column = criteria.Column;
  extended->DynamicType = number;
  const auto cut = [&](TFilterCondition& condition, TFilterOperator op, const char* attribute) {
    condition.Kind = TFilterValueKind::Number;
    condition.Operator = op;
    condition.Number = reader.GetDoubleAttribute(attribute, 0);
  };
  const std::u16string_view name = TAutoFilter12Criteria::DynamicTypeName(number);
  if (reader.HasAttribute("val")) {
    if (name == u"aboveAverage") {
      cut(criteria.Conditions[0], TFilterOperator::Greater, "val");
    } else if (name == u"belowAverage") {
      cut(criteria.Conditions[0], TFilterOperator::Less, "val");
    } else if (reader.HasAttribute("maxVal")) {
      cut(criteria.Conditions[0], TFilterOperator::GreaterOrEqual, "val");
      cut(criteria.Conditions[1], TFilterOperator::Less, "maxVal");
    }
  }
  // Excel keeps the cuts in the AUTOFILTER12 record too, as its criteria.
  for (const TFilterCondition& condition : criteria.Conditions)
    if (condition.Kind == TFilterValueKind::Number) extended->Values.push_back(condition);
  reader.SkipElement();
  return true;
}

// A filter by the fill or the font colour of the differential format it names: the record keeps that
// colour in a format of its own. A format that names no such colour, or one the styles do not have,
// has no form there.
bool ReadColorFilter(TOpenXmlReader& reader, const std::vector<std::u16string>& dxfs, const TAutoFilterCriteria& criteria,
                     std::optional<TAutoFilter12Criteria>& extended, std::u16string& leftOut) {
  const int32_t dxfId = reader.GetIntAttribute("dxfId", -1);
  const bool cell = reader.GetBoolAttribute("cellColor", true);
  reader.SkipElement();
  TConditionalFormatDefStandard format;
  bool cut = false;
  try {
    if (dxfId >= 0 && size_t(dxfId) < dxfs.size()) format = RuleFormatOfDxf(dxfs[size_t(dxfId)], cut);
  } catch (const std::exception&) {
    format = TConditionalFormatDefStandard();  // a kept format that does not read as one
  }
  if (cell ? !format.HasFillFormat() : !format.ApplyFontColor)
    return leftOut = cell ? u"a filter by cell colour" : u"a filter by font colour", false;
  extended.emplace();
  extended->Column = criteria.Column;
  extended->Kind = cell ? TFilter12Kind::CellColor : TFilter12Kind::FontColor;
  extended->Color = format;
  extended->ColorRead = true;
  return true;
}

bool ReadIconFilter(TOpenXmlReader& reader, const TAutoFilterCriteria& criteria,
                    std::optional<TAutoFilter12Criteria>& extended, std::u16string& leftOut) {
  const std::u16string set = reader.GetAttribute(u"iconSet");
  const int32_t number = TAutoFilter12Criteria::IconSetOf(set);
  const int32_t icon = reader.GetIntAttribute("iconId", -1);
  reader.SkipElement();
  if (number < 0 || icon < 0) return leftOut = u"an icon filter of " + set, false;
  extended.emplace();
  extended->Column = criteria.Column;
  extended->Kind = TFilter12Kind::Icon;
  extended->IconSet = number;
  extended->IconId = icon;
  return true;
}

}  // namespace

bool ReadFilterColumnMarkup(const std::u16string& markup, const std::vector<std::u16string>& dxfs,
                            TAutoFilterCriteria& criteria, std::optional<TAutoFilter12Criteria>& extended,
                            std::u16string& leftOut) {
  leftOut.clear();
  criteria = TAutoFilterCriteria{};
  extended.reset();
  const std::string bytes = ToUtf8(markup);
  TMemoryStream stream(TBytes(bytes.begin(), bytes.end()));
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream);
  if (!reader->NextTag() || LocalName(*reader) != "filterColumn") return false;
  criteria.Column = reader->GetIntAttribute("colId", -1);
  if (criteria.Column < 0) return false;
  bool held = false;
  TXlsxElementWalk walk(*reader);
  while (walk.Next()) {
    const std::string name(LocalName(*reader));
    if (name == "filters") held = ReadFilters(*reader, criteria, extended, leftOut);
    else if (name == "customFilters") held = ReadCustomFilters(*reader, criteria);
    else if (name == "top10") held = ReadTop10(*reader, criteria, leftOut);
    else if (name == "colorFilter") held = ReadColorFilter(*reader, dxfs, criteria, extended, leftOut);
    else if (name == "iconFilter") held = ReadIconFilter(*reader, criteria, extended, leftOut);
    else if (name == "dynamicFilter") held = ReadDynamicFilter(*reader, criteria, extended, leftOut);
    else reader->SkipElement();
    if (!leftOut.empty()) return false;
  }
  return held;
}

void WriteFilterColumn(TOpenXmlWriter& writer, const TAutoFilterCriteria& criteria) {
  const TFilterCondition* used[2] = {};
  int32_t count = 0;
  for (const TFilterCondition& condition : criteria.Conditions)
    if (condition.Kind != TFilterValueKind::None) used[count++] = &condition;
  if (!criteria.Top10 && count == 0) return;
  writer.WriteStartElement("filterColumn", false);
  writer.WriteIntAttribute("colId", criteria.Column);
  if (criteria.Top10) {
    writer.WriteStartElement("top10", false);
    writer.WriteBoolAttributeDef("top", criteria.Top, true);
    writer.WriteBoolAttributeDef("percent", criteria.Percent, false);
    writer.WriteIntAttribute("val", criteria.TopCount);
    if (count > 0 && used[0]->Kind == TFilterValueKind::Number) writer.WriteDoubleAttribute("filterVal", used[0]->Number);
    writer.WriteEndElement();
    writer.WriteEndElement();
    return;
  }
  // Items of the value list, joined by "or", are the package's list of values.
  bool list = count == 1 || criteria.Or;
  for (int32_t i = 0; i < count; ++i)
    list = list && used[i]->Simple && used[i]->Operator == TFilterOperator::Equal &&
           used[i]->Kind != TFilterValueKind::NonBlanks;
  if (list) {
    writer.WriteStartElement("filters", false);
    bool blank = false;
    for (int32_t i = 0; i < count; ++i) blank = blank || used[i]->Kind == TFilterValueKind::Blanks;
    writer.WriteBoolAttributeDef("blank", blank, false);
    for (int32_t i = 0; i < count; ++i) {
      if (used[i]->Kind == TFilterValueKind::Blanks) continue;
      writer.WriteStartElement("filter", false);
      writer.WriteStringAttribute("val", ValueText(*used[i]), false);
      writer.WriteEndElement();
    }
  } else {
    writer.WriteStartElement("customFilters", false);
    writer.WriteBoolAttributeDef("and", !criteria.Or && count > 1, false);
    for (int32_t i = 0; i < count; ++i) {
      writer.WriteStartElement("customFilter", false);
      if (used[i]->Operator != TFilterOperator::Equal)
        writer.WriteAsciiAttribute("operator", kOperatorNames[size_t(used[i]->Operator) - 1]);
      writer.WriteStringAttribute("val", ValueText(*used[i]), false);
      writer.WriteEndElement();
    }
  }
  writer.WriteEndElement();
  writer.WriteEndElement();
}

bool WriteFilterColumn12(TOpenXmlWriter& writer, const TAutoFilter12Criteria& extended,
                         const TAutoFilterCriteria* criteria, int32_t dxfId, std::u16string& leftOut) {
  leftOut.clear();
  const bool color = extended.Kind == TFilter12Kind::CellColor || extended.Kind == TFilter12Kind::FontColor;
  if (color && (!extended.ColorRead || dxfId < 0))
    return leftOut = extended.Kind == TFilter12Kind::CellColor ? u"a filter by cell colour" : u"a filter by font colour",
           false;
  for (const TFilterDateGroup& group : extended.DateGroups)
    if (TAutoFilter12Criteria::DateGroupingName(group.Grouping).empty()) return leftOut = u"dates grouped by period", false;
  const std::u16string_view dynamic = TAutoFilter12Criteria::DynamicTypeName(extended.DynamicType);
  const std::u16string_view iconSet = TAutoFilter12Criteria::IconSetName(extended.IconSet);
  if (extended.Kind == TFilter12Kind::Icon && iconSet.empty()) return leftOut = u"an icon filter", false;
  if (extended.Kind == TFilter12Kind::Values && dynamic.empty() && extended.Values.empty() && extended.DateGroups.empty())
    return false;
  writer.WriteStartElement("filterColumn", false);
  writer.WriteIntAttribute("colId", extended.Column);
  if (color) {
    writer.WriteStartElement("colorFilter", false);
    writer.WriteIntAttribute("dxfId", dxfId);
    writer.WriteBoolAttributeDef("cellColor", extended.Kind == TFilter12Kind::CellColor, true);
  } else if (extended.Kind == TFilter12Kind::Icon) {
    writer.WriteStartElement("iconFilter", false);
    writer.WriteStringAttribute("iconSet", iconSet, false);
    writer.WriteIntAttribute("iconId", extended.IconId);
  } else if (!dynamic.empty()) {
    writer.WriteStartElement("dynamicFilter", false);
    writer.WriteStringAttribute("type", dynamic, false);
    // The values the filter was cut at when it was applied: Excel keeps them as the record's own
    // criteria (the average, a period's first day and the next period's), some writers in the
    // AUTOFILTER record beside it.
    TFilterCondition cuts[2];
    if (criteria && criteria->Conditions[0].Kind == TFilterValueKind::Number)
      cuts[0] = criteria->Conditions[0], cuts[1] = criteria->Conditions[1];
    else
      for (size_t i = 0; i < std::min<size_t>(extended.Values.size(), 2); ++i) cuts[i] = extended.Values[i];
    if (cuts[0].Kind == TFilterValueKind::Number) writer.WriteDoubleAttribute("val", cuts[0].Number);
    if (cuts[0].Kind == TFilterValueKind::Number && cuts[1].Kind == TFilterValueKind::Number)
      writer.WriteDoubleAttribute("maxVal", cuts[1].Number);
  } else {
    writer.WriteStartElement("filters", false);
    bool blank = false;
    for (const TFilterCondition& value : extended.Values) blank = blank || value.Kind == TFilterValueKind::Blanks;
    writer.WriteBoolAttributeDef("blank", blank, false);
    for (const TFilterCondition& value : extended.Values) {
      if (value.Kind == TFilterValueKind::Blanks || value.Kind == TFilterValueKind::None) continue;
      writer.WriteStartElement("filter", false);
      writer.WriteStringAttribute("val", ValueText(value), false);
      writer.WriteEndElement();
    }
    // A date group names its period's parts down to the period: a month group its year and month.
    for (const TFilterDateGroup& group : extended.DateGroups) {
      writer.WriteStartElement("dateGroupItem", false);
      const int32_t parts[] = {group.Year, group.Month, group.Day, group.Hour, group.Minute, group.Second};
      const char* const names[] = {"year", "month", "day", "hour", "minute", "second"};
      for (int32_t i = 0; i <= group.Grouping; ++i) writer.WriteIntAttribute(names[i], parts[i]);
      writer.WriteStringAttribute("dateTimeGrouping", TAutoFilter12Criteria::DateGroupingName(group.Grouping), false);
      writer.WriteEndElement();
    }
  }
  writer.WriteEndElement();
  writer.WriteEndElement();
  return true;
}

}  // namespace Vexilo
