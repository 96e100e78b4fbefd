#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <string>
#include <vector>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/formula/tokens/RefNToken.h"
#include "EvaluateList.h"
#include "FormulaTextUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

class TBinaryBook : public TFakeWorkbook {
 public:
  TBinaryBook() : TFakeWorkbook({u"Sheet1", u"Sheet2"}) {}
  bool Recovery = false;
  bool GetRecoveryMode() const override { return Recovery; }
};

// The XlsAdapter (file layer) or core error code an action raises, -1 when it raises none.
int32_t ErrorOf(const std::function<void()>& action, bool core = false) {
  try {
    action();
  } catch (const EVexiloXlsAdapterException& e) {
    return core ? -2 : e.ErrorCode();
  } catch (const EVexiloCoreException& e) {
    return core ? e.ErrorCode() : -2;
  }
  return -1;
}

class Biff8Formula : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }

  TBiff8FormulaTokens Read(const TBytes& bytes, int32_t cce = -1, bool relative3d = false, bool tableInObject = false) {
    TFormulaConvertBiff8ToInternal converter;
    converter.Init();
    return converter.Convert(&Book, 3, 2, &Book.Cache, tableInObject, relative3d, bytes, 0,
                             cce < 0 ? int32_t(bytes.size()) : cce);
  }
  std::string RpnOfBytes(const TBytes& bytes, bool relative3d = false) { return Rpn(Read(bytes, -1, relative3d).Tokens); }
  TBiff8FormulaBytes Write(TParsedTokenList& tokens, TFormulaKind kind = TFormulaKind::Cell) {
    return ConvertTokensToBiff8(&Book, tokens, kind);
  }
  // Bytes -> tokens -> bytes.
  TBytes RoundTrip(const TBytes& bytes, int32_t cce = -1) {
    TBiff8FormulaTokens read = Read(bytes, cce);
    return Write(read.Tokens).Data;
  }
  std::u16string Text(const TParsedTokenList& tokens) {
    TFormulaTextOptions options;
    options.Globals = &Book;
    return TokensToFormulaText(tokens, 0, 0, options);
  }

  TBinaryBook Book;
};

// Formula texts as a file holds them (function names in file mode).
TParseOptions FileMode() {
  TParseOptions options;
  options.FileMode = true;
  return options;
}

TEST_F(Biff8Formula, OperandsReadAsTheirTokens) {
  struct TCase {
    TBytes Bytes;
    std::string Rpn;
  };
  const TCase cases[] = {
      // Relative row and column at 65535/255 are the engine's last row and column in a plain Ref...
      {{0x24, 0xFF, 0xFF, 0xFF, 0xC0}, "ref:1048575,16383"},
      // ...and offsets of -1 in a RefN.
      {{0x2C, 0xFF, 0xFF, 0xFF, 0xC0}, "ref:-1,-1"},
      {{0x44, 0x04, 0x00, 0x02, 0x00}, "ref:$4,$2"},
      {{0x25, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0xC0, 0x01, 0x00}, "area:0,1:$1048575,$1"},
      {{0x3A, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, "ref3d[1]:$2,$3"},
      {{0x3B, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, "area3d[0]:$0,$0:$1,$1"},
      {{0x2A, 0x00, 0x00, 0x00, 0x00}, "#REF!"},
      {{0x1D, 0x01, 0x1D, 0x00, 0x05}, "TRUE FALSE *"},
      {{0x1E, 0x34, 0x12, 0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x03}, "4660 1.5 +"},
      {{0x17, 0x02, 0x00, 'h', 'i', 0x17, 0x01, 0x01, 0xAC, 0x20, 0x08}, "\"hi\" \"\xE2\x82\xAC\" &"},
      {{0x1C, 0x07, 0x16, 0x15, 0x12, 0x13, 0x14}, "#DIV/0! _ () u+ neg %"},
      {{0x23, 0x02, 0x00, 0x00, 0x00, 0x39, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10}, "name:2 namex[1]:3 union"},
      {{0x41, 0x13, 0x00}, "PI/0"},
      {{0x1E, 0x01, 0x00, 0x22, 0x01, 0x04, 0x00}, "1 SUM/1"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RpnOfBytes(c.Bytes), c.Rpn);
    EXPECT_EQ(RoundTrip(c.Bytes), c.Bytes) << c.Rpn;
  }
  // A Bool byte of 2 is FALSE (and written back as 0).
  EXPECT_EQ(RpnOfBytes({0x1D, 0x02}), "FALSE");
}

TEST_F(Biff8Formula, RelativeThreeDModeReadsOffsets) {
  const TBytes bytes = {0x3A, 0x00, 0x00, 0xFF, 0xFF, 0xFE, 0xC0};
  EXPECT_EQ(RpnOfBytes(bytes, false), "ref3d[0]:1048575,254");
  TBiff8FormulaTokens read = Read(bytes, -1, true);
  EXPECT_EQ(Rpn(read.Tokens), "ref3d[0]:-1,-2");
  EXPECT_TRUE(static_cast<TBaseRefToken&>(read.Tokens.GetToken(0)).IsRelative());
  EXPECT_EQ(Write(read.Tokens).Data, bytes);
}

TEST_F(Biff8Formula, LabelTokensStandBeforeTheirReferenceAndAreWrittenBackAsRead) {
  // A label token (0x18, kind 0x0A, the label's cell C1) before the reference the label stands for:
  // the formula calculates and prints with the reference (no cell texts here) and keeps the token.
  Book.SetValue(1, 2, 3, TCellValue::CreateNumber(5));  // C2
  Book.SetValue(1, 3, 3, TCellValue::CreateNumber(7));  // C3
  struct TCase {
    TBytes Bytes;
    const char16_t* Text;
    double Value;
  };
  const TCase cases[] = {
      {{0x18, 0x0A, 0x00, 0x00, 0x02, 0x80, 0x25, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x19, 0x10, 0x00, 0x00},
       u"=SUM($C$2:$C$3)", 12},
      {{0x1E, 0x01, 0x00, 0x18, 0x0A, 0x00, 0x00, 0x02, 0x80, 0x44, 0x01, 0x00, 0x02, 0x00, 0x03}, u"=1+$C$2", 6},
  };
  for (const TCase& c : cases) {
    TBiff8FormulaTokens read = Read(c.Bytes);
    EXPECT_EQ(Text(read.Tokens), c.Text);
    EXPECT_EQ(EvaluateListAt(&Book, read.Tokens, 0, 0, 0, false).AsNumber(), c.Value) << ToUtf8(c.Text);
    EXPECT_EQ(Write(read.Tokens).Data, c.Bytes) << ToUtf8(c.Text);
  }
  // Other extended tokens, and a label token cut short, stay unreadable.
  for (const TBytes& bytes : {TBytes{0x18, 0x1D, 0x00, 0x00, 0x00, 0x00}, TBytes{0x18, 0x0A, 0x00, 0x00, 0x02}})
    EXPECT_EQ(ErrorOf([&] { Read(bytes); }), int32_t(XlsErr::FormulaNotSupported));
}

TEST_F(Biff8Formula, AttributeOptions) {
  // Option 0x20 gives no token but takes its 3 bytes; 0 is a skip jump; 0x41 a volatile space.
  EXPECT_EQ(RpnOfBytes({0x19, 0x20, 0x00, 0x00, 0x1E, 0x01, 0x00}), "1");
  TBiff8FormulaTokens goto0 = Read({0x19, 0x00, 0x02, 0x00, 0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00});
  ASSERT_EQ(goto0.Tokens.Count(), 3);
  ASSERT_NE(AsAttrGotoToken(&goto0.Tokens.GetToken(0)), nullptr);
  EXPECT_EQ(AsAttrOptIfToken(&goto0.Tokens.GetToken(0)), nullptr);
  EXPECT_EQ(AsAttrGotoToken(&goto0.Tokens.GetToken(0))->TargetPosition, 2);

  TBiff8FormulaTokens space = Read({0x19, 0x41, 0x01, 0x03, 0x1E, 0x01, 0x00});
  const auto* token = dynamic_cast<const TAttrSpaceToken*>(&space.Tokens.GetToken(0));
  ASSERT_NE(token, nullptr);
  EXPECT_TRUE(token->Volatile);
  EXPECT_EQ(token->Kind, 1);
  EXPECT_EQ(token->Count, 3);
  EXPECT_EQ(&space.Tokens.GetToken(0), &Book.Cache.GetSpaceToken(1, 3, true));

  TBiff8FormulaTokens semi = Read({0x19, 0x01, 0x00, 0x00, 0x1E, 0x01, 0x00});
  EXPECT_EQ(&semi.Tokens.GetToken(0), &AttrVolatileToken());
  EXPECT_EQ(Write(semi.Tokens).Data, (TBytes{0x19, 0x01, 0x00, 0x00, 0x1E, 0x01, 0x00}));
}

TEST_F(Biff8Formula, IfJumpsCountFromTheAttributesEndAndSkipsOneMore) {
  // IF with word 3 and GOTO with word 2 both land on the token after the 3-byte Int that follows.
  const TBytes ifBytes = {0x19, 0x02, 0x03, 0x00, 0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00};
  const TBytes gotoBytes = {0x19, 0x08, 0x02, 0x00, 0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00};
  for (const TBytes* bytes : {&ifBytes, &gotoBytes}) {
    TBiff8FormulaTokens read = Read(*bytes);
    ASSERT_EQ(read.Tokens.Count(), 3);
    EXPECT_EQ(AsAttrGotoToken(&read.Tokens.GetToken(0))->TargetPosition, 2);
    EXPECT_EQ(AsAttrOptIfToken(&read.Tokens.GetToken(0)) != nullptr, bytes == &ifBytes);
    EXPECT_EQ(Write(read.Tokens).Data, *bytes);
  }
}

TEST_F(Biff8Formula, IfFormulaReadsPrintsAndWritesBack) {
  // =IF(A1,1,2): the IF jump to the false branch, both skips to the end of the formula.
  const TBytes bytes = {0x24, 0x00, 0x00, 0x00, 0xC0, 0x19, 0x02, 0x07, 0x00, 0x1E, 0x01, 0x00, 0x19,
                        0x08, 0x0A, 0x00, 0x1E, 0x02, 0x00, 0x19, 0x08, 0x03, 0x00, 0x42, 0x03, 0x01, 0x00};
  TBiff8FormulaTokens read = Read(bytes);
  ASSERT_EQ(read.Tokens.Count(), 7);
  EXPECT_EQ(AsAttrOptIfToken(&read.Tokens.GetToken(1))->TargetPosition, 4);
  EXPECT_EQ(AsAttrGotoToken(&read.Tokens.GetToken(3))->TargetPosition, 7);
  EXPECT_EQ(AsAttrGotoToken(&read.Tokens.GetToken(5))->TargetPosition, 7);
  EXPECT_EQ(Text(read.Tokens), u"=IF(A1,1,2)");
  EXPECT_EQ(Write(read.Tokens).Data, bytes);
}

TEST_F(Biff8Formula, ChooseTakesItsJumpTable) {
  // CHOOSE with 3 cases: 11 bytes after the id, 4 jump positions measured from the table's start.
  const TBytes bytes = {0x1E, 0x01, 0x00, 0x19, 0x04, 0x03, 0x00, 0x08, 0x00, 0x0B, 0x00, 0x0E,
                        0x00, 0x11, 0x00, 0x1E, 0x0A, 0x00, 0x1E, 0x0B, 0x00, 0x1E, 0x0C, 0x00};
  TBiff8FormulaTokens read = Read(bytes);
  ASSERT_EQ(read.Tokens.Count(), 5);
  const TAttrOptChooseToken* choose = AsAttrOptChooseToken(&read.Tokens.GetToken(1));
  ASSERT_NE(choose, nullptr);
  EXPECT_EQ(choose->TargetPositions, (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(Write(read.Tokens).Data, bytes);
}

TEST_F(Biff8Formula, MemoryTokensAndTheirAreas) {
  // MemArea covering a Ref, its area list in the extra data; MemFunc covering an Int.
  const TBytes bytes = {0x26, 0, 0, 0, 0, 0x05, 0x00, 0x24, 0x01, 0x00, 0x01, 0x00, 0x29, 0x03, 0x00, 0x1E,
                        0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00};
  TBiff8FormulaTokens read = Read(bytes, 18);
  ASSERT_EQ(read.Tokens.Count(), 4);
  const TMemAreaToken* area = AsMemAreaToken(&read.Tokens.GetToken(0));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->EndPosition, 2);
  ASSERT_EQ(area->Areas.size(), 1u);
  EXPECT_EQ(area->Areas[0], (TRefRange{1, 3, 2, 4}));
  EXPECT_EQ(AsSimpleMemToken(&read.Tokens.GetToken(2))->EndPosition, 4);
  const TBiff8FormulaBytes written = Write(read.Tokens);
  EXPECT_EQ(written.Data, bytes);
  EXPECT_EQ(written.TokenLength, 18);
}

TEST_F(Biff8Formula, ArrayConstantsInTheExtraData) {
  // {1,"ab";TRUE,#N/A} with an empty element list read from the bytes after the tokens.
  TBytes bytes = {0x60, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0x00};
  const TBytes one = {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  bytes.insert(bytes.end(), one.begin(), one.end());
  for (uint8_t b : {0x02, 0x02, 0x00, 0x00, 0x61, 0x62, 0x04, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0})
    bytes.push_back(b);
  TBiff8FormulaTokens read = Read(bytes, 8);
  ASSERT_EQ(read.Tokens.Count(), 1);
  const auto& values = static_cast<const TArrayDataToken&>(read.Tokens.GetToken(0)).Data();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0][0].Number, 1);
  EXPECT_EQ(values[0][1].Text, u"ab");
  EXPECT_EQ(values[1][0].Kind, TFormulaValueKind::Boolean);  // an element byte of 2 is TRUE
  EXPECT_EQ(values[1][0].Number, 1);
  EXPECT_EQ(values[1][1].Number, 42);
  const TBiff8FormulaBytes written = Write(read.Tokens);
  EXPECT_EQ(written.TokenLength, 8);
  bytes[8 + 3 + 9 + 6 + 1] = 1;  // the boolean is written as 1
  EXPECT_EQ(written.Data, bytes);
}

TEST_F(Biff8Formula, NewerFunctionsTravelAsAnXlfnNameAndFunction255) {
  Book.AddName(u"Plain", 0, TParsedTokenList());
  Book.AddFunctionName(u"_xlfn.iferror");  // index 2; the prefix is compared without case
  // =IFERROR(A1,0) as stored: Name 2, the two arguments, FuncVar 3 args of function 255.
  const TBytes bytes = {0x23, 0x02, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0xC0,
                        0x1E, 0x00, 0x00, 0x42, 0x03, 0xFF, 0x00};
  TBiff8FormulaTokens read = Read(bytes);
  EXPECT_EQ(Rpn(read.Tokens), "ref:0,0 0 IFERROR/2");
  EXPECT_EQ(Text(read.Tokens), u"=IFERROR(A1,0)");
  EXPECT_EQ(Write(read.Tokens).Data, bytes);

  // A NameX first argument, or a name without the prefix, stays a call of function 255.
  TBytes nameX = bytes;
  nameX.insert(nameX.begin() + 1, {0x00, 0x00});
  nameX[0] = 0x39;
  EXPECT_EQ(Rpn(Read(nameX).Tokens).find("namex"), 0u);
  TBytes plain = bytes;
  plain[1] = 0x01;
  EXPECT_EQ(Rpn(Read(plain).Tokens).find("name:1"), 0u);

  // Without its name the call cannot be saved.
  TBinaryBook other;
  EXPECT_EQ(ErrorOf([&] { ConvertTokensToBiff8(&other, read.Tokens, TFormulaKind::Cell); }, true),
            int32_t(VxlErr::NamedRangeNotFound));
}

TEST_F(Biff8Formula, NewerFunctionInsideIfKeepsTheJumps) {
  // Text -> tokens -> bytes -> tokens: the inserted name moves the jumps that pass over it.
  auto tokens = ParseText(&Book, u"=IF(A1,IFERROR(B1,0),1)+SUM(C1:C3)", FileMode());
  const TBiff8FormulaBytes bytes = Write(*tokens);
  TBiff8FormulaTokens read = Read(bytes.Data, bytes.TokenLength);
  EXPECT_EQ(Text(read.Tokens), u"=IF(A1,IFERROR(B1,0),1)+SUM(C1:C3)");
  EXPECT_EQ(Write(read.Tokens).Data, bytes.Data);
}

TEST_F(Biff8Formula, TextFormulasSurviveTheBinaryForm) {
  const char16_t* const texts[] = {
      u"=1+2*3-4/5^6&\"x\"",
      u"=SUM(A1:B2,Sheet2!C3,-D4%)",
      u"=IF(A1>0,\"yes\",IF(A2,1,2))",
      u"=CHOOSE(2,A1,B1,C1)",
      u"=SUM({1,2;3,4})",
      u"=A1:B2 B2:C3",
      u"=(A1:A3,C1:C3)",
      u"=$A$1+A$1+$A1+#REF!",
      u"=TRUE+#N/A+PI()+ROUND(1.25,1)",
      u"= 1 +  2",
      u"=A:A+1:1",
      u"=SUMPRODUCT(C9:C9,3,B10,C9:C9)+SUM($I$16:$I$16)+$I$16+Sheet2!B6:B6",  // one-cell areas stay areas
      u"=MATCH(\"x,y\",{\"a\",\"x,y\"},0)+ROWS({\"a;b\";\"c\"})",        // texts holding the separators
      u"=INDEX({\"a}b\",2},1,1)",
  };
  for (const char16_t* text : texts) {
    auto tokens = ParseText(&Book, text, FileMode());
    const TBiff8FormulaBytes bytes = Write(*tokens);
    TBiff8FormulaTokens read = Read(bytes.Data, bytes.TokenLength);
    EXPECT_EQ(Text(read.Tokens), text);
    EXPECT_EQ(Write(read.Tokens).Data, bytes.Data) << ToUtf8(text);
  }
}

// An area of one cell is an area token in the file and prints as an area, as Excel shows it
// (SUM(B6:B6)); a reference token to the same cell prints as that cell.
TEST_F(Biff8Formula, OneCellAreasPrintAsAreas) {
  const struct {
    TBytes Bytes;
    const char16_t* Text;
  } cases[] = {
      {{0x25, 0x05, 0x00, 0x05, 0x00, 0x01, 0xC0, 0x01, 0xC0}, u"=B6:B6"},
      {{0x25, 0x0F, 0x00, 0x0F, 0x00, 0x08, 0x00, 0x08, 0x00}, u"=$I$16:$I$16"},
      {{0x25, 0x0F, 0x00, 0x0F, 0x00, 0x08, 0x00, 0x08, 0x40}, u"=$I$16:I$16"},
      {{0x24, 0x05, 0x00, 0x01, 0xC0}, u"=B6"},
      {{0x24, 0x0F, 0x00, 0x08, 0x00}, u"=$I$16"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(Text(Read(c.Bytes).Tokens)), ToUtf8(c.Text));
}

TEST_F(Biff8Formula, OneArgumentSumAttributeIsASumAndPrintsAsOne) {
  const TBytes bytes = {0x25, 0, 0, 0x02, 0, 0, 0xC0, 0, 0xC0, 0x19, 0x10, 0, 0};
  TBiff8FormulaTokens read = Read(bytes);
  ASSERT_EQ(read.Tokens.Count(), 2);
  EXPECT_TRUE(IsAttrSumToken(read.Tokens.GetToken(1)));
  EXPECT_EQ(read.Tokens.GetToken(1).GetTokenId(), 0x19);
  EXPECT_EQ(Text(read.Tokens), u"=SUM(A1:A3)");
  // The token is of the class the factory gives SUM, so it evaluates as SUM.
  const auto sum = CreateFunctionToken(0x22, GetFunctionById(4), 1);
  EXPECT_EQ(typeid(read.Tokens.GetToken(1)), typeid(*sum));
  EXPECT_EQ(Write(read.Tokens).Data, bytes);
}

TEST_F(Biff8Formula, CellPointersAndDataTables) {
  const TBytes exp = {0x01, 0x04, 0x00, 0x02, 0x00};
  EXPECT_NE(AsExp_Token(&Read(exp).Tokens.GetToken(0)), nullptr);
  EXPECT_EQ(RoundTrip(exp), exp);
  const TBytes table = {0x02, 0x04, 0x00, 0x02, 0x00};
  EXPECT_NE(AsTableToken(&Read(table).Tokens.GetToken(0)), nullptr);
  TBiff8FormulaTokens object = Read(table, -1, false, true);
  ASSERT_NE(AsTableObjToken(&object.Tokens.GetToken(0)), nullptr);
  EXPECT_EQ(EvaluateListAt(&Book, object.Tokens, 0, 0, 0, false).AsError(), kErrorNA);
  EXPECT_EQ(Write(object.Tokens).Data, table);
}

TEST_F(Biff8Formula, DamagedBytesFailWithoutReadingPastThem) {
  // The unsupported id 0x18 in the cell at row 3, column 2 names row 4 and column 3.
  try {
    Read({0x1E, 0x01, 0x00, 0x18, 0x00});
    FAIL();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::FormulaNotSupported));
    EXPECT_NE(std::string(e.what()).find("row 4, column 3"), std::string::npos) << e.what();
  }
  struct TCase {
    TBytes Bytes;
    int32_t Cce;
    int32_t Error;
  };
  const int32_t unsupported = int32_t(XlsErr::FormulaNotSupported);
  const TCase cases[] = {
      {{0x24, 0x00, 0x00, 0x00}, -1, unsupported},             // a Ref cut short
      {{0x24, 0x00, 0x00, 0x00, 0x00}, 3, unsupported},        // a Ref running past cce
      {{0x17, 0x05, 0x00, 'a'}, -1, unsupported},              // a string longer than its bytes
      {{0x21, 0xFF, 0x00}, -1, unsupported},                   // a fixed call of function 255
      {{0x21, 0xF0, 0x7F}, -1, unsupported},                   // an unknown function
      // An array claiming 256 x 65536 elements with 9 bytes after the tokens: refused before any
      // allocation.
      {{0x20, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, unsupported},
      {{0x26, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF}, 7, unsupported},       // 65535 areas, no bytes
      {{0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}, 8, int32_t(XlsErr::FormulaTokenNotSupported)},
      {{0x19, 0x08, 0x01, 0x00, 0x1E, 0x01, 0x00}, -1, int32_t(XlsErr::ErrorReadingRecords)},  // jump into a token
      {{0x1E, 0x01}, 5, unsupported},                          // cce beyond the bytes
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ErrorOf([&] { Read(cases[i].Bytes, cases[i].Cce); }), cases[i].Error) << "case " << i;
}

// The formulas of a binary file's table records: ptgList names a table by list id, its columns by
// position, its rows by kind. Read where the tables are known, as table references; otherwise, or
// naming what the tables do not have, unreadable.
class TSalesList : public IBiff8TableLists {
 public:
  bool FindList(uint32_t listId, std::u16string& name, std::vector<std::u16string>& columns) const override {
    if (listId != 7) return false;
    name = u"Sales";
    columns = {u"Item", u"Amount", u"Tax [%]"};
    return true;
  }
};

// ptgList, then the tokens given.
TBytes ListToken(uint32_t listId, uint16_t flags, uint16_t first, uint16_t last, TBytes after = {}) {
  TBytes token = {0x18, 0x19, 0, 0, uint8_t(flags), uint8_t(flags >> 8), uint8_t(listId), uint8_t(listId >> 8),
          uint8_t(listId >> 16), uint8_t(listId >> 24), uint8_t(first), uint8_t(first >> 8), uint8_t(last),
          uint8_t(last >> 8)};
  token.insert(token.end(), after.begin(), after.end());
  return token;
}

TEST_F(Biff8Formula, ListTokensReadAsTableReferencesWhereTheTablesAreKnown) {
  const TSalesList lists;
  const auto read = [&](const TBytes& bytes, const IBiff8TableLists* tables) {
    TFormulaConvertBiff8ToInternal converter;
    converter.TableLists = tables;
    return converter.Convert(&Book, 3, 2, &Book.Cache, false, false, bytes, 0, int32_t(bytes.size()));
  };
  // flags: columns (0 all, 1 one, 2 a range), rows << 2, class << 10.
  struct TCase {
    TBytes Bytes;
    std::u16string Text;
  } cases[] = {
      {ListToken(7, 1 | 0x10 << 2 | 1 << 10, 1, 1), u"=Sales[[#This Row],[Amount]]"},
      {ListToken(7, 0x01 << 2, 0, 0), u"=Sales[#All]"},
      {ListToken(7, 2 | 0x02 << 2, 0, 2), u"=Sales[[#Headers],[Item]:[Tax '[%']]]"},
      {ListToken(7, 1 | 0x08 << 2 | 2 << 10, 2, 2), u"=Sales[[#Totals],[Tax '[%']]]"},
      {ListToken(7, 1 | 0x0C << 2, 1, 1), u"=Sales[[#Data],[#Totals],[Amount]]"},
      {ListToken(7, 1 | 0x04 << 2, 0, 0), u"=Sales[[#Data],[Item]]"},
      {ListToken(7, 1, 1, 1, {0x42, 1, 4, 0}), u"=SUM(Sales[Amount])"},
  };
  for (const TCase& c : cases) {
    const TBiff8FormulaTokens tokens = read(c.Bytes, &lists);
    EXPECT_EQ(Text(tokens.Tokens), c.Text);
    EXPECT_EQ(ErrorOf([&] { read(c.Bytes, nullptr); }), int32_t(XlsErr::FormulaNotSupported)) << ToUtf8(c.Text);
  }
  const TBytes unreadable[] = {
      ListToken(9, 1, 1, 1),                    // a list no table has
      ListToken(7, 1, 3, 3),                    // a column past the table's
      ListToken(7, 2, 2, 1),                    // a range backwards
      ListToken(7, 3, 0, 0),                    // no kind of columns
      ListToken(7, 1 | 0x03 << 2, 0, 0),        // no kind of rows
      ListToken(7, 1 | 3 << 10, 0, 0),          // no class
      ListToken(7, 1 | 0x1000, 0, 0),           // flagged invalid
      ListToken(7, 1 | 0x2000, 0, 0),           // another workbook's table
      TBytes{0x18, 0x19, 0, 0, 1, 0, 7, 0, 0},  // cut short
  };
  for (size_t i = 0; i < std::size(unreadable); ++i)
    EXPECT_EQ(ErrorOf([&] { read(unreadable[i], &lists); }), int32_t(XlsErr::FormulaNotSupported)) << "case " << i;
}

TEST_F(Biff8Formula, RecoveryModeKeepsUnreadableFormulasAside) {
  Book.Recovery = true;
  TBiff8FormulaTokens read = Read({0x1E, 0x01, 0x00, 0x18, 0x00});
  EXPECT_TRUE(read.Unreadable);
  EXPECT_TRUE(read.Tokens.IsEmpty());
  EXPECT_TRUE(Read({0x19, 0x08, 0x01, 0x00, 0x1E, 0x01, 0x00}).Unreadable);
  EXPECT_FALSE(Read({0x1E, 0x01, 0x00}).Unreadable);
}

TEST_F(Biff8Formula, KindsReplaceWhatTheirRecordsCannotHold) {
  auto tokens = ParseText(&Book, u"=A1+Sheet2!A1+Sheet2!A1:B2", FileMode());
  const TBiff8FormulaBytes cell = Write(*tokens, TFormulaKind::Cell);
  EXPECT_EQ(cell.ReplacedTokens, 0);
  EXPECT_EQ(BaseTokenIdOf(cell.Data[0]), 0x24);
  const TBiff8FormulaBytes name = Write(*tokens, TFormulaKind::Name);
  EXPECT_EQ(name.ReplacedTokens, 1);
  EXPECT_EQ((TBytes{name.Data[0], name.Data[1]}), (TBytes{0x1C, 0x2A}));
  // Conditional formats keep 3-D areas but not 3-D cells; validation keeps neither.
  const TBiff8FormulaBytes cf = Write(*tokens, TFormulaKind::ConditionalFormat);
  EXPECT_EQ(cf.ReplacedTokens, 1);
  EXPECT_EQ(Rpn(Read(cf.Data).Tokens), "ref:0,0 #N/A + area3d[0]:0,0:1,1 +");
  EXPECT_EQ(Write(*tokens, TFormulaKind::Validation).ReplacedTokens, 2);
  EXPECT_EQ(Write(*tokens, TFormulaKind::Chart).ReplacedTokens, 3);  // the Ref and both additions

  // What the format forces is kept, but the formula is reported, saying what the first token
  // replaced stands for and what the formula is (a defined name, a conditional format).
  std::vector<std::u16string> reports;
  SetTraceEnabled(true);
  SetOnTraceError([&](const TVexiloErrorInfo& info) {
    ASSERT_EQ(info.ErrorKind(), VexiloError::XlsFormulaTokensReplaced);
    const auto& replaced = static_cast<const TXlsFormulaTokensReplaced&>(info);
    reports.push_back(replaced.Where + u":" + IntToString(replaced.Count) + u":" + info.ErrorMessage());
  });
  ReportReplacedTokens(name, u"MyName");
  ReportReplacedTokens(cell, u"B2");  // nothing replaced: no report
  ReportReplacedTokens(cf, u"conditional format");
  SetOnTraceError(nullptr);
  SetTraceEnabled(false);
  EXPECT_EQ(reports, (std::vector<std::u16string>{
                         u"MyName:1:The formula holds a reference without its sheet, which a defined name in a .xls file "
                         u"cannot hold: #N/A stands in its place.",
                         u"conditional format:1:The formula holds a reference to another sheet, which a conditional "
                         u"format in a .xls file cannot hold: #N/A stands in its place.",
                     }));
}

TEST_F(Biff8Formula, RowsColumnsAndOffsetsAgainstTheFileLimits) {
  std::vector<TTokenPtr> tokens;
  tokens.emplace_back(new TRefToken(0x24, 1048575, 16383, true, true));
  tokens.emplace_back(new TRefNToken(0x2C, 2, -1, 3, false, true));
  TParsedTokenList list(std::move(tokens));
  EXPECT_EQ(Write(list).Data, (TBytes{0x24, 0xFF, 0xFF, 0xFF, 0x00, 0x2C, 0xFF, 0xFF, 0x03, 0x80}));

  std::vector<TTokenPtr> far;
  far.emplace_back(new TRefToken(0x24, 70000, 0, true, true));
  TParsedTokenList farList(std::move(far));
  try {
    Write(farList);
    FAIL();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::TooManyRows));
    EXPECT_NE(std::string(e.what()).find("70001"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("65536"), std::string::npos);
  }
}

TEST_F(Biff8Formula, StringAndArrayLimits) {
  auto one = [](TBaseParsedToken* token) {
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(token);
    return TParsedTokenList(std::move(tokens));
  };
  TParsedTokenList tooLong = one(new TStrDataToken(std::u16string(256, u'a'), false, u""));
  EXPECT_EQ(ErrorOf([&] { Write(tooLong); }, true), int32_t(VxlErr::FormulaStringTooLong));

  // A formula whose text is longer than binary files hold (1024 characters) cannot be stored.
  auto sumOfOnes = [&](int32_t length) {
    std::u16string text = u"=1";
    while (int32_t(text.size()) + 2 <= length) text += u"+1";
    return ParseText(&Book, text);
  };
  auto fits = sumOfOnes(1024), over = sumOfOnes(1026);
  EXPECT_EQ(fits->TextLength, 1024);
  EXPECT_EQ(Write(*fits).ReplacedTokens, 0);
  EXPECT_EQ(ErrorOf([&] { Write(*over); }, true), int32_t(VxlErr::FormulaTooLong));
  std::u16string wide(255, u'a');
  wide[7] = u'\x20AC';
  TParsedTokenList wideList = one(new TStrDataToken(wide, false, u""));
  const TBytes written = Write(wideList).Data;
  ASSERT_EQ(written.size(), 3u + 510u);
  EXPECT_EQ(written[1], 255);
  EXPECT_EQ(written[2], 1);
  EXPECT_EQ(Text(Read(written).Tokens), u"=\"" + wide + u"\"");

  auto array = std::make_shared<TFormulaValueArray2>(1, std::vector<TSingleFormulaValue>(300));
  TParsedTokenList wideArray = one(new TArrayDataToken(0x60, array));
  try {
    Write(wideArray);
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(VxlErr::InvalidArrayColumnCount));
    EXPECT_NE(std::string(e.what()).find("300"), std::string::npos);
  }
  // A text element over 255 characters is refused like a string constant instead of cut short.
  auto longText = std::make_shared<TFormulaValueArray2>(1, std::vector<TSingleFormulaValue>(1));
  (*longText)[0][0] = TSingleFormulaValue::CreateString(std::u16string(300, u'x'));
  TParsedTokenList longList = one(new TArrayDataToken(0x60, longText));
  EXPECT_EQ(ErrorOf([&] { Write(longList); }, true), int32_t(VxlErr::FormulaStringTooLong));
}

TEST_F(Biff8Formula, FormulasWithoutExtraDataAreAllTokens) {
  auto tokens = ParseText(&Book, u"=A1*2+IF(B1,1,2)", FileMode());
  const TBiff8FormulaBytes bytes = Write(*tokens);
  EXPECT_EQ(bytes.TokenLength, int32_t(bytes.Data.size()));
}

TEST(TokenOffset, MapsPositionsInInsertionOrder) {
  TTokenOffset map;
  map.Add(10, 2);
  map.Add(0, 3);
  map.Add(7, 4);
  map.Add(3, 9);
  EXPECT_EQ(map.Keys(), (std::vector<int32_t>{10, 0, 7, 3}));
  map.DecrementIndexesAbove(3);
  EXPECT_EQ(map.Get(10), 2);
  EXPECT_EQ(map.Get(0), 3);
  EXPECT_EQ(map.Get(7), 3);
  EXPECT_EQ(map.Get(3), 8);
  EXPECT_EQ(ErrorOf([&] { map.Get(5); }), int32_t(XlsErr::ErrorReadingRecords));
  EXPECT_ANY_THROW(map.Add(7, 1));
  EXPECT_EQ(map.Get(7), 3);
}

TEST(TokenOffset, AscendingPositionsAndLaterOnesOutOfOrderAreAllFound) {
  // A formula's tokens are read at ascending byte positions; a placeholder map may add any order.
  TTokenOffset map;
  const std::vector<int32_t> ascending = {0, 3, 5, 9, 12};
  for (int32_t key : ascending) map.Add(key, key * 2);
  const auto checkAll = [&](const std::vector<int32_t>& keys) {
    for (int32_t key : keys) {
      EXPECT_TRUE(map.Contains(key)) << key;
      EXPECT_EQ(map.Get(key), key * 2) << key;
    }
    for (int32_t missing : {-1, 1, 4, 10, 13}) {
      EXPECT_FALSE(map.Contains(missing)) << missing;
      EXPECT_EQ(ErrorOf([&] { map.Get(missing); }), int32_t(XlsErr::ErrorReadingRecords)) << missing;
    }
  };
  checkAll(ascending);
  EXPECT_ANY_THROW(map.Add(12, 1));  // the last key again
  EXPECT_ANY_THROW(map.Add(3, 1));   // an earlier key again
  map.Add(7, 14);
  map.Add(2, 4);
  checkAll({0, 3, 5, 9, 12, 7, 2});
  EXPECT_EQ(map.Keys(), (std::vector<int32_t>{0, 3, 5, 9, 12, 7, 2}));
}

}  // namespace
