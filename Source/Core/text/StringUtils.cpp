/*
 * Classifies, cuts, searches, compares and splits UTF-16 texts; indexes and counts are in code
 * units. For comparing, the integer mode picks the rules: 0 and 4 plain code units, 1 and 5 ASCII
 * case folding, 2 and 3 the locale's collators, with 3 ignoring case. Searches fold both texts
 * first and then look for code units. Locale comparisons and sort keys share one pair of
 * collators, built on first use and replaced by SetCollationLocale.
 */
#include "Core/text/StringUtils.h"

#include <algorithm>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "Core/text/FormatSettings.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

// StringToChar's answer for a text of two or more code units. U+FFFF is a Unicode noncharacter, so
// ordinary text doesn't contain it.
constexpr char16_t NoSingleChar = 0xFFFF;

[[noreturn]] void RaiseRangeError() { throw ERangeError(u"Range check error"); }

// ---- locale-aware comparison ----

struct TCollators {
  std::unique_ptr<icu::Collator> Exact;       // tertiary strength: case and accents count
  std::unique_ptr<icu::Collator> IgnoreCase;  // secondary strength: accents count, case does not
};

TCollators MakeCollators(std::string_view localeName) {
  TCollators c;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(localeName.data(), localeName.size()), status);
  // The POSIX locale (what a machine without LANG reports) orders by code point and treats case as
  // a primary difference, so "ignoring case" would not ignore it: compare with the root rules instead.
  if (U_FAILURE(status) || std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
  // ICU calls do nothing when the status already holds a failure, so a rejected language tag must
  // not carry over into creating the root collator.
  status = U_ZERO_ERROR;
  c.Exact.reset(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !c.Exact) return {};
  c.Exact->setStrength(icu::Collator::TERTIARY);
  // The clone keeps the same locale rules and differs only in strength. If cloning fails, only
  // comparisons that ignore case fall back to ordinal order.
  c.IgnoreCase.reset(c.Exact->clone());
  if (c.IgnoreCase) c.IgnoreCase->setStrength(icu::Collator::SECONDARY);
  return c;
}

// Returns a mutable reference so that SetCollationLocale can replace the pair in place.
TCollators& Collators() {
  static TCollators collators = MakeCollators(DefaultLocaleName());
  return collators;
}

int32_t Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Orders by code unit, not by code point: U+10000 is stored as D800 DC00 and so sorts before
// U+FF5E.
int32_t OrdinalCompare(std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); }

// -1, 0 or 1 under the user's locale; ordinal when ICU has no collator.
int32_t LocaleCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  const TCollators& c = Collators();
  const icu::Collator* collator = ignoreCase ? c.IgnoreCase.get() : c.Exact.get();
  if (collator == nullptr) {
    return ignoreCase ? OrdinalCompare(UpperCaseMode(a, true), UpperCaseMode(b, true)) : OrdinalCompare(a, b);
  }
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                               static_cast<int32_t>(b.size()), status);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

bool IsAsciiCaseMode(int32_t mode) { return mode == 1 || mode == 5; }
// The prefix and suffix tests use only this to choose the collator, so modes 1 and 5 ignore case
// there by the locale's rules, not just for ASCII as in StrEquals.
bool IsIgnoreCaseMode(int32_t mode) { return mode == 1 || mode == 3 || mode == 5; }

// ---- case mapping per code point ----

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Maps the text per code point. ASCII maps the same under every locale's simple rules, so its code
// units take asciiMap and only the others go through ICU's tables.
template <typename Map>
void MapCodePointsInPlace(std::u16string& text, char16_t (*asciiMap)(char16_t), Map map) {
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    if (text[i] < 0x80) {
      text[i] = asciiMap(text[i]);
      ++i;
      continue;
    }
    const int32_t start = i;
    UChar32 c;
    // Moves i past one or two units. An unpaired surrogate comes out as its own value, has no case
    // mapping and so stays as it is.
    U16_NEXT(text.data(), i, length, c);
    const UChar32 mapped = map(c);
    // Keep lengths: a mapping that would change the number of code units is not applied.
    if (U16_LENGTH(mapped) != i - start) continue;
    if (U16_LENGTH(mapped) == 1) {
      text[start] = static_cast<char16_t>(mapped);
    } else {
      // Example: U+10428, stored as D801 DC28, upper-cases to U+10400, so the pair becomes D801
      // DC00.
      text[start] = static_cast<char16_t>(U16_LEAD(mapped));
      text[start + 1] = static_cast<char16_t>(U16_TRAIL(mapped));
    }
  }
}

// ICU's simple mapping gives one code point for one, so U+00DF stays as it is instead of becoming
// "SS".
UChar32 UpperCodePoint(UChar32 c) { return u_toupper(c); }
UChar32 LowerCodePoint(UChar32 c) { return u_tolower(c); }

// The text with the case folding that a search mode asks for.
std::u16string SearchForm(std::u16string_view text, int32_t mode) {
  if (IsAsciiCaseMode(mode)) return UpperCaseAscii(text);
  if (mode == 3) return UpperCaseMode(text, true);
  // Mode 2 ends up here too: a search in that mode matches exact code units, although StrCompare
  // uses the collator for it.
  return std::u16string(text);
}

int32_t ToIndex(size_t pos) { return pos == std::u16string_view::npos ? -1 : static_cast<int32_t>(pos); }

// Brings an index or count into 0..limit. A negative start therefore means the beginning and a
// negative count means nothing.
size_t Clamp(int32_t value, size_t limit) {
  if (value < 0) return 0;
  return std::min(static_cast<size_t>(value), limit);
}

}  // namespace

// ---- characters ----

bool IsLetterOrDigitChar(char16_t c) { return u_isalnum(c); }
// True for decimal digits of any script, such as U+0661, so a digit accepted here need not lie in
// '0'..'9'.
bool IsDigitChar(char16_t c) { return u_isdigit(c); }
bool IsLetterChar(char16_t c) { return u_isalpha(c); }

bool IsWhiteSpaceChar(char16_t c) {
  // Tab to carriage return and U+0085 are control characters in Unicode, so the category test
  // below would not find them.
  if ((c >= 9 && c <= 13) || c == u' ' || c == 0x85 || c == 0xA0) return true;
  const int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool IsSurrogatePairAt(std::u16string_view text, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) + 1 >= text.size()) return false;
  return U16_IS_LEAD(text[index]) && U16_IS_TRAIL(text[index + 1]);
}

char16_t ToLowerChar(char16_t c) {
  const UChar32 m = u_tolower(c);
  return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

char16_t ToUpperChar(char16_t c) {
  const UChar32 m = u_toupper(c);
  return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

char16_t ToUpperCharAlt(char16_t c) { return ToUpperChar(c); }

// ---- case of a whole text ----

std::u16string LowerCaseMode(std::u16string_view text, bool localeRules) {
  if (!localeRules) return LowerCaseAscii(text);
  std::u16string out(text);
  MapCodePointsInPlace(out, AsciiLower, LowerCodePoint);
  return out;
}

std::u16string UpperCaseMode(std::u16string_view text, bool localeRules) {
  if (!localeRules) return UpperCaseAscii(text);
  std::u16string out;
  UpperCaseModeTo(text, out);
  return out;
}

// Reusing one out for many texts saves allocations, since the string normally keeps its capacity
// between calls.
void UpperCaseModeTo(std::u16string_view text, std::u16string& out) {
  out.assign(text);
  MapCodePointsInPlace(out, AsciiUpper, UpperCodePoint);
}

std::u16string LowerCaseAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

std::u16string UpperCaseAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

// The mode here has its own meaning: 1 selects the full Unicode mapping, while in StrEquals 1
// stands for ASCII folding.
std::u16string StrUpperMode(std::u16string_view text, int32_t mode) { return UpperCaseMode(text, mode == 1); }

// ---- editing ----

std::u16string Substring(std::u16string_view text, int32_t start, int32_t count) {
  const size_t from = Clamp(start, text.size());
  // The count is limited to what is left after the start: in a text of 5 units, start 3 and count
  // 10 give the last 2.
  return std::u16string(text.substr(from, Clamp(count, text.size() - from)));
}

std::u16string SubstringFrom(std::u16string_view text, int32_t start) {
  return std::u16string(text.substr(Clamp(start, text.size())));
}

void StrRemove(std::u16string& text, int32_t start, int32_t count) {
  const size_t from = Clamp(start, text.size());
  text.erase(from, Clamp(count, text.size() - from));
}

void StrInsert(std::u16string& text, int32_t index, std::u16string_view piece) {
  text.insert(Clamp(index, text.size()), piece);
}

std::u16string StrReplace(std::u16string_view text, std::u16string_view oldText, std::u16string_view newText) {
  // An empty oldText would be found at every position without moving pos, and the loop would not
  // end.
  if (oldText.empty()) return std::u16string(text);
  std::u16string out;
  size_t pos = 0;
  // The search goes on behind the match in the source, so inserted text is not searched again:
  // "aaa" with "aa" replaced by "b" gives "ba".
  for (size_t found; (found = text.find(oldText, pos)) != std::u16string_view::npos; pos = found + oldText.size()) {
    out += text.substr(pos, found - pos);
    out += newText;
  }
  out += text.substr(pos);
  return out;
}

std::u16string PadLeft(std::u16string_view text, int32_t totalWidth, char16_t pad) {
  std::u16string out(text);
  // The sign is tested first because a negative width cast to size_t would become huge.
  if (totalWidth > 0 && out.size() < static_cast<size_t>(totalWidth)) out.insert(0, totalWidth - out.size(), pad);
  return out;
}

std::u16string TextForMessage(std::u16string_view text) {
  // Head, three dots and tail make 60 + 3 + 17 = 80, so a shortened text never exceeds the limit.
  constexpr size_t kLimit = 80, kHead = 60, kTail = 17;
  if (text.size() <= kLimit) return std::u16string(text);
  size_t head = kHead, tail = text.size() - kTail;
  // Never cut a surrogate pair in two.
  if (text[head - 1] >= 0xD800 && text[head - 1] <= 0xDBFF) --head;
  if (text[tail] >= 0xDC00 && text[tail] <= 0xDFFF) ++tail;
  std::u16string result(text.substr(0, head));
  result += u"...";
  result += text.substr(tail);
  return result;
}

std::u16string IntToString(int32_t value) { return Int64ToString(value); }

std::u16string Int64ToString(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void AppendInt(std::u16string& out, int32_t value, int32_t minDigits) {
  // Days, months, hours and minutes: one or two digits without a buffer.
  if (value >= 0 && value < 100 && minDigits <= 2) {
    // 7 is written as "07" with minDigits 2 and as "7" with less.
    if (value >= 10 || minDigits == 2) out += char16_t(u'0' + value / 10);
    out += char16_t(u'0' + value % 10);
    return;
  }
  // The digits from the last, straight as UTF-16, and one append: formula texts and dates write
  // numbers by the million.
  char16_t digits[24];
  char16_t* const end = digits + 24;
  char16_t* first = end;
  // Negating in unsigned arithmetic also covers the smallest int32_t, whose magnitude 2147483648
  // does not fit the signed type.
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  // The body runs once even for 0, which would otherwise produce no digit.
  do {
    *--first = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The cap keeps the padding within the buffer: at most 16 digits and a sign go into 24 units.
  // The sign doesn't count as a digit, so -5 with minDigits 3 gives "-005".
  const int32_t width = std::min(minDigits, 16);
  while (end - first < width) *--first = u'0';
  if (value < 0) *--first = u'-';
  out.append(first, size_t(end - first));
}

// ---- searching ----

int32_t StrIndexOf(std::u16string_view text, std::u16string_view sought, int32_t mode) {
  return StrIndexOfFrom(text, sought, 0, mode);
}

int32_t StrIndexOfFrom(std::u16string_view text, std::u16string_view sought, int32_t start, int32_t mode) {
  if (sought.empty() || start < 0 || static_cast<size_t>(start) >= text.size()) return -1;
  // Folding keeps the number of code units, so a position found in the folded copy is valid in the
  // original text.
  return ToIndex(SearchForm(text, mode).find(SearchForm(sought, mode), start));
}

int32_t StrIndexOfRange(std::u16string_view text, std::u16string_view sought, int32_t start, int32_t count,
                        int32_t mode) {
  const int32_t found = StrIndexOfFrom(text, sought, start, mode);
  // The count limits where a match may start, not where it ends: start 2 and count 3 accept
  // matches at 2 to 4, even if they run on further. The 64-bit sum can't overflow for a large
  // count.
  if (found < 0 || static_cast<int64_t>(found) >= static_cast<int64_t>(start) + count) return -1;
  return found;
}

int32_t StrLastIndexOf(std::u16string_view text, std::u16string_view sought, int32_t mode) {
  // An empty sought text raises here, whereas the forward searches answer -1.
  if (sought.empty()) RaiseRangeError();
  if (sought.size() > text.size()) return -1;
  return ToIndex(SearchForm(text, mode).rfind(SearchForm(sought, mode)));
}

int32_t StrIndexOfOrdinal(std::u16string_view text, std::u16string_view sought) {
  // Without this test, find would report an empty text at index 0.
  if (sought.empty()) return -1;
  return ToIndex(text.find(sought));
}

int32_t StrIndexOfAnyChar(std::u16string_view text, std::u16string_view chars) {
  return StrIndexOfAnyFrom(text, chars, 0);
}

int32_t StrIndexOfAny(std::u16string_view text, std::u16string_view chars) { return StrIndexOfAnyFrom(text, chars, 0); }

// Each code unit of chars is sought by itself, so a surrogate pair in it matches on either half.
int32_t StrIndexOfAnyFrom(std::u16string_view text, std::u16string_view chars, int32_t start) {
  if (start < 0 || static_cast<size_t>(start) >= text.size() || chars.empty()) return -1;
  return ToIndex(text.find_first_of(chars, start));
}

int32_t StrLastIndexOfAny(std::u16string_view text, std::u16string_view chars, int32_t count) {
  // A negative count searches the whole text, otherwise only the first count units are looked at.
  const size_t limit = count < 0 ? text.size() : std::min(static_cast<size_t>(count), text.size());
  if (limit == 0 || chars.empty()) return -1;
  return ToIndex(text.substr(0, limit).find_last_of(chars));
}

bool StrStartsWithOrdinal(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  // The collator decides, so this is not a comparison of code units. The piece cut off has as many
  // units as the prefix, so a composed U+00E9 doesn't match a text starting with "e" and a
  // combining accent, which takes two units.
  return LocaleCompare(text.substr(0, prefix.size()), prefix, false) == 0;
}

bool StrStartsWith(std::u16string_view text, std::u16string_view prefix, int32_t mode) {
  if (!IsIgnoreCaseMode(mode)) return StrStartsWithOrdinal(text, prefix);
  if (prefix.size() > text.size()) return false;
  return LocaleCompare(text.substr(0, prefix.size()), prefix, true) == 0;
}

bool StrEndsWith(std::u16string_view text, std::u16string_view suffix, int32_t mode) {
  if (suffix.size() > text.size()) return false;
  return LocaleCompare(text.substr(text.size() - suffix.size()), suffix, IsIgnoreCaseMode(mode)) == 0;
}

// ---- comparing ----

bool StrEquals(std::u16string_view a, std::u16string_view b, int32_t mode) {
  switch (mode) {
    case 0: case 4: return a == b;
    case 1: case 5: return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
    case 2: return LocaleCompare(a, b, false) == 0;
    case 3: return LocaleCompare(a, b, true) == 0;
    default: return false;
  }
}

int32_t StrCompare(std::u16string_view a, std::u16string_view b, int32_t mode) {
  switch (mode) {
    case 0: case 4: return OrdinalCompare(a, b);
    case 1: case 5: return OrdinalCompare(UpperCaseAscii(a), UpperCaseAscii(b));
    case 2: return LocaleCompare(a, b, false);
    case 3: return LocaleCompare(a, b, true);
    // An unknown mode gives 0, the same as equal texts, while StrEquals answers false for it.
    // Callers should stay within 0 to 5.
    default: return 0;
  }
}

int32_t StrCompareRange(std::u16string_view a, int32_t startA, std::u16string_view b, int32_t startB,
                        int32_t length, int32_t mode) {
  // Both pieces are clamped as in Substring, so a range running past the end compares just the
  // units that exist.
  return StrCompare(Substring(a, startA, length), Substring(b, startB, length), mode);
}

// ---- splitting and keys ----

std::vector<std::u16string> StrSplit(std::u16string_view text, std::u16string_view separators) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (separators.find(text[i]) == std::u16string_view::npos) continue;
    pieces.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  // The rest is added even when empty, so n separators give n + 1 pieces: "a,,b" gives "a", "" and
  // "b", and an empty text gives one empty piece.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<std::u16string> StrSplitEx(std::u16string_view text, std::u16string_view delimiters, bool collapse) {
  if (!collapse) return StrSplit(text, delimiters);
  auto isDelimiter = [&](char16_t c) {
    // Only the collapsing split takes an empty delimiter set to mean white space; StrSplit then
    // returns the text whole.
    return delimiters.empty() ? IsWhiteSpaceChar(c) : delimiters.find(c) != std::u16string_view::npos;
  };
  std::vector<std::u16string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDelimiter(text[i])) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    while (i < text.size() && !isDelimiter(text[i])) ++i;
    pieces.emplace_back(text.substr(start, i - start));
  }
  // Runs of delimiters and leading ones leave no empty piece, but a trailing one does: " a b "
  // gives "a", "b" and "". The order of the tests matters, as back() needs a text that is not
  // empty.
  if (pieces.empty() || isDelimiter(text.back())) pieces.emplace_back();
  return pieces;
}

char16_t StringToChar(std::u16string_view text) {
  if (text.empty()) RaiseRangeError();
  return text.size() == 1 ? text[0] : NoSingleChar;
}

uint64_t ShortStringKey(std::u16string_view text) {
  const size_t n = std::min<size_t>(text.size(), 8);
  uint64_t key = 0;
  // Adds up the low bytes of the first 8 units, the last in the lowest byte: "AB" gives 0x4142.
  // Shifts wrap at 32, so in longer texts bytes overlap: "ABCDEFGH" gives 0x41424344 + 0x45464748
  // = 0x86888A8C. Different texts can share a key, so equal keys don't prove equal texts.
  for (size_t i = 1; i <= n; ++i) key += static_cast<uint64_t>(text[i - 1] & 0xFF) << (((n - i) * 8) % 32);
  return key;
}

std::string LocaleSortKey(std::u16string_view text, bool ignoreCase) {
  const TCollators& c = Collators();
  // Byte-wise comparison of two keys from the same collator gives the order that the collator
  // itself would, so a sort need collate each text only once.
  const icu::Collator* collator = ignoreCase ? c.IgnoreCase.get() : c.Exact.get();
  if (collator == nullptr) {
    // LocaleCompare falls back to ordinal order: the code units themselves are the key.
    const std::u16string units = ignoreCase ? UpperCaseMode(text, true) : std::u16string(text);
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
  }
  // With false for "terminated", the string refers to the caller's units without copying them and
  // expects no closing zero.
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  std::string key(text.size() * 4 + 16, '\0');
  // getSortKey returns the length it needs even when the buffer is too small. The first guess is 4
  // bytes per unit plus 16, so 56 for 10 units, and a second call is needed only beyond that.
  int32_t length = collator->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
  if (length > int32_t(key.size())) {
    key.resize(size_t(length));
    length = collator->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
  }
  key.resize(size_t(std::max(length, 0)));
  return key;
}

// Destroys the previous collators, so no comparison may be running on another thread. Sort keys
// made before the change must not be compared with later ones.
void SetCollationLocale(std::string_view localeName) { Collators() = MakeCollators(localeName); }

}  // namespace Vexilo
