#include <random>

#include "Core/formula/LookupCache.h"
#include "FunctionCases.h"
#include "GnumericCheck.h"
#include "support/CellValues.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {


class LookupFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    // A1:B5: a sorted column with an empty cell in it.
    const double keys[] = {1, 2, 0, 3, 4};
    const char16_t* names[] = {u"one", u"two", u"three", u"four", u"five"};
    for (int32_t r = 1; r <= 5; ++r) {
      if (r != 3) Book.SetValue(1, r, 1, Num(keys[r - 1]));
      Book.SetValue(1, r, 2, Text(names[r - 1]));
    }
    // D1:E4: texts; G1:H4: numbers, then texts.
    const char16_t* fruit[] = {u"apple", u"Banana", u"cherry", u"date"};
    const TCellValue mixed[] = {Num(1), Num(2), Text(u"k"), Text(u"z")};
    for (int32_t r = 1; r <= 4; ++r) {
      Book.SetValue(1, r, 4, Text(fruit[r - 1]));
      Book.SetValue(1, r, 5, Num(r));
      Book.SetValue(1, r, 7, mixed[r - 1]);
      Book.SetValue(1, r, 8, Num(100 * r));
    }
  }
};

TEST_F(LookupFunctions, VLookupExactAndSorted) {
  ExpectCases(Book, {
      {u"=VLOOKUP(3.5,A1:B5,2)", "\"four\""},        // the empty probe sends the search right first
      {u"=VLOOKUP(3.5,A1:B5,2,TRUE)", "\"four\""},
      {u"=VLOOKUP(2.5,A1:B5,2)", "\"two\""},
      {u"=VLOOKUP(0.5,A1:B5,2)", "#N/A"},            // before the first value
      {u"=VLOOKUP(9,A1:B5,2)", "\"five\""},
      {u"=VLOOKUP(2,A1:B5,2,FALSE)", "\"two\""},
      {u"=VLOOKUP(2.0000000000001,A1:B5,2,FALSE)", "\"two\""},  // equal within 1E-12
      {u"=VLOOKUP(2.5,A1:B5,2,)", "#N/A"},           // an empty fourth argument: exact
      {u"=VLOOKUP(0,A1:B5,2,FALSE)", "\"three\""},   // the empty A3 matches 0
      {u"=VLOOKUP(2,A1:B5,3,FALSE)", "#REF!"},
      {u"=VLOOKUP(9,A1:B5,3,FALSE)", "#REF!"},       // the index is checked before the search
      {u"=VLOOKUP(2,A1:B5,0,FALSE)", "#VALUE!"},
      {u"=VLOOKUP(2,A1:B5,\"x\",FALSE)", "#VALUE!"},
      {u"=VLOOKUP(2,A1:B5,2,\"maybe\")", "#VALUE!"},
      {u"=VLOOKUP(#DIV/0!,A1:B5,2,FALSE)", "#DIV/0!"},
      {u"=VLOOKUP(C1,A1:B5,2,FALSE)", "#N/A"},       // an empty lookup value never matches exactly
      {u"=VLOOKUP(2,(A1:B2,A3:B5),2,FALSE)", "#VALUE!"},
      {u"=VLOOKUP(2,Sheet1:Data!A1:B5,2,FALSE)", "#REF!"},  // corners on two sheets
      {u"=VLOOKUP(\"BANANA\",D1:E4,2,FALSE)", "2"},  // texts ignore case
      {u"=VLOOKUP(\"b*\",D1:E4,2,FALSE)", "2"},      // wildcards in exact lookups, as in MATCH
      {u"=VLOOKUP(\"b*\",D1:E4,2)", "1"},            // a sorted one takes "b*" as it is: after "apple"
      {u"=VLOOKUP(\"m\",G1:H4,2)", "300"},           // 1, 2, k, z: the value beside k
      {u"=VLOOKUP(1.5,G1:H4,2)", "100"},
      {u"=VLOOKUP(\"a\",G1:H4,2)", "#N/A"},          // the candidate before "a" is a number
      {u"=VLOOKUP(2,A:B,2,FALSE)", "\"two\""},       // whole columns stop at the used rows
      {u"=VLOOKUP(3.5,A:B,2)", "\"four\""},
  });
}

TEST_F(LookupFunctions, LookupsInArrays) {
  ExpectCases(Book, {
      {u"=VLOOKUP(25,{10,100;20,200;30,300},2)", "200"},
      {u"=VLOOKUP(5,{10,100;20,200;30,300},2)", "#N/A"},
      {u"=VLOOKUP(20,{10,100;20,200;30,300},2,FALSE)", "200"},
      {u"=VLOOKUP(20,{10,100;20,200;30,300},3,FALSE)", "#REF!"},
      {u"=VLOOKUP(\"B\",{\"a\",1;\"b\",2},2,FALSE)", "2"},
      {u"=HLOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"},2)", "\"b\""},
      {u"=HLOOKUP(2.5,{1,2,3;\"a\",\"b\",\"c\"},2)", "\"b\""},
      {u"=HLOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"},3)", "#REF!"},
      {u"=HLOOKUP(3,{1,2,3;\"a\",\"b\",\"c\"},2,FALSE)", "\"c\""},
      {u"=VLOOKUP(5,5,1)", "5"},                     // a number is a one-cell table
      {u"=VLOOKUP(4,5,1)", "#N/A"},
  });
}

// Texts of an array constant holding ",", ";" or "}" are elements of their own, as Excel reads them
// (each of these formulas was refused as an unterminated string).
TEST_F(LookupFunctions, ArrayConstantTextsHoldingSeparators) {
  ExpectCases(Book, {
      {u"={\"a,b\",1}", "{\"a,b\",1}"},
      {u"=MATCH(\"x,y\",{\"a\",\"x,y\"},0)", "2"},
      {u"=ROWS({\"a;b\";\"c\"})", "2"},
      {u"=INDEX({\"a}b\",2},1,2)", "2"},
      {u"=INDEX({\"a}b\",2},1,1)", "\"a}b\""},
      {u"=COLUMNS({\"a\"\",}\",\";\"})", "2"},
      {u"=INDEX({\"a\"\",}\",\";\"},1,1)", "\"a\",}\""},
  });
}

// Exact VLOOKUP and HLOOKUP match a text as a wildcard pattern: "*" any run, "?" any one character,
// "~" the next character as it is; a pattern matches texts only, never an empty cell or a number.
TEST_F(LookupFunctions, ExactLookupsMatchWildcards) {
  ExpectCasesWithGnumeric(Book, {{11, 1, Num(1)}, {12, 1, Text(u"Bla bla")}, {13, 1, Text(u"a*")}, {14, 1, Text(u"ab")},
                                 {15, 1, Num(5)}, {11, 2, Num(10)}, {12, 2, Num(20)}, {13, 2, Num(30)},
                                 {14, 2, Num(40)}, {15, 2, Num(50)}, {11, 4, Text(u"x")}, {12, 4, Text(u"Bla bla")},
                                 {11, 5, Num(1)}, {12, 5, Num(2)}}, {
      {u"=VLOOKUP(\"Bla*\",A11:B15,2,FALSE)", "20"},
      {u"=VLOOKUP(\"bla?bla\",A11:B15,2,FALSE)", "20"},
      {u"=VLOOKUP(\"a~*\",A11:B15,2,FALSE)", "30"},    // "~*" is the character "*" itself
      {u"=VLOOKUP(\"a*\",A11:B15,2,FALSE)", "30"},
      {u"=VLOOKUP(\"*\",A11:B15,2,FALSE)", "20"},      // the first text
      {u"=VLOOKUP(\"?\",A11:B15,2,FALSE)", "#N/A"},
      {u"=VLOOKUP(\"1*\",A11:B15,2,FALSE)", "#N/A"},   // the number 1 is no text
      {u"=VLOOKUP(\"*\",A16:B19,2,FALSE)", "#N/A"},    // empty cells are no texts
      {u"=HLOOKUP(\"B*\",D11:E12,2,FALSE)", "#N/A"},
      {u"=HLOOKUP(\"b*\",D12:E12,1,FALSE)", "\"Bla bla\""},
      {u"=VLOOKUP(\"*b\",{\"a\",1;\"cb\",2},2,FALSE)", "2"},
  });
}

TEST_F(LookupFunctions, HLookupVisitsStoredCellsOnly) {
  // Row 10: 1, 2, (no cell), 4; row 12: 1, 2, (a stored blank cell), 4.
  for (int32_t row : {10, 12}) {
    Book.SetValue(1, row, 1, Num(1));
    Book.SetValue(1, row, 2, Num(2));
    Book.SetValue(1, row, 4, Num(4));
    for (int32_t col = 1; col <= 4; ++col) Book.SetValue(1, row + 1, col, Num(10 * row + col));
  }
  Book.SetValue(1, 12, 3, TCellValue());
  ExpectCases(Book, {
      {u"=HLOOKUP(0,A10:D11,2,FALSE)", "#N/A"},
      {u"=HLOOKUP(0,A12:D13,2,FALSE)", "123"},
      {u"=HLOOKUP(4,A10:D11,2,FALSE)", "104"},
      {u"=HLOOKUP(3,A10:D11,2)", "102"},
      {u"=HLOOKUP(4,A10:C11,2,FALSE)", "#N/A"},
  });
}

TEST_F(LookupFunctions, ResultRowsBelowTheUsedRowsAreEmptyNotErrors) {
  // Data!A1:C3 is all the sheet holds: row 5 of A1:C10 lies in the table, below the used rows.
  for (int32_t col = 1; col <= 3; ++col) Book.SetValue(2, 1, col, Num(col));
  ExpectCases(Book, {
      {u"=HLOOKUP(2,Data!A1:C10,5,FALSE)", "<empty>"},
      {u"=HLOOKUP(2,Data!A1:C10,10,FALSE)", "<empty>"},
      {u"=HLOOKUP(2,Data!A1:C10,11,FALSE)", "#REF!"},
      {u"=VLOOKUP(1,Data!A5:B9,2)", "#N/A"},  // a table wholly below the used rows holds nothing
      {u"=VLOOKUP(0,Data!A5:B9,2,FALSE)", "#N/A"},
  });
}

TEST_F(LookupFunctions, ApproximateLookupsOverDatesCompareSerialNumbers) {
  // J1:K3: three dates (1 January, 1 February, 1 March 2024) and a label each.
  const double dates[] = {45292, 45323, 45352};
  for (int32_t r = 1; r <= 3; ++r) {
    Book.SetValue(1, r, 10, TCellValue::CreateDateTime(dates[r - 1]));
    Book.SetValue(1, r, 11, Num(r));
  }
  ExpectCases(Book, {
      {u"=VLOOKUP(DATE(2024,1,15),J1:K3,2)", "1"},
      {u"=VLOOKUP(45400,J1:K3,2)", "3"},
      {u"=VLOOKUP(DATE(2024,2,1),J1:K3,2,FALSE)", "2"},
      {u"=MATCH(DATE(2024,2,15),J1:J3,1)", "2"},
      {u"=MATCH(J2,J1:J3,0)", "2"},
      {u"=LOOKUP(45330,J1:J3,K1:K3)", "2"},
      {u"=VLOOKUP(\"x\",J1:K3,2)", "#N/A"},  // a text is no date
  });
}

TEST_F(LookupFunctions, Match) {
  ExpectCases(Book, {
      {u"=MATCH(5,{1,3,7},1)", "2"},
      {u"=MATCH(5,{7,3,1},-1)", "1"},
      {u"=MATCH(5,{1,3},1)", "2"},
      {u"=MATCH(5,{3},1)", "1"},             // one value not above the lookup value
      {u"=MATCH(2,{1,2,2,3},1)", "3"},        // equal values extend the run
      {u"=MATCH(2,{1,2,2,3},0)", "2"},
      {u"=MATCH(2,{1,2,2,3},)", "2"},         // a left-out match type is 0
      {u"=MATCH(0,{1,2},1)", "#N/A"},
      {u"=MATCH(5,{1,3,7},7)", "2"},          // only the sign counts
      {u"=MATCH(4,A1:B2,0)", "#N/A"},         // no 2-D ranges
      {u"=MATCH(1,{1,2;3,4},0)", "#N/A"},
      {u"=MATCH(2,A1:A5)", "2"},              // the empty A3 is passed over
      {u"=MATCH(3.5,A1:A5,1)", "4"},
      {u"=MATCH(0,A1:A5,0)", "#N/A"},
      {u"=MATCH(\"b*\",D1:D4,0)", "2"},       // wildcards with match type 0
      {u"=MATCH(\"?ATE\",D1:D4,0)", "4"},
      {u"=MATCH(\"c~*\",{\"c*\",\"cx\"},0)", "1"},
      {u"=MATCH(\"b*\",D1:D4,1)", "1"},       // "apple" is below "b*", "Banana" above it
      {u"=MATCH(2,A1:A5,\"abc\")", "#VALUE!"},
      {u"=MATCH(2,A1:A5,#VALUE!)", "#REF!"},
      {u"=MATCH(2,A1:A5,#NUM!)", "#NUM!"},
      {u"=MATCH(2,(A1:A2,A3:A5),0)", "#N/A"},
      {u"=MATCH(#NULL!,A1:A5,0)", "#NULL!"},
      {u"=MATCH({1,2},A1:A5,0)", "{1,2}"},
      {u"=MATCH(2,A1:A5,{0,1,-1})", "{2,2,5}"},  // halving 1, 2, (empty), 3, 4 for -1 meets 3 and 4
      {u"=MATCH({1,2},A1:A5,{0,1,1})", "#N/A"},   // shapes that do not fit
      {u"=MATCH(3,1:1,0)", "#N/A"},
      {u"=MATCH(100,1:1,0)", "8"},
      {u"=MATCH(\"apple\",1:1,0)", "4"},      // along a row, stored cells only
  });
}

TEST_F(LookupFunctions, Lookup) {
  for (int32_t r = 1; r <= 3; ++r) Book.SetValue(1, r, 13, Num(r));  // M1:M3
  Book.SetValue(1, 1, 14, Text(u"n1"));
  Book.SetValue(1, 1, 15, Text(u"o1"));
  ExpectCases(Book, {
      {u"=LOOKUP(3,{1,2,3,4;5,6,7,8})", "7"},    // wider than tall: the first row is searched
      {u"=LOOKUP(2,{1,10;2,20;3,30})", "20"},
      {u"=LOOKUP(2,M1:M3,N1)", "\"o1\""},        // a single result cell is read along its row
      {u"=LOOKUP(2.5,M1:M3,{\"a\";\"b\";\"c\"})", "\"b\""},
      {u"=LOOKUP(2.5,M1:M3,{\"a\",\"b\"})", "\"b\""},
      {u"=LOOKUP(9,M1:M3,{\"a\",\"b\"})", "#N/A"},  // beyond an array result
      {u"=LOOKUP(0,M1:M3,N1:N3)", "#N/A"},
      {u"=LOOKUP(2,M1:M3,A1:B2)", "#N/A"},       // a 2-D result range
      {u"=LOOKUP(\"c\",D1:E4)", "2"},            // a range: its first and last column
      {u"=LOOKUP(\"cz\",D1:E4)", "3"},
      {u"=LOOKUP(2,Sheet1:Data!M1:M3)", "#VALUE!"},
      {u"=LOOKUP(#N/A,M1:M3)", "#N/A"},
  });
}

// Sorted searches halve the searched line, probing the lower middle of the part left, and an exact
// hit goes on to the last of the equal values after it. Unsorted data gives the value the halving
// meets, as another spreadsheet program gives it. G1:H7: 5, 1, 9, 3, 7, 2, 8 beside a to g; J1:J6 the
// first six of them; K1:L5: 1, 2, 2, 2, 3 beside a to e; B10:H10 the numbers of G along a row;
// P1:P6 unsorted texts.
std::vector<TDataCell> UnsortedLines() {
  std::vector<TDataCell> cells;
  const double unsorted[] = {5, 1, 9, 3, 7, 2, 8};
  const char16_t* letters[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
  for (int32_t i = 0; i < 7; ++i) {
    cells.push_back({i + 1, 7, Num(unsorted[i])});
    cells.push_back({i + 1, 8, Text(letters[i])});
    if (i < 6) cells.push_back({i + 1, 10, Num(unsorted[i])});
    cells.push_back({10, i + 2, Num(unsorted[i])});
  }
  const double repeated[] = {1, 2, 2, 2, 3};
  for (int32_t i = 0; i < 5; ++i) {
    cells.push_back({i + 1, 11, Num(repeated[i])});
    cells.push_back({i + 1, 12, Text(letters[i])});
  }
  const char16_t* fruit[] = {u"pear", u"apple", u"fig", u"kiwi", u"date", u"plum"};
  for (int32_t i = 0; i < 6; ++i) cells.push_back({i + 1, 16, Text(fruit[i])});
  return cells;
}

using SortedLookups = FunctionTest;

TEST_F(SortedLookups, MatchAndLookupHalveUnsortedLines) {
  ExpectCasesWithGnumeric(Book, UnsortedLines(), {
      {u"=MATCH(4,G1:G7,1)", "6"},        // 3 at the middle, then 7, then 2: the last probe below 4
      {u"=MATCH(6,G1:G7)", "6"},
      {u"=MATCH(2.5,G1:G7,1)", "2"},
      {u"=MATCH(10,G1:G7,1)", "7"},
      {u"=MATCH(0,G1:G7,1)", "#N/A"},
      {u"=MATCH(4,G1:G7,-1)", "1"},
      {u"=MATCH(1,G1:G7,-1)", "7"},
      {u"=MATCH(6,G1:G7,-1)", "#N/A"},
      {u"=MATCH(4,B10:H10,1)", "6"},      // along a row
      {u"=MATCH(4,J1:J6,1)", "#N/A"},     // six values: the lower middle 9 first
      {u"=MATCH(6,J1:J6,1)", "2"},
      {u"=MATCH(5,{3},1)", "1"},
      {u"=MATCH(3,{1,3,2,9},1)", "2"},    // an exact hit ends the halving
      {u"=MATCH(\"grape\",P1:P6,1)", "5"},
      {u"=MATCH(\"zebra\",P1:P6,1)", "6"},
      {u"=LOOKUP(4,G1:G7,H1:H7)", "\"f\""},
      {u"=LOOKUP(2.5,G1:H7)", "\"b\""},
      {u"=LOOKUP(\"kiwi\",P1:P6)", "\"date\""},
      {u"=LOOKUP(5,{3})", "3"},
  });
}

TEST_F(SortedLookups, VLookupAndHLookupHalveAtTheLowerMiddleAndTakeTheLastEqualValue) {
  ExpectCasesWithGnumeric(Book, UnsortedLines(), {
      {u"=VLOOKUP(4,J1:J6,1)", "#N/A"},
      {u"=VLOOKUP(8,J1:J6,1)", "1"},
      {u"=VLOOKUP(4,{5;1;9;3;7;2},1)", "#N/A"},
      {u"=HLOOKUP(4,B10:H10,1)", "2"},
      {u"=VLOOKUP(2,K1:L5,2)", "\"d\""},  // 1, 2, 2, 2, 3: the last 2
      {u"=MATCH(2,K1:K5,1)", "4"},
      {u"=LOOKUP(2,K1:K5,L1:L5)", "\"d\""},
      {u"=HLOOKUP(2,{1,2,2,2,3;\"a\",\"b\",\"c\",\"d\",\"e\"},2)", "\"d\""},
  });
}

TEST_F(SortedLookups, IndexesPastTheTableAndArraysOfLookupValues) {
  ExpectCasesWithGnumeric(Book, UnsortedLines(), {
      // A column or row index past the table is #REF!, found or not.
      {u"=VLOOKUP(9,K1:L5,3)", "#REF!"},
      {u"=VLOOKUP(0,K1:L5,3)", "#REF!"},
      {u"=VLOOKUP(0,K1:L5,3,FALSE)", "#REF!"},
      {u"=HLOOKUP(0,B10:H10,2)", "#REF!"},
      {u"=VLOOKUP(1,{1,2;3,4},3)", "#REF!"},
      {u"=VLOOKUP(0,K1:L5,0)", "#VALUE!"},
      // One search per lookup value.
      {u"{=VLOOKUP({2,3,9},K1:L5,2)}", "{\"d\",\"e\",\"e\"}"},
      {u"{=VLOOKUP({2,3,9},K1:L5,2,FALSE)}", "{\"b\",\"e\",#N/A}"},
      {u"{=HLOOKUP({4,6,0},B10:H10,1)}", "{2,2,#N/A}"},
      {u"{=LOOKUP({4,2.5,0},G1:G7,H1:H7)}", "{\"f\",\"b\",#N/A}"},
  });
  // By the engine alone: gnumeric takes the first element of an INDEX row or column array.
  ExpectCases(Book, {
      {u"{=INDEX(G1:H7,{1,2,3},2)}", "{\"a\",\"b\",\"c\"}"},
      {u"{=INDEX(G1:H7,2,{1,2,3})}", "{1,\"b\",#REF!}"},
      {u"{=INDEX({1,2;3,4},{1;2},{2,1})}", "{2,1;4,3}"},
      {u"{=INDEX(G1:G7,{1,3,5})}", "{5,9,7}"},
      {u"{=INDEX(G1:G7,{1,#N/A,\"x\"})}", "{5,#N/A,#VALUE!}"},
  });
}

// The same exact VLOOKUPs answered with the lookup cache of a recalculation pass and without it,
// over tables of random values: empty cells, numbers a hair apart, texts in either case, booleans
// and errors, searched in a random order so that later searches resume where earlier ones stopped.
TEST(LookupCacheProperty, CachedExactVLookupAnswersAsTheScanDoes) {
  SetUpFormulaText();
  TScopedSystemFormatSettings settings{"en-US"};
  TFakeWorkbook book{{u"Sheet1"}};
  const TCellValue pool[] = {
      TCellValue(), Num(0), Num(1), Num(1 + 4e-13), Num(1 + 3e-12), Num(-0.0), Num(1e-13), Num(2.5), Num(-7),
      Text(u"a"), Text(u"A"), Text(u"b"), Text(u"\u00E9t\u00E9"), Text(u"\u00C9T\u00C9"), Text(u""), Text(u"a*"),
      Text(u"ab"),
      TCellValue::CreateBoolean(true), TCellValue::CreateBoolean(false), TCellValue::CreateError(kErrorNA),
      TCellValue::CreateError(kErrorDiv0)};
  const char16_t* lookups[] = {u"0",     u"1",       u"1.0000000000002", u"1.000000000003", u"1E-13", u"2.5",
                               u"-7",    u"8",       u"\"a\"",           u"\"B\"",          u"\"\"",  u"\"c\"",
                               u"\"\u00C9t\u00E9\"", u"TRUE",            u"FALSE",          u"-0",
                               // patterns: read past the cache, and a "~" escape searched through it
                               u"\"A*\"", u"\"?\"", u"\"*\"", u"\"a~*\"", u"\"~a\""};
  std::mt19937 random(20261212);
  constexpr int32_t kRows = 60;
  for (int32_t row = 1; row <= kRows; ++row) {
    const TCellValue& value = pool[random() % std::size(pool)];
    if (!value.IsEmpty() || random() % 2 == 0) book.SetValue(1, row, 1, value);  // empty: stored or not
    book.SetValue(1, row, 2, Num(row));
  }
  const char16_t* tables[] = {u"A1:B60", u"A5:B40", u"A:B", u"A3:B8", u"A1:B4"};
  std::vector<std::u16string> formulas;
  for (const char16_t* table : tables) {
    for (const char16_t* lookup : lookups) formulas.push_back(u"=VLOOKUP(" + std::u16string(lookup) + u"," + table + u",2,FALSE)");
  }
  for (int32_t round = 0; round < 20; ++round) {
    std::shuffle(formulas.begin(), formulas.end(), random);
    std::vector<std::string> uncached;
    for (const std::u16string& f : formulas) uncached.push_back(ResultText(EvaluateFormulaText(book, f)));
    TLookupCacheScope pass(&book);
    ASSERT_EQ(book.GetLookupCache(), &pass.Cache());
    for (size_t i = 0; i < formulas.size(); ++i) {
      EXPECT_EQ(ResultText(EvaluateFormulaText(book, formulas[i])), uncached[i]) << ToUtf8(formulas[i]);
    }
  }
  EXPECT_EQ(book.GetLookupCache(), nullptr);
}

TEST(LookupCacheProperty, RecordsGaplessRunsOfRowsOfLargeEnoughTables) {
  TLookupCache cache;
  const TLookupCacheKey small{1, 1, 1, 5, 2}, large{1, 1, 1, 6, 2};
  int32_t row = 0;
  for (int32_t r = 1; r <= 5; ++r) cache.RecordValue(small, r, TFormulaValue::FromNumber(r));
  EXPECT_FALSE(cache.TryGetRow(small, TFormulaValue::FromNumber(3), row));  // five rows are not worth it
  EXPECT_EQ(cache.GetNextRow(small), 1);
  cache.RecordValue(large, 1, TFormulaValue::FromNumber(7));
  cache.RecordValue(large, 3, TFormulaValue::FromNumber(8));  // row 2 was never read: ignored
  cache.RecordValue(large, 2, TFormulaValue());
  EXPECT_EQ(cache.GetNextRow(large), 3);
  EXPECT_FALSE(cache.TryGetRow(large, TFormulaValue::FromNumber(8), row));
  EXPECT_TRUE(cache.TryGetRow(large, TFormulaValue::FromString(u""), row));  // the empty row 2
  EXPECT_EQ(row, 2);
  EXPECT_TRUE(cache.TryGetRow(large, TFormulaValue::FromNumber(7 + 1e-12), row));
  EXPECT_EQ(row, 1);
}

}  // namespace
