#pragma once
// The two spellings of built-in defined names: binary NAME records store them as one character with
// a code 0..13 (print area, print titles, the filter database, ...), formula text and Open XML spell
// them "_xlnm." + the name. Also the rule that decides whether a text may name a defined range.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// Codes of the one-character built-in names.
inline constexpr int32_t kBuiltInNameCount = 14;
inline constexpr char16_t kBuiltInPrintArea = 6;
inline constexpr char16_t kBuiltInPrintTitles = 7;
inline constexpr char16_t kBuiltInFilterDatabase = 13;

inline bool IsBuiltInNameCode(char16_t c) { return c < kBuiltInNameCount; }

// A one-character name with a code 0..13 as its "_xlnm." text; any other text unchanged.
std::u16string BuiltInNameToText(std::u16string_view name);
// An exact (case-sensitive) "_xlnm." text as its one-character code, isBuiltIn set; any other text
// unchanged with isBuiltIn clear.
std::u16string BuiltInNameFromText(std::u16string_view text, bool& isBuiltIn);
// Whether the text may name a defined range; isBuiltIn is set for a one-character built-in code.
bool IsValidRangeName(std::u16string_view text, bool& isBuiltIn);

}  // namespace Vexilo
