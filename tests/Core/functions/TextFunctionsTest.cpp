/*
 * Runs tables of formulas against the test workbook and compares each result, written out as text,
 * with the expected one: strings keep their quotes, arrays use commas between columns and
 * semicolons between rows, and errors stand bare. The cases cover IF and the functions that cut,
 * search, clean, join and build texts. Where a formula reads cells, the test fills them before it
 * hands its table to ExpectCases.
 */
#include "FunctionCases.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using TextFunctions = FunctionTest;

TEST_F(TextFunctions, IfEvaluatesOnlyTheChosenBranch) {
  // Row comes before column, so these fill C1:C3. The array formula over C1:C3>0 then sees FALSE,
  // TRUE, TRUE and must give {0;1;1}.
  Book.SetValue(1, 1, 3, TCellValue::CreateNumber(-1));
  Book.SetValue(1, 2, 3, TCellValue::CreateNumber(2));
  Book.SetValue(1, 3, 3, TCellValue::CreateNumber(3));
  // The sum 2+3*10 = 32 shows that each IF leaves just one value for the operators after it. In
  // the last case the condition is tested per element, so "x" spoils its own place alone.
  ExpectCases(Book, {
      {u"=IF(TRUE,1,2)", "1"},
      {u"=IF(0,1,2)", "2"},
      {u"=IF(\"true\",1,2)", "1"},
      {u"=IF(B9,1,2)", "2"},               // an empty cell is FALSE
      {u"=IF(FALSE,1)", "FALSE"},
      {u"=IF(TRUE,1,1/0)", "1"},           // the other branch is not evaluated
      {u"=IF(\"x\",1,2)", "#VALUE!"},
      {u"=IF(#REF!,1,2)", "#REF!"},
      {u"=IF(1,2,3)+IF(0,2,3)*10", "32"},  // the list goes on after IF
      {u"{=IF(C1:C3>0,1,0)}", "{0;1;1}"},
      {u"{=IF({1,0,\"x\"},{1,2,3},-1)}", "{1,-1,#VALUE!}"},
  });
}

TEST_F(TextFunctions, PiecesOfTexts) {
  // Positions count from 1, and a start past the end gives an empty text. With start 2 and length
  // 2147483647 their sum exceeds 32 bits, so the length has to be cut to what is left. A column of
  // starts and a row of lengths span a 2x2 array: start by row, length by column.
  ExpectCases(Book, {
      {u"=MID(\"abc\",4,1)", "\"\""},
      {u"=MID(\"abc\",0,1)", "#VALUE!"},
      {u"=MID(\"abc\",2,2147483647)", "\"bc\""},
      {u"=MID(\"abc\",1,-1)", "#VALUE!"},
      {u"=MID(\"abcdef\",2,3)", "\"bcd\""},
      {u"=LEFT(\"abc\")", "\"a\""},
      {u"=LEFT(\"abc\",0)", "\"\""},
      {u"=RIGHT(\"abc\",5)", "\"abc\""},
      {u"=RIGHT(\"abc\",2)", "\"bc\""},
      {u"=LEFT(1234,2)", "\"12\""},
      {u"=LEFT({\"ab\",\"cd\"},1)", "{\"a\",\"c\"}"},
      {u"=MID(\"abcd\",{1;2},{1,2})", "{\"a\",\"ab\";\"b\",\"bc\"}"},
      {u"=REPLACE(\"abcdef\",3,2,\"X\")", "\"abXef\""},
      {u"=REPLACE(\"abc\",10,1,\"X\")", "\"abcX\""},
      {u"=REPLACE(\"abc\",0,1,\"X\")", "#VALUE!"},
      {u"=LEN(\"abc\")", "3"},
      {u"=LEN(1/3)", "17"},                // 0.333333333333333
      {u"=LEN(\"\")", "0"},
      {u"=LEN({\"a\",\"bb\";#N/A,\"\"})", "{1,2;#N/A,0}"},
  });
}

TEST_F(TextFunctions, CaseSpacesAndControlCharacters) {
  // PROPER starts a new word after anything but a letter, hence "2Nd". TRIM drops a leading tab
  // but keeps an inner one, and CLEAN removes character 7 but keeps 127.
  ExpectCases(Book, {
      {u"=UPPER(\"abc\")", "\"ABC\""},
      {u"=LOWER(\"ÄBC\")", "\"äbc\""},
      {u"=PROPER(\"o'neil 2nd-place\")", "\"O'Neil 2Nd-Place\""},
      {u"=TRIM(\"  a   b  \")", "\"a b\""},  // inner runs become one space
      {u"=TRIM(CHAR(9)&\"a\")", "\"a\""},
      {u"=TRIM(\"a\"&CHAR(9)&\"b\")", "\"a\tb\""},
      {u"=CLEAN(\"a\"&CHAR(7)&\"b\"&CHAR(127))", "\"ab\x7f\""},
      {u"=ASC(\"abc\")", "\"abc\""},
      {u"=EXACT(TRUE,\"TRUE\")", "TRUE"},
      {u"=EXACT(\"a\",\"A\")", "FALSE"},
      {u"=EXACT(#N/A,#DIV/0!)", "#N/A"},  // the first argument's error
  });
}

TEST_F(TextFunctions, FindingTexts) {
  // An empty text is found as far as one place past the end: 4 in "abc", not 5. Results count from
  // the start of the text even when the search begins later.
  ExpectCases(Book, {
      {u"=FIND(\"\",\"abc\",4)", "4"},
      {u"=FIND(\"\",\"abc\",5)", "#VALUE!"},
      {u"=FIND(\"B\",\"abc\")", "#VALUE!"},
      {u"=FIND(\"b\",\"abcb\",3)", "4"},
      {u"=FIND(\"b\",\"abc\",0)", "#VALUE!"},
      {u"=SEARCH(\"B\",\"abc\")", "2"},
      {u"=SEARCH(\"*c\",\"abcd\")", "1"},
      {u"=SEARCH(\"~*\",\"a*b\")", "2"},
      {u"=SEARCH(\"b?d\",\"abcd\")", "2"},
      {u"=SEARCH(\"x\",\"abc\")", "#VALUE!"},
      {u"=SEARCH(\"a\",\"aba\",2)", "3"},
      {u"=SEARCH({\"a\",\"b\"},\"cab\")", "{2,3}"},
  });
}

// A number turned into text reads as Excel writes it: 15 significant digits, fixed notation from
// 1E-9 to below 1E15, else scientific with a signed exponent of two digits at least. Every function
// that reads a text, the "&" operator and the criteria turn a number into text alike.
TEST_F(TextFunctions, NumbersReadAsTexts) {
  // Excel's stored value quoted in the issue.
  ExpectCases(Book, {{u"=SEARCH(1,0.00001)", "7"}});
  // By the engine alone: gnumeric writes 1e-05 and up to 20 digits.
  Book.SetValue(1, 1, 1, Num(0.00001));
  // "0.00001" has its 1 in place 7, where "1E-05" would have it in place 1.
  ExpectCases(Book, {
      {u"=FIND(1,0.00001)", "7"},
      {u"=FIND(1,A1)", "7"},
      {u"=LEN(0.00001)", "7"},
      {u"=MID(A1,1,9)", "\"0.00001\""},
      {u"=\"\"&-0.00001", "\"-0.00001\""},
      {u"=LEN(1/3)", "17"},
      {u"=\"\"&1/3", "\"0.333333333333333\""},
      {u"=\"\"&2/3", "\"0.666666666666667\""},
      {u"=\"\"&123456789012345", "\"123456789012345\""},
      {u"=\"\"&1E+15", "\"1E+15\""},
      {u"=\"\"&-1.5E+20", "\"-1.5E+20\""},
      {u"=\"\"&1E-9", "\"0.000000001\""},
      {u"=\"\"&1.25E-10", "\"1.25E-10\""},
      {u"=\"\"&1E-100", "\"1E-100\""},
      {u"=CONCATENATE(0.1+0.2,\"|\")", "\"0.3|\""},
      {u"=COUNTIF(A1,\"0.00001\")", "1"},
      {u"=COUNTIF(A1,\"0.0000?\")", "0"},  // a pattern matches texts only, not a number's text
      {u"=COUNTIF(A1,\"*E*\")", "0"},
  });
}

TEST_F(TextFunctions, SubstitutionRepetitionAndJoining) {
  // Replacing all goes on behind each match, so "aaa" gives "xa". Counting occurrences moves on by
  // one character, so the second "aa" starts at place 2 and gives "ax".
  ExpectCases(Book, {
      {u"=SUBSTITUTE(\"aaa\",\"aa\",\"x\")", "\"xa\""},
      {u"=SUBSTITUTE(\"aaa\",\"aa\",\"x\",2)", "\"ax\""},  // occurrences may overlap
      {u"=SUBSTITUTE(\"aaa\",\"aa\",\"x\",3)", "\"aaa\""},
      {u"=SUBSTITUTE(\"abc\",\"b\",\"x\",0)", "#VALUE!"},
      {u"=SUBSTITUTE(\"abc\",\"\",\"x\")", "\"abc\""},
      {u"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", "\"a+b+c\""},
      {u"=REPT(\"ab\",3)", "\"ababab\""},
      {u"=REPT(\"ab\",0)", "\"\""},
      {u"=REPT(\"ab\",-1)", "#VALUE!"},
      {u"=CONCATENATE(\"a\",1,TRUE)", "\"a1TRUE\""},
      {u"=CONCATENATE({\"a\",\"b\"},\"c\")", "{\"ac\",\"bc\"}"},
      {u"=CONCATENATE(\"a\",#N/A)", "#N/A"},
  });
}

TEST_F(TextFunctions, NoTextLongerThanACellHolds) {
  // The limit is 32767 characters: 2*16383+1 just fits, 2*16384 is one too many. It applies to the
  // result, so 20000 replacements pass at one character each and fail at two.
  ExpectCases(Book, {
      {u"=LEN(REPT(\"ab\",16383)&\"c\")", "32767"},
      {u"=REPT(\"ab\",16384)", "#VALUE!"},
      {u"=REPT(\"a\",2147483647)", "#VALUE!"},
      {u"=REPT(\"a\",32767)&\"b\"", "#VALUE!"},
      {u"=CONCATENATE(REPT(\"a\",32767),\"b\")", "#VALUE!"},
      {u"=SUBSTITUTE(REPT(\"a\",20000),\"a\",\"bb\")", "#VALUE!"},
      {u"=LEN(SUBSTITUTE(REPT(\"a\",20000),\"a\",\"b\"))", "20000"},
  });
}

TEST_F(TextFunctions, CharactersOfWindows1252) {
  // 65.9 is truncated, as rounding would give "B". Character 0 counts as a character and does not
  // end the text.
  ExpectCases(Book, {
      {u"=CHAR(65.9)", "\"A\""},
      {u"=CHAR(128)", "\"€\""},
      {u"=CHAR(129)", "\"\u0081\""},
      {u"=CHAR(150)", "\"–\""},
      {u"=CHAR(233)", "\"é\""},
      {u"=CHAR(256)", "#VALUE!"},
      {u"=CHAR(-1)", "#VALUE!"},
      {u"=LEN(CHAR(0))", "1"},
  });
}

}  // namespace
