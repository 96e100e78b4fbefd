/*
 * Checks the worksheet functions that report on a value or a reference: its kind, its error, the
 * position of a cell. Before each test the fixture fills a few cells on two sheets, and the
 * formulas then run against that workbook, mostly as tables whose results are compared as text. B1
 * is never set, so it serves as the blank cell, in contrast to the empty text in A2.
 */
#include "FunctionCases.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

class InfoFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    // Stays first: it prepares formula text, which the ParseText call below works with.
    FunctionTest::SetUp();
    // Arguments are sheet, row, column, counted from 1, while EvaluateFormulaText takes a 0-based
    // cell.
    Book.SetValue(1, 2, 1, TCellValue::CreateString(u""));      // A2: an empty text
    Book.SetValue(1, 3, 1, TCellValue::CreateNumber(5));        // A3
    Book.SetValue(1, 4, 1, TCellValue::CreateString(u"text"));  // A4
    Book.SetValue(2, 7, 3, TCellValue::CreateNumber(42));       // Data!C7
    // With 5 in A3 this gives 10, the result the "contents" case expects, so the two change
    // together.
    Book.SetFormula(1, 5, 1, std::move(*ParseText(&Book, u"=A3*2")));  // A5
  }
};

TEST_F(InfoFunctions, TestsOfOneValue) {
  ExpectCases(Book, {
      {u"=ISBLANK(B1)", "TRUE"},
      {u"=ISBLANK(A2)", "FALSE"},  // an empty text is not blank
      {u"=ISNONTEXT(B1)", "TRUE"},
      {u"=ISNONTEXT(A4)", "FALSE"},
      {u"=ISTEXT(A4)", "TRUE"},
      {u"=ISERR(#N/A)", "FALSE"},
      {u"=ISERR(1/0)", "TRUE"},
      {u"=ISERROR(#N/A)", "TRUE"},
      {u"=ISNA(#N/A)", "TRUE"},
      {u"=ISNA(#REF!)", "FALSE"},
      {u"=ISNUMBER(A3)", "TRUE"},
      {u"=ISNUMBER(\"5\")", "FALSE"},
      {u"=ISLOGICAL(TRUE)", "TRUE"},
      {u"=ISLOGICAL(1)", "FALSE"},
      {u"=ERROR.TYPE(#DIV/0!)", "2"},
      {u"=ERROR.TYPE(#N/A)", "7"},
      {u"=ERROR.TYPE(5)", "#N/A"},
      {u"{=ISNUMBER({1,\"a\"})}", "{TRUE,FALSE}"},
      {u"=ISERROR({1,#N/A})", "{FALSE,TRUE}"},
      {u"=NA()", "#N/A"},
  });
}

TEST_F(InfoFunctions, TypesAndReferences) {
  ExpectCases(Book, {
      {u"=TYPE(B1)", "1"},
      {u"=TYPE(1)", "1"},
      {u"=TYPE(\"a\")", "2"},
      {u"=TYPE(TRUE)", "4"},
      {u"=TYPE(#REF!)", "16"},
      {u"=TYPE({1,2})", "64"},
      {u"=ISREF(A1)", "TRUE"},
      {u"=ISREF(A1:B2)", "TRUE"},
      {u"=ISREF(1)", "FALSE"},
      {u"=ISREF(Sheet1:Data!A1)", "FALSE"},  // across sheets
      {u"=ISREF(#REF!)", "FALSE"},
  });
}

TEST_F(InfoFunctions, CellTellsAboutTheTopLeftCell) {
  ExpectCases(Book, {
      {u"=CELL(\"row\",C7)", "7"},
      {u"=CELL(\"col\",C7)", "3"},
      {u"=CELL(\"ADDRESS\",C7)", "\"$C$7\""},
      {u"=CELL(\"address\",Data!C7)", "\"Data!$C$7\""},
      {u"=CELL(\"address\",B2:D4)", "\"$B$2\""},
      {u"=CELL(\"contents\",Data!C7)", "42"},
      {u"=CELL(\"contents\",A5)", "10"},  // a formula's value
      {u"=CELL(\"type\",A4)", "\"l\""},
      {u"=CELL(\"type\",A3)", "\"v\""},
      {u"=CELL(\"type\",B1)", "\"b\""},
      {u"=CELL(\"row\")", "#N/A"},
      {u"=CELL(\"color\",A1)", "#VALUE!"},
      {u"=CELL(\"\",A1)", "#VALUE!"},
      {u"=CELL(\"row\",Sheet1:Data!A1)", "#VALUE!"},
      {u"=CELL(\"row\",1)", "#N/A"},  // no reference
      {u"=CELL(#N/A,A1)", "#N/A"},
  });
}

TEST_F(InfoFunctions, CellAddressFollowsTheReferenceStyle) {
  // Set before evaluating, because the formula itself is written with R7C3. Each test gets its own
  // Book, so the style does not carry over.
  Book.ReferenceStyle = 1;
  const TFormulaValue value = EvaluateFormulaText(Book, u"=CELL(\"address\",R7C3)");
  // Ends the test on a result of another kind, before AsString reads it.
  ASSERT_TRUE(value.IsString()) << ResultText(value);
  EXPECT_EQ(ToUtf8(value.AsString()), "R7C3");
}

}  // namespace
