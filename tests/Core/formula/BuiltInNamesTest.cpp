/*
 * Checks how one-character codes and _xlnm texts convert into each other, which strings pass as
 * range names, and how a TXlsNamedRange becomes formula tokens. The name functions return their
 * result and report through a bool whether the name is built in. The range tests call
 * SetUpFormulaText, build a range from bounds or formula text, and compare the printed tokens from
 * ToTokens against a fake two-sheet workbook.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/formula/BuiltInNames.h"

using namespace Vexilo;

namespace {

TEST(BuiltInNames, OneCharacterCodesAndTheirTexts) {
  EXPECT_EQ(BuiltInNameToText(std::u16string(1, char16_t(6))), u"_xlnm.Print_Area");
  EXPECT_EQ(BuiltInNameToText(std::u16string(1, char16_t(13))), u"_xlnm._FilterDatabase");
  // A code without a text comes back unchanged, just as an ordinary name does.
  EXPECT_EQ(BuiltInNameToText(std::u16string(1, char16_t(14))), std::u16string(1, char16_t(14)));
  EXPECT_EQ(BuiltInNameToText(u"Rate"), u"Rate");
  bool builtIn = false;
  EXPECT_EQ(BuiltInNameFromText(u"_xlnm.Print_Titles", builtIn), std::u16string(1, char16_t(7)));
  EXPECT_TRUE(builtIn);
  EXPECT_EQ(BuiltInNameFromText(u"_xlnm.print_area", builtIn), u"_xlnm.print_area");  // case-sensitive
  EXPECT_FALSE(builtIn);
}

TEST(BuiltInNames, ValidRangeNames) {
  struct TCase {
    std::u16string Name;
    bool Valid;
  } cases[] = {
      {u"R", false},   {u"c", false},        {u"TRUE", false},     {u"false", false},  {u"A1", false},
      {u"XFD1048576", false},                {u"1abc", false},     {u".abc", false},   {u"a b", false},
      {u"a/b", false}, {u"a~b", false},      {u"", false},         {u"\u061Fa", false}, {u"a\u00A0b", false},
      {u"R1x", true},  {u"_abc", true},      {u"abc.def", true},   {u"\u00B5x", true},  {u"a1?", true},
      {std::u16string(254, u'a'), true},     {std::u16string(255, u'a'), false},
  };
  // Length is limited to 254 characters, and a name that reads as a cell, such as A1 or
  // XFD1048576, is refused, while R1x passes.
  for (const TCase& c : cases) {
    // Starts as true so that the check below proves the flag is written, even for a refused name.
    bool builtIn = true;
    EXPECT_EQ(IsValidRangeName(c.Name, builtIn), c.Valid) << ToUtf8(c.Name);
    EXPECT_FALSE(builtIn);
  }
  bool builtIn = false;
  EXPECT_TRUE(IsValidRangeName(std::u16string(1, char16_t(6)), builtIn));
  EXPECT_TRUE(builtIn);
}

}  // namespace

#include "Core/formula/XlsNamedRange.h"
#include "FormulaTextUtil.h"

namespace {

using namespace Vexilo::Testing;

TEST(XlsNamedRange, PlainRangesBecomeThreeDimensionalReferences) {
  SetUpFormulaText();
  TFakeWorkbook book({u"Sheet1", u"Sheet2"});
  // The bounds run top, left, bottom, right and count from 1 here, so 2,3 prints as $1,$2. Equal
  // corners give a single reference instead of an area.
  const TXlsNamedRange cell = TXlsNamedRange::CreateWithOptions(u"Cell", 2, 0, 0, 2, 3, 2, 3, u"");
  const std::string sheet2 = std::to_string(book.GetLocalRef(2));
  EXPECT_EQ(Rpn(*TXlsNamedRange::ToTokens(cell, book, 1)), "ref3d[" + sheet2 + "]:$1,$2");
  const TXlsNamedRange area = TXlsNamedRange::CreateWithOptions(u"Area", 2, 0, 0, 2, 3, 5, 3, u"");
  EXPECT_EQ(Rpn(*TXlsNamedRange::ToTokens(area, book, 1)), "area3d[" + sheet2 + "]:$1,$2:$4,$2");
  TXlsNamedRange zeroBased = area.ToZeroBased();  // the bounds only: the sheet is counted from 0 too
  zeroBased.SheetIndex = 1;
  EXPECT_EQ(Rpn(*TXlsNamedRange::ToTokens(zeroBased, book, 0)), "area3d[" + sheet2 + "]:$1,$2:$4,$2");
}

TEST(XlsNamedRange, FormulasBindPlainReferencesToTheNamesSheet) {
  SetUpFormulaText();
  TFakeWorkbook book({u"Sheet1", u"Sheet2"});
  const std::string sheet1 = std::to_string(book.GetLocalRef(1)), sheet2 = std::to_string(book.GetLocalRef(2));
  EXPECT_EQ(Rpn(*TXlsNamedRange::ToTokens(TXlsNamedRange::CreateFromFormula(u"N", 2, 0, u" =A1*2 "), book, 1)),
            "ref3d[" + sheet2 + "]:0,0 2 *");
  // Sheet 0 names no sheet when counting from 1, and the reference then binds to the first sheet.
  EXPECT_EQ(Rpn(*TXlsNamedRange::ToTokens(TXlsNamedRange::CreateFromFormula(u"N", 0, 0, u"=A1"), book, 1)),
            "ref3d[" + sheet1 + "]:0,0");
  // Blank text gives an empty token list, whereas the unclosed parenthesis below throws.
  EXPECT_EQ(TXlsNamedRange::ToTokens(TXlsNamedRange::CreateFromFormula(u"N", 0, 0, u"   "), book, 1)->Count(), 0);
  EXPECT_THROW(TXlsNamedRange::ToTokens(TXlsNamedRange::CreateFromFormula(u"N", 0, 0, u"=(1"), book, 1),
               EVexiloCoreException);
  EXPECT_TRUE(TXlsNamedRange().IsEmptyRange());
  EXPECT_TRUE(TXlsNamedRange::CreateFromFormula(u"N", 0, 0, u"=1").HasRange());
}

}  // namespace
