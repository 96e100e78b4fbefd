// Apply masks: only the parts a mask sets are copied, and only where they differ.

#include <gtest/gtest.h>

#include "Core/cells/DifferentialMasks.h"
#include "Core/cells/ExcelGradient.h"

namespace Vexilo {
namespace {

// Size20 counts twentieths of a point, so 240 is 12 points. The other fields keep their defaults,
// so comparisons of whole fonts here turn on these three values.
TVxlFont Font(const char16_t* name, int32_t size, TVxlFontStyles style) {
  TVxlFont font;
  font.Name = name;
  font.Size20 = size;
  font.Style = style;
  return font;
}

TEST(ApplyMasks, AFontMaskCopiesOnlyTheFlaggedPartsAndStyleBits) {
  const TVxlFont source = Font(u"Arial", 240, TVxlFontStyles::Bold | TVxlFontStyles::StrikeOut);
  struct TCase {
    const char* Name;
    TVxlApplyFont Mask;
    TVxlFont Expected;
    bool Changed;
  };
  // Source and target share no style bit, so the result shows for a flagged bit which of the two
  // fonts it came from.
  const TVxlFont target = Font(u"Calibri", 220, TVxlFontStyles::Italic);
  // A flagged style bit takes the state it has in the source, set or clear: the source is not
  // italic, so the italic flag removes italic from the target. The mask 0x1FF covers the styles
  // used here and replaces them all. The colour row is flagged, but both fonts have the default
  // colour, so nothing changes.
  const TCase cases[] = {
      // Bold only: italic stays as the target had it, strike-out is not taken.
      {"bold bit", {.Style = uint16_t(TVxlFontStyles::Bold)}, Font(u"Calibri", 220, TVxlFontStyles::Italic | TVxlFontStyles::Bold), true},
      {"italic bit", {.Style = uint16_t(TVxlFontStyles::Italic)}, Font(u"Calibri", 220, TVxlFontStyles::None), true},
      {"name and size", {.Name = true, .Size = true}, Font(u"Arial", 240, TVxlFontStyles::Italic), true},
      {"every style bit", {.Style = 0x1FF}, Font(u"Calibri", 220, TVxlFontStyles::Bold | TVxlFontStyles::StrikeOut), true},
      // The active flag alone copies nothing: it is the caller's business.
      {"active only", {.Active = true}, target, false},
      {"colour, equal already", {.Color = true}, target, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVxlFont changed = target;
    // The return value tells whether the target changed, not whether the mask had flags: the
    // colour row has a flag and still gives false.
    EXPECT_EQ(ApplyFontMasked(c.Mask, changed, source), c.Changed);
    EXPECT_EQ(changed, c.Expected);
  }
}

// Being active and being empty are independent: Active says that a mask is in use, emptiness looks
// at the flags for parts.
TEST(ApplyMasks, MasksAreEmptyWithoutPartFlagsWhateverTheirActiveFlag) {
  TVxlApplyFont font;
  FontApplyMaskSetActive(font);
  EXPECT_TRUE(FontApplyMaskIsActive(font));
  EXPECT_TRUE(FontApplyMaskIsEmpty(font));
  font.Style = uint16_t(TVxlFontStyles::Shadow);
  EXPECT_FALSE(FontApplyMaskIsEmpty(font));
  FontApplyMaskSetInactive(font);  // clears every flag
  EXPECT_TRUE(FontApplyMaskIsInactive(font));
  EXPECT_TRUE(FontApplyMaskIsEmpty(font));

  TVxlApplyFormat format;
  // The active flag of a nested mask is no part flag either, so the format mask still counts as
  // empty.
  format.Font.Active = true;
  EXPECT_TRUE(FormatApplyMaskIsEmpty(format, true));
  format.Borders.Top = true;
  EXPECT_FALSE(FormatApplyMaskIsEmpty(format, true));
  // This variant leaves the borders out, so Top alone does not fill the mask; the prefix flag set
  // next does.
  EXPECT_TRUE(FormatApplyMaskIsEmptyNoBorders(format));
  format.Lotus123Prefix = true;
  EXPECT_FALSE(FormatApplyMaskIsEmptyNoBorders(format));
  // A fresh mask drops the border and prefix flags, so the answer below depends on the gradient
  // flag alone.
  format = TVxlApplyFormat();
  format.FillPattern.Gradient = true;
  EXPECT_FALSE(FormatApplyMaskIsEmptyNoBorders(format));

  TVxlApplyBorders borders;
  BordersApplyMaskSetActive(borders);
  EXPECT_TRUE(BordersApplyMaskIsEmpty(borders));
  BordersApplyMaskSetAll(borders, true);
  EXPECT_TRUE(borders.Active && borders.Left && borders.Diagonal && borders.DiagonalDirection);
  // Clears the sides but leaves Active on, unlike FontApplyMaskSetInactive, which clears that flag
  // too.
  BordersApplyMaskSetAll(borders, false);
  EXPECT_TRUE(BordersApplyMaskIsEmpty(borders));
  EXPECT_TRUE(BordersApplyMaskIsActive(borders));
}

TEST(ApplyMasks, BordersAndFillsCopyWholeSidesAndGradients) {
  TVxlBorders source;
  source.Top = {TVxlBorderStyle::Thick, TExcelColor::FromArgb(0xFFFF0000)};
  source.Left = {TVxlBorderStyle::Thin, TExcelColor::FromArgb(0xFF00FF00)};
  TVxlBorders target;
  TVxlApplyBorders sides{.Top = true};
  // One flag moves a whole side, its style together with its colour.
  EXPECT_TRUE(ApplyBordersMasked(sides, target, source));
  EXPECT_EQ(target.Top, source.Top);
  // The source has a left side as well, but without its flag the target keeps the default one.
  EXPECT_EQ(target.Left, TVxlOneBorder());
  EXPECT_FALSE(ApplyBordersMasked(sides, target, source));  // nothing differs any more

  TVxlFillPattern gradientFill;
  const TExcelLinearGradient gradient({}, 45);
  gradientFill.SetGradient(&gradient);
  TVxlFillPattern solid;
  solid.Pattern = TVxlPatternStyle::Solid;
  solid.FgColor = TExcelColor::FromArgb(0xFF0000FF);
  TVxlFillPattern fill = solid;
  // The gradient flag also brings the pattern along: the fill was solid and has to become a
  // gradient fill to show the gradient.
  EXPECT_TRUE(ApplyFillMasked({.Gradient = true}, fill, gradientFill));
  EXPECT_EQ(fill.Pattern, TVxlPatternStyle::Gradient);
  ASSERT_NE(fill.GetGradient(), nullptr);
  EXPECT_NE(fill.GetGradient(), gradientFill.GetGradient());  // a copy
  // The two fills hold separate gradient objects by now, so a false result shows that gradients
  // are compared by content and not by address.
  EXPECT_FALSE(ApplyFillMasked({.Gradient = true}, fill, gradientFill));
  // Two fills without gradients count as equal; the colour is copied on its own.
  TVxlFillPattern plain;
  EXPECT_FALSE(ApplyFillMasked({.Gradient = true}, plain, solid));
  EXPECT_TRUE(ApplyFillMasked({.FgColor = true}, plain, solid));
  EXPECT_EQ(plain.FgColor, solid.FgColor);
  // The pattern had no flag, so the colour arrives without making the fill solid.
  EXPECT_NE(plain.Pattern, TVxlPatternStyle::Solid);
}

TEST(ApplyMasks, AFormatMaskCopiesItsPartsAndTreatsAnEmptyParentAsNormal) {
  TVxlFormat source;
  source.Format = u"0.00%";
  source.WrapText = true;
  source.Rotation = 90;
  source.Lotus123Prefix = true;
  source.Font = Font(u"Arial", 200, TVxlFontStyles::Bold);
  TVxlFormat target;
  target.Parent = u"Normal";
  target.Font = Font(u"Calibri", 220, TVxlFontStyles::None);

  // A parent-style flag from an empty parent name onto "Normal" with equal linked parts: nothing.
  TVxlApplyFormat parent;
  parent.ParentStyle = true;
  // The parent checks work on a copy, so target still has its first state for the mask tested
  // further down.
  TVxlFormat unchanged = target;
  EXPECT_FALSE(ApplyFormatMasked(parent, unchanged, source));
  EXPECT_EQ(unchanged.Parent, u"Normal");
  // Different linked parts are taken with the name.
  source.LinkedStyle.Font = true;
  // The source has an empty parent name, which alone counted as equal to "Normal". The differing
  // Font link now makes the whole parent part differ, so the name is overwritten with the empty
  // one too.
  EXPECT_TRUE(ApplyFormatMasked(parent, unchanged, source));
  EXPECT_EQ(unchanged.Parent, u"");
  EXPECT_TRUE(unchanged.LinkedStyle.Font);

  TVxlApplyFormat mask;
  mask.NumberFormat = mask.Rotation = mask.Lotus123Prefix = true;
  // The font mask is nested in the format mask: bold is taken from the Arial font while name and
  // size stay Calibri and 220.
  mask.Font.Style = uint16_t(TVxlFontStyles::Bold);
  EXPECT_TRUE(ApplyFormatMasked(mask, target, source));
  EXPECT_EQ(target.Format, u"0.00%");
  EXPECT_EQ(target.Rotation, 90);
  EXPECT_TRUE(target.Lotus123Prefix);
  EXPECT_FALSE(target.WrapText);  // not in the mask
  EXPECT_EQ(target.Font, Font(u"Calibri", 220, TVxlFontStyles::Bold));
  // With the flagged parts now equal, a second pass has nothing to copy and reports no change.
  EXPECT_FALSE(ApplyFormatMasked(mask, target, source));
}

}  // namespace
}  // namespace Vexilo
