#pragma once
// The spreadsheet error values and their texts: 0 "#NULL!", 7 "#DIV/0!", 15 "#VALUE!", 23 "#REF!",
// 29 "#NAME?", 36 "#NUM!", 42 "#N/A".

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

inline constexpr int32_t kErrorNull = 0;    // #NULL!
inline constexpr int32_t kErrorDiv0 = 7;    // #DIV/0!
inline constexpr int32_t kErrorValue = 15;  // #VALUE!
inline constexpr int32_t kErrorRef = 23;    // #REF!
inline constexpr int32_t kErrorName = 29;   // #NAME?
inline constexpr int32_t kErrorNum = 36;    // #NUM!
inline constexpr int32_t kErrorNA = 42;     // #N/A
// What a routine that answers an error code answers when there is none.
inline constexpr int32_t kNoError = 255;

bool IsErrorCode(int32_t code);
// The text of an error code; an empty text for any other code. Codes come from files, so these
// never raise.
std::u16string ErrorCodeName(int32_t code);
std::u16string ErrorCodeText(int32_t code);
// The code of an error text, compared exactly ("#n/a" is none). An unknown text gives 42 (#N/A),
// or with raiseOnUnknown raises core error 92 naming the text.
int32_t ErrorCodeFromText(std::u16string_view text, bool raiseOnUnknown);

}  // namespace Vexilo
