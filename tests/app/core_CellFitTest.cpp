// What a grid cell shows in its width: texts whole (the painting cuts them), numbers in the general
// format rounded to what fits, other numbers and dates as "#" filling the cell.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "RealWorkbooks.h"
#include "TempFolder.h"
#include "core/CellFit.h"
#include "core/XlsWorkbook.h"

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
  // A fill character repeats where it stands until the text fills the width; a text that does not
  // fit still shows "#".
  const struct {
    TCellDisplay cell;
    int32_t characters;
    const char16_t* shown;
  } fills[] = {
      {{u" $ 1,234.50 ", K::FormattedNumber, 1234.5, u'.', 2}, 16, u" $     1,234.50 "},
      {{u" $ 1,234.50 ", K::FormattedNumber, 1234.5, u'.', 2}, 12, u" $ 1,234.50 "},
      {{u" $ 1,234.50 ", K::FormattedNumber, 1234.5, u'.', 2}, 11, u"###########"},
      {{u"-x5", K::FormattedNumber, -5, u'.', 1}, 6, u"-xxxx5"},
      {{u"5-", K::FormattedNumber, 5, u'.', 1}, 4, u"5---"},
      // A text fills as a number does; one too wide is left to the painting to cut.
      {{u"Total.", K::Text, 0, u'.', 5}, 9, u"Total...."},
      {{u"Total.", K::Text, 0, u'.', 5}, 4, u"Total."},
  };
  for (const auto& c : fills)
    EXPECT_EQ(FitCellText(c.cell, c.characters * 7 + 3, monospaced), c.shown)
        << Vexilo::ToUtf8(c.cell.Text) << " in " << c.characters << " characters";
  // In a proportional font: as many narrow spaces as the room left holds.
  const TTextWidth proportional = [](std::u16string_view text) {
    int32_t width = 0;
    for (char16_t c : text) width += c == u' ' ? 3 : 7;
    return width;
  };
  const TCellDisplay accounting{u" $ 12 ", K::FormattedNumber, 12, u'.', 2};
  EXPECT_EQ(FitCellText(accounting, 3 * 3 + 3 * 7, proportional), u" $ 12 ");
  EXPECT_EQ(FitCellText(accounting, 3 * 3 + 3 * 7 + 8, proportional), u" $   12 ");
  // The decimal separator of the settings the text was made with.
  EXPECT_EQ(FitCellText({u"12444,14286", K::GeneralNumber, 12444.142857, u','}, 8 * 7, monospaced), u"12444,14");
}

// The grid's cells of a workbook that another program wrote with the accounting format (built-in
// format 44, named by id alone), on a number and on a formula's result: the engine marks the fill
// character, and the cell repeats it to its width. A text's section fills alike, from a text cell and
// from a formula's text result. Fractions show their whole number as the code parts it.
TEST(CellFit, AccountingCellsOfAWorkbookFillTheirWidth) {
  TabrovikTest::TTempFolder folder;
  const std::string file = Vexilo::ToUtf8(folder.Text("accounting.xlsx"));
  const std::vector<std::string> made = TabrovikTest::PythonLines(
      "import sys, xlsxwriter\n"
      "w = xlsxwriter.Workbook(sys.argv[1]); s = w.add_worksheet(); f = w.add_format({'num_format': 44})\n"
      "s.write_number(0, 0, 1234.5, f); s.write_formula(1, 0, '=A1*2', f, 2469)\n"
      "s.write_number(2, 0, -5, w.add_format({'num_format': '0*-'}))\n"
      "t = w.add_format({'num_format': '@*.'})\n"
      "s.write_string(3, 0, 'Total', t); s.write_formula(4, 0, '=\"Sum\"', t, 'Sum')\n"
      "s.write_number(5, 0, 0.001, w.add_format({'num_format': '# ?/?'}))\n"
      "s.write_number(6, 0, 23.75, w.add_format({'num_format': '#-#/#'})); w.close()\n",
      file);
  ASSERT_TRUE(made.empty()) << made[0];
  TXlsWorkbook workbook;
  workbook.Open(folder.Text("accounting.xlsx"));
  const TTextWidth monospaced = [](std::u16string_view text) { return int32_t(text.size()) * 7; };
  const struct {
    int32_t Row;
    const char16_t* Text;
    int32_t FillAt;
    const char16_t* InSixteen;  // in a cell 16 characters wide
  } cases[] = {
      {1, u" $ 1,234.50 ", 2, u" $     1,234.50 "},
      {2, u" $ 2,469.00 ", 2, u" $     2,469.00 "},
      {3, u"-5-", 2, u"-5--------------"},
      {4, u"Total.", 5, u"Total..........."},
      {5, u"Sum.", 3, u"Sum............."},
      {6, u"0    ", -1, u"0    "},
      {7, u"23-3/4", -1, u"23-3/4"},
  };
  for (const auto& c : cases) {
    const TCellDisplay cell = workbook.GetCellDisplay(c.Row, 1);
    EXPECT_EQ(cell.Text, c.Text) << c.Row;
    EXPECT_EQ(cell.FillAt, c.FillAt) << c.Row;
    EXPECT_EQ(FitCellText(cell, 16 * 7, monospaced), c.InSixteen) << c.Row;
  }
}
