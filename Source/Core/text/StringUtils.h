#pragma once
// The engine's text helpers. Indexes are 0-based and a failed search gives -1. The comparison mode
// of the search and compare helpers: 0 and 4 exact; 1 and 5 ignoring case of ASCII letters; 2 exact
// and 3 ignoring case under the user's locale (ICU collation).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

// ---- characters (one UTF-16 code unit; ICU's character tables decide) ----
bool IsLetterOrDigitChar(char16_t c);
bool IsDigitChar(char16_t c);
bool IsLetterChar(char16_t c);
// Tab to carriage return, space, U+0085, U+00A0 and the Unicode separator categories.
bool IsWhiteSpaceChar(char16_t c);
bool IsSurrogatePairAt(std::u16string_view text, int32_t index);
char16_t ToLowerChar(char16_t c);
char16_t ToUpperChar(char16_t c);
char16_t ToUpperCharAlt(char16_t c);

// ---- case of a whole text (simple case mapping per code point, so lengths never change) ----
std::u16string LowerCaseMode(std::u16string_view text, bool localeRules);
std::u16string UpperCaseMode(std::u16string_view text, bool localeRules);
// UpperCaseMode(text, true) in place of out's content, reusing its storage (one text per cell of a scan).
void UpperCaseModeTo(std::u16string_view text, std::u16string& out);
std::u16string LowerCaseAscii(std::u16string_view text);
std::u16string UpperCaseAscii(std::u16string_view text);
// Mode 0: ASCII upper case; mode 1: upper case by the locale's rules.
std::u16string StrUpperMode(std::u16string_view text, int32_t mode);

// ---- editing (out-of-range starts and counts are clamped to the text) ----
std::u16string Substring(std::u16string_view text, int32_t start, int32_t count);
std::u16string SubstringFrom(std::u16string_view text, int32_t start);
void StrRemove(std::u16string& text, int32_t start, int32_t count);
void StrInsert(std::u16string& text, int32_t index, std::u16string_view piece);
// Every occurrence replaced, left to right, without rescanning replaced text.
std::u16string StrReplace(std::u16string_view text, std::u16string_view oldText, std::u16string_view newText);
std::u16string PadLeft(std::u16string_view text, int32_t totalWidth, char16_t pad);
std::u16string IntToString(int32_t value);
std::u16string Int64ToString(int64_t value);
// Appends value in decimal, at least minDigits digits (zeros before them, after a minus sign).
void AppendInt(std::u16string& out, int32_t value, int32_t minDigits = 1);
// A value quoted in a message: texts longer than 80 characters keep their start and end with "..."
// (a cell may hold 32,767 characters, which no message should repeat).
std::u16string TextForMessage(std::u16string_view text);

// ---- searching ----
int32_t StrIndexOf(std::u16string_view text, std::u16string_view sought, int32_t mode);
int32_t StrIndexOfFrom(std::u16string_view text, std::u16string_view sought, int32_t start, int32_t mode);
// An occurrence that begins at or after start + count counts as absent.
int32_t StrIndexOfRange(std::u16string_view text, std::u16string_view sought, int32_t start, int32_t count,
                        int32_t mode);
// An empty sought text raises ERangeError.
int32_t StrLastIndexOf(std::u16string_view text, std::u16string_view sought, int32_t mode);
int32_t StrIndexOfOrdinal(std::u16string_view text, std::u16string_view sought);
int32_t StrIndexOfAnyChar(std::u16string_view text, std::u16string_view chars);
int32_t StrIndexOfAny(std::u16string_view text, std::u16string_view chars);
int32_t StrIndexOfAnyFrom(std::u16string_view text, std::u16string_view chars, int32_t start);
// The last index below count (the whole text when count is negative).
int32_t StrLastIndexOfAny(std::u16string_view text, std::u16string_view chars, int32_t count);
bool StrStartsWithOrdinal(std::u16string_view text, std::u16string_view prefix);
bool StrStartsWith(std::u16string_view text, std::u16string_view prefix, int32_t mode);
bool StrEndsWith(std::u16string_view text, std::u16string_view suffix, int32_t mode);

// ---- comparing ----
// Any mode other than 0..5 gives false.
bool StrEquals(std::u16string_view a, std::u16string_view b, int32_t mode);
// Negative, zero or positive; any mode other than 0..5 gives 0.
int32_t StrCompare(std::u16string_view a, std::u16string_view b, int32_t mode);
int32_t StrCompareRange(std::u16string_view a, int32_t startA, std::u16string_view b, int32_t startB,
                        int32_t length, int32_t mode);
// The collation key of the text under the user's locale (modes 2 and 3 of StrCompare): two texts
// compare equal in that mode exactly when their keys are equal, so the keys can stand in for the
// texts in hash tables.
std::string LocaleSortKey(std::u16string_view text, bool ignoreCase);

// ---- splitting and keys ----
// Cut at every character of separators; an empty text gives one empty piece.
std::vector<std::u16string> StrSplit(std::u16string_view text, std::u16string_view separators);
// With collapse: the runs between delimiters (white space when none are given), leading delimiters
// skipped, a run of delimiters separating like one, and one empty piece after trailing delimiters.
std::vector<std::u16string> StrSplitEx(std::u16string_view text, std::u16string_view delimiters, bool collapse);
// The character of a one-character text; U+FFFF for a longer one; an empty text raises ERangeError.
char16_t StringToChar(std::u16string_view text);
// A key of the low bytes of the first up to 8 characters, for multi-way branches ("ln" = 0x6C6E).
uint64_t ShortStringKey(std::u16string_view text);

// The locale of the locale-aware comparisons. At start ICU's default locale (from the environment).
// Replace it only while no other thread compares texts.
void SetCollationLocale(std::string_view localeName);

}  // namespace Vexilo
