#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/formula/tokens/RefNToken.h"
#include "Core/text/StringUtils.h"
#include "FormulaTextUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

class FormulaTextWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpFormulaText();
    Book.AddName(u"Rate", 0, TParsedTokenList());
    Book.AddName(u"Total", 2, TParsedTokenList());
    Book.AddName(std::u16string(1, char16_t(6)), 1, TParsedTokenList());
  }
  // Parsed and printed back in the workbook, as a cell shows it.
  std::u16string RoundTrip(std::u16string_view text, int32_t row = 0, int32_t col = 0) {
    TParseOptions options;
    options.BaseRow = row;
    options.BaseCol = col;
    auto tokens = ParseText(&Book, text, options);
    return GetFormulaTextOfCell(*tokens, row, col, Book.ReferenceStyle, &Book, &Book);
  }
  std::u16string FileRoundTrip(std::u16string_view text) {
    TParseOptions options;
    options.FileMode = true;
    auto tokens = ParseText(&Book, u"=" + std::u16string(text), options);
    return GetFormulaTextEx(*tokens, 0, 0, 0, true, 0, &Book, &Book);
  }
  TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"Sheet3", u"My Sheet", u"It's"}};
};

// Table references read as references to tables (a formula naming tables) print as a package
// stores them; the text given for a formula keeps the "@" form it was written in, as Excel's
// formula bar shows it ("[@Amount]", "[@[Unit Price]]"), while a file holds "#This Row". Unasked,
// the parser reads a reference as #REF!.
TEST_F(FormulaTextWriter, TableReferencesPrintAsPackagesStoreThem) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Printed;
    const char16_t* Stored;  // in a file: no "="
  } cases[] = {
      {u"=SUM(Sales[Amount])*2", u"=SUM(Sales[Amount])*2", u"SUM(Sales[Amount])*2"},
      {u"=[@Amount]+Sales[@[Amount]:[Tax]]", u"=[@Amount]+Sales[@[Amount]:[Tax]]",
       u"[[#This Row],[Amount]]+Sales[[#This Row],[Amount]:[Tax]]"},
      // The long form stays long; a name with a space or a special character keeps its brackets
      // after "@"; "@" alone is the whole row.
      {u"=Sales[[#This Row],[Amount]]*Sales[@[Unit Price]]", u"=Sales[[#This Row],[Amount]]*Sales[@[Unit Price]]",
       u"Sales[[#This Row],[Amount]]*Sales[[#This Row],[Unit Price]]"},
      {u"=COUNTA(Sales[@])+Sales[@[Net '[\u20AC']]]", u"=COUNTA(Sales[@])+Sales[@[Net '[\u20AC']]]",
       u"COUNTA(Sales[#This Row])+Sales[[#This Row],[Net '[\u20AC']]]"},
      {u"=COUNTA(Sales[ [#Headers] ,[#Data]])+ROWS(Sales[])", u"=COUNTA(Sales[[#Headers],[#Data]])+ROWS(Sales[])",
       u"COUNTA(Sales[[#Headers],[#Data]])+ROWS(Sales[])"},
      {u"=Sales[Net '[\u20AC']]&Sheet2!A1", u"=Sales[Net '[\u20AC']]&Sheet2!A1", u"Sales[Net '[\u20AC']]&Sheet2!A1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    TFormulaConvertTextToInternal parser(&Book, 1, c.Text);
    parser.SetTableReferences(true);
    parser.Parse();
    EXPECT_TRUE(parser.MetTableReference);
    const std::unique_ptr<TParsedTokenList> tokens = parser.GetParsedTokens();
    EXPECT_EQ(GetFormulaTextOfCell(*tokens, 0, 0, Book.ReferenceStyle, &Book, &Book), c.Printed);
    EXPECT_EQ(GetFormulaTextEx(*tokens, 0, 0, 0, true, 0, &Book, &Book), c.Stored);
  }
  EXPECT_EQ(RoundTrip(u"=SUM(Sales[Amount])*2"), u"=SUM(#REF!)*2");
}

TEST_F(FormulaTextWriter, TextsPrintBackAsWritten) {
  const char16_t* texts[] = {
      u"=1 + 2", u"=1+2*3", u"=(1+2)*3", u"=-2^2", u"=2^3^2", u"=50%%", u"=-5 %", u"=+-1",
      u"=1=2=3", u"=1<=2", u"=1<>2", u"=\"a\"&\"b\"", u"=A1 B1", u"=A1  B1", u"=A1 \nB1", u"=( 1 )", u"= (1)",
      u"=1+\n 2", u"=IF( ,1)", u"=IF(1,,)", u"=NOW( )", u"=NOW()", u"=SUM(A1,B1)", u"=SUM((A1,B1))",
      u"=SUM(A1:B2 C3)", u"=\"a\"\"b\"", u"=\"\"", u"={1,2;3,4}", u"={\"a\",TRUE;#N/A,-1.5}", u"=#REF!",
      u"=#N/A", u"=#DIV/0!", u"=TRUE", u"=FALSE", u"=A:A", u"=$B:D", u"=1:1", u"=$2:$5", u"=$A$1:B$2",
      u"=XFD1048576", u"=B2:A1", u"=Sheet2!A1", u"=SUM(Sheet2!A1:B2)", u"='My Sheet'!A1", u"='It''s'!A1",
      u"=Sheet1:Sheet3!A1", u"=Sheet2!C:C", u"=Sheet2!#REF!", u"=Rate*2", u"=Sheet2!Total",
      u"=_xlnm.Print_Area", u"=[Book1.xlsx]Sheet1!A1", u"=5.25", u"=0.001", u"=70000",
      u"=(A1:B2):C3", u"=IF(A1>0,\"pos\",IF(A1<0,\"neg\",\"zero\"))", u"=SUM(\nA1,\n  B1\n)",
      u"={\"a,b\",1}", u"=MATCH(\"x,y\",{\"a\",\"x,y\"},0)", u"=ROWS({\"a;b\";\"c\"})", u"=INDEX({\"a}b\",2},1,2)",
      u"={\"a\"\",}\",\";\"}",
  };
  for (const char16_t* text : texts) EXPECT_EQ(RoundTrip(text), text);
}

// More operands wait on the writer's stack at once than a short formula holds (every argument of a
// function of 255, each level of a deep nesting), and column names change length at Z, ZZ and XFD.
TEST_F(FormulaTextWriter, LongFormulasAndEveryColumnNameLengthPrintBackAsWritten) {
  std::u16string manyArguments = u"=SUM(A1";
  for (int32_t i = 2; i <= 255; ++i) manyArguments += u",A" + IntToString(i);
  manyArguments += u")";
  std::u16string nested = u"=";
  for (int32_t i = 0; i < 40; ++i) nested += u"ROUND(B" + IntToString(i + 1) + u"+(";
  nested += u"1";
  for (int32_t i = 0; i < 40; ++i) nested += u"),2)";
  const std::u16string texts[] = {
      manyArguments, nested, u"=Z1+AA2+AZ3+BA4+ZZ5+AAA6+XFC7+XFD8", u"=SUM($Z$9:$AA$10,ZZ1:AAA1048575)",
      // Rows of every digit count, written two digits a step.
      u"=A9+B10+C99+D100+E999+F1000+G9999+H10000+I99999+J100000+K999999+L1000000+M1048576",
      u"=SUM(A1010:B20202)*$C$303030/D$404040",
  };
  for (const std::u16string& text : texts) EXPECT_EQ(RoundTrip(text), text) << ToUtf8(text).substr(0, 60);
}

// What the tokens do not keep: white space before a comma, CR LF, and how a number was spelled.
TEST_F(FormulaTextWriter, TextsThatPrintInTheirOwnForm) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Printed;
  } cases[] = {
      {u"=SUM( 1 , 2 )", u"=SUM( 1, 2 )"}, {u"=1+\r\n2", u"=1+\n2"}, {u"=1.50", u"=1.5"},
      {u"=1E3", u"=1000"},                 {u"=sum(a1)", u"=SUM(A1)"}, {u"=#n/a", u"=#N/A"},
      {u"=true", u"=TRUE"},                {u"=1E300", u"=1E+300"},                {u"={1,true}", u"={1,TRUE}"},
      // Excel's own forms: an exponent signed and of two digits at least.
      {u"=0.00001001", u"=1.001E-05"},     {u"=-1.5E+20", u"=-1.5E+20"},           {u"=1E-300", u"=1E-300"},
      {u"={2E-7,1}", u"={2E-07,1}"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RoundTrip(c.Text), c.Printed) << ToUtf8(c.Text);
}

// An area of one cell prints as an area and a single cell as a cell, each as written: Excel stores
// and shows SUMPRODUCT(C9:C9,3,B10,C9:C9), SUM(B6:B6) and a name's $I$16:$I$16 so (the texts of the
// issue, from Excel's files).
TEST_F(FormulaTextWriter, OneCellAreasPrintAsWritten) {
  const char16_t* texts[] = {
      u"=SUMPRODUCT(C9:C9,3,B10,C9:C9)", u"=SUM(B6:B6)", u"=$I$16:$I$16", u"=$I$16", u"=Sheet2!B2:B2",
      u"=Sheet2!B2", u"=Sheet1:Sheet3!C3:C3", u"=$A1:A1", u"=A$1:A1", u"=A1:B1", u"=SUM(A1:A1,A1)",
  };
  for (const char16_t* text : texts) EXPECT_EQ(ToUtf8(RoundTrip(text)), ToUtf8(text));
  Book.ReferenceStyle = 1;
  EXPECT_EQ(ToUtf8(RoundTrip(u"=SUM(R6C2:R6C2)", 5, 5)), "=SUM(R6C2:R6C2)");
}

TEST_F(FormulaTextWriter, R1C1TextsPrintBackAsWritten) {
  Book.ReferenceStyle = 1;
  const char16_t* texts[] = {u"=R[1]C[-1]", u"=RC", u"=R2", u"=C3", u"=R1C1:R2C2", u"=R[-1]:R[1]",
                             u"=SUM(R1C1:R[2]C)", u"=Sheet2!R1C1", u"=R[-2]C[3]*2"};
  for (const char16_t* text : texts) EXPECT_EQ(RoundTrip(text, 5, 5), text);
  // Without a cell list there is no R1C1 output.
  auto tokens = ParseText(&Book, u"=R1C1");
  EXPECT_EQ(GetFormulaTextEx(*tokens, 0, 0, 1, false, 0, &Book, nullptr), u"=$A$1");
}

TEST_F(FormulaTextWriter, FileModeWritesNoEqualsAndPrefixesNewerFunctions) {
  const char16_t* texts[] = {u"SUM(A1:B2)*2", u"IFERROR(1,2)", u"_xlfn.STDEV.S(A1:A3)", u"Later+1",
                             u"MYFUNC(1,\"x\")", u"Sheet2!A1+[Book1.xlsx]Sheet1!B2"};
  for (const char16_t* text : texts) EXPECT_EQ(FileRoundTrip(text), text);
  EXPECT_EQ(FileRoundTrip(u"_xlfn.IFERROR(1,2)"), u"IFERROR(1,2)");  // not marked for the prefix in text
  EXPECT_EQ(FileRoundTrip(u"STDEV.S(A1)"), u"_xlfn.STDEV.S(A1)");
}

TEST_F(FormulaTextWriter, UserDefinedFunctionsPrintTheirName) {
  Book.RegisterUdf(u"Probe", u"ProbeImpl", 1, nullptr);
  Book.RegisterUdf(u"AddInFn", u"AddInFn", 0, nullptr);
  EXPECT_EQ(RoundTrip(u"=Probe(1,2)"), u"=Probe(1,2)");
  EXPECT_EQ(RoundTrip(u"= AddInFn()"), u"= AddInFn()");
}

// Tokens made directly: the writer adds nothing the tokens do not hold.
TEST_F(FormulaTextWriter, OnlyTheTokensParenthesesPrint) {
  auto list = [](std::initializer_list<TBaseParsedToken*> tokens) {
    std::vector<TTokenPtr> held;
    for (TBaseParsedToken* t : tokens) held.emplace_back(t);
    return TParsedTokenList(std::move(held));
  };
  TFunctionCache cache;
  auto space = [&](int32_t kind) { return &cache.GetSpaceToken(kind, 1, false); };
  TParsedTokenList spaced = list({new TIntDataToken(1), space(0), new TIntDataToken(2), space(0), GetStaticOperatorToken(3).release()});
  EXPECT_EQ(GetFormulaTextOfCell(spaced, 0, 0, 0, nullptr, nullptr), u"=1 + 2");
  TParsedTokenList plain = list({new TIntDataToken(1), new TIntDataToken(2), GetStaticOperatorToken(3).release(),
                                 new TIntDataToken(3), GetStaticOperatorToken(5).release()});
  EXPECT_EQ(GetFormulaTextOfCell(plain, 0, 0, 0, nullptr, nullptr), u"=1+2*3");
  TParsedTokenList paren = list({new TIntDataToken(1), new TIntDataToken(2), GetStaticOperatorToken(3).release(),
                                 &ParenToken(), new TIntDataToken(3), GetStaticOperatorToken(5).release()});
  EXPECT_EQ(GetFormulaTextOfCell(paren, 0, 0, 0, nullptr, nullptr), u"=(1+2)*3");
  EXPECT_EQ(GetFormulaTextOfCell(TParsedTokenList(), 0, 0, 0, nullptr, nullptr), u"");
  TParsedTokenList relative = list({new TRefNToken(0x2C, 2, -1, 0, false, false)});
  EXPECT_EQ(GetFormulaTextOfCell(relative, 4, 2, 0, nullptr, nullptr), u"=C4");
  TParsedTokenList rows = list(
      {new TAreaToken(0x25, {.FirstRow = 2, .FirstCol = 0, .LastRow = 2, .LastCol = 16383, .FirstRowAbsolute = true})});
  EXPECT_EQ(GetFormulaTextOfCell(rows, 0, 0, 0, nullptr, nullptr), u"=$3:3");
  TParsedTokenList offSheet = list({new TRefNToken(0x2C, 2, -5, 0, false, false)});
  EXPECT_EQ(GetFormulaTextOfCell(offSheet, 0, 0, 0, nullptr, nullptr), u"=A1048572");  // wraps around
}

TEST_F(FormulaTextWriter, WithoutWorkbookContextPlaceholdersStand) {
  auto tokens = ParseText(&Book, u"=Sheet2!A1+Rate");
  EXPECT_EQ(GetFormulaTextOfCell(*tokens, 0, 0, 0, nullptr, nullptr), u"= <Ref> + <Name> ");
  TParsedTokenList pointer;
  std::vector<TTokenPtr> held;
  held.emplace_back(new TExp_Token(0, 0));
  EXPECT_EQ(GetFormulaTextOfCell(TParsedTokenList(std::move(held)), 0, 0, 0, nullptr, nullptr), u"= <Ref> ");
}

class TTestTableToken : public TCellPointerToken {
 public:
  using TCellPointerToken::TCellPointerToken;
  TTokenPtr Clone() const override { return TTokenPtr(new TTestTableToken(Row, Col)); }
  int32_t GetTokenId() const override { return 0x02; }
};

TEST_F(FormulaTextWriter, ArrayFormulasAndDataTablesPrintTheirMaster) {
  auto master = ParseText(&Book, u"=SUM(A1:B2)");
  Book.ArrayFormulas[{0, 0}] = master.get();
  std::vector<TTokenPtr> held;
  held.emplace_back(new TExp_Token(0, 0));
  TParsedTokenList pointer(std::move(held));
  EXPECT_EQ(GetFormulaTextOfCell(pointer, 1, 0, 0, &Book, &Book), u"{=SUM(A1:B2)}");
  EXPECT_EQ(GetFormulaTextEx(pointer, 1, 0, 0, true, 0, &Book, &Book), u"SUM(A1:B2)");

  struct TCase {
    int32_t Flags;
    const char16_t* Text;
  } cases[] = {{0, u"{=TABLE(,B3)}"}, {4, u"{=TABLE(B3,)}"}, {8, u"{=TABLE(B3,D5)}"}};
  for (const TCase& c : cases) {
    Book.DataTables[{1, 1}] = TDataTableInputs{c.Flags, 2, 1, 4, 3};
    std::vector<TTokenPtr> table;
    table.emplace_back(new TTestTableToken(1, 1));
    EXPECT_EQ(GetFormulaTextOfCell(TParsedTokenList(std::move(table)), 1, 1, 0, &Book, &Book), c.Text);
  }
}

TEST_F(FormulaTextWriter, Failures) {
  auto longText = ParseText(&Book, u"=\"" + std::u16string(300, u'x') + u"\"");
  try {
    GetFormulaTextEx(*longText, 0, 0, 0, true, 255, &Book, &Book);
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 152);
  }
  EXPECT_NO_THROW(GetFormulaTextEx(*longText, 0, 0, 0, true, 0, &Book, &Book));

  std::vector<TTokenPtr> unknown;
  unknown.emplace_back(new TUnsupportedToken(0, 0x18));
  EXPECT_THROW(GetFormulaTextOfCell(TParsedTokenList(std::move(unknown)), 0, 0, 0, nullptr, nullptr),
               EVexiloXlsAdapterException);
  std::vector<TTokenPtr> malformed;
  malformed.push_back(GetStaticOperatorToken(3));
  // An operator short of operands (tokens damaged in a file) is the file's error, saying what is wrong.
  try {
    GetFormulaTextOfCell(TParsedTokenList(std::move(malformed)), 0, 0, 0, nullptr, nullptr);
    FAIL();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.Reason(), u"the operator + takes 2 operands where the formula has 0 before it");
  }
  auto emptyItem = ParseText(&Book, u"={1,}");
  EXPECT_THROW(GetFormulaTextOfCell(*emptyItem, 0, 0, 0, nullptr, nullptr), EVexiloXlsAdapterException);
}

}  // namespace
