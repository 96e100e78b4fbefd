/*
 * Checks the tokens that hold constants, the missing argument and parentheses: what they evaluate
 * to, when two count as the same, and which are shared. MakeList puts raw token pointers into a
 * list, and TEvaluation runs that list for a value or for a reference. Lists take over ordinary
 * tokens but must leave shared ones alive, since other lists and pointers still use them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/TestTokens.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {
namespace {

// Keeps the info and state that evaluation needs, so calls on one object share them. The null
// pointer in Info is enough here because the lists hold only constants and parentheses.
struct TEvaluation {
  TWorkbookInfo Info{nullptr, 1, 0, 0, 0, 0, 0, 0, false};
  TCalcState State;
  TFormulaValue Evaluate(TParsedTokenList& list) {
    TFormulaValue result;
    list.Evaluate(Info, State, 0, result);
    return result;
  }
  TFormulaValue EvaluateRef(TParsedTokenList& list) {
    TFormulaValue result;
    list.EvaluateRef(Info, State, 0, result);
    return result;
  }
};

TEST(DataToken, ConstantsEvaluateToTheirValueAndAreNoReferences) {
  struct Case {
    TBaseParsedToken* Token;
    int32_t Id;
    const char16_t* Text;
    bool IsError;
  };
  const Case cases[] = {
      {new TIntDataToken(-7), 30, u"-7", false},       {new TNumDataToken(2.5), 31, u"2.5", false},
      {new TStrDataToken(u"ab", true, u"=\"ab\""), 23, u"ab", false},
      {new TBoolDataToken(true), 29, u"TRUE", false}, {new TErrDataToken(7), 28, u"#DIV/0!", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Token->GetTokenId(), c.Id);
    // The list now holds the token, so it has to stay in scope while c.Token is used below.
    TParsedTokenList list = MakeList(c.Token);
    TEvaluation e;
    EXPECT_EQ(e.Evaluate(list).ToText(), c.Text);
    const TFormulaValue asRef = e.EvaluateRef(list);
    ASSERT_TRUE(asRef.IsError());
    // Asking a constant for a reference gives error 42, but an error constant passes on its own
    // code, here 7.
    EXPECT_EQ(asRef.AsError(), c.IsError ? 7 : 42);
    TTokenPtr copy = c.Token->CloneIfMutable();
    // These tokens are not shared, so CloneIfMutable has to make a new object equal to the old
    // one.
    EXPECT_NE(copy.get(), c.Token);
    EXPECT_TRUE(copy->SameToken(c.Token));
  }
}

TEST(DataToken, SameTokenNeedsTheSameClassAndValue) {
  const TNumDataToken three(3), otherThree(3), four(4);
  const TIntDataToken intThree(3);
  const TStrDataToken text(u"a", false, u""), sameText(u"a", false, u""), otherText(u"A", false, u"");
  EXPECT_TRUE(three.SameToken(&otherThree));
  EXPECT_FALSE(three.SameToken(&four));
  EXPECT_FALSE(three.SameToken(&intThree));  // same number, different class
  EXPECT_TRUE(text.SameToken(&sameText));
  // Texts are compared case-sensitively.
  EXPECT_FALSE(text.SameToken(&otherText));
  EXPECT_FALSE(three.SameToken(nullptr));
}

TEST(DataToken, TextConstantsAreCheckedAtCreationOnly) {
  const std::u16string longest(255, u'x'), tooLong(256, u'x');
  EXPECT_EQ(TStrDataToken(longest, true, u"").AsString(), longest);
  try {
    // With the flag set, 255 characters pass and 256 throw error 152 from the constructor. With it
    // clear, any length here is accepted.
    TStrDataToken token(tooLong, true, u"=A1");
    ADD_FAILURE();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 152);
  }
  EXPECT_EQ(TStrDataToken(tooLong, false, u"").AsString(), tooLong);
  TStrDataToken unchecked(tooLong, false, u"");
  // Cloning must not repeat the length check, or copying this 256-character text would throw.
  TTokenPtr clone = unchecked.CloneIfMutable();
  EXPECT_EQ(static_cast<TDataToken&>(*clone).Value().AsString(), tooLong);
  EXPECT_EQ(static_cast<TStrDataToken&>(*clone).Text(), tooLong);  // the text printed with the formula
}

TEST(DataToken, SmallWholeNumbersShareOneTokenThatListsNeverFree) {
  struct Case {
    int32_t Value;
    bool Shared;
  };
  // The values 0 and 1023 lie inside the shared range, while -1 and 1024 fall just outside it and
  // get a new token on each call.
  const Case cases[] = {{0, true}, {2, true}, {1023, true}, {1024, false}, {65535, false}, {-1, false}};
  for (const Case& c : cases) {
    TTokenPtr first = TIntDataToken::Make(c.Value);
    TTokenPtr second = TIntDataToken::Make(c.Value);
    // Both pointers are alive at this point, so equal addresses can only mean one shared object,
    // not reused memory.
    EXPECT_EQ(first.get() == second.get(), c.Shared) << c.Value;
    EXPECT_EQ(first->IsShared(), c.Shared) << c.Value;
    EXPECT_TRUE(first->SameToken(second.get())) << c.Value;
    EXPECT_EQ(static_cast<const TIntDataToken&>(*first).AsInteger(), c.Value);
    // Lists holding the token come and go (the address sanitizer sees a shared token freed);
    // every one evaluates to the number.
    for (int round = 0; round < 2; ++round) {
      // The release calls hand both tokens to the list, which is destroyed at the end of each
      // round. If it freed a shared token, first would dangle in the next round.
      TParsedTokenList list = MakeList(TIntDataToken::Make(c.Value).release(), first->Clone().release());
      list.ResetPositionToEnd();
      TEvaluation e;
      EXPECT_EQ(e.Evaluate(list).AsNumber(), c.Value);
    }
    EXPECT_EQ(static_cast<const TIntDataToken&>(*first).AsInteger(), c.Value);
  }
}

TEST(DataToken, MissingArgumentAndParenthesesAreSharedAndTransparent) {
  TEvaluation e;
  TParsedTokenList missing = MakeList(&MissingArgToken());
  EXPECT_TRUE(e.Evaluate(missing).IsMissingArg());
  TParsedTokenList paren = MakeList(new TNumDataToken(4), &ParenToken());
  EXPECT_EQ(e.Evaluate(paren).AsNumber(), 4);
  EXPECT_TRUE(MissingArgToken().IsShared());
  // For a shared token CloneIfMutable returns the same object instead of a copy.
  EXPECT_EQ(ParenToken().CloneIfMutable().get(), &ParenToken());
  // Passing over the parentheses passes over their operand too.
  TParsedTokenList list = MakeList(new TNumDataToken(1), new TNumDataToken(2), &ParenToken());
  list.ResetPositionToEnd();
  // Tokens are read from the end, so skipping takes the parentheses and the 2 they enclose,
  // leaving just the 1 unread at position 1.
  list.SkipNext();
  EXPECT_EQ(list.GetPosition(), 1);
}

}  // namespace
}  // namespace Vexilo
