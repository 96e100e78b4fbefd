#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/sheets/CondFmt.h"

namespace Vexilo {

namespace {

// The body: the column (2 bytes), the flags (2), two conditions of 10 bytes each, then the texts of
// the text conditions in their order, each a flags byte (bit 0: 16-bit characters) and its
// characters, whose count the condition holds.
constexpr size_t kFlagsAt = 2, kConditionsAt = 4, kConditionSize = 10, kTextsAt = 24;
constexpr uint16_t kOrJoin = 0x0003, kSimple1 = 0x0004, kSimple2 = 0x0008, kTop10 = 0x0010, kTop = 0x0020,
                   kPercent = 0x0040;
constexpr int32_t kTopCountShift = 7;
constexpr size_t kMaxTextLength = 255;

bool KnownKind(uint8_t kind) {
  return kind == 0 || kind == 2 || kind == 4 || kind == 6 || kind == 8 || kind == 0x0C || kind == 0x0E;
}

// An RK number: 30 bits of an integer or of a double's high bits, bit 0 dividing by 100.
double RkValue(uint32_t rk) {
  double value = 0;
  if (rk & 2) {
    value = double(int32_t(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

// A condition of 10 bytes at `at`: its kind, its comparison and its value. The characters of a text
// condition lie at textAt (a flags byte, bit 0 for 16-bit characters, then as many characters as
// the condition counts), which moves past them.
bool ReadCondition(std::span<const uint8_t> body, size_t at, size_t& textAt, TFilterCondition& condition) {
  if (at + kConditionSize > body.size()) return false;
  const uint8_t kind = body[at], sign = body[at + 1];
  if (!KnownKind(kind)) return false;
  condition.Operator = sign >= 1 && sign <= 6 ? TFilterOperator(sign) : TFilterOperator::Equal;
  condition.Kind = kind == 2 ? TFilterValueKind::Number : TFilterValueKind(kind);
  if (kind == 2) condition.Number = RkValue(GetUInt32At(body, at + 2));
  if (kind == 4) condition.Number = GetDoubleAt(body, at + 2);
  // No cell holds a NaN or an infinity, and no file can say one: a condition comparing with one is
  // damage, unreadable as the criteria it belongs to (it was written out as "-nan").
  if (condition.Kind == TFilterValueKind::Number && !std::isfinite(condition.Number)) return false;
  if (kind == 8) condition.BoolErr = body[at + 2], condition.IsError = body[at + 3] != 0;
  if (kind != 6) return true;
  const size_t count = body[at + 6];
  if (textAt >= body.size()) return false;
  const bool wide = (body[textAt] & 1) != 0;
  const size_t size = count * (wide ? 2 : 1);
  if (body.size() - textAt - 1 < size) return false;
  for (size_t k = 0; k < count; ++k)
    condition.Text += wide ? char16_t(GetUInt16At(body, textAt + 1 + 2 * k)) : char16_t(body[textAt + 1 + k]);
  textAt += 1 + size;
  return true;
}

// The 10 bytes of a condition at `at`; a text condition counts its characters (up to 255) there.
void PutCondition(TBytes& body, size_t at, const TFilterCondition& condition) {
  body[at] = uint8_t(condition.Kind);
  if (condition.Kind == TFilterValueKind::None) return;
  body[at + 1] = uint8_t(condition.Operator);
  if (condition.Kind == TFilterValueKind::Number) {
    const TBytes number = Int64ToBytes(std::bit_cast<int64_t>(condition.Number));
    std::copy(number.begin(), number.end(), body.begin() + ptrdiff_t(at + 2));
  } else if (condition.Kind == TFilterValueKind::BoolErr) {
    body[at + 2] = condition.BoolErr;
    body[at + 3] = condition.IsError ? 1 : 0;
  } else if (condition.Kind == TFilterValueKind::Text) {
    body[at + 6] = uint8_t(std::min(condition.Text.size(), kMaxTextLength));
  }
}

// A text condition's characters, as 16-bit ones; nothing for another condition.
void AppendConditionText(TBytes& body, const TFilterCondition& condition) {
  if (condition.Kind != TFilterValueKind::Text) return;
  const size_t length = std::min(condition.Text.size(), kMaxTextLength);
  body.push_back(1);
  for (size_t k = 0; k < length; ++k) {
    body.push_back(uint8_t(condition.Text[k]));
    body.push_back(uint8_t(condition.Text[k] >> 8));
  }
}

}  // namespace

bool TAutoFilterCriteria::FromBody(std::span<const uint8_t> body, TAutoFilterCriteria& criteria) {
  if (body.size() < kTextsAt) return false;
  criteria = TAutoFilterCriteria{};
  criteria.Column = GetUInt16At(body, 0);
  const uint16_t flags = GetUInt16At(body, kFlagsAt);
  criteria.Or = (flags & kOrJoin) != 0;
  criteria.Top10 = (flags & kTop10) != 0;
  criteria.Top = (flags & kTop) != 0;
  criteria.Percent = (flags & kPercent) != 0;
  criteria.TopCount = flags >> kTopCountShift;
  size_t textAt = kTextsAt;
  for (int i = 0; i < 2; ++i) {
    TFilterCondition& condition = criteria.Conditions[i];
    if (!ReadCondition(body, kConditionsAt + kConditionSize * size_t(i), textAt, condition)) return false;
    condition.Simple = (flags & (i == 0 ? kSimple1 : kSimple2)) != 0;
  }
  return true;
}

TBytes TAutoFilterCriteria::ToBody() const {
  TBytes body(kTextsAt, 0);
  PutUInt16At(body, 0, uint16_t(Column));
  uint16_t flags = Or ? 1 : 0;
  if (Conditions[0].Simple) flags |= kSimple1;
  if (Conditions[1].Simple) flags |= kSimple2;
  if (Top10) {
    flags |= kTop10 | (Top ? kTop : 0) | (Percent ? kPercent : 0);
    flags |= uint16_t(std::clamp(TopCount, 1, MaxTopCount) << kTopCountShift);
  }
  PutUInt16At(body, kFlagsAt, flags);
  for (int i = 0; i < 2; ++i) PutCondition(body, kConditionsAt + kConditionSize * size_t(i), Conditions[i]);
  // The texts in the order of their conditions.
  for (const TFilterCondition& condition : Conditions) AppendConditionText(body, condition);
  return body;
}

// ---- AUTOFILTER12 -----------------------------------------------------------------------------------

namespace {

// The body: the future-record header (id, flags, the range of 4 words), the column, whether its
// button is hidden, the kind of filter (0 values and dynamic filters, 1 cell colour, 2 font colour,
// 3 icon), the dynamic filter, the counts of criteria and of date groups, flags, a reserved word,
// the table's list (0xFFFFFFFF for a sheet's own filter) and the custom view's GUID; then an icon's
// set and number (for an icon) or a colour's format (the flags and blocks of a differential format
// with no size of their own, then the colours in full, if any: three reserved words and a count of
// extension properties), the criteria (each a condition and its text) and the date groups (the
// year, month, day, hour, minute and second in 16 bits each, 6 unused bytes, the period in 32).
constexpr size_t k12ColumnAt = 12, k12KindAt = 18, k12DynamicAt = 22, k12CriteriaCountAt = 26,
                 k12DateGroupsAt = 30, k12ListAt = 40, k12FixedSize = 60, k12IconSize = 8, k12DateGroupSize = 22,
                 k12DateGroupingAt = 18, kColorExtHeaderSize = 8;
constexpr uint16_t kAutoFilter12Id = 0x087E, kContinueFrt12Id = 0x087F, kFrtRangeFlag = 0x0001;
constexpr size_t kFrtHeaderSize = 12;
constexpr uint32_t kNoList = 0xFFFFFFFFu;

// The dynamic filters by their number; the numbers 3 to 7 name none.
constexpr std::array<std::u16string_view, 40> kDynamicTypes = {
    u"",           u"aboveAverage", u"belowAverage", u"",          u"",           u"",          u"",
    u"",           u"tomorrow",     u"today",        u"yesterday", u"nextWeek",   u"thisWeek",  u"lastWeek",
    u"nextMonth",  u"thisMonth",    u"lastMonth",    u"nextQuarter", u"thisQuarter", u"lastQuarter", u"nextYear",
    u"thisYear",   u"lastYear",     u"yearToDate",   u"Q1",        u"Q2",         u"Q3",        u"Q4",
    u"M1",         u"M2",           u"M3",           u"M4",        u"M5",         u"M6",        u"M7",
    u"M8",         u"M9",           u"M10",          u"M11",       u"M12"};

constexpr std::array<std::u16string_view, 6> kDateGroupings = {u"year", u"month", u"day", u"hour", u"minute", u"second"};

// The extension properties of the colours in full: the fill's foreground and background, the font's.
constexpr int32_t kFillForegroundProperty = 4, kFillBackgroundProperty = 5, kFontColorProperty = 13;

// Keeps of the format only what a filter by the colour of that kind looks at.
TConditionalFormatDefStandard ColorPart(const TConditionalFormatDefStandard& def, TFilter12Kind kind) {
  TConditionalFormatDefStandard part;
  if (kind == TFilter12Kind::FontColor) {
    part.ApplyFontColor = def.ApplyFontColor;
    part.FontColor = def.FontColor;
    return part;
  }
  part.ApplyPattern = def.ApplyPattern, part.Pattern = def.Pattern;
  part.ApplyPatternColor = def.ApplyPatternColor, part.PatternColor = def.PatternColor;
  part.ApplyBackgroundColor = def.ApplyBackgroundColor, part.BackgroundColor = def.BackgroundColor;
  return part;
}

// The colours in full after the format's blocks put in place of the palette's; properties that do
// not fit the bytes end the reading.
void ReadFullColors(std::span<const uint8_t> bytes, TConditionalFormatDefStandard& def) {
  if (bytes.size() < kColorExtHeaderSize) return;
  const int32_t count = GetUInt16At(bytes, 6);
  size_t at = kColorExtHeaderSize;
  for (int32_t i = 0; i < count && at + 4 <= bytes.size(); ++i) {
    const int32_t type = GetUInt16At(bytes, at);
    const size_t size = GetUInt16At(bytes, at + 2);
    if (size < 4 || size > bytes.size() - at) return;
    const std::span<const uint8_t> data = bytes.subspan(at + 4, size - 4);
    at += size;
    if (data.size() < 8) continue;
    const TExcelColor full = TExcelColor::FromExtColorBytes(data);
    if (type == kFillForegroundProperty && def.ApplyPatternColor) def.PatternColor = full;
    if (type == kFillBackgroundProperty && def.ApplyBackgroundColor) def.BackgroundColor = full;
    if (type == kFontColorProperty && def.ApplyFontColor) def.FontColor = full;
  }
}

constexpr std::array<std::u16string_view, 17> kIconSets = {
    u"3Arrows",    u"3ArrowsGray", u"3Flags",       u"3TrafficLights1", u"3TrafficLights2", u"3Signs",
    u"3Symbols",   u"3Symbols2",   u"4Arrows",      u"4ArrowsGray",     u"4RedToBlack",     u"4Rating",
    u"4TrafficLights", u"5Arrows", u"5ArrowsGray",  u"5Rating",         u"5Quarters"};

}  // namespace

std::u16string_view TAutoFilter12Criteria::DynamicTypeName(int32_t type) {
  return type > 0 && type < int32_t(kDynamicTypes.size()) ? kDynamicTypes[size_t(type)] : std::u16string_view();
}

int32_t TAutoFilter12Criteria::DynamicTypeOf(std::u16string_view name) {
  for (size_t i = 1; i < kDynamicTypes.size() && !name.empty(); ++i)
    if (kDynamicTypes[i] == name) return int32_t(i);
  return 0;
}

std::u16string_view TAutoFilter12Criteria::IconSetName(int32_t set) {
  return set >= 0 && set < int32_t(kIconSets.size()) ? kIconSets[size_t(set)] : std::u16string_view();
}

int32_t TAutoFilter12Criteria::IconSetOf(std::u16string_view name) {
  for (size_t i = 0; i < kIconSets.size(); ++i)
    if (kIconSets[i] == name) return int32_t(i);
  return -1;
}

std::u16string_view TAutoFilter12Criteria::DateGroupingName(int32_t grouping) {
  return grouping >= 0 && grouping < int32_t(kDateGroupings.size()) ? kDateGroupings[size_t(grouping)]
                                                                    : std::u16string_view();
}

int32_t TAutoFilter12Criteria::DateGroupingOf(std::u16string_view name) {
  for (size_t i = 0; i < kDateGroupings.size(); ++i)
    if (kDateGroupings[i] == name) return int32_t(i);
  return -1;
}

bool TAutoFilter12Criteria::FromBody(std::span<const uint8_t> body, TAutoFilter12Criteria& criteria) {
  if (body.size() < k12FixedSize) return false;
  criteria = TAutoFilter12Criteria{};
  criteria.Column = GetUInt16At(body, k12ColumnAt);
  const uint32_t kind = GetUInt32At(body, k12KindAt);
  if (kind > uint32_t(TFilter12Kind::Icon)) return false;
  criteria.Kind = TFilter12Kind(kind);
  criteria.DynamicType = int32_t(std::min<uint32_t>(GetUInt32At(body, k12DynamicAt), 0xFFFF));
  // A colour's format has no size of its own: the colours in full are what follows it, and nothing
  // after them is read. A format that cannot be read, or that has no colour of the kind, leaves the
  // colour unread.
  if (criteria.Kind == TFilter12Kind::CellColor || criteria.Kind == TFilter12Kind::FontColor) {
    const std::span<const uint8_t> format = body.subspan(k12FixedSize);
    TConditionalFormatDefStandard def;
    const size_t size = ReadFormatBlocks(format, def);
    if (size == 0) return true;
    ReadFullColors(format.subspan(size), def);
    criteria.Color = ColorPart(def, criteria.Kind);
    criteria.ColorRead =
        criteria.Kind == TFilter12Kind::FontColor ? criteria.Color.ApplyFontColor : criteria.Color.HasFillFormat();
    return true;
  }
  size_t at = k12FixedSize;
  if (criteria.Kind == TFilter12Kind::Icon) {
    if (body.size() < at + k12IconSize) return false;
    criteria.IconSet = int32_t(GetUInt32At(body, at));
    criteria.IconId = int32_t(GetUInt32At(body, at + 4));
    at += k12IconSize;
  }
  const uint32_t count = GetUInt32At(body, k12CriteriaCountAt);
  if (count > (body.size() - at) / kConditionSize) return false;
  for (uint32_t i = 0; i < count; ++i) {
    TFilterCondition condition;
    size_t next = at + kConditionSize;
    if (!ReadCondition(body, at, next, condition)) return false;
    criteria.Values.push_back(std::move(condition));
    at = next;
  }
  const uint32_t groups = GetUInt32At(body, k12DateGroupsAt);
  if (groups > (body.size() - at) / k12DateGroupSize) return false;
  for (uint32_t i = 0; i < groups; ++i, at += k12DateGroupSize) {
    TFilterDateGroup group;
    group.Year = GetUInt16At(body, at);
    group.Month = GetUInt16At(body, at + 2);
    group.Day = GetUInt16At(body, at + 4);
    group.Hour = GetUInt16At(body, at + 6);
    group.Minute = GetUInt16At(body, at + 8);
    group.Second = GetUInt16At(body, at + 10);
    group.Grouping = int32_t(std::min<uint32_t>(GetUInt32At(body, at + k12DateGroupingAt), 0xFFFF));
    criteria.DateGroups.push_back(group);
  }
  return true;
}

std::vector<TBytes> TAutoFilter12Criteria::ToBodies(int32_t top, int32_t bottom, int32_t left, IColorContext* workbook) const {
  TBytes body(k12FixedSize, 0);
  PutUInt16At(body, 0, kAutoFilter12Id);
  PutUInt16At(body, 2, kFrtRangeFlag);
  PutUInt16At(body, 4, uint16_t(top));
  PutUInt16At(body, 6, uint16_t(bottom));
  PutUInt16At(body, 8, uint16_t(left + Column));
  PutUInt16At(body, 10, uint16_t(left + Column));
  PutUInt16At(body, k12ColumnAt, uint16_t(Column));
  PutUInt32At(body, k12KindAt, uint32_t(Kind));
  PutUInt32At(body, k12DynamicAt, uint32_t(DynamicType));
  PutUInt32At(body, k12CriteriaCountAt, uint32_t(Values.size()));
  PutUInt32At(body, k12DateGroupsAt, uint32_t(DateGroups.size()));
  PutUInt32At(body, k12ListAt, kNoList);
  if (Kind == TFilter12Kind::Icon) {
    body.resize(k12FixedSize + k12IconSize);
    PutUInt32At(body, k12FixedSize, uint32_t(IconSet));
    PutUInt32At(body, k12FixedSize + 4, uint32_t(IconId));
  }
  if (Kind == TFilter12Kind::CellColor || Kind == TFilter12Kind::FontColor) {
    const TConditionalFormatDefStandard color = ColorPart(Color, Kind);
    const TBytes format = BuildFormat(color, workbook);
    body.insert(body.end(), format.begin(), format.end());
    TBytes properties;
    int32_t count = 0;
    const auto full = [&](bool applied, int32_t type, const TExcelColor& value) {
      if (applied && IsFullColor(value)) AppendColorProperty(properties, type, value), ++count;
    };
    full(color.ApplyPatternColor, kFillForegroundProperty, color.PatternColor);
    full(color.ApplyBackgroundColor, kFillBackgroundProperty, color.BackgroundColor);
    full(color.ApplyFontColor, kFontColorProperty, color.FontColor);
    if (count > 0) {
      const size_t at = body.size();
      body.resize(at + kColorExtHeaderSize, 0);
      PutUInt16At(body, at + 2, 0xFFFF);
      PutUInt16At(body, at + 6, uint16_t(count));
      body.insert(body.end(), properties.begin(), properties.end());
    }
  }
  std::vector<TBytes> bodies{std::move(body)};
  // Each piece starts with a header of its own: the CONTINUEFRT12 id, the flag of a range and the
  // record's range.
  const auto piece = [&](size_t size) -> TBytes& {
    TBytes& next = bodies.emplace_back(kFrtHeaderSize + size, 0);
    std::copy(bodies.front().begin(), bodies.front().begin() + ptrdiff_t(kFrtHeaderSize), next.begin());
    PutUInt16At(next, 0, kContinueFrt12Id);
    return next;
  };
  for (const TFilterCondition& condition : Values) {
    TBytes& next = piece(kConditionSize);
    PutCondition(next, kFrtHeaderSize, condition);
    AppendConditionText(next, condition);
  }
  for (const TFilterDateGroup& group : DateGroups) {
    TBytes& next = piece(k12DateGroupSize);
    const int32_t parts[] = {group.Year, group.Month, group.Day, group.Hour, group.Minute, group.Second};
    for (size_t i = 0; i < std::size(parts); ++i) PutUInt16At(next, kFrtHeaderSize + 2 * i, uint16_t(parts[i]));
    PutUInt32At(next, kFrtHeaderSize + k12DateGroupingAt, uint32_t(group.Grouping));
  }
  return bodies;
}

}  // namespace Vexilo
