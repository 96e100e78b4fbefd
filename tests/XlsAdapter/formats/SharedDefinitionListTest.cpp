/*
 * Checks the lists in which formats share border and fill definitions, and the dictionary of used
 * colours. AddOrFind returns the index of an equal definition and raises its use count, or adds a
 * new one. Replace then depends on that count: a definition used once is changed in place, while a
 * shared one loses a use and the caller gets another index. Callers must therefore keep the index
 * that Replace returns.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/UsedColorDictionary.h"

namespace Vexilo {
namespace {

TVxlBorders BordersWithLeft(int32_t style) {
  TVxlBorders b;
  b.InitDefault();
  b.Left.Style = TVxlBorderStyle(style);
  return b;
}

TVxlFillPattern Fill(TVxlPatternStyle pattern, uint32_t argb = 0xFF00FF00) {
  TVxlFillPattern f;
  f.InitDefault();
  f.Pattern = pattern;
  f.FgColor = TExcelColor::FromArgb(argb);
  return f;
}

TEST(BorderList, SharedBordersSplitWhenOneFormatChanges) {
  TBorderList list;
  const int32_t a = list.AddOrFind(BordersWithLeft(1));
  EXPECT_EQ(list.AddOrFind(BordersWithLeft(1)), a);
  EXPECT_EQ(list.UseCount(a), 2u);
  // Two formats use entry a, so the change can't be made in place: one use moves to a new entry
  // and a drops from 2 to 1.
  const int32_t changed = list.Replace(a, BordersWithLeft(2));
  EXPECT_NE(changed, a);
  EXPECT_EQ(list.GetBorders(a), BordersWithLeft(1));
  EXPECT_EQ(list.UseCount(a), 1u);
  // A shared definition changed to one that exists takes that one's index.
  const int32_t other = list.AddOrFind(BordersWithLeft(6));
  // Raises a back to 2 uses, so the next Replace meets a shared definition again.
  list.AddOrFind(BordersWithLeft(1));
  EXPECT_EQ(list.Replace(a, BordersWithLeft(6)), other);
  EXPECT_EQ(list.UseCount(other), 2u);
  EXPECT_EQ(list.UseCount(a), 1u);
  // Used once: changed in place.
  EXPECT_EQ(list.Replace(changed, BordersWithLeft(5)), changed);
  EXPECT_EQ(list.GetBorders(changed), BordersWithLeft(5));
  // Replacing a shared definition with itself keeps the index and the count.
  list.AddOrFind(BordersWithLeft(1));
  EXPECT_EQ(list.Replace(a, BordersWithLeft(1)), a);
  EXPECT_EQ(list.UseCount(a), 2u);
}

TEST(BorderList, InPlaceChangeForgetsTheOldDefinition) {
  TBorderList list;
  const int32_t a = list.AddOrFind(BordersWithLeft(1));
  EXPECT_EQ(list.Replace(a, BordersWithLeft(2)), a);
  // If the lookup still held the old definition, this search would return a, whose borders now
  // have style 2.
  EXPECT_NE(list.AddOrFind(BordersWithLeft(1)), a);
  EXPECT_EQ(list.AddOrFind(BordersWithLeft(2)), a);
  EXPECT_THROW(list.Replace(7, BordersWithLeft(2)), ERangeError);
  EXPECT_THROW(list.GetBorders(-1), ERangeError);
}

TEST(PatternList, DefaultFillsNeverChangeInPlace) {
  TPatternList list;
  // Takes position 0 before the defaults are added. EnsureDefaultFills leaves it alone and only
  // fills the missing position 1.
  list.Add(Fill(TVxlPatternStyle::Solid, 0xFFFF0000));
  list.EnsureDefaultFills();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetPattern(1).Pattern, TVxlPatternStyle::Gray16);
  EXPECT_EQ(list.GetPattern(0).Pattern, TVxlPatternStyle::Solid);
  TPatternList empty;
  empty.EnsureDefaultFills();
  EXPECT_EQ(empty.GetPattern(0).Pattern, TVxlPatternStyle::None);

  // Fill 1 is used once, but replacing it goes through AddOrFind.
  const int32_t replaced = list.Replace(1, Fill(TVxlPatternStyle::Solid));
  // The green solid fill differs in colour from the red one at 0, so it becomes a new entry at 2.
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(list.GetPattern(1).Pattern, TVxlPatternStyle::Gray16);
  // A fill used once past the first two changes in place.
  EXPECT_EQ(list.Replace(replaced, Fill(TVxlPatternStyle::Checker)), replaced);
}

TEST(PatternList, GradientFillNeedsItsGradient) {
  TPatternList list;
  list.EnsureDefaultFills();
  EXPECT_EQ(testing::XlsErrorOf([&] { list.AddOrFind(Fill(TVxlPatternStyle::Gradient)); }),
            int32_t(XlsErr::GradientPatternMissing));
  // The gradient is checked before anything is stored, so the failed call leaves just the two
  // default fills.
  EXPECT_EQ(list.Count(), 2);
}

// A colour added both ways counts as a palette colour whichever call came first: the first colour
// gets the flag on its second add, the second keeps it from its first.
TEST(UsedColorDictionary, PaletteFlagSticks) {
  TUsedColorDictionary colors;
  colors.Add(0xFF112233, false);
  colors.Add(0xFF112233, true);
  colors.Add(0xFF445566, true);
  colors.Add(0xFF445566, false);
  colors.Add(0xFF778899, false);
  EXPECT_TRUE(colors.IsPaletteColor(0xFF112233));
  EXPECT_TRUE(colors.IsPaletteColor(0xFF445566));
  EXPECT_FALSE(colors.IsPaletteColor(0xFF778899));
  EXPECT_EQ(colors.GetColors(), (std::vector<uint32_t>{0xFF112233, 0xFF445566, 0xFF778899}));
}

}  // namespace
}  // namespace Vexilo
