#include "FunctionCases.h"
#include "GnumericCheck.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

// A1:E5 hold 10 x row + column (A1 11, C3 33); Data!A1:B2 hold 1 to 4.
class ReferenceFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    for (int32_t r = 1; r <= 5; ++r) {
      for (int32_t c = 1; c <= 5; ++c) Book.SetValue(1, r, c, TCellValue::CreateNumber(10 * r + c));
    }
    for (int32_t i = 0; i < 4; ++i) Book.SetValue(2, 1 + i / 2, 1 + i % 2, TCellValue::CreateNumber(i + 1));
  }

  // The formula evaluated in the 0-based cell (row, col), as an array formula over rows x cols
  // cells when those are given.
  std::string At(const char16_t* formula, int32_t row, int32_t col, int32_t rows = 0, int32_t cols = 0) {
    auto tokens = ParseText(&Book, formula);
    TWorkbookInfo info(&Book, 1, row, col, rows, cols, 0, 0, rows > 0);
    TCalcState state;
    TFormulaValue result;
    tokens->Evaluate(info, state, 0, result);
    return ResultText(result);
  }
};

TEST_F(ReferenceFunctions, RowColumnRowsColumnsAreas) {
  EXPECT_EQ(At(u"=ROW()", 4, 2), "5");
  EXPECT_EQ(At(u"=COLUMN()", 4, 2), "3");
  EXPECT_EQ(At(u"=ROW()", 4, 0, 3, 1), "{5;6;7}");
  EXPECT_EQ(At(u"=COLUMN()", 0, 1, 1, 2), "{2,3}");
  EXPECT_EQ(At(u"=COLUMN(B1:D1)", 0, 0, 1, 3), "{2,3,4}");
  EXPECT_EQ(At(u"=ROW(A7)", 0, 0, 2, 2), "7");
  ExpectCases(Book, {
      {u"=COLUMN(B1:D1)", "2"},
      {u"=ROW(C3:D9)", "3"},
      {u"=ROW(5)", "#N/A"},
      {u"=ROW(#DIV/0!)", "#DIV/0!"},
      {u"=ROW((A1,B2))", "#REF!"},
      {u"=ROWS(A1:C5)", "5"},
      {u"=ROWS(Data!A1:C500)", "500"},     // the whole reference, used rows or not
      {u"=COLUMNS(A:C)", "3"},
      {u"=ROWS({1,2;3,4;5,6})", "3"},
      {u"=COLUMNS({1,2;3,4;5,6})", "2"},
      {u"=COLUMNS(7)", "1"},
      {u"=ROWS(\"x\")", "#REF!"},
      {u"=ROWS(Sheet1:Data!A1:B2)", "#REF!"},
      {u"=AREAS((A1:B2,C3,D4:E5))", "3"},
      {u"=AREAS(C3)", "1"},
      {u"=AREAS(7)", "#N/A"},
  });
}

TEST_F(ReferenceFunctions, Offset) {
  ExpectCases(Book, {
      {u"=OFFSET(C3,-1,-1)", "22"},
      {u"=SUM(OFFSET(C3,0,0,1,-2))", "65"},      // B3:C3
      {u"=COLUMN(OFFSET(C3,0,0,1,-2))", "2"},
      {u"=COLUMNS(OFFSET(C3,0,0,1,-2))", "2"},
      {u"=ROWS(OFFSET(C3,0,0,-3,1))", "3"},      // C1:C3
      {u"=SUM(OFFSET(A1,1,1,2,2))", "110"},      // B2:C3
      {u"=SUM(OFFSET(A1:B2,3,3))", "198"},       // D4:E5, the size kept
      {u"=SUM(OFFSET(A1,,,2))", "32"},           // left-out offsets are 0
      {u"=SUM(OFFSET(A1,{1,2},0))", "21"},       // an array offset counts as its first element
      {u"=OFFSET(A1,-1,0)", "#REF!"},
      {u"=OFFSET(A1,0,0,0)", "#REF!"},
      {u"=OFFSET(A1,0,16384)", "#REF!"},
      {u"=OFFSET(A1,\"x\",0)", "#VALUE!"},
      {u"=OFFSET(5,0,0)", "#N/A"},
      {u"=OFFSET(A1,#NUM!,0)", "#NUM!"},
      {u"=SUM(OFFSET(C3,-1,-1):C3)", "110"},    // a reference for the range operator
  });
  EXPECT_EQ(At(u"=OFFSET(A1:B2,1,1)", 0, 0, 2, 2), "{22,23;32,33}");
}

TEST_F(ReferenceFunctions, Index) {
  ExpectCases(Book, {
      {u"=INDEX(A1:C3,2,3)", "23"},
      {u"=SUM(INDEX(A1:C3,0,2))", "66"},         // B1:B3
      {u"=SUM(INDEX(A1:C3,2,0))", "66"},         // A2:C2
      {u"=SUM(INDEX(A1:C3,2,))", "66"},
      {u"=INDEX((A1:B2,D1:E2),1,1,2)", "14"},    // D1
      {u"=COLUMN(INDEX((A1:B2,D1:E2),1,1,2))", "4"},
      {u"=INDEX((A1:B2,D1:E2,A5),1,1,3)", "51"},
      {u"=INDEX((A1:B2,D1:E2),1,1,3)", "#REF!"},
      {u"=INDEX(A1:C3,1,1,0)", "#REF!"},
      {u"=INDEX(A1:C3,4,1)", "#REF!"},
      {u"=INDEX(A1:C3,2)", "#REF!"},
      {u"=INDEX(A1:A5,3)", "31"},
      {u"=INDEX(A1:C1,2)", "12"},
      {u"=INDEX(A1:C1,2,)", "#REF!"},            // a left-out column is 0: row 2 of one row
      {u"=INDEX(A1:C3,-1,1)", "#VALUE!"},
      {u"=INDEX(Sheet1:Data!A1:B2,1,1)", "#REF!"},
      {u"=SUM(B2:INDEX(A1:E5,3,3))", "110"},    // a reference for the range operator
      {u"=INDEX({1,2;3,4},2,1)", "3"},
      {u"=INDEX({1,2;3,4},2)", "{3,4}"},
      {u"=INDEX({1,2;3,4},1,1,2)", "#REF!"},
      {u"=INDEX({1,2;3,4},3,1)", "#REF!"},
      {u"=INDEX({1,2,3},2)", "2"},               // one row: the one index picks the column
      {u"=INDEX({1;2;3},2)", "2"},
  });
  EXPECT_EQ(At(u"=INDEX({1,2;3,4},0,0)", 0, 0, 2, 1), "{1;3}");
  EXPECT_EQ(At(u"=INDEX({1,2;3,4},0,2)", 0, 0, 2, 1), "{2;4}");
}

TEST_F(ReferenceFunctions, Indirect) {
  Book.AddName(u"Tbl", 0, std::move(*ParseText(&Book, u"=Sheet1!$A$1:$B$2")));
  Book.AddName(u"Local", 2, std::move(*ParseText(&Book, u"=Data!$B$2")));
  Book.AddName(u"Computed", 0, std::move(*ParseText(&Book, u"=1+1")));
  ExpectCases(Book, {
      {u"=INDIRECT(\"B2\")", "22"},
      {u"=INDIRECT(\"b\"&2)", "22"},
      {u"=INDIRECT(\"R2C3\",FALSE)", "23"},
      {u"=INDIRECT(\"R[1]C\",FALSE)", "21"},     // from A1: one row down
      {u"=INDIRECT(\"R[1]C[2]\",0)", "23"},
      {u"=SUM(INDIRECT(\"Data!A1:B2\"))", "10"},
      {u"=SUM(INDIRECT(\"'Data'!A:A\"))", "4"},
      {u"=ROWS(INDIRECT(\"A2:A4\"))", "3"},
      {u"=SUM(INDIRECT(\"Tbl\"))", "66"},
      {u"=INDIRECT(\"Data!Local\")", "4"},
      {u"=INDIRECT(\"Local\")", "#REF!"},        // a name of another sheet's scope
      {u"=INDIRECT(\"Computed\")", "#REF!"},     // no stored range
      {u"=INDIRECT(\"nothing here\")", "#REF!"},
      {u"=INDIRECT(\"B2\",\"maybe\")", "#VALUE!"},
      {u"=INDIRECT(#DIV/0!)", "#DIV/0!"},
      {u"=INDIRECT(5)", "#REF!"},
  });
}

TEST_F(ReferenceFunctions, Address) {
  ExpectCases(Book, {
      {u"=ADDRESS(1,1)", "\"$A$1\""},
      {u"=ADDRESS(1,1,4)", "\"A1\""},
      {u"=ADDRESS(1,1,2)", "\"A$1\""},
      {u"=ADDRESS(1,1,3)", "\"$A1\""},
      {u"=ADDRESS(2,3,4,FALSE)", "\"R[2]C[3]\""},
      {u"=ADDRESS(2,3,1,FALSE)", "\"R2C3\""},
      {u"=ADDRESS(2,3,,FALSE)", "\"R2C3\""},
      {u"=ADDRESS(1,16384,1,TRUE,\"My Sheet\")", "\"'My Sheet'!$XFD$1\""},
      {u"=ADDRESS(1048576,1,1,TRUE,\"Data\")", "\"Data!$A$1048576\""},
      {u"=ADDRESS(1,1,5)", "#VALUE!"},
      {u"=ADDRESS(0,1)", "#VALUE!"},
      {u"=ADDRESS(1,16385)", "#VALUE!"},
      {u"=ADDRESS(#N/A,1,#DIV/0!)", "#N/A"},  // the first error
      {u"=ADDRESS({1,2},1)", "{\"$A$1\",\"$A$2\"}"},
  });
}

TEST_F(ReferenceFunctions, ChooseAndTranspose) {
  ExpectCases(Book, {
      {u"=CHOOSE(2,10,20,30)", "20"},
      {u"=CHOOSE(2,1/0,20)", "20"},
      {u"=CHOOSE(1,1/0,20)", "#DIV/0!"},
      {u"=CHOOSE(4,10,20,30)", "#VALUE!"},
      {u"=CHOOSE(0,10)", "#VALUE!"},
      {u"=CHOOSE(NA(),10)", "#N/A"},           // the index's own error
      {u"=CHOOSE(#REF!,1)", "#REF!"},
      {u"=CHOOSE(-1,10)", "#VALUE!"},
      {u"=CHOOSE(2.9,10,20)", "20"},
      {u"=CHOOSE(\"2\",10,\"b\")", "\"b\""},
      {u"=CHOOSE({1,2},10,20)", "{10,20}"},
      {u"=CHOOSE({1,3},10,20)", "{10,#VALUE!}"},
      {u"=CHOOSE(2,1,)", "<empty>"},
      {u"=SUM(CHOOSE(2,A1:A3,B1:B3))", "66"},      // the chosen range, summed
      {u"=ROWS(CHOOSE(2,A1:A3,B1:B5))", "5"},
      {u"=SUM(B1:CHOOSE(2,A1,C3))", "135"},        // a reference for the range operator: B1:C3
      {u"=VLOOKUP(14,CHOOSE(2,A1:B5,D1:E5),2,FALSE)", "15"},
      {u"=CHOOSE(2,A1:A3,B1:B3)", "12"},           // a plain formula in row 1: B1 by intersection
      {u"=TRANSPOSE({1,2,3})", "{1;2;3}"},
      {u"=TRANSPOSE({7})", "7"},
      {u"=TRANSPOSE(A1:B2)", "#VALUE!"},        // a range outside an array formula
      {u"=TRANSPOSE((A1,B2))", "#VALUE!"},
  });
  EXPECT_EQ(At(u"=TRANSPOSE(A1:B3)", 0, 0, 2, 3), "{11,21,31;12,22,32}");
  EXPECT_EQ(At(u"=TRANSPOSE(Sheet1:Data!A1:B2)", 0, 0, 2, 2), "#REF!");
  // The left lookup: CHOOSE builds a table of two columns in array evaluation.
  EXPECT_EQ(At(u"=VLOOKUP(31,CHOOSE({1,2},A1:A5,B1:B5),2,FALSE)", 0, 0, 1, 1), "32");
}

using OneCellTranspose = FunctionTest;

TEST_F(OneCellTranspose, OutsideAnArrayFormulaIsTheCellsValue) {
  // A1 7, A2 #N/A, A3 the text x.
  ExpectCasesWithGnumeric(Book,
                          {{1, 1, TCellValue::CreateNumber(7)},
                           {2, 1, TCellValue::CreateError(kErrorNA)},
                           {3, 1, TCellValue::CreateString(u"x")}},
                          {
                              {u"=TRANSPOSE(A1)", "7"},
                              {u"=TRANSPOSE(A2)", "#N/A"},
                              {u"=TRANSPOSE(A3)", "\"x\""},
                              {u"=TRANSPOSE(A1)+1", "8"},
                              {u"{=TRANSPOSE(A1)}", "7"},
                          });
}

}  // namespace
