/*
 * Checks text paired with formatting runs: replacing, adding, comparing, the binary form of the
 * runs and the copying of run ranges. RunsAt builds input runs whose font sizes depend on their
 * place in the list, and Starts reduces a result to its run positions. Tests can then compare
 * positions alone, and look at a font size where it matters which run survived. The tests share no
 * state, so their order is free.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/cells/FakeFontList.h"
#include "Core/cells/RichString.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;
using Vexilo::Testing::FakeFontList;
using Vexilo::Testing::FontOfSize;

namespace {

// Runs at the given characters, each with its own font.
TRTFRuns RunsAt(std::initializer_list<int32_t> starts) {
  TRTFRuns runs;
  // The size is computed before the run is added, so the fonts get 200, 220, 240 and so on. A size
  // in a result tells which input run it came from.
  for (int32_t start : starts) runs.push_back({start, FontOfSize(200 + 20 * int32_t(runs.size()))});
  return runs;
}

std::vector<int32_t> Starts(const TRichString& s) {
  std::vector<int32_t> starts;
  for (const TRTFRun& run : s.GetRuns()) starts.push_back(run.FirstChar);
  return starts;
}

}  // namespace

TEST(RichString, ReplaceMovesRunsWithTheTextAroundThem) {
  struct Case {
    const char* name;
    std::u16string text;
    std::initializer_list<int32_t> runs;
    std::u16string oldText, newText;
    bool ignoreCase;
    std::u16string expected;
    std::vector<int32_t> expectedRuns;
  };
  // In the shifting case each X grows by two characters, so the run at 2 moves to 4, and the run
  // at 4, behind two occurrences, moves to 8.
  const Case cases[] = {
      {"run inside the occurrence is dropped", u"aXXb", {0, 2}, u"XX", u"Y", false, u"aYb", {0}},
      {"run at the occurrence starts at the new text", u"aXXb", {0, 1}, u"XX", u"Y", false, u"aYb", {0, 1}},
      {"runs after an occurrence shift", u"aXbXc", {0, 2, 4}, u"X", u"YYY", false, u"aYYYbYYYc", {0, 4, 8}},
      {"empty old text changes nothing", u"abc", {0, 2}, u"", u"z", false, u"abc", {0, 2}},
      {"ignore case", u"XaX", {}, u"x", u"y", true, u"yay", {}},
      {"case respected", u"XaX", {}, u"x", u"y", false, u"XaX", {}},
      {"text ending with an occurrence", u"abXX", {0, 3}, u"XX", u"", false, u"ab", {0}},
      // Upper-casing keeps the length, so indexes found in the upper-cased copy stay valid.
      {"length-keeping case mapping", u"stra\u00dfe X", {0, 7}, u"x", u"y", true, u"stra\u00dfe y", {0, 7}},
      {"runs at two removed occurrences meet", u"XX", {0, 1}, u"X", u"", false, u"", {0}},
  };
  for (const Case& c : cases) {
    const TRichString source = TRichString::CreateWithRuns(c.text, RunsAt(c.runs));
    const TRichString result = source.ReplaceEx(c.oldText, c.newText, c.ignoreCase);
    EXPECT_EQ(result.Value, c.expected) << c.name;
    EXPECT_EQ(Starts(result), c.expectedRuns) << c.name;
  }
  // The run that begins at the replaced text keeps its own font.
  const TRichString s = TRichString::CreateWithRuns(u"aXXb", RunsAt({0, 1})).Replace(u"XX", u"Y");
  // 220 is the size of the second input run. Positions alone would look the same if the new text
  // had taken the first run's font.
  EXPECT_EQ(s.GetRun(1).Font.Size20, 220);
  EXPECT_EQ(TRichString().ReplaceEx(u"a", u"b", false), TRichString::Empty());
}

TEST(RichString, AddShiftsTheSecondRunsAndMergesNothing) {
  const TRichString ab = TRichString::CreateWithRuns(u"ab", RunsAt({1}));
  EXPECT_EQ(Starts(ab.Add(u"cd")), (std::vector<int32_t>{1}));
  EXPECT_EQ(ab.Add(u"cd").Value, u"abcd");
  // The added run starts at 0 in its own text and lands at 2, the length of "ab".
  EXPECT_EQ(Starts(ab.Add(TRichString::CreateWithRuns(u"cd", RunsAt({0})))), (std::vector<int32_t>{1, 2}));
  const TRichString emptyWithRuns = TRichString::CreateWithRuns(u"", RunsAt({0}));
  const TRichString x = TRichString::CreateWithRuns(u"x", RunsAt({0, 0}));
  // An operand without text adds nothing, not even its run at 0, while both runs at 0 in x are
  // kept.
  EXPECT_EQ(emptyWithRuns.Add(x), x);
  EXPECT_EQ(x.Add(emptyWithRuns), x);
}

TEST(RichString, EqualityComparesTextAndEveryRunField) {
  TRTFRuns runs = RunsAt({0, 3});
  const TRichString a = TRichString::CreateWithRuns(u"hello", runs);
  // This change must not reach a, which was built from the same list, or a and b would compare
  // equal.
  runs[1].Font.Color = TExcelColor::FromArgb(0xFFFF0000);
  const TRichString b = TRichString::CreateWithRuns(u"hello", runs);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == TRichString::CreateWithRuns(u"hello", RunsAt({0, 3})));
  EXPECT_EQ(a.GetHashCode(), TRichString::CreateWithRuns(u"hello", RunsAt({0, 3})).GetHashCode());
  EXPECT_FALSE(a == TRichString(u"hello"));
  EXPECT_FALSE(a == TRichString::CreateWithRuns(u"Hello", RunsAt({0, 3})));
  EXPECT_TRUE(TRichString() == TRichString(u""));
  EXPECT_THROW(a.GetRun(2), ERangeError);
  EXPECT_THROW(a.GetRun(-1), ERangeError);
  EXPECT_EQ(TRichString::CreateFromRunList(u"x", nullptr).RunCount(), 0);
  const auto shared = a.SharedRuns();
  EXPECT_EQ(TRichString::CreateSharingRuns(u"hello", shared).SharedRuns(), shared);
}

TEST(RichString, BinaryRunsAreFourBytesSortedAndUnique) {
  FakeFontList fonts;
  // Two different fonts at 5: only the last one given stays.
  TRTFRuns runs = {{5, FontOfSize(300)}, {0, FontOfSize(200)}, {5, FontOfSize(400)}};
  const TBytes bytes = RunsToBiffRuns(&fonts, runs);
  // Three runs go in and two records of four bytes come out. Each holds the character in its first
  // two bytes and the font index in the next two, so offset 6 is the second run's font.
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(GetUInt16At(bytes, 0), 0);
  EXPECT_EQ(GetUInt16At(bytes, 4), 5);
  EXPECT_EQ(fonts.GetFont(GetUInt16At(bytes, 6)).Size20, 400);

  TBytes tenBytes = bytes;
  // Two extra bytes are no whole record, so the reader must drop them and still return two runs.
  tenBytes.push_back(0xAA);
  tenBytes.push_back(0xBB);
  const TRTFRuns read = BiffRunsFromBytes(&fonts, tenBytes);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].FirstChar, 5);
  EXPECT_EQ(read[1].Font.Size20, 400);
  EXPECT_EQ(TRichString::FromBiffRuns(u"0123456789", tenBytes, &fonts).RunCount(), 2);
  EXPECT_TRUE(BiffRunsFromBytes(&fonts, {}).empty());
}

TEST(RichString, CopyingRunRanges) {
  const TRTFRuns runs = RunsAt({0, 2, 4});
  EXPECT_EQ(CopyRunArray(runs, 1).size(), 2u);
  // The last two arguments are the start index and the count: 1 + 2 just reaches the end of three
  // runs. A start of 3 is accepted with count 0, but 2 + 2 runs past the end.
  EXPECT_EQ(CopyRunRange(runs, 2, 1, 2)[0].FirstChar, 2);
  EXPECT_TRUE(CopyRunRange(runs, 2, 3, 0).empty());
  EXPECT_THROW(CopyRunRange(runs, 2, 2, 2), EAssertionFailed);
  // Differs from the accepted call only in the second argument, which must not be smaller than the
  // count.
  EXPECT_THROW(CopyRunRange(runs, 1, 1, 2), EAssertionFailed);
}
