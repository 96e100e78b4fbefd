#pragma once
// The texts of a worksheet part's cells turned into values: cell references, numbers, booleans,
// error codes and date-times as the file writes them (invariant culture, no locale). Each routine
// reads the UTF-8 text straight from the part and raises the engine's errors on bad text.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// The 0-based column of a cell reference's letters ("B7" gives 1, "aa1" 26): the letters are read
// from the start after blanks; the row digits are not read. No letters, more than three, or a
// column beyond the sheet: VxlErr 23 with the text.
int32_t XlsxColumnOfReference(std::string_view reference);
// XlsxColumnOfReference's short way, for a reference as writers write it: one to three upper-case
// letters from its first byte, then no lower-case letter. The column, or -1 for any other text,
// which only the long way reads or refuses.
inline int32_t PlainColumnOfReference(std::string_view reference) {
  constexpr int32_t kLastCol = 16383;
  size_t letters = 0;
  int32_t plain = 0;
  for (; letters < reference.size() && letters < 4 && uint8_t(reference[letters] - 'A') < 26; ++letters)
    plain = plain * 26 + (reference[letters] - 'A' + 1);
  if (letters >= 1 && letters <= 3 && plain - 1 <= kLastCol &&
      (letters == reference.size() || uint8_t(reference[letters] - 'a') >= 26))
    return plain - 1;
  return -1;
}
// A whole number written plainly, one to nine digits alone without a leading zero ("0" itself too):
// its number, which XlsxInteger gives for it and whose shortest text it is; -1 for any other text
// (XlsxInteger reads or refuses it).
inline int32_t PlainXlsxInteger(std::string_view text) {
  if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1)) return -1;
  int32_t value = 0;
  for (const char c : text) {
    if (uint8_t(c - '0') >= 10) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}
// The 0-based row and column of an A1 cell reference ("$B$7" too); VxlErr 23 when it is none or
// lies outside the sheet.
void XlsxCellOfReference(std::string_view reference, int32_t& row, int32_t& col);

// A cell's t attribute: any other text, and none, is a number.
enum class TXlsxCellType : uint8_t { Number, Boolean, Date, Error, InlineString, SharedString, Str };
inline TXlsxCellType XlsxCellTypeOf(std::string_view type) {
  if (type.size() == 1) {
    switch (type.front()) {
      case 's': return TXlsxCellType::SharedString;
      case 'b': return TXlsxCellType::Boolean;
      case 'd': return TXlsxCellType::Date;
      case 'e': return TXlsxCellType::Error;
      default: return TXlsxCellType::Number;
    }
  }
  if (type == "str") return TXlsxCellType::Str;
  if (type == "inlineStr") return TXlsxCellType::InlineString;
  return TXlsxCellType::Number;
}
// "1", "true", "on" and "0", "false", "off" exactly; other text is VxlErr 1 with the text.
bool XlsxBoolean(std::string_view text);
// A number written with "." and an optional exponent; the conversion error otherwise.
double XlsxNumber(std::string_view text);
// XlsxNumber without its error: false for a text XlsxNumber refuses (value is then left as it was).
bool TryXlsxNumber(std::string_view text, double& value);
// A whole number in 64 bits; the conversion error otherwise.
int64_t XlsxInteger(std::string_view text);
// One of the seven error texts ("#NULL!" 0 ... "#N/A" 42) as its code, with exact set. Any other
// text is an error the engine does not have (newer programs write #SPILL!, #CALC!, #GETTING_DATA,
// ...): it gives the nearest of the seven (XlsxCellValues.cpp lists them), #N/A for a text it does
// not know at all, with exact cleared.
int32_t XlsxErrorCode(std::string_view text, bool& exact);
// An ISO 8601 date-time ("2024-03-01", "2024-03-01T10:30:00.5", "T10:30", a trailing "Z") as a
// serial of the workbook's date system; the conversion error for text that is no date-time.
double XlsxDateTimeSerial(std::string_view text, bool dates1904);

// A cell text holds at most 32,767 characters: a part's longer text is cut there when read (so that
// a text that expands without end stops taking memory) and reported through this.
void ReportCellTextCut(std::u16string_view text);

}  // namespace Vexilo
