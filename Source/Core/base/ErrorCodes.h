#pragma once
// The spreadsheet error values and their texts: 0 "#NULL!", 7 "#DIV/0!", 15 "#VALUE!", 23 "#REF!",
// 29 "#NAME?", 36 "#NUM!", 42 "#N/A".

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

bool IsErrorCode(int32_t code);
// The text of an error code; an empty text for any other code. Codes come from files, so these
// never raise.
std::u16string ErrorCodeName(int32_t code);
std::u16string ErrorCodeText(int32_t code);
// The code of an error text, compared exactly ("#n/a" is none). An unknown text gives 42 (#N/A),
// or with raiseOnUnknown raises core error 92 naming the text.
int32_t ErrorCodeFromText(std::u16string_view text, bool raiseOnUnknown);

}  // namespace Vexilo
