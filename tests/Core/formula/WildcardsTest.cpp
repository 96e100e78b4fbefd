/*
 * Tests matching a whole text against a pattern and finding the first match from a position, with
 * "*", "?" and the escape "~". Tables fix the individual rules, and a long text shows that many
 * stars do not make the search explode. The last test compares both functions with a slow
 * reference that lists the matching spans. Those spans have inclusive ends and come in ascending
 * order of their starts, and the comparison depends on both.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/formula/Wildcards.h"

namespace Vexilo {
namespace {

TEST(WildcardsTest, WholeTextMatches) {
  const struct {
    const char16_t* pattern;
    const char16_t* text;
    bool matches;
  } cases[] = {{u"a*", u"a", true},      {u"a*", u"abc", true},   {u"*a", u"bca", true},  {u"*a", u"abc", false},
               {u"*", u"", true},        {u"?b", u"ab", true},    {u"?b", u"b", false},   {u"~?b", u"?b", true},
               {u"~?b", u"ab", false},   {u"a~*", u"a*", true},   {u"a~*", u"ab", false}, {u"ab~", u"ab", true},
               {u"AB", u"ab", false},    {u"~~", u"~", true},     {u"", u"", true},       {u"", u"a", false},
               {u"a*b*c", u"aXbYc", true}, {u"a*b*c", u"aXcYb", false},
               // "~" before anything but "*", "?" and "~" is a "~" of its own
               {u"~a", u"~a", true},     {u"~a", u"a", false},    {u"a~b*", u"a~bc", true}, {u"~~a", u"~a", true}};
  // The table also settles that letters must agree in case and that a single "~" at the end of the
  // pattern is dropped, so "ab~" matches "ab".
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatches(c.pattern, c.text), c.matches)
        << std::string(c.pattern, c.pattern + std::u16string_view(c.pattern).size());
  }
}

// The result is the index of the leftmost match, counted from the start of the text even if the
// search begins later, or -1. "c*a" in "cbcba" gives 0, although a shorter match begins at 2. An
// empty pattern matches at the very end, position 3 of "abc"; a start beyond the end finds
// nothing.
TEST(WildcardsTest, FirstMatchFromAStart) {
  EXPECT_EQ(WildcardFirstMatch(u"b?", u"abcbd", 0), 1);
  EXPECT_EQ(WildcardFirstMatch(u"b?", u"abcbd", 2), 3);
  EXPECT_EQ(WildcardFirstMatch(u"x", u"abc", 0), -1);
  EXPECT_EQ(WildcardFirstMatch(u"c*a", u"cbcba", 0), 0);
  EXPECT_EQ(WildcardFirstMatch(u"", u"abc", 3), 3);
  EXPECT_EQ(WildcardFirstMatch(u"a", u"abc", 4), -1);
}

// There is no "b" in the text, so a matcher that retries each star at each position would go
// through a huge number of combinations before giving up. No time is measured; such a matcher
// would show by the test hardly finishing.
TEST(WildcardsTest, ManyStarsOverALongTextStayFast) {
  const std::u16string text(20000, u'a');
  EXPECT_FALSE(WildcardMatches(u"*a*a*a*a*a*b", text));
  EXPECT_TRUE(WildcardMatches(u"*a*a*a*a*a*", text));
  EXPECT_EQ(WildcardFirstMatch(u"*a*a*a*b", text, 0), -1);
}

// The matches as the definition gives them: every (start, end) pair that the pattern matches, left
// segment by left segment. Exponential, so only for short texts.
struct TSpan {
  // End is inclusive, so an empty match at p is stored as {p, p - 1}.
  int32_t Start, End;
};

std::vector<TSpan> SegmentSpans(const std::u16string& seg, const std::vector<bool>& mask, size_t maskFrom,
                                const std::u16string& text, int32_t start) {
  std::vector<TSpan> spans;
  const int32_t n = int32_t(text.size());
  const int32_t m = int32_t(seg.size());
  if (n - m < start) return spans;
  for (int32_t p = start; p <= n - m; ++p) {
    bool ok = true;
    // A "?" matches any character unless the mask marks it as escaped, in which case it must equal
    // the text like any other character.
    for (int32_t i = 0; i < m && ok; ++i) ok = (!mask[maskFrom + i] && seg[i] == u'?') || seg[i] == text[p + i];
    if (ok) spans.push_back({p, p + m - 1});
  }
  return spans;
}

std::vector<TSpan> AllSpans(std::u16string pattern, const std::u16string& text, int32_t start) {
  std::vector<bool> mask(pattern.size() + 1, false);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'~' && (i + 1 == pattern.size() || std::u16string_view(u"*?~").find(pattern[i + 1]) !=
                                                              std::u16string_view::npos)) {
      // Once the "~" is erased, the escaped character has moved to index i. Marking it there and
      // continuing steps past it, so the star of "~*" does not split the pattern and the second
      // "~" of "~~" does not begin another escape.
      pattern.erase(i, 1);
      mask[i] = true;
      continue;
    }
    if (pattern[i] == u'*' && !mask[i]) {
      const std::vector<TSpan> left = SegmentSpans(pattern.substr(0, i), mask, 0, text, start);
      // The rest of the pattern still has its escapes, so the recursion builds a mask of its own.
      // It searches from the same start; the join below keeps only pairs in which the right part
      // begins after the left one ends.
      const std::vector<TSpan> right = AllSpans(pattern.substr(i + 1), text, start);
      std::vector<TSpan> joined;
      for (const TSpan& l : left) {
        for (const TSpan& r : right) {
          if (l.End < r.Start) joined.push_back({l.Start, r.End});
        }
      }
      return joined;
    }
  }
  return SegmentSpans(pattern, mask, 0, text, start);
}

TEST(WildcardsTest, AgreesWithTheDefinitionOnRandomPatterns) {
  std::mt19937 random(12345);
  const std::u16string patternChars = u"ab*?~";
  const std::u16string textChars = u"ab*?~";
  for (int32_t round = 0; round < 4000; ++round) {
    std::u16string pattern;
    std::u16string text;
    for (int32_t i = int32_t(random() % 6); i > 0; --i) pattern += patternChars[random() % patternChars.size()];
    for (int32_t i = int32_t(random() % 7); i > 0; --i) text += textChars[random() % textChars.size()];
    const int32_t start = int32_t(random() % (text.size() + 1));
    const std::vector<TSpan> spans = AllSpans(pattern, text, 0);
    bool whole = false;
    for (const TSpan& s : spans) {
      // Starts ascend, so no later span can begin at 0 either. For an empty text the span {0, -1}
      // ends at size - 1 and counts as a whole match.
      if (s.Start != 0) break;
      if (s.End == int32_t(text.size()) - 1) {
        whole = true;
        break;
      }
    }
    const std::vector<TSpan> fromStart = AllSpans(pattern, text, start);
    // The left segment's spans are joined in order, so the first entry has the smallest start.
    const int32_t first = fromStart.empty() ? -1 : fromStart[0].Start;
    ASSERT_EQ(WildcardMatches(pattern, text), whole) << round;
    ASSERT_EQ(WildcardFirstMatch(pattern, text, start), first) << round;
  }
}

}  // namespace
}  // namespace Vexilo
