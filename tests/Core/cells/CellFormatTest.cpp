/*
 * Checks the value types that describe how a cell looks: fonts, borders, fills, gradients,
 * linked-style flags and conditional formats. Most tests pin equality together with the hash,
 * since values that differ only in ignored fields or by a tiny rounding must compare equal and
 * hash alike. Others check that copies are independent, that gradient positions stay within 0 to
 * 1, and that indexed colours survive a move to another palette. Small helpers build the fills and
 * gradient stops that the tests compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "Core/cells/ConditionalFormatDef.h"
#include "Core/cells/ExcelGradient.h"
#include "Core/cells/FakeColorContext.h"
#include "Core/cells/VxlFormat.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {

// Sets the fields directly, which allows a fill with the Gradient pattern but no gradient object;
// the equality test needs that state.
TVxlFillPattern Fill(TVxlPatternStyle pattern, TExcelColor fg, TExcelColor bg) {
  TVxlFillPattern fill;
  fill.Pattern = pattern;
  fill.FgColor = fg;
  fill.BgColor = bg;
  return fill;
}

// The second position is a parameter so that a test can shift it by less than the comparison
// tolerance.
TGradientStops TwoStops(double second = 1) {
  return {TGradientStop::Create(TExcelColor::FromArgb(0xFFFF0000), 0),
          TGradientStop::Create(TExcelColor::FromTheme(4), second)};
}

// Equal values must hash alike: the workbook de-duplicates fills and borders by hash.
template <class T>
void ExpectEqualAndSameHash(const T& a, const T& b, const char* what) {
  EXPECT_TRUE(a == b) << what;
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode()) << what;
}

}  // namespace

TEST(VxlFormat, DefaultFormatIsCalibri11InTheMinorScheme) {
  TVxlFormat format;
  // Starting from a cleared format shows that the values below come from InitDefault.
  format.Clear();
  EXPECT_TRUE(format.IsEmpty());
  format.InitDefault();
  EXPECT_TRUE(format.IsSet());
  EXPECT_EQ(format.Font.Name, u"Calibri");
  // The size is held in twentieths of a point: 220 / 20 is 11.
  EXPECT_EQ(format.Font.Size20, 220);
  EXPECT_EQ(format.Font.Scheme, TFontScheme::Minor);
  EXPECT_EQ(format.Font.Family, 2);
  EXPECT_EQ(format.Font.Color.Theme(), 1);
  EXPECT_EQ(format.FillPattern.Pattern, TVxlPatternStyle::None);
  EXPECT_TRUE(format.Borders.IsSet());
  EXPECT_EQ(format.VAlignment, TVVxlAlignment::Bottom);
  EXPECT_TRUE(format.Locked);
  EXPECT_TRUE(format.LinkedStyle.AutomaticChoice && format.LinkedStyle.Protection);
  EXPECT_EQ(format.ParentStyleName(), u"Normal");
  format.Parent = u"Heading 1";
  EXPECT_EQ(format.ParentStyleName(), u"Heading 1");
}

TEST(VxlFormat, BlankFontFormatIsEmptyUntilSomethingIsSet) {
  TVxlFormat format;
  format.InitBlankFont();
  // A size of -1 and a missing name mark the font as not given. IsEmpty has to accept them as
  // empty, although -1 is not 0.
  EXPECT_EQ(format.Font.Size20, -1);
  EXPECT_TRUE(format.Font.HasNoName());
  EXPECT_TRUE(format.IsEmpty());
  format.Format = u"0.00";
  EXPECT_FALSE(format.IsEmpty());
}

TEST(VxlFormat, CopyClonesTheGradientAndRemapCoversEveryColour) {
  TVxlFormat format;
  format.InitDefault();
  auto gradient = TExcelLinearGradient::CreateIntf(TwoStops(), 90);
  format.FillPattern.SetGradient(gradient.get());
  // The copy must own its gradient. If both shared one, cutting the copy to a single stop below
  // would change the original, which has to keep two.
  TVxlFormat copy = format.Copy();
  ASSERT_NE(copy.FillPattern.GetGradient(), format.FillPattern.GetGradient());
  EXPECT_TRUE(copy.FillPattern == format.FillPattern);
  copy.FillPattern.GetGradient()->SetStopCount(1);
  EXPECT_EQ(format.FillPattern.GetGradient()->GetStops().size(), 2u);
  EXPECT_FALSE(copy.FillPattern == format.FillPattern);

  Testing::FakeColorContext source, target;
  // Array entry 9 is colour index 10, as indexes count from 1. Changing it in the target alone
  // makes the same index mean another colour there, so the index can't be carried over and has to
  // become RGB.
  target.palette[9] = TUIColor::Create(0xFF010101);
  TVxlFormat indexed;
  indexed.InitDefault();
  indexed.Font.Color = indexed.FillPattern.FgColor = indexed.FillPattern.BgColor = TExcelColor::FromIndex(10);
  indexed.Borders.SetAllSides(TVxlBorderStyle::Thin, TExcelColor::FromIndex(10));
  // SetAllSides leaves the diagonal out, so it is set apart.
  indexed.Borders.Diagonal = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromIndex(10));
  indexed.RemapColors(&source, &target);
  // A colour added to the format must be added to this list too, or a remap that skips it goes
  // unnoticed.
  for (const TExcelColor* c : {&indexed.Font.Color, &indexed.FillPattern.FgColor, &indexed.FillPattern.BgColor,
                               &indexed.Borders.Left.Color, &indexed.Borders.Right.Color, &indexed.Borders.Top.Color,
                               &indexed.Borders.Bottom.Color, &indexed.Borders.Diagonal.Color}) {
    EXPECT_EQ(c->Kind, TColorType::RGB);
  }
}

TEST(VxlFont, EqualityIsFieldByFieldAndCaseSensitive) {
  const TVxlFont arial = TVxlFont::InitArial();
  TVxlFont lower = arial;
  lower.Name = u"arial";
  EXPECT_FALSE(arial == lower);
  TVxlFont bold = arial;
  bold.Style = bold.Style | TVxlFontStyles::Bold;
  EXPECT_FALSE(arial == bold);
  TVxlFont tinted = arial;
  // A tint of 1e-9 falls within the tolerance of equality, so the hash must not depend on the raw
  // tint, or equal fonts would hash apart.
  tinted.Color = TExcelColor::CreateCore(TColorType::Automatic, 0, -1, 0, 0, 1e-9);
  ExpectEqualAndSameHash(arial, tinted, "tint within tolerance");
  EXPECT_TRUE(TVxlFont::InitEmpty().HasNoName());
  EXPECT_EQ(TVxlFont::InitEmpty().Size20, -1);
  TVxlFont cleared = arial;
  cleared.Clear();
  // Clear leaves a size of 0, whereas InitEmpty uses -1, so the two kinds of blank font are not
  // interchangeable.
  EXPECT_EQ(cleared.Size20, 0);
  EXPECT_TRUE(HasStyle(bold.Style, TVxlFontStyles::Bold));
  EXPECT_FALSE(HasStyle(WithStyle(bold.Style, TVxlFontStyles::Bold, false), TVxlFontStyles::Bold));
}

TEST(LinkedStyle, PartsIgnoreTheAutomaticChoice) {
  TLinkedStyle a, b;
  a.InitAllLinked();
  b.InitAllLinked();
  b.AutomaticChoice = false;
  EXPECT_TRUE(a.SamePartsAs(b));
  EXPECT_FALSE(a == b);
  TLinkedStyle c;
  // Only the part flags are taken over: the automatic choice is on in a and stays off in c.
  c.CopyParts(a);
  EXPECT_FALSE(c.AutomaticChoice);
  EXPECT_TRUE(c.Fill);
  // Unequal values may share a hash in general; this pins that the automatic choice enters it.
  EXPECT_NE(a.GetHashCode(), b.GetHashCode());
}

TEST(VxlBorders, EqualBordersHashAlikeAndTheMarkerDoesNotCount) {
  // Without a line the colour can't be seen, so both equality and hash skip it. Once the style is
  // Thin, the same two colours make the borders differ.
  TVxlOneBorder red = TVxlOneBorder::Create(TVxlBorderStyle::None, TExcelColor::FromArgb(0xFFFF0000));
  TVxlOneBorder blue = TVxlOneBorder::Create(TVxlBorderStyle::None, TExcelColor::FromArgb(0xFF0000FF));
  ExpectEqualAndSameHash(red, blue, "no line, different colours");
  red.Style = blue.Style = TVxlBorderStyle::Thin;
  EXPECT_FALSE(red == blue);

  TVxlBorders set, cleared;
  // InitDefault sets the marker that IsEmpty reads. Equality and hash leave it out, so these two
  // compare equal although IsEmpty tells them apart.
  set.InitDefault();
  EXPECT_FALSE(set.IsEmpty());
  EXPECT_TRUE(cleared.IsEmpty());
  ExpectEqualAndSameHash(set, cleared, "marker ignored");
  TVxlBorders thick = set.Copy();
  thick.SetAllSides(TVxlBorderStyle::Thick, TExcelColor::FromTheme(2));
  EXPECT_FALSE(thick == set);
  EXPECT_EQ(thick.Diagonal.Style, TVxlBorderStyle::None);
  TVxlBorders other = thick;
  other.DiagonalStyle = TVxlDiagonalBorder::Both;
  EXPECT_FALSE(other == thick);
  // The comparer has to agree with the type's own equality and hash, as a hash container relies on
  // both.
  TBorderEqualityComparer comparer;
  EXPECT_TRUE(comparer.Equals(thick, thick.Copy()));
  EXPECT_EQ(comparer.GetHashCode(thick), thick.GetHashCode());
}

// Which colours count depends on the pattern: neither for None, the foreground for Solid, both for
// a hatch such as Gray16. A Gradient fill looks at its gradient object instead, so two without one
// are equal whatever their colours.
TEST(VxlFillPattern, EqualityFollowsThePatternAndHashesAgree) {
  const TExcelColor red = TExcelColor::FromArgb(0xFFFF0000);
  const TExcelColor green = TExcelColor::FromArgb(0xFF00FF00);
  const TExcelColor blue = TExcelColor::FromArgb(0xFF0000FF);
  struct Case { const char* name; TVxlFillPattern a, b; bool equal; };
  const Case cases[] = {
      {"none ignores colours", Fill(TVxlPatternStyle::None, red, green), Fill(TVxlPatternStyle::None, blue, blue), true},
      {"solid ignores background", Fill(TVxlPatternStyle::Solid, red, green), Fill(TVxlPatternStyle::Solid, red, blue), true},
      {"solid compares foreground", Fill(TVxlPatternStyle::Solid, red, green), Fill(TVxlPatternStyle::Solid, blue, green), false},
      {"hatch compares background", Fill(TVxlPatternStyle::Gray16, red, green), Fill(TVxlPatternStyle::Gray16, red, blue), false},
      {"hatch equal", Fill(TVxlPatternStyle::Gray16, red, green), Fill(TVxlPatternStyle::Gray16, red, green), true},
      {"patterns differ", Fill(TVxlPatternStyle::Solid, red, green), Fill(TVxlPatternStyle::Gray16, red, green), false},
      {"gradient without gradient", Fill(TVxlPatternStyle::Gradient, red, green), Fill(TVxlPatternStyle::Gradient, blue, blue), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    // Hashes are compared for equal pairs only, since unequal ones are allowed to collide.
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << c.name;
    }
  }
  TVxlFillPattern withGradient;
  withGradient.InitDefault();
  // The gradient passed in is a temporary that ends with this statement, so the fill has to keep
  // its own copy or share of it. Setting it also switches the pattern to Gradient.
  withGradient.SetGradient(TExcelLinearGradient::CreateIntf(TwoStops(), 0).get());
  EXPECT_EQ(withGradient.Pattern, TVxlPatternStyle::Gradient);
  EXPECT_FALSE(withGradient == Fill(TVxlPatternStyle::Gradient, red, red));
  // Removing the gradient leaves the pattern at Gradient, so code that handles this pattern must
  // expect a null gradient.
  withGradient.SetGradient(nullptr);
  EXPECT_EQ(withGradient.Pattern, TVxlPatternStyle::Gradient);
  EXPECT_EQ(withGradient.GetGradient(), nullptr);
  TPatternEqualityComparer comparer;
  EXPECT_EQ(comparer.GetHashCode(cases[0].a), cases[0].a.GetHashCode());
}

TEST(ExcelGradient, StopsAndSidesAreCheckedAndCompared) {
  EXPECT_NO_THROW(TGradientStop::Create(TExcelColor::Automatic(), 1.0));
  // Both this and the next call sit at the upper limit: 1.0 is allowed, and an excess of 1e-7 is
  // already refused.
  try {
    TGradientStop::Create(TExcelColor::Automatic(), 1.0000001);
    ADD_FAILURE() << "no error";
  } catch (const EVexiloCoreException& e) {
    // The try block is used instead of EXPECT_THROW to look into the error: its code, and the name
    // of the argument in its message.
    EXPECT_EQ(e.ErrorCode(), 5);
    EXPECT_NE(e.Message().find(u"\"Position\""), std::u16string::npos);
  }
  // Comparisons with NaN are false, so a check for below 0 or above 1 alone would let it pass.
  EXPECT_THROW(TGradientStop::Create(TExcelColor::Automatic(), std::nan("")), EVexiloCoreException);
  TGradientStop stop = TGradientStop::Create(TExcelColor::Automatic(), 0.5);
  EXPECT_THROW(stop.SetPosition(-0.1), EVexiloCoreException);
  // The refused position must not have been stored.
  EXPECT_DOUBLE_EQ(stop.Position, 0.5);
  // Positions 1e-13 apart count as equal, so the hash can't be taken from the exact number either.
  ExpectEqualAndSameHash(TGradientStop::Create(TExcelColor::FromTheme(3), 0.5),
                         TGradientStop::Create(TExcelColor::FromTheme(3), 0.5 + 1e-13), "close positions");

  try {
    // Both 2 and -1 are out of range, and only the first one met is reported.
    TExcelRectangularGradient::CreateIntf({}, 0.5, 2, -1, 0);
    ADD_FAILURE() << "no error";
  } catch (const EVexiloCoreException& e) {
    EXPECT_NE(e.Message().find(u"\"Left\""), std::u16string::npos);  // top passes, left is checked next
  }

  auto linear = TExcelLinearGradient::CreateIntf(TwoStops(), 45);
  auto rect = TExcelRectangularGradient::CreateIntf(TwoStops(), 0.5, 0.5, 0.5, 0.5);
  // Equality is asked from both sides, because each gradient class has to refuse the other kind by
  // itself.
  EXPECT_FALSE(linear->Equals(rect.get()));
  EXPECT_FALSE(rect->Equals(linear.get()));
  auto close = TExcelLinearGradient::CreateIntf(TwoStops(1 - 1e-13), 45);
  EXPECT_TRUE(linear->Equals(close.get()));
  EXPECT_EQ(linear->GetHashCode(), close->GetHashCode());
  EXPECT_FALSE(linear->Equals(TExcelLinearGradient::CreateIntf(TwoStops(), 46).get()));
  EXPECT_TRUE(TExcelLinearGradient::CreateEmptyIntf()->Equals(TExcelLinearGradient::CreateEmptyIntf().get()));
  EXPECT_FALSE(TExcelLinearGradient::CreateEmptyIntf()->Equals(linear.get()));
  auto cloned = rect->CloneGradient();
  EXPECT_TRUE(cloned->Equals(rect.get()));
  EXPECT_EQ(cloned->GetHashCode(), rect->GetHashCode());
  // The cast gives back the same object, not a copy.
  EXPECT_EQ(AsExcelGradient(cloned.get()), cloned.get());
  EXPECT_TRUE(GradientsEqual(nullptr, nullptr));
  EXPECT_FALSE(GradientsEqual(linear.get(), nullptr));
  // Asking for no stops still yields one.
  EXPECT_EQ(CopyGradientStops(TwoStops(), 0).size(), 1u);
}

TEST(ConditionalFormatDef, OnlyAppliedPartsCount) {
  TConditionalFormatDefStandard a, b;
  // Size and colour are set while their apply flags stay off, so neither equality nor hash may see
  // the difference.
  b.Size20 = 400;
  b.FontColor = TExcelColor::FromArgb(0xFFFF0000);
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.HasAnyFormat());

  // One applied style brings the font style into the comparison. Adding Bold to b then makes the
  // two differ, though no flag for bold was set here.
  a.ApplyStrikeOut = b.ApplyStrikeOut = true;
  a.FontStyle = b.FontStyle = TVxlFontStyles::StrikeOut;
  EXPECT_TRUE(a.Equals(&b));
  b.FontStyle = TVxlFontStyles::StrikeOut | TVxlFontStyles::Bold;  // the set is compared whole
  EXPECT_FALSE(a.Equals(&b));

  TConditionalFormatDefStandard c;
  // The flag alone makes this a border format, even before a border is given.
  c.ApplyTopBorder = true;
  EXPECT_TRUE(c.HasAnyFormat());
  EXPECT_TRUE(c.HasBorderFormat());
  EXPECT_FALSE(c.HasFillFormat());
  c.TopBorder = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromTheme(1));
  // The clone must carry the apply flags as well as the values, or it would not equal its source.
  auto copy = c.Clone();
  EXPECT_TRUE(copy->Equals(&c));
  EXPECT_EQ(copy->GetHashCode(), c.GetHashCode());
  EXPECT_NE(AsConditionalFormatDefStandard(copy.get()), nullptr);
  // Null passes through the cast as null, and Equals below answers false for it.
  EXPECT_EQ(AsConditionalFormatDefStandard(nullptr), nullptr);
  EXPECT_FALSE(c.Equals(nullptr));
}
