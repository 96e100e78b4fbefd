#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/formula/tokens/ParsedTokenList.h"
#include "FormulaTextUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

class FormulaParser : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"Sheet3", u"My Sheet", u"It's"}};
};

struct TRpnCase {
  const char16_t* Text;
  const char* Rpn;
};

TEST_F(FormulaParser, OperatorsEmitInPrecedenceOrder) {
  const TRpnCase cases[] = {
      {u"=1+2*3", "1 2 3 * +"},
      {u"=2^3^2", "2 3 ^ 2 ^"},          // left to right
      {u"=-2^2", "2 neg 2 ^"},           // the sign binds tighter than the power
      {u"=-5%", "5 neg %"},
      {u"=50%%", "50 % %"},
      {u"=1=2=3", "1 2 = 3 ="},
      {u"=1<=2", "1 2 <="},
      {u"=1<>2", "1 2 <>"},
      {u"=1>=2", "1 2 >="},
      {u"=\"a\"&1", "\"a\" 1 &"},
      {u"=+-1", "1 neg u+"},             // the last sign first
      {u"=(1+2)*3", "1 2 + () 3 *"},
      {u"=1+2&3=4", "1 2 + 3 & 4 ="},
      {u"=5", "5"},
      {u"=5.5", "5.5"},
      {u"=70000", "70000"},
      {u"=-5", "5 neg"},
      {u"=1E+3", "1000"},
      {u"=.5", "0.5"},
      {u"=TRUE", "TRUE"},
      {u"=false", "FALSE"},
      {u"=TRUE()", "TRUE/0"},
      {u"=\"a\"\"b\"", "\"a\"b\""},      // two quotes are one
      {u"=#N/A", "#N/A"},
      {u"=#n/a", "#N/A"},
      {u"=#DIV/0!", "#DIV/0!"},
      {u"=#REF!", "#REF!"},
      {u"={1,2;3,4}", "{2x2}"},
  };
  for (const TRpnCase& c : cases) EXPECT_EQ(RpnOf(&Book, c.Text), c.Rpn) << ToUtf8(c.Text);
}

TEST_F(FormulaParser, WhiteSpaceBecomesSpaceTokensBeforeTheirToken) {
  const TRpnCase cases[] = {
      {u"=A1 + B1", "ref:0,0 sp0x1 ref:0,1 sp0x1 +"},
      {u"=A1 B1", "ref:0,0 ref:0,1 isect"},  // one space between references is the intersection
      {u"=A1  B1", "ref:0,0 ref:0,1 sp0x1 isect"},
      {u"=( 1 )", "sp0x1 1 sp4x1 ()"},
      {u"= (1)", "1 sp2x1 ()"},
      {u"=1+\n 2", "1 sp1x1 sp0x1 2 +"},
      {u"=1+\r\n\r\n2", "1 sp1x2 2 +"},     // CR LF counts once
      {u"=SUM( 1 , 2 )", "sp0x1 1 sp0x1 2 sp4x1 SUM/2"},  // before a comma it is dropped
      {u"=NOW( )", "sp4x1 NOW/0"},
      {u"=IF( ,1)", "sp0x1 _ 1 IF/2"},
  };
  for (const TRpnCase& c : cases) EXPECT_EQ(RpnOf(&Book, c.Text), c.Rpn) << ToUtf8(c.Text);
}

TEST_F(FormulaParser, FunctionArguments) {
  const TRpnCase cases[] = {
      {u"=SUM(A1,B1)", "ref:0,0 ref:0,1 SUM/2"},
      {u"=SUM((A1,B1))", "ref:0,0 ref:0,1 union () SUM/1"},
      {u"=IF(,1)", "_ 1 IF/2"},
      {u"=IF(1,,)", "1 _ _ IF/3"},
      {u"=NOW()", "NOW/0"},
      {u"=sum(1)", "1 SUM/1"},
      {u"=SUM(A1:B2 C3)", "area:0,0:1,1 ref:2,2 isect SUM/1"},
  };
  for (const TRpnCase& c : cases) EXPECT_EQ(RpnOf(&Book, c.Text), c.Rpn) << ToUtf8(c.Text);
}

TEST_F(FormulaParser, ReferencesInA1) {
  const TRpnCase cases[] = {
      {u"=A1", "ref:0,0"},
      {u"=$B$2", "ref:$1,$1"},
      {u"=B$2", "ref:$1,1"},
      {u"=A1:B2", "area:0,0:1,1"},
      {u"=B2:A1", "area:1,1:0,0"},           // corners as written
      {u"=A:A", "area:$0,0:$1048575,0"},     // whole column: the rows absolute
      {u"=1:1", "area:0,$0:0,$16383"},
      {u"=$2:$5", "area:$1,$0:$4,$16383"},
      {u"=XFD1048576", "ref:1048575,16383"},
      {u"=A1:XFD1048576", "area:0,0:1048575,16383"},
      {u"=a1", "ref:0,0"},
  };
  for (const TRpnCase& c : cases) EXPECT_EQ(RpnOf(&Book, c.Text), c.Rpn) << ToUtf8(c.Text);
}

TEST_F(FormulaParser, ReferencesInR1C1CountFromTheFormulaCell) {
  Book.ReferenceStyle = 1;
  const TRpnCase cases[] = {
      {u"=R[1]C[-1]", "ref:1,16383"},       // the column wraps around the sheet
      {u"=RC", "ref:0,0"},
      {u"=R2", "area:$1,$0:$1,$16383"},     // a whole row
      {u"=C3", "area:$0,$2:$1048575,$2"},
      {u"=R1C1", "ref:$0,$0"},
      {u"=R1C1:R2C2", "area:$0,$0:$1,$1"},
      {u"=r[2]c", "ref:2,0"},
  };
  for (const TRpnCase& c : cases) EXPECT_EQ(RpnOf(&Book, c.Text), c.Rpn) << ToUtf8(c.Text);
  TParseOptions moved;
  moved.BaseRow = 4;
  moved.BaseCol = 2;
  EXPECT_EQ(RpnOf(&Book, u"=R[-1]C", moved), "ref:3,2");
}

// Names that are no references and no numbers: unknown ones fail outside file mode.
TEST_F(FormulaParser, TextsThatAreNoReferences) {
  struct TCase {
    const char16_t* Text;
    int32_t Error;
  } cases[] = {
      {u"=A", 13},      // a name
      {u"=XFE1", 13},   // beyond the last column
      {u"=A1048577", 13},
      {u"=A:B5", 13},   // no area with a missing corner part: a name that fails
      {u"=1:B5", 13},
      {u"=$XFE$1", 13},
      {u"=$", 13},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseErrorOf(&Book, c.Text), c.Error) << ToUtf8(c.Text);
}

TEST_F(FormulaParser, ErrorsNameTheirCode) {
  struct TCase {
    std::u16string Text;
    int32_t Error;
  } cases[] = {
      {u" =1", 18},              // nothing before "="
      {u"1+1", 18},
      {u"=1 ", 14},              // the trailing space stands after the formula
      {u"=A1 $B$1", 14},         // a space before "$" is no intersection
      {u"=", 17},
      {u"=1+", 17},
      {u"=(1", 15},
      {u"=SUM(1", 17},
      {u"=SUM(1,", 17},
      {u"=SUM(1;2)", 14},
      {u"=\"abc", 12},
      {u"={1,2;3}", 89},
      {u"={\"a,b}", 12},         // the text runs on to the end
      {u"={#BAD}", 92},
      {u"={1", 15},
      {u"=#BOGUS", 13},
      {u"=PI(1)", 16},
      {u"=IF(1)", 16},
      {u"=NOSUCH(1)", 21},
      {u"=_xlfn.IFERROR(1,2)", 21},  // the prefix belongs to files
      {u"{=A1", 17},
      {u"={1,x}", 13},
      {u"=()", 14},              // an operand is missing
      {u"=1+SUM(-)", 14},
      {u"=SUM(%)", 14},          // an empty argument takes no operator
      {u"=SUM(*2)", 14},
      {u"='Sheet1", 12},
      {u"='Sheet1'A1", 14},
      {u"=[Book1.xlsx", 12},
      {u"=[Book1.xlsx]Sheet1", 12},
      {u"=Sheet1!", 17},
      {u"=?", 14},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseErrorOf(&Book, c.Text), c.Error) << ToUtf8(c.Text);
}

// A comma, semicolon or closing brace inside a text of an array constant belongs to the text: each
// of these raised "Unterminated string", where Excel takes them as written.
TEST_F(FormulaParser, ArrayConstantTextsHoldTheSeparators) {
  const TRpnCase cases[] = {
      {u"={\"a,b\",1}", "{1x2}"},
      {u"=MATCH(\"x,y\",{\"a\",\"x,y\"},0)", "\"x,y\" {1x2} 0 MATCH/3"},
      {u"=ROWS({\"a;b\";\"c\"})", "{2x1} ROWS/1"},
      {u"=INDEX({\"a}b\",2},1,2)", "{1x2} 1 2 INDEX/3"},
      {u"={\"a\"\",}\",\";\"}", "{1x2}"},  // a doubled quote inside
      {u"={\"\",\"}\"}", "{1x2}"},
  };
  for (const TRpnCase& c : cases) EXPECT_EQ(RpnOf(&Book, c.Text), c.Rpn) << ToUtf8(c.Text);
}

TEST_F(FormulaParser, PiOfOneNamesTheArgumentCounts) {
  try {
    ParseText(&Book, u"=PI(1)");
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.Message(),
              u"Invalid number of parameters to function \"PI\": Expected between 0 and 0 parameters and found 1");
  }
}

TEST_F(FormulaParser, TextLengthLimit) {
  std::u16string text = u"=\"" + std::u16string(8188, u'x') + u"\"";  // 8191 characters
  EXPECT_EQ(ParseErrorOf(&Book, text), -1);
  text = u"=\"" + std::u16string(8189, u'x') + u"\"";  // the 8192nd character is the closing quote
  EXPECT_EQ(ParseErrorOf(&Book, text), 10);
  EXPECT_EQ(ParseText(&Book, u"=1+1")->TextLength, 4);
}

// Every parenthesis and argument list nests one level; the depth the evaluator allows is the limit.
TEST_F(FormulaParser, NestingDeeperThanEvaluationIsRefused) {
  auto nested = [](int32_t depth, std::u16string_view open, std::u16string_view close) {
    std::u16string text = u"=";
    for (int32_t i = 0; i < depth; ++i) text += open;
    text += u"1";
    for (int32_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_EQ(ParseErrorOf(&Book, nested(1000, u"(", u")")), -1);
  EXPECT_EQ(ParseErrorOf(&Book, nested(4000, u"(", u")")), 14);
  EXPECT_EQ(ParseErrorOf(&Book, nested(1000, u"ABS(", u")")), -1);
  EXPECT_EQ(ParseErrorOf(&Book, nested(2000, u"ABS(", u")")), 14);
  EXPECT_EQ(ParseErrorOf(&Book, u"=" + std::u16string(5000, u'-') + u"1"), -1);  // signs do not nest
}

// A test parser that records the sheet texts the grammar hands on.
class TRecordingParser : public TFormulaConvertTextToInternal {
 public:
  using TFormulaConvertTextToInternal::TFormulaConvertTextToInternal;
  std::vector<std::u16string> Sheets;

 protected:
  void AddRef3d(std::u16string_view sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) override {
    Sheets.emplace_back(sheet);
    TFormulaConvertTextToInternal::AddRef3d(sheet, row, col, rowAbsolute, colAbsolute);
  }
  void AddExternalName(std::u16string_view sheet, std::u16string_view name) override {
    Sheets.emplace_back(std::u16string(sheet) + u"|" + std::u16string(name));
    TFormulaConvertTextToInternal::AddExternalName(sheet, name);
  }
};

TEST_F(FormulaParser, SheetPrefixesPassTheirText) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Sheet;
  } cases[] = {
      {u"='My Sheet'!A1", u"My Sheet"},           // quoted: as written
      {u"=Sheet1!A1", u"SHEET1"},                 // bare: upper case
      {u"=Sheet1:Sheet3!A1", u"SHEET1:SHEET3"},
      {u"=[Book1.xlsx]Sheet1!A1", u"[Book1.xlsx]Sheet1"},
      {u"='It''s'!A1", u"It's"},
      {u"=Sheet2!Total", u"SHEET2|Total"},        // a name of that sheet
  };
  const int32_t total = Book.AddName(u"Total", 2, TParsedTokenList());
  for (const TCase& c : cases) {
    TRecordingParser parser(&Book, 1, c.Text);
    parser.Parse();
    ASSERT_EQ(parser.Sheets.size(), 1u) << ToUtf8(c.Text);
    EXPECT_EQ(parser.Sheets[0], c.Sheet);
  }
  EXPECT_EQ(RpnOf(&Book, u"=Sheet2!Total"), "namex[" + std::to_string(Book.GetLocalRef(2)) + "]:" + std::to_string(total));
}

TEST_F(FormulaParser, ThreeDimensionalReferences) {
  const int32_t sheet2 = Book.GetLocalRef(2);
  const int32_t range = Book.GetExternSheetIndex(u"Sheet1:Sheet3", false, false);
  EXPECT_EQ(RpnOf(&Book, u"=Sheet2!B3"), "ref3d[" + std::to_string(sheet2) + "]:2,1");
  EXPECT_EQ(RpnOf(&Book, u"=Sheet2!A1:B2"), "area3d[" + std::to_string(sheet2) + "]:0,0:1,1");
  EXPECT_EQ(RpnOf(&Book, u"=Sheet2!C:C"), "area3d[" + std::to_string(sheet2) + "]:$0,2:$1048575,2");
  EXPECT_EQ(RpnOf(&Book, u"=Sheet2!#REF!"), "#REF!3d[" + std::to_string(sheet2) + "]");
  EXPECT_EQ(RpnOf(&Book, u"=SUM(Sheet1:Sheet3!A1)"), "ref3d[" + std::to_string(range) + "]:0,0 SUM/1");
}

TEST_F(FormulaParser, DefinedNames) {
  const int32_t global = Book.AddName(u"Rate", 0, TParsedTokenList());
  const int32_t local = Book.AddName(u"rate", 1, TParsedTokenList());
  const int32_t printArea = Book.AddName(std::u16string(1, char16_t(6)), 1, TParsedTokenList());
  EXPECT_EQ(RpnOf(&Book, u"=RATE*2"), "name:" + std::to_string(local) + " 2 *");  // the sheet's own name first
  TFormulaConvertTextToInternal other(&Book, 2, u"=Rate");
  other.Parse();
  EXPECT_EQ(Rpn(*other.GetParsedTokens()), "name:" + std::to_string(global));
  EXPECT_EQ(RpnOf(&Book, u"=_xlnm.Print_Area"), "name:" + std::to_string(printArea));
  EXPECT_EQ(ParseErrorOf(&Book, u"=_xlnm.print_area"), 13);  // built-in texts are case-sensitive
}

TEST_F(FormulaParser, FileModeAddsWhatItDoesNotKnow) {
  TParseOptions file;
  file.FileMode = true;
  const int32_t names = Book.NameCount();
  EXPECT_EQ(RpnOf(&Book, u"=Later+1", file), "name:" + std::to_string(names + 1) + " 1 +");
  EXPECT_EQ(Book.NameAt(names), u"Later");
  EXPECT_EQ(ParseErrorOf(&Book, u"=Later2", {}), 13);
  EXPECT_EQ(ParseErrorOf(&Book, u"=A1B2C3!", file), 17);
  EXPECT_EQ(ParseErrorOf(&Book, u"=[]!U()", file), 14);  // an empty book bracket names no book

  EXPECT_EQ(RpnOf(&Book, u"=_xlfn.IFERROR(1,2)", file), "1 2 IFERROR/2");
  EXPECT_EQ(RpnOf(&Book, u"=_XLFN.IFERROR(1,2)", file), "1 2 IFERROR/2");
  // An unknown function becomes function 255 whose first argument is the add-in name.
  const std::string call = RpnOf(&Book, u"=MYFUNC(1)", file);
  EXPECT_EQ(call.substr(call.find(' ')), " 1 USER.DEFINED/2");
  EXPECT_EQ(call.substr(0, 6), "namex[");
  EXPECT_EQ(RpnOf(&Book, u"=!A1", file), "ref3d[" + std::to_string(Book.GetLocalRef(1)) + "]:0,0");
}

TEST_F(FormulaParser, RegisteredUserFunctions) {
  Book.RegisterUdf(u"Double", u"DoubleImpl", 1, nullptr);
  Book.RegisterUdf(u"AddInFn", u"AddInFn", 0, nullptr);
  const std::string own = RpnOf(&Book, u"=Double(2)");
  EXPECT_EQ(own.substr(own.find(' ')), " 2 USER.DEFINED/2");
  EXPECT_EQ(own.substr(0, 5), "name:");
  EXPECT_EQ(Book.NameAt(std::stoi(own.substr(5)) - 1), u"DoubleImpl");
  const std::string addIn = RpnOf(&Book, u"= AddInFn(2)");
  EXPECT_EQ(addIn.substr(0, 12), "sp0x1 namex[");  // the white space goes before the name
}

TEST_F(FormulaParser, TokenClassesFollowThePosition) {
  struct TCase {
    const char16_t* Text;
    int32_t Index;
    int32_t Id;
  } cases[] = {
      {u"=SUM(A1:B2)", 0, 0x25},  // a reference argument stays a reference
      {u"=SUM(A1:B2)", 1, 0x42},  // SUM takes any count: ptgFuncVar, value class
      {u"=A1+1", 0, 0x44},        // an operand of "+" is a value
      {u"=ABS(1)", 1, 0x41},      // a fixed count: ptgFunc
      {u"={1,2}", 0, 0x40},       // an array constant as the value of a cell formula
      {u"=SUM({1,2})", 0, 0x60},
      {u"=SUMPRODUCT(A1:A2*B1:B2)", 0, 0x65},  // inside an array argument references are arrays
      {u"{=A1:A2*2}", 0, 0x45},   // the top level of an array formula stays a value
      {u"=_xlfn.IFERROR(1,2)", 2, 0x42},
  };
  TParseOptions file;
  file.FileMode = true;
  for (const TCase& c : cases) {
    auto tokens = ParseText(&Book, c.Text, file);
    EXPECT_EQ(tokens->GetToken(c.Index).GetTokenId(), c.Id) << ToUtf8(c.Text);
  }
}

TEST_F(FormulaParser, RelativeAndSheetModes) {
  TParseOptions relative;
  relative.Relative = true;
  relative.BaseRow = 4;
  relative.BaseCol = 2;
  EXPECT_EQ(RpnOf(&Book, u"=A1", relative), "ref:-4,-2");
  EXPECT_EQ(RpnOf(&Book, u"=$A$1", relative), "ref:$0,$0");
  const int32_t sheet2 = Book.GetLocalRef(2);
  EXPECT_EQ(RpnOf(&Book, u"=Sheet2!A$1:B2", relative), "area3d[" + std::to_string(sheet2) + "]:$0,-2:-3,-1");

  TParseOptions sheet;
  sheet.SheetMode = u"Sheet3";
  const int32_t sheet3 = Book.GetLocalRef(3);
  EXPECT_EQ(RpnOf(&Book, u"=A1:B2", sheet), "area3d[" + std::to_string(sheet3) + "]:0,0:1,1");
  // "#REF!" alone names no sheet: a formula of no cell holds the error itself ("ROWS(#REF!)" in a
  // name whose table was deleted).
  EXPECT_EQ(RpnOf(&Book, u"=#REF!", sheet), "#REF!");
}

TEST_F(FormulaParser, FunctionTokensAreSharedPerWorkbook) {
  auto first = ParseText(&Book, u"=SUM(A1,B1)");
  auto second = ParseText(&Book, u"=SUM(C1,D1)");
  auto third = ParseText(&Book, u"=SUM(A1)");
  EXPECT_EQ(&first->GetToken(2), &second->GetToken(2));
  EXPECT_NE(&first->GetToken(2), &third->GetToken(1));
  EXPECT_TRUE(first->GetToken(2).IsShared());
}

TEST_F(FormulaParser, WithoutWorkbook) {
  EXPECT_EQ(RpnOf(nullptr, u"=SUM(A1:B2)*2"), "area:0,0:1,1 SUM/1 2 *");
  EXPECT_EQ(ParseErrorOf(nullptr, u"=Sheet1!A1"), 23);
  EXPECT_EQ(ParseErrorOf(nullptr, u"=Name"), 13);
  auto tokens = ParseText(nullptr, u"=SUM( 1 )");
  // No workbook cache: the function token is the one every such formula shares, not the list's.
  EXPECT_TRUE(tokens->GetToken(3).IsShared());
  EXPECT_EQ(&tokens->GetToken(3), &ParseText(nullptr, u"=SUM(2)")->GetToken(1));
}

TEST_F(FormulaParser, ParsedTokensAreHandedOverOnce) {
  TFormulaConvertTextToInternal parser(&Book, 1, u"=1");
  parser.Parse();
  EXPECT_NE(parser.GetParsedTokens(), nullptr);
  EXPECT_EQ(parser.GetParsedTokens(), nullptr);
}

}  // namespace
