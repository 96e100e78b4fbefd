/*
 * Translates built-in defined names between their one-character code and their text, and decides
 * which texts may name a range. Both translations use one table whose positions are the codes. The
 * validity check goes from cheap tests of the whole text to a scan of its characters, and last to
 * an attempt to read it as a cell address.
 */
#include "Core/formula/BuiltInNames.h"

#include <array>

#include "Core/cells/CellAddress.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// The order is fixed: the position is the code, so Print_Area must stay at 6, Print_Titles at 7
// and _FilterDatabase at 13.
constexpr std::u16string_view BuiltInTexts[kBuiltInNameCount] = {
    u"_xlnm.Consolidate_Area", u"_xlnm.Auto_Open",   u"_xlnm.Auto_Close",      u"_xlnm.Extract",
    u"_xlnm.Database",         u"_xlnm.Criteria",    u"_xlnm.Print_Area",      u"_xlnm.Print_Titles",
    u"_xlnm.Recorder",         u"_xlnm.Data_Form",   u"_xlnm.Auto_Activate",   u"_xlnm.Auto_Deactivate",
    u"_xlnm.Sheet_Title",      u"_xlnm._FilterDatabase"};

// Characters that make a name invalid: controls and ASCII punctuation up to "-" (45), "/", 58..62,
// "@", "{", "}", "[", "]", "~", the no-break space and 127..191 except the micro sign. Digits, ".",
// "?" and "_" are allowed inside a name (the first character has its own rule).
constexpr std::array<bool, 192> InvalidNameChars = [] {
  std::array<bool, 192> table{};
  for (int c = 0; c <= 45; ++c) table[size_t(c)] = true;
  table[u'/'] = true;
  for (int c = 58; c <= 62; ++c) table[size_t(c)] = true;
  table[u'@'] = true;
  for (char16_t c : {u'{', u'}', u'[', u']', u'~'}) table[c] = true;
  for (int c = 127; c <= 191; ++c) table[size_t(c)] = true;
  table[0xB5] = false;  // µ
  return table;
}();

// The size test guards the lookup; characters from 192 up are outside the table and count as
// valid.
bool IsInvalidNameChar(char16_t c) { return c < InvalidNameChars.size() && InvalidNameChars[c]; }

}  // namespace

std::u16string BuiltInNameToText(std::u16string_view name) {
  if (name.size() == 1 && IsBuiltInNameCode(name[0])) return std::u16string(BuiltInTexts[name[0]]);
  return std::u16string(name);
}

std::u16string BuiltInNameFromText(std::u16string_view text, bool& isBuiltIn) {
  for (int32_t code = 0; code < kBuiltInNameCount; ++code) {
    if (text == BuiltInTexts[code]) {
      isBuiltIn = true;
      return std::u16string(1, char16_t(code));
    }
  }
  isBuiltIn = false;
  return std::u16string(text);
}

bool IsValidRangeName(std::u16string_view text, bool& isBuiltIn) {
  isBuiltIn = false;
  // The longest name allowed is 254 characters.
  if (text.empty() || text.size() >= 255) return false;
  if (text == u"R" || text == u"r" || text == u"C" || text == u"c") return false;
  if (StrEquals(text, u"TRUE", 1) || StrEquals(text, u"FALSE", 1)) return false;
  // This has to come before the character scan, which would refuse the codes 0 to 13 as control
  // characters.
  if (text.size() == 1 && IsBuiltInNameCode(text[0])) {
    isBuiltIn = true;
    return true;
  }
  for (char16_t c : text)
    if (IsInvalidNameChar(c)) return false;
  // Codes up to 64 include the digits, "." and "?", which may follow later in a name but not begin
  // it.
  if (text[0] <= 64 || text[0] == 0x061F) return false;
  TCellAddress address;
  // A text that reads as a cell address, such as A1, would be ambiguous in a formula.
  return !address.TryParse(text);
}

}  // namespace Vexilo
