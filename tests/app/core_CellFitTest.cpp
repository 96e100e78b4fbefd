// What a grid cell shows in its width: texts whole (the painting cuts them), numbers in the general
// format rounded to what fits, other numbers and dates as "#" filling the cell.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "core/CellFit.h"

using namespace Tabrovik;

TEST(CellFit, NumbersAndDatesThatDoNotFitAreNeverShownCut) {
  // Seven pixels a character, as a plain monospaced font.
  const TTextWidth monospaced = [](std::u16string_view text) { return int32_t(text.size()) * 7; };
  using K = TCellTextKind;
  const struct {
    TCellDisplay cell;
    int32_t characters;  // the width the text may take, in characters
    const char16_t* shown;
  } cases[] = {
      {{u"Kringel ja kohv", K::Text, 0}, 4, u"Kringel ja kohv"},
      {{u"12444.14286", K::GeneralNumber, 12444.142857}, 11, u"12444.14286"},
      {{u"12444.14286", K::GeneralNumber, 12444.142857}, 9, u"12444.143"},
      {{u"12444.14286", K::GeneralNumber, 12444.142857}, 5, u"12444"},
      {{u"-12444.14286", K::GeneralNumber, -12444.142857}, 8, u"-12444.1"},
      {{u"123456789", K::GeneralNumber, 123456789}, 5, u"1E+08"},
      {{u"0.333333333", K::GeneralNumber, 1.0 / 3}, 4, u"0.33"},
      {{u"123456789", K::GeneralNumber, 123456789}, 3, u"###"},
      {{u"2009-07-06", K::FormattedNumber, 40000}, 9, u"#########"},
      {{u"2009-07-06", K::FormattedNumber, 40000}, 10, u"2009-07-06"},
      {{u"15/12/2006 16:00", K::FormattedNumber, 39066.67}, 15, u"###############"},
      {{u"12,444.14", K::FormattedNumber, 12444.142857}, 2, u"##"},
      {{u"12,444.14", K::FormattedNumber, 12444.142857}, 0, u"#"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitCellText(c.cell, c.characters * 7 + 3, monospaced), c.shown)
        << Vexilo::ToUtf8(c.cell.Text) << " in " << c.characters << " characters";
  // The decimal separator of the settings the text was made with.
  EXPECT_EQ(FitCellText({u"12444,14286", K::GeneralNumber, 12444.142857, u','}, 8 * 7, monospaced), u"12444,14");
}
