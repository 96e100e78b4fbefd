/*
 * Translates between built-in style numbers and their names, and checks the length of style names.
 * One table indexed by style number serves the lookups in both directions. The two outline styles
 * are the exception: the table holds only their prefix, and the level is appended when a name is
 * built and split off again when one is recognised.
 */
#include "XlsAdapter/formats/BuiltInStyles.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

constexpr int32_t kAsciiIgnoreCase = 1;

struct TBuiltInStyle {
  const char16_t* Name;
  int32_t Category;
};

// The position in the array is the style number, so entries cannot be reordered or removed without
// renumbering the styles after them.
constexpr TBuiltInStyle kStyles[kBuiltInStyleCount] = {
    {u"Normal", 1},         {u"RowLevel_", 2},     {u"ColLevel_", 2},          {u"Comma", 5},
    {u"Currency", 5},       {u"Percent", 5},       {u"Comma [0]", 5},          {u"Currency [0]", 5},
    {u"Hyperlink", 2},      {u"Followed Hyperlink", 2}, {u"Note", 2},          {u"Warning Text", 2},
    {u"Emphasis 1 (obsolete)", 4}, {u"Emphasis 2 (obsolete)", 4}, {u"Emphasis 3 (obsolete)", 4},
    {u"Title", 3},          {u"Heading 1", 3},     {u"Heading 2", 3},          {u"Heading 3", 3},
    {u"Heading 4", 3},      {u"Input", 2},         {u"Output", 2},             {u"Calculation", 2},
    {u"Check Cell", 2},     {u"Linked Cell", 2},   {u"Total", 3},              {u"Good", 1},
    {u"Bad", 1},            {u"Neutral", 1},
    {u"Accent1", 4}, {u"20% - Accent1", 4}, {u"40% - Accent1", 4}, {u"60% - Accent1", 4},
    {u"Accent2", 4}, {u"20% - Accent2", 4}, {u"40% - Accent2", 4}, {u"60% - Accent2", 4},
    {u"Accent3", 4}, {u"20% - Accent3", 4}, {u"40% - Accent3", 4}, {u"60% - Accent3", 4},
    {u"Accent4", 4}, {u"20% - Accent4", 4}, {u"40% - Accent4", 4}, {u"60% - Accent4", 4},
    {u"Accent5", 4}, {u"20% - Accent5", 4}, {u"40% - Accent5", 4}, {u"60% - Accent5", 4},
    {u"Accent6", 4}, {u"20% - Accent6", 4}, {u"40% - Accent6", 4}, {u"60% - Accent6", 4},
    {u"Explanatory Text", 2},
};

// Everything up to and including the space counts as blank, so tabs, line breaks and other control
// characters go too.
std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// Digits come out lowest first and are therefore inserted at the front. The loop body runs before
// the test, so 0 gives "0"; n must not be negative.
std::u16string Decimal(int32_t n) {
  std::u16string digits;
  do digits.insert(digits.begin(), char16_t(u'0' + n % 10)), n /= 10;
  while (n > 0);
  return digits;
}

}  // namespace

std::u16string GetBuiltInStyleName(uint8_t id, int32_t level) {
  // Levels count from 0 but names from 1: level 0 of the row style is "RowLevel_1".
  if (id == kRowLevelStyle || id == kColLevelStyle) return std::u16string(kStyles[id].Name) + Decimal(level + 1);
  if (id >= kBuiltInStyleCount) return u"INTERNAL__" + Decimal(id);
  return kStyles[id].Name;
}

int32_t FindBuiltInStyle(std::u16string_view name, int32_t& level) {
  level = 0;
  // Tested before trimming: only a truly empty name means style 0, while a name of blanks matches
  // nothing and gives -1.
  if (name.empty()) return 0;
  const std::u16string_view trimmed = Trimmed(name);
  for (int32_t id = 0; id < kBuiltInStyleCount; ++id) {
    // The bare prefixes are no style names; they count only with a level digit, which the second
    // loop checks.
    if (id == kRowLevelStyle || id == kColLevelStyle) continue;
    if (StrEquals(trimmed, kStyles[id].Name, kAsciiIgnoreCase)) return id;
  }
  for (const int32_t id : {kRowLevelStyle, kColLevelStyle}) {
    const std::u16string_view prefix = kStyles[id].Name;
    // Exactly one digit from 1 to 9 may follow the prefix: "rowlevel_3" gives style 1 with level
    // 2, while "RowLevel_10" is one character too long and gives -1.
    if (trimmed.size() == prefix.size() + 1 && StrEquals(trimmed.substr(0, prefix.size()), prefix, kAsciiIgnoreCase) &&
        trimmed.back() >= u'1' && trimmed.back() <= u'9') {
      level = trimmed.back() - u'1';
      return id;
    }
  }
  return -1;
}

int32_t BuiltInStyleCategory(int32_t id) { return id >= 0 && id < kBuiltInStyleCount ? kStyles[id].Category : 0; }

std::u16string CheckStyleName(std::u16string_view name, bool raise) {
  if (name.empty()) {
    if (raise) RaiseCoreError(VxlErr::NameEmpty);
    return {};
  }
  // The length is counted in 16-bit units, so a character outside the basic plane counts as two.
  if (name.size() > size_t(kMaxStyleName)) {
    if (raise) RaiseCoreError(VxlErr::NameTooLong, {kMaxStyleName});
    return {};
  }
  return std::u16string(name);
}

}  // namespace Vexilo
