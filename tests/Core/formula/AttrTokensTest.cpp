/*
 * Tests how attribute and memory tokens behave inside parsed token lists, where operands stand
 * before their operators and evaluation reads from the end backwards. Most tests build a list with
 * MakeList and then evaluate, skip, edit or clone it, checking the value, the position left behind
 * or the stored jump targets. White space tokens come from a TFunctionCache that outlives the
 * lists using them, while tokens made with new belong to the list or pointer that receives them.
 * Error value 42 is the expected answer wherever no operand can be given.
 */
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/EvaluateList.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// Evaluates without a workbook and with zero for the three position arguments, so only lists that
// read no cells belong here. With asRef true the result may stay a reference instead of being
// reduced to its value.
TFormulaValue EvaluateList(TParsedTokenList& list, bool asRef = false) {
  return EvaluateListAt(nullptr, list, 0, 0, 0, asRef);
}

TEST(AttrTokens, AttributesAndMemoryTokensGiveTheValueOfTheOperandBeforeThem) {
  TFunctionCache cache;
  TAttrSpaceToken& space = cache.GetSpaceToken(0, 1, false);
  // Read from the end, the memory token, the goto and the white space each hand on to the token
  // before them, until the 7 is reached.
  TParsedTokenList numberThenAttrs =
      MakeList(new TTestNumToken(7), &space, new TAttrGotoToken(4), new TMemFuncToken(0x29, 4));
  EXPECT_EQ(EvaluateList(numberThenAttrs).AsNumber(), 7);

  // "= 10 - 4 " with white space around both operands: each attribute stands for the operand
  // before it, so the operator still finds both.
  TParsedTokenList subtraction = MakeList(new TTestNumToken(10), &space, new TTestNumToken(4), &space,
                                          new TTestBinaryToken([](double a, double b) { return a - b; }));
  EXPECT_EQ(EvaluateList(subtraction).AsNumber(), 6);

  // With nothing before the attribute there is no operand to stand for, and the result must be an
  // error value, not an exception or a read before the list's start.
  TParsedTokenList onlyAnAttribute = MakeList(&space);
  EXPECT_EQ(EvaluateList(onlyAnAttribute).AsError(), 42);
  TParsedTokenList onlyAMemoryToken = MakeList(new TMemAreaToken(0x26, 1, {}));
  EXPECT_EQ(EvaluateList(onlyAMemoryToken, true).AsError(), 42);
}

TEST(AttrTokens, ReferencesAreSeenThroughAttributes) {
  TFakeWorkbook book({u"Sheet1"});
  book.SetValue(1, 2, 1, TCellValue::CreateNumber(5));
  TFunctionCache cache;
  // (A2 ) kept with its memory token, parentheses and white space.
  TParsedTokenList list = MakeList(new TRefToken(0x24, 1, 0, false, false), new TMemNoMemToken(0x28, 3),
                                   &cache.GetSpaceToken(4, 2, false), &ParenToken());
  EXPECT_NE(dynamic_cast<TIgnoreInCalcToken*>(&ParenToken()), nullptr);
  // The token holds zero-based row 1 and column 0, while the address that comes back is one-based:
  // row 2, column 1, the cell filled above.
  const TFormulaValue ref = EvaluateListAt(&book, list, 0, 0, 0, true);
  ASSERT_TRUE(ref.IsCellAddress());
  EXPECT_EQ(ref.AsCellAddress()[0].Row, 2);
  EXPECT_EQ(ref.AsCellAddress()[0].Col, 1);
  EXPECT_EQ(EvaluateListAt(&book, list, 0, 0, 0, false).AsNumber(), 5);
}

// A function of two arguments that passes over its last argument and answers its first.
TTestFunctionToken* FirstOfTwo() {
  // Arguments are met last first, so SkipNext must consume the second argument whole before
  // EvaluateNext can reach the first. If the skip stopped on a white space token, F(10, 20) would
  // answer 20 instead of 10.
  return new TTestFunctionToken(2, [](TParsedTokenList& list, TFormulaValue& result) {
    list.SkipNext();
    TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
    TCalcState state;
    list.EvaluateNext(info, state, 0, result);
  });
}

TEST(AttrTokens, SkippingAnArgumentPassesOverItsAttributes) {
  TFunctionCache cache;
  TAttrSpaceToken* before = &cache.GetSpaceToken(0, 1, false);
  TAttrSpaceToken* beforeParen = &cache.GetSpaceToken(4, 3, false);
  // F(10, 20) with white space before the second argument, after it, and several runs after it.
  TParsedTokenList spaceBefore = MakeList(new TTestNumToken(10), before, new TTestNumToken(20), FirstOfTwo());
  TParsedTokenList spaceAfter = MakeList(new TTestNumToken(10), new TTestNumToken(20), beforeParen, FirstOfTwo());
  TParsedTokenList runs = MakeList(new TTestNumToken(10), new TTestNumToken(20), beforeParen, before,
                                   new TSimpleMemToken(0x29, 4), FirstOfTwo());
  for (TParsedTokenList* list : {&spaceBefore, &spaceAfter, &runs}) EXPECT_EQ(EvaluateList(*list).AsNumber(), 10);

  // The six tokens, at positions 0 to 5, form one expression. Skipping it from the end must
  // therefore finish at position 0, with both arguments and the run of attributes consumed.
  runs.ResetPositionToEnd();
  runs.SkipNext();
  EXPECT_EQ(runs.GetPosition(), 0);
}

TEST(AttrTokens, DeeplyNestedAttributesGiveAnErrorValueInsteadOfExhaustingTheStack) {
  TFunctionCache cache;
  TAttrSpaceToken& space = cache.GetSpaceToken(0, 1, false);
  // Builds one number followed by depth attributes that cycle through white space, goto and memory
  // tokens. The jump targets are depth + 1, which is the token count and so the end of the list.
  // The same white space instance can stand in many places because the cache keeps it, not the
  // list.
  const auto chain = [&](int32_t depth) {
    std::vector<TTokenPtr> tokens;
    tokens.emplace_back(new TTestNumToken(3));
    for (int32_t i = 0; i < depth; ++i) {
      if (i % 3 == 0) tokens.emplace_back(&space);
      else if (i % 3 == 1) tokens.emplace_back(new TAttrGotoToken(depth + 1));
      else tokens.emplace_back(new TSimpleMemToken(0x29, depth + 1));
    }
    return TParsedTokenList(std::move(tokens));
  };
  // A depth of 300 must still calculate, while the 200000 below must give the error value, so a
  // nesting limit has to lie between the two.
  TParsedTokenList shallow = chain(300);
  EXPECT_EQ(EvaluateList(shallow).AsNumber(), 3);

  TParsedTokenList deep = chain(200000);
  EXPECT_EQ(EvaluateList(deep).AsError(), 42);
  EXPECT_EQ(EvaluateList(deep, true).AsError(), 42);
  // The operand is passed over whole, so what stands before it is read from its own tokens.
  std::vector<TTokenPtr> tokens = deep.TakeTokens();
  // The list becomes 100, 3, the 200000 attributes and the addition, which makes the deep chain
  // the right operand and 100 the left one.
  tokens.insert(tokens.begin(), TTokenPtr(new TTestNumToken(100)));
  tokens.emplace_back(new TTestBinaryToken([](double a, double b) { return a + b; }));
  TParsedTokenList sum(std::move(tokens));
  EXPECT_EQ(EvaluateList(sum).AsError(), 42);
  // Skipping has to cope with the same depth as evaluation: it passes the addition, the whole
  // chain and then the 100, ending at position 0.
  sum.ResetPositionToEnd();
  sum.SkipNext();
  EXPECT_EQ(sum.GetPosition(), 0);
}

TEST(AttrTokens, DeletingATokenMovesEveryStoredPositionBeyondIt) {
  // 0: 1, 1: CHOOSE table, 2: 2, 3: goto, 4: 3, 5: memory token, 6: 4, 7: 5
  TParsedTokenList list = MakeList(new TTestNumToken(1), new TAttrOptChooseToken({2, 4, 6, 8}), new TTestNumToken(2),
                                   new TAttrGotoToken(8), new TTestNumToken(3), new TSimpleMemToken(0x29, 7),
                                   new TTestNumToken(4), new TTestNumToken(5));
  // Deletes the 3 at position 4. Of the targets 2, 4, 6, 8 the first two stay, since 4 now names
  // the token that slid into the gap, and the others become 5 and 7. The goto's 8 becomes 7 and
  // the memory token's end goes from 7 to 6.
  list.SetPosition(4);
  list.DeleteCurrentToken();
  // Before the deleted token only the positions beyond it move; after it every position moves.
  EXPECT_EQ(AsAttrOptChooseToken(&list.GetToken(1))->TargetPositions, (std::vector<int32_t>{2, 4, 5, 7}));
  EXPECT_EQ(AsAttrGotoToken(&list.GetToken(3))->TargetPosition, 7);
  EXPECT_EQ(AsSimpleMemToken(&list.GetToken(4))->EndPosition, 6);

  // Now every target lies beyond the deleted token, so 2, 4, 5, 7 become 1, 3, 4, 6, and the
  // tokens holding them also move down by one.
  list.SetPosition(0);
  list.DeleteCurrentToken();
  EXPECT_EQ(AsAttrOptChooseToken(&list.GetToken(0))->TargetPositions, (std::vector<int32_t>{1, 3, 4, 6}));
  EXPECT_EQ(AsAttrGotoToken(&list.GetToken(2))->TargetPosition, 6);
  EXPECT_EQ(AsSimpleMemToken(&list.GetToken(3))->EndPosition, 5);
  // The accessor answers null for a token of another class, here the jump table.
  EXPECT_EQ(AsAttrGotoToken(&list.GetToken(0)), nullptr);
}

TEST(AttrTokens, ACopiedFormulaOwnsItsJumpTable) {
  TFunctionCache cache;
  TParsedTokenList original = MakeList(new TTestNumToken(1), new TAttrOptChooseToken({3, 4}), new TTestNumToken(2),
                                       new TTestNumToken(3));
  // Deleting a token rewrites jump targets in place, so a table shared between two formulas would
  // be damaged in one by an edit to the other. The clone must hold its own: its 3, 4 become 2, 3
  // while the original's stay.
  TParsedTokenList copy = original.Clone(true, &cache);
  ASSERT_NE(&copy.GetToken(1), &original.GetToken(1));
  copy.SetPosition(0);
  copy.DeleteCurrentToken();
  EXPECT_EQ(AsAttrOptChooseToken(&copy.GetToken(0))->TargetPositions, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(AsAttrOptChooseToken(&original.GetToken(1))->TargetPositions, (std::vector<int32_t>{3, 4}));
}

TEST(AttrTokens, WhiteSpaceTokensAreSharedThroughTheWorkbooksCache) {
  TFunctionCache cache;
  TAttrSpaceToken& twoBeforeParen = cache.GetSpaceToken(2, 2, false);
  // Kind, count and the volatile flag together select the instance: equal triples give the same
  // object, and a change in just one of them gives another.
  EXPECT_EQ(&cache.GetSpaceToken(2, 2, false), &twoBeforeParen);
  EXPECT_NE(&cache.GetSpaceToken(2, 3, false), &twoBeforeParen);
  EXPECT_NE(&cache.GetSpaceToken(2, 2, true), &twoBeforeParen);
  EXPECT_NE(&cache.GetSpaceToken(3, 2, false), &twoBeforeParen);
  EXPECT_EQ(twoBeforeParen.GetTokenId(), 0x19);
  EXPECT_TRUE(twoBeforeParen.IsShared());

  // The count is limited to 0 to 255, so 255 is the last value accepted and both 256 and -1 throw.
  EXPECT_EQ(cache.GetSpaceToken(1, 255, true).Count, 255);
  EXPECT_THROW(cache.GetSpaceToken(1, 256, false), ERangeError);
  EXPECT_THROW(cache.GetSpaceToken(1, -1, false), ERangeError);

  // Copies within the workbook share the instance; a copy into another workbook takes that
  // workbook's; freeing the first workbook's formulas leaves it alive.
  TFunctionCache other;
  {
    TParsedTokenList formula = MakeList(new TTestNumToken(1), &twoBeforeParen);
    TParsedTokenList sameBook = formula.Clone(true, &cache);
    TParsedTokenList otherBook = formula.Clone(true, &other);
    EXPECT_EQ(&sameBook.GetToken(1), &twoBeforeParen);
    EXPECT_EQ(&otherBook.GetToken(1), &other.GetSpaceToken(2, 2, false));
    // The two lists hold different white space instances, so this comparison must go by content
    // and not by address.
    EXPECT_TRUE(sameBook.SameTokens(otherBook));
  }
  // All three lists are destroyed by now. Had one of them freed the shared token, the cache would
  // be left with a dangling pointer here.
  EXPECT_EQ(cache.GetSpaceToken(2, 2, false).Count, 2);

  // A plain copy is not in any cache: its list owns and frees it.
  TTokenPtr loose = twoBeforeParen.Clone();
  EXPECT_FALSE(loose->IsShared());
  EXPECT_TRUE(loose->SameToken(&twoBeforeParen));
}

TEST(AttrTokens, SameTokenComparesClassAndStoredPositions) {
  // Takes ownership of both tokens, so each call below can pass fresh ones without leaking them.
  const auto same = [](TBaseParsedToken* a, TBaseParsedToken* b) {
    TTokenPtr x(a), y(b);
    return x->SameToken(y.get());
  };
  const TRefRange a1{0, 0, 0, 0}, b2{1, 1, 1, 1};
  EXPECT_TRUE(same(new TAttrGotoToken(5), new TAttrGotoToken(5)));
  EXPECT_FALSE(same(new TAttrGotoToken(5), new TAttrGotoToken(6)));
  EXPECT_FALSE(same(new TAttrGotoToken(5), new TAttrToken()));
  EXPECT_TRUE(same(new TAttrOptChooseToken({}), new TAttrOptChooseToken({})));
  EXPECT_TRUE(same(new TAttrOptChooseToken({3, 5}), new TAttrOptChooseToken({3, 5})));
  EXPECT_FALSE(same(new TAttrOptChooseToken({3, 5}), new TAttrOptChooseToken({3, 6})));
  EXPECT_FALSE(same(new TAttrOptChooseToken({}), new TAttrOptChooseToken({3})));
  EXPECT_TRUE(same(new TSimpleMemToken(0x29, 4), new TSimpleMemToken(0x29, 4)));
  // The ids count in full: 0x29 and 0x49 differ, although everything else about the two tokens is
  // equal.
  EXPECT_FALSE(same(new TSimpleMemToken(0x29, 4), new TSimpleMemToken(0x49, 4)));
  EXPECT_FALSE(same(new TSimpleMemToken(0x29, 4), new TSimpleMemToken(0x29, 5)));
  // Id and position agree here, so only the C++ class tells the two apart.
  EXPECT_FALSE(same(new TMemFuncToken(0x29, 4), new TMemNoMemToken(0x29, 4)));
  // The areas of a memory-area token only cache what its sub-expression gives: their number counts.
  EXPECT_TRUE(same(new TMemAreaToken(0x26, 4, {a1}), new TMemAreaToken(0x26, 4, {b2})));
  EXPECT_FALSE(same(new TMemAreaToken(0x26, 4, {a1}), new TMemAreaToken(0x26, 4, {a1, b2})));
  EXPECT_TRUE(same(new TMemErrToken(0x27, 4, 23), new TMemErrToken(0x27, 4, 23)));
  // Unlike the cached areas, the error code is part of the token's identity.
  EXPECT_FALSE(same(new TMemErrToken(0x27, 4, 23), new TMemErrToken(0x27, 4, 42)));
}

TEST(AttrTokens, MemoryTokensChangeTheirClassInPlaceAndCopyTheirData) {
  TMemAreaToken area(0x26, 3, {{1, 2, 3, 4}});
  // The same object comes back with its new id, so a caller has no replacement to store. The base
  // id stays 0x26 whichever class the token is changed to.
  EXPECT_EQ(area.ChangeTokenId(0x46, nullptr), &area);
  EXPECT_EQ(area.GetTokenId(), 0x46);
  EXPECT_EQ(area.GetBaseTokenId(), 0x26);
  TTokenPtr copy = area.CloneIfMutable();
  ASSERT_NE(copy.get(), &area);
  auto* copied = dynamic_cast<TMemAreaToken*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Areas, area.Areas);
  EXPECT_EQ(copied->GetTokenId(), 0x46);
  // Emptying the copy's areas must leave the original's single area alone, which shows that the
  // vector was copied and not shared.
  copied->Areas.clear();
  EXPECT_EQ(area.Areas.size(), 1u);
}

}  // namespace
}  // namespace Vexilo
