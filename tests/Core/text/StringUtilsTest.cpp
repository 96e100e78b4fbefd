/*
 * Pins down the UTF-16 text helpers on literal inputs: searching, comparing, editing, splitting,
 * packing short texts into integer keys, and classifying or converting characters. Search and
 * comparison take a mode number from 0 to 5 that selects how case and order are treated. The
 * collation locale set through SetCollationLocale outlives the call, so the fixture sets it around
 * each test. Positions and lengths count UTF-16 code units, so a character stored as a surrogate
 * pair takes two.
 */
#include <gtest/gtest.h>

#include "Core/text/StringUtils.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {

using Pieces = std::vector<std::u16string>;

// Locale-aware modes compare under a fixed locale, whatever the machine's.
class StringUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCollationLocale("en-US"); }
  // One test switches to the POSIX locale and does not switch back itself; this reset keeps that
  // change from leaking into later code in the same process.
  void TearDown() override { SetCollationLocale("en-US"); }
};

}  // namespace

TEST_F(StringUtilsTest, SearchAndCompareFollowTheSixModes) {
  struct Case {
    int32_t mode;
    int32_t indexOfB;          // StrIndexOf(u"abc", u"B", mode)
    int32_t indexOfUmlaut;     // StrIndexOf(u"xäy", u"Ä", mode)
    bool equalsCase;           // StrEquals(u"Sheet1", u"SHEET1", mode)
    bool equalsUmlautCase;     // StrEquals(u"ä", u"Ä", mode)
    int32_t compareSign;       // StrCompare(u"abc", u"ABD", mode)
    bool startsWith;           // StrStartsWith(u"Sheet1", u"sh", mode)
    bool endsWith;             // StrEndsWith(u"Sheet1", u"ET1", mode)
  };
  // Modes 0 and 4 compare exact code units, so 'a' (0x61) sorts after 'A' (0x41) and the sign is
  // 1. Modes 1 and 5 ignore the case of ASCII letters but keep ä and Ä apart. Mode 2 respects case
  // yet orders alphabetically, giving -1, and mode 3 ignores case for ä as well.
  const Case cases[] = {
      {0, -1, -1, false, false, 1, false, false},
      {1, 1, -1, true, false, -1, true, true},
      {2, -1, -1, false, false, -1, false, false},
      {3, 1, 1, true, true, -1, true, true},
      {4, -1, -1, false, false, 1, false, false},
      {5, 1, -1, true, false, -1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(StrIndexOf(u"abc", u"B", c.mode), c.indexOfB);
    EXPECT_EQ(StrIndexOf(u"x\u00E4y", u"\u00C4", c.mode), c.indexOfUmlaut);
    EXPECT_EQ(StrEquals(u"Sheet1", u"SHEET1", c.mode), c.equalsCase);
    EXPECT_EQ(StrEquals(u"\u00E4", u"\u00C4", c.mode), c.equalsUmlautCase);
    // The table fixes the direction and not the size of the result, so every value that is not
    // positive becomes -1 here.
    EXPECT_EQ(StrCompare(u"abc", u"ABD", c.mode) > 0 ? 1 : -1, c.compareSign);
    EXPECT_EQ(StrStartsWith(u"Sheet1", u"sh", c.mode), c.startsWith);
    EXPECT_EQ(StrEndsWith(u"Sheet1", u"ET1", c.mode), c.endsWith);
    EXPECT_EQ(StrCompare(u"same", u"same", c.mode), 0);
    EXPECT_TRUE(StrEquals(u"same", u"same", c.mode));
  }
  // An unknown mode does not throw: equality is false even for identical texts, while comparison
  // returns 0 even for different ones.
  EXPECT_FALSE(StrEquals(u"a", u"a", 6));  // unknown mode
  EXPECT_EQ(StrCompare(u"a", u"b", 6), 0);
}

TEST_F(StringUtilsTest, PosixLocaleStillIgnoresCaseAndOrdersAlphabetically) {
  // A machine without LANG reports the POSIX locale, whose own rules order by code point.
  SetCollationLocale("en-US-u-va-posix");
  EXPECT_TRUE(StrEquals(u"Tere", u"TERE", 3));
  EXPECT_EQ(StrIndexOf(u"abc", u"B", 3), 1);
  // By code point 'a' (0x61) would follow 'B' (0x42); a negative result shows that alphabetical
  // order still applies under this locale.
  EXPECT_LT(StrCompare(u"a", u"B", 2), 0);
  EXPECT_FALSE(StrEquals(u"Tere", u"TERE", 2));
}

TEST_F(StringUtilsTest, SearchingEdges) {
  // An empty search text is simply not found when searching forwards, whereas StrLastIndexOf below
  // throws ERangeError for it.
  EXPECT_EQ(StrIndexOf(u"abc", u"", 0), -1);
  // The arguments after the search text are start and count. One unit from index 1 covers just
  // "b"; two units reach the "c" at index 2, and the result is counted from the start of the whole
  // text.
  EXPECT_EQ(StrIndexOfRange(u"abcabc", u"c", 1, 1, 0), -1);
  EXPECT_EQ(StrIndexOfRange(u"abcabc", u"c", 1, 2, 0), 2);
  EXPECT_EQ(StrIndexOfFrom(u"abcabc", u"a", 1, 0), 3);
  // A start beyond the end gives -1 and no exception.
  EXPECT_EQ(StrIndexOfFrom(u"abc", u"a", 9, 0), -1);
  EXPECT_EQ(StrLastIndexOf(u"abcabc", u"BC", 1), 4);
  EXPECT_EQ(StrLastIndexOf(u"ab", u"abc", 0), -1);
  EXPECT_THROW(StrLastIndexOf(u"abc", u"", 0), ERangeError);
  EXPECT_EQ(StrIndexOfOrdinal(u"aAa", u"A"), 1);
  EXPECT_EQ(StrIndexOfAnyChar(u"a;b,c", u",;"), 1);
  EXPECT_EQ(StrIndexOfAnyFrom(u"a;b,c", u",;", 2), 3);
  EXPECT_EQ(StrIndexOfAnyFrom(u"a;b,c", u",;", 5), -1);
  // The number is an exclusive end: with 5 the semicolon at index 5 is left out and the comma at 3
  // is found. With -1 the whole text is searched.
  EXPECT_EQ(StrLastIndexOfAny(u"a;b,c;", u",;", 5), 3);
  EXPECT_EQ(StrLastIndexOfAny(u"a;b,c;", u",;", -1), 5);
  EXPECT_TRUE(StrStartsWithOrdinal(u"Sheet1", u"She"));
  EXPECT_FALSE(StrStartsWithOrdinal(u"Sheet1", u"she"));
  EXPECT_FALSE(StrEndsWith(u"t1", u"Sheet1", 1));
}

TEST_F(StringUtilsTest, EditingClampsToTheText) {
  EXPECT_EQ(Substring(u"abcdef", 2, 3), u"cde");
  // Ten characters are asked for but two remain after index 4, so the count is cut; a start past
  // the end gives an empty text.
  EXPECT_EQ(Substring(u"abcdef", 4, 10), u"ef");
  EXPECT_EQ(Substring(u"abc", 5, 1), u"");
  EXPECT_EQ(SubstringFrom(u"abcdef", 4), u"ef");
  std::u16string text = u"abcdef";
  // StrRemove and StrInsert change the text in place, so each step below works on the result of
  // the one before.
  StrRemove(text, 1, 2);
  EXPECT_EQ(text, u"adef");
  StrInsert(text, 1, u"XY");
  EXPECT_EQ(text, u"aXYdef");
  StrRemove(text, 4, 100);
  EXPECT_EQ(text, u"aXYd");
  EXPECT_EQ(StrReplace(u"aaa", u"a", u"aa"), u"aaaaaa");  // replaced text is not rescanned
  EXPECT_EQ(StrReplace(u"abAB", u"ab", u"x"), u"xAB");
  // An empty search text leaves the input unchanged.
  EXPECT_EQ(StrReplace(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(PadLeft(u"7", 3, u'0'), u"007");
  EXPECT_EQ(PadLeft(u"1234", 3, u'0'), u"1234");
  // The smallest int is written as a subtraction because 2147483648 does not fit a 32-bit int
  // before the minus sign is applied.
  EXPECT_EQ(IntToString(-2147483647 - 1), u"-2147483648");
  // Three units are compared, from index 2 of the first text and index 0 of the second: "ABC"
  // against "abc", equal in mode 1. The "z" lies outside the range.
  EXPECT_EQ(StrCompareRange(u"xxABC", 2, u"abcz", 0, 3, 1), 0);
  EXPECT_LT(StrCompareRange(u"ab", 1, u"bc", 0, 5, 0), 0);  // "b" against "bc"
}

TEST_F(StringUtilsTest, TextsQuotedInMessagesAreCutToAReadableLength) {
  const std::u16string eighty(80, u'a');
  // Eighty units is the longest text returned whole. A longer one keeps its first 60 and last 17
  // units around three dots, which again makes 80.
  EXPECT_EQ(TextForMessage(eighty), eighty);
  const std::u16string cell = std::u16string(60, u'a') + std::u16string(32693, u'b') + std::u16string(17, u'c');
  EXPECT_EQ(TextForMessage(cell), std::u16string(60, u'a') + u"..." + std::u16string(17, u'c'));
  // A surrogate pair on either cut stays whole or goes whole.
  const std::u16string pairs = std::u16string(59, u'a') + u"\U0001F600" + std::u16string(100, u'b') + u"\U0001F600" +
                               std::u16string(16, u'c');
  // The 60-unit head would end on the high half of the first pair and the 17-unit tail would begin
  // with the low half of the second. Each side gives up one unit, leaving 59 + 3 + 16 = 78.
  EXPECT_EQ(TextForMessage(pairs), std::u16string(59, u'a') + u"..." + std::u16string(16, u'c'));
}

TEST_F(StringUtilsTest, SplittingAndKeys) {
  EXPECT_EQ(StrSplit(u"a,,b", u","), (Pieces{u"a", u"", u"b"}));
  // Each character of the second argument is a separator by itself, not part of one longer
  // separator.
  EXPECT_EQ(StrSplit(u"a;b,c", u";,"), (Pieces{u"a", u"b", u"c"}));
  EXPECT_EQ(StrSplit(u",a,", u","), (Pieces{u"", u"a", u""}));
  EXPECT_EQ(StrSplit(u"", u","), (Pieces{u""}));
  // With no separators StrSplit returns the text as one piece, while StrSplitEx below splits at
  // white space.
  EXPECT_EQ(StrSplit(u"a,b", u""), (Pieces{u"a,b"}));
  // With true, a run of separators counts as one and leading ones yield no piece, but trailing
  // ones still leave one empty piece at the end.
  EXPECT_EQ(StrSplitEx(u"  a  b ", u"", true), (Pieces{u"a", u"b", u""}));
  EXPECT_EQ(StrSplitEx(u"a\tb", u"", true), (Pieces{u"a", u"b"}));
  EXPECT_EQ(StrSplitEx(u"   ", u"", true), (Pieces{u""}));
  EXPECT_EQ(StrSplitEx(u"x;;y", u";", true), (Pieces{u"x", u"y"}));
  EXPECT_EQ(StrSplitEx(u"x;;y", u";", false), (Pieces{u"x", u"", u"y"}));
  EXPECT_EQ(StringToChar(u"a"), u'a');
  EXPECT_EQ(StringToChar(u"ab"), char16_t(0xFFFF));
  EXPECT_THROW(StringToChar(u""), ERangeError);
  EXPECT_EQ(ShortStringKey(u"ln"), 0x6C6Eu);
  // Each character moves the earlier ones up by eight bits, so four fill 32 bits. With five, the
  // shift of 32 for 'a' wraps to 0 and its byte is added to that of 'e': 0x61 + 0x65 = 0xC6.
  // Longer texts can therefore share a key, as "abcde" and "ebcda" do.
  EXPECT_EQ(ShortStringKey(u"abcd"), 0x61626364u);
  // Past four characters the shifts wrap at 32 bits and the bytes add up.
  EXPECT_EQ(ShortStringKey(u"abcde"), (0x61ull << 0) + (0x62ull << 24) + (0x63ull << 16) + (0x64ull << 8) + 0x65ull);
  EXPECT_EQ(ShortStringKey(u""), 0u);
}

TEST_F(StringUtilsTest, CharactersAndCase) {
  EXPECT_TRUE(IsLetterChar(u'\u00F5'));
  EXPECT_FALSE(IsLetterChar(u'5'));
  EXPECT_TRUE(IsDigitChar(u'\u0663'));  // Arabic-Indic three
  EXPECT_TRUE(IsLetterOrDigitChar(u'7'));
  EXPECT_FALSE(IsLetterOrDigitChar(u'_'));
  for (char16_t c : {u'\t', u'\r', u' ', char16_t(0x85), char16_t(0xA0), char16_t(0x2003), char16_t(0x2029)}) {
    EXPECT_TRUE(IsWhiteSpaceChar(c)) << int(c);
  }
  EXPECT_FALSE(IsWhiteSpaceChar(u'x'));
  EXPECT_FALSE(IsWhiteSpaceChar(char16_t(0x200B)));  // zero-width space is a format character
  const std::u16string pair = u"a\U0001F600";
  // Index 1 holds the high half of the pair. Index 2 is the low half, which starts no pair, and a
  // negative index is answered with false.
  EXPECT_TRUE(IsSurrogatePairAt(pair, 1));
  EXPECT_FALSE(IsSurrogatePairAt(pair, 2));
  EXPECT_FALSE(IsSurrogatePairAt(pair, -1));
  EXPECT_EQ(ToUpperChar(u'\u00F5'), u'\u00D5');
  EXPECT_EQ(ToLowerChar(u'\u00D5'), u'\u00F5');
  EXPECT_EQ(UpperCaseMode(u"s\u00F5na", true), u"S\u00D5NA");
  // With false, case conversion is limited to ASCII letters, so õ stays small.
  EXPECT_EQ(UpperCaseMode(u"s\u00F5na", false), u"S\u00F5NA");
  EXPECT_EQ(LowerCaseMode(u"\U00010400X", true), u"\U00010428x");  // a supplementary letter keeps its length
  // Mode 0 converts ASCII letters alone; mode 1 also converts ä.
  EXPECT_EQ(StrUpperMode(u"\u00E4b", 0), u"\u00E4B");
  EXPECT_EQ(StrUpperMode(u"\u00E4b", 1), u"\u00C4B");
  EXPECT_EQ(UpperCaseMode(u"stra\u00DFe", true).size(), 6u);  // no expansion to "SS"
}

TEST_F(StringUtilsTest, CaseOfTextsMixingAsciiWithOtherScriptsAndBrokenSurrogates) {
  struct TCase {
    std::u16string Text, Upper, Lower;
  };
  // The characters `, {, @ and [ are the direct neighbours of a, z, A and Z in ASCII, so a range
  // check that is off by one shows up in the second row.
  const TCase cases[] = {
      {u"", u"", u""},
      {u"az{`@[AZ", u"AZ{`@[AZ", u"az{`@[az"},
      {u"t\u00E4ht \u03C3\u03BF\u03C6\u03AF\u03B1 x", u"T\u00C4HT \u03A3\u039F\u03A6\u038A\u0391 X",
       u"t\u00E4ht \u03C3\u03BF\u03C6\u03AF\u03B1 x"},
      // Dotless i and dotted capital I keep their one code unit; the ligature has no one-unit capital.
      {u"\u0131i\u0130\uFB00", u"II\u0130\uFB00", u"\u0131ii\uFB00"},
      // A supplementary letter between ASCII ones; lone surrogates stay as they are.
      {u"a\U00010428b\U00010400", u"A\U00010400B\U00010400", u"a\U00010428b\U00010428"},
      {std::u16string{u'a', char16_t(0xD801), u'b', char16_t(0xDC28)},
       std::u16string{u'A', char16_t(0xD801), u'B', char16_t(0xDC28)},
       std::u16string{u'a', char16_t(0xD801), u'b', char16_t(0xDC28)}},
  };
  // The buffer starts with unrelated text and then carries each result into the next round, so
  // UpperCaseModeTo has to replace the old content, even when the input is empty.
  std::u16string reused = u"a longer text that came before";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    EXPECT_EQ(UpperCaseMode(c.Text, true), c.Upper) << "case " << i;
    EXPECT_EQ(LowerCaseMode(c.Text, true), c.Lower) << "case " << i;
    UpperCaseModeTo(c.Text, reused);
    EXPECT_EQ(reused, c.Upper) << "case " << i;
  }
}
