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
// The 0-based row and column of an A1 cell reference ("$B$7" too); VxlErr 23 when it is none or
// lies outside the sheet.
void XlsxCellOfReference(std::string_view reference, int32_t& row, int32_t& col);

// "1", "true", "on" and "0", "false", "off" exactly; other text is VxlErr 1 with the text.
bool XlsxBoolean(std::string_view text);
// A number written with "." and an optional exponent; the conversion error otherwise.
double XlsxNumber(std::string_view text);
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
