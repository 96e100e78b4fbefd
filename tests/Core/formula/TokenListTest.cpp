/*
 * Runs parsed token lists through evaluation, skipping, cloning, sharing, moving and deleting. A
 * list holds a formula in postfix order: operands first, then the operator or function that uses
 * them. Evaluation therefore begins at the last token, which fetches its arguments by calling back
 * into the list, and these calls move a cursor that belongs to the list. Tests that step by hand
 * place that cursor first, with ResetPositionToEnd or SetPosition. Test tokens carry lambdas, so a
 * case can fail or inspect the list in the middle of an evaluation. The last test covers the state
 * and workbook info that are passed along while evaluating.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/errors/CoreErrors.h"
#include "Core/base/SheetArena.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/formula/TestTokens.h"
#include "support/CoreErrorCode.h"

namespace Vexilo {
namespace {

// The workbook pointer is null, so this suits only tokens that can be evaluated without looking
// anything up in a workbook. State and info are new on each call, so no flag carries over from one
// evaluation to the next. Failures are expected back as error values in the result, which is why
// callers compare AsError() and catch nothing.
TFormulaValue EvaluateWithoutWorkbook(TParsedTokenList& list, bool arrayFormula = false) {
  TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, arrayFormula);
  TCalcState state;
  TFormulaValue result;
  list.Evaluate(info, state, EmptyCalcOptions(), result);
  return result;
}

// The class sits in the bits 0x60. Ids with a class come back with 0x20 there: 0x64 and 0x44 both
// give 0x24, and 0x7A gives 0x3A. Ids below 0x20, such as 0x03 and 0x19, have no class and must
// come back unchanged.
TEST(TokenListTest, BaseTokenIdFoldsTheValueClassOntoTheReferenceClass) {
  const struct {
    int32_t id, base;
  } cases[] = {{0x24, 0x24}, {0x44, 0x24}, {0x64, 0x24}, {0x5A, 0x3A}, {0x7A, 0x3A}, {0x03, 0x03}, {0x19, 0x19}};
  for (const auto& c : cases) EXPECT_EQ(BaseTokenIdOf(c.id), c.base) << c.id;
}

// With no tokens the cursor is at the start and at the end at once. Evaluating answers the
// not-available error, code 42, as a value, while asking for a token by index raises.
TEST(TokenListTest, EmptyListsWalkAndCopyAsEmpty) {
  TParsedTokenList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(list.AtStart());
  EXPECT_TRUE(list.AtEnd());
  EXPECT_TRUE(list.Clone(false, nullptr).IsEmpty());
  EXPECT_EQ(EvaluateWithoutWorkbook(list).AsError(), 42);
  TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  // The reference form reads the token before the cursor, and here there is none, so it must
  // answer 42 as well instead of stepping in front of the list.
  list.EvaluateNextRef(info, state, 0, result);
  EXPECT_EQ(result.AsError(), 42);
  EXPECT_THROW(list.GetToken(0), ERangeError);
}

// The cursor moves backwards from the operator, so in 10, 4, minus the 4 is read first and becomes
// b, then 10 becomes a, giving 6; taken in reading order it would be -6. In the second list the 10
// is used up as the right operand and nothing is left for the other one, so the sum answers 42.
TEST(TokenListTest, OperandsAreEvaluatedRightFirstAndMissingOnesAreNotAvailable) {
  TParsedTokenList sub = MakeList(new TTestNumToken(10), new TTestNumToken(4),
                                  new TTestBinaryToken([](double a, double b) { return a - b; }));
  EXPECT_EQ(EvaluateWithoutWorkbook(sub).AsNumber(), 6);
  TParsedTokenList missing = MakeList(new TTestNumToken(10), new TTestBinaryToken([](double a, double b) { return a + b; }));
  EXPECT_EQ(EvaluateWithoutWorkbook(missing).AsError(), 42);
}

TEST(TokenListTest, FailuresInsideEvaluationBecomeErrorValues) {
  // The type of what is thrown decides the code. Math and conversion errors give 36; a core error,
  // a range error and even a thrown int, which is no exception class, give 42. In the last case
  // 1.0 / denorm_min() already overflows to infinity, which CheckedResult has to report as a math
  // failure.
  const struct {
    std::function<void()> fail;
    int32_t code;
  } cases[] = {
      {[] { RaiseCoreError(VxlErr::InternalError); }, 42},
      {[] { throw EMathError(u"overflow"); }, 36},
      {[] { throw EConvertError(u"'x' is not a valid floating point value"); }, 36},
      {[] { throw ERangeError(u"Range check error"); }, 42},
      {[] { throw 17; }, 42},
      {[] { CheckedResult(1.0 / std::numeric_limits<double>::denorm_min() * 1e308); }, 36},
  };
  for (const auto& c : cases) {
    TParsedTokenList list = MakeList(new TTestNumToken(1),
                                     new TTestFunctionToken(1, [&](TParsedTokenList&, TFormulaValue&) { c.fail(); }));
    EXPECT_EQ(EvaluateWithoutWorkbook(list).AsError(), c.code);
  }
  // An infinity that a computation let through unchecked is a math fault as well.
  TParsedTokenList overflow = MakeList(new TTestNumToken(1e308), new TTestNumToken(1e308),
                                       new TTestBinaryToken([](double a, double b) { return a * b; }));
  EXPECT_EQ(EvaluateWithoutWorkbook(overflow).AsError(), 36);
}

// F throws while the cursor still stands behind its argument. Unless the list then steps over 3, 2
// and the minus, G would read 3 - 2 = 1 as its first argument instead of 10.
TEST(TokenListTest, AFailedOperandIsPassedOverWhole) {
  // G(10, F(3 - 2)) where F fails before reading its argument: G's first argument is still 10.
  TParsedTokenList list = MakeList(
      new TTestNumToken(10), new TTestNumToken(3), new TTestNumToken(2),
      new TTestBinaryToken([](double a, double b) { return a - b; }),
      new TTestFunctionToken(1, [](TParsedTokenList&, TFormulaValue&) { throw EMathError(u"overflow"); }),
      new TTestFunctionToken(2, [](TParsedTokenList& l, TFormulaValue& result) {
        TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
        TCalcState state;
        TFormulaValue right;
        // The second argument comes first, because G also reads backwards; it is the one that must
        // carry F's error 36. If it does not, the 10 is replaced by an error so that the final
        // comparison cannot pass by accident.
        l.EvaluateNext(info, state, 0, right);
        l.EvaluateNext(info, state, 0, result);
        if (!right.IsError() || right.AsError() != 36) result.SetError(0);
      }));
  EXPECT_EQ(EvaluateWithoutWorkbook(list).AsNumber(), 10);
}

// EvaluateRef has to turn a core error raised inside a token into a value, as Evaluate does. The
// token overrides just the reference form, so the error can come from that path alone.
TEST(TokenListTest, AReferenceFormulaAnswersErrorsInsteadOfRaising) {
  class TFailingRef : public TTestNumToken {
   public:
    TFailingRef() : TTestNumToken(0) {}
    void EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, uint8_t, TFormulaValue&) override {
      RaiseCoreError(VxlErr::InvalidCell, {u"X"});
    }
  };
  TParsedTokenList list = MakeList(new TFailingRef());
  TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  list.EvaluateRef(info, state, 0, result);
  EXPECT_EQ(result.AsError(), 42);
}

TEST(TokenListTest, SkipNextPassesOverAWholeSubExpression) {
  // 1, (2, 3, -), 4, F3 with three arguments: skipping F3 leaves the cursor before the 1.
  TParsedTokenList list = MakeList(new TTestNumToken(0), new TTestNumToken(1), new TTestNumToken(2),
                                   new TTestNumToken(3), new TTestBinaryToken([](double a, double b) { return a - b; }),
                                   new TTestNumToken(4), new TTestFunctionToken(3, [](auto&, auto&) {}));
  // F3 needs three operands. The 4 is the first, the minus with its own 2 and 3 is the second, and
  // the 1 is the third, so the tokens at indexes 6 down to 1 are passed.
  list.ResetPositionToEnd();
  list.SkipNext();
  // The position equals the index of the last token passed over, so only the leading 0 is still to
  // be read.
  EXPECT_EQ(list.GetPosition(), 1);
  // A jump stands for the operand before it and is skipped with it.
  TParsedTokenList jump = MakeList(new TTestNumToken(1), new TTestNumToken(2), new TTestJumpToken(0));
  jump.ResetPositionToEnd();
  jump.SkipNext();
  EXPECT_EQ(jump.GetPosition(), 1);
}

// Each jump stands for the operand before it, so this is one number wrapped 200000 times. A walk
// that called itself once per jump could exhaust the stack. Skipping has to pass the whole chain
// down to position 0, and evaluating has to end in an error value.
TEST(TokenListTest, DeepNestingNeitherCrashesNorSkipsWrongly) {
  std::vector<TTokenPtr> tokens;
  tokens.push_back(TTokenPtr(new TTestNumToken(1)));
  for (int32_t i = 0; i < 200000; ++i) tokens.push_back(TTokenPtr(new TTestJumpToken(0)));
  TParsedTokenList deep(std::move(tokens));
  deep.ResetPositionToEnd();
  deep.SkipNext();
  EXPECT_EQ(deep.GetPosition(), 0);
  EXPECT_EQ(EvaluateWithoutWorkbook(deep).AsError(), 42);
}

TEST(TokenListTest, ClonesShareSharedTokensAndCopyTheRest) {
  auto* shared = &TTestSharedToken::Instance();
  TParsedTokenList list = MakeList(new TTestNumToken(7), shared, shared);
  {
    // The copy lives in its own block so that it is destroyed before the list is used again. If
    // destroying it also freed the shared token, the evaluation below would read a dead object.
    TParsedTokenList copy = list.Clone(false, nullptr);
    EXPECT_EQ(&copy.GetToken(1), shared);
    EXPECT_NE(&copy.GetToken(0), &list.GetToken(0));
    EXPECT_TRUE(copy.SameTokens(list));
  }
  // The copy is gone; the shared token lives on and the original still evaluates.
  list.ResetPositionToEnd();
  TWorkbookInfo info(nullptr, 1, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  // The last token is the shared one, so the missing argument in the result comes from it and not
  // from the 7.
  list.EvaluateNext(info, state, 0, result);
  EXPECT_TRUE(result.IsMissingArg());
}

TEST(TokenListTest, MovesAndTakingApartHandTheTokensOverInOrder) {
  // Inside a load's arena and outside it, where the tokens are held differently.
  for (const bool inArena : {true, false}) {
    // Declared before the lists and the vector so that it is destroyed after them; tokens made
    // while it exists may have their memory in the arena.
    std::unique_ptr<TSheetArenaScope> load = inArena ? std::make_unique<TSheetArenaScope>() : nullptr;
    auto* first = new TTestNumToken(1);
    auto* second = new TTestNumToken(2);
    TParsedTokenList list = MakeList(first, &TTestSharedToken::Instance(), second);
    list.TextLength = 9;
    TParsedTokenList moved(std::move(list));
    // Reading the list after the move is intended: a moved-from list must be empty and still
    // usable.
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(moved.TextLength, 9);
    // A move onto a list that holds tokens releases them first (the sanitizer sees a leak otherwise).
    TParsedTokenList target = MakeList(new TTestNumToken(3));
    target = std::move(moved);
    EXPECT_TRUE(moved.IsEmpty());
    ASSERT_EQ(target.Count(), 3);
    // Comparing addresses shows that moving hands over the token objects themselves and does not
    // clone them.
    EXPECT_EQ(&target.GetToken(0), first);
    EXPECT_EQ(&target.GetToken(2), second);
    // Because assignment releases the tokens already held, moving a list onto itself must not
    // release them before taking them over.
    target = std::move(target);
    EXPECT_EQ(target.Count(), 3);
    std::vector<TTokenPtr> taken = target.TakeTokens();
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_THROW(target.GetToken(0), ERangeError);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].get(), first);
    EXPECT_EQ(taken[1].get(), &TTestSharedToken::Instance());
    EXPECT_EQ(taken[2].get(), second);
    // Handed back, cleared and filled again.
    target = TParsedTokenList(std::move(taken));
    target.Clear();
    EXPECT_TRUE(target.IsEmpty());
    target = MakeList(new TTestNumToken(4));
    EXPECT_EQ(target.Count(), 1);
  }
}

// Formulas of one shape down a column share one token array, read for its base cell; a copy for
// another cell moves the relative parts of its references there.
TEST(TokenListTest, SharedTokensLiveWithTheirLastListAndCopiesMoveWithTheCell) {
  for (const bool inArena : {true, false}) {
    SCOPED_TRACE(inArena);
    std::unique_ptr<TSheetArenaScope> load = inArena ? std::make_unique<TSheetArenaScope>() : nullptr;
    // B5, $A$1 and B$5:C7 read for the base cell B6.
    TParsedTokenList base = MakeList(
        new TRefToken(0x24, 4, 1, false, false), new TRefToken(0x24, 0, 0, true, true), &TTestSharedToken::Instance(),
        new TAreaToken(0x25, {.FirstRow = 4, .FirstCol = 1, .LastRow = 6, .LastCol = 2, .FirstRowAbsolute = true}));
    base.TextLength = 14;
    ASSERT_TRUE(base.CanShareTokens());
    EXPECT_FALSE(base.SharesTokens());
    // Cells count from 0 here, so B6 is row 5, column 1, and the reference to B5 above is row 4,
    // column 1. The base cell is kept with the tokens because their relative parts only make sense
    // together with it.
    base.MakeShareable(5, 1);
    ASSERT_TRUE(base.SharesTokens());
    EXPECT_EQ(base.SharedBaseRow(), 5);
    EXPECT_EQ(base.SharedBaseCol(), 1);
    TParsedTokenList first = base.ShareTokens();
    TParsedTokenList second(first.ShareTokens());
    EXPECT_EQ(second.TextLength, 14);
    EXPECT_EQ(&second.GetToken(0), &base.GetToken(0));
    EXPECT_EQ(second.SharedBaseRow(), 5);
    // Each list walks on its own.
    first.ResetPositionToEnd();
    second.ResetPositionToStart();
    // PopToken steps back from the end and NextToken forward from the start. Both lists return
    // objects of the same array, but each has its own cursor.
    EXPECT_EQ(&first.PopToken(), &base.GetToken(3));
    EXPECT_EQ(&second.NextToken(), &base.GetToken(0));
    base.Clear();  // the others still read the tokens
    EXPECT_FALSE(base.SharesTokens());
    // The copy for E9 (3 rows and columns further): relative parts move, absolute ones stay.
    TParsedTokenList copy = second.CopyForCell(8, 4);
    EXPECT_FALSE(copy.SharesTokens());
    EXPECT_EQ(copy.TextLength, 14);
    ASSERT_EQ(copy.Count(), 4);
    const auto& cell = dynamic_cast<const TRefToken&>(copy.GetToken(0));
    EXPECT_EQ(std::make_pair(cell.Row, cell.Col), std::make_pair(7, 4));
    const auto& fixed = dynamic_cast<const TRefToken&>(copy.GetToken(1));
    EXPECT_EQ(std::make_pair(fixed.Row, fixed.Col), std::make_pair(0, 0));
    EXPECT_EQ(&copy.GetToken(2), &TTestSharedToken::Instance());
    // E9 is row 8, column 4, that is 3 rows and 3 columns past B6. The area's first row 4 is
    // absolute and stays, its columns 1 and 2 become 4 and 5, and its last row 6 becomes 9.
    const auto& area = dynamic_cast<const TAreaToken&>(copy.GetToken(3));
    EXPECT_EQ(std::vector<int32_t>({area.FirstRow, area.FirstCol, area.LastRow, area.LastCol}),
              std::vector<int32_t>({4, 4, 9, 5}));
    // The shared tokens are not changed: changes are an internal error, taking them apart copies.
    EXPECT_EQ(Vexilo::testing::CoreErrorOf([&] { second.MakeRelativeReferencesAbsolute(0, 0, 2); }), 0);
    // Moving the cursor is allowed because it belongs to this list. It must stand on a token here:
    // deleting at the end raises the same code 0, which would hide whether sharing was the reason.
    second.MoveTo(0);
    EXPECT_EQ(Vexilo::testing::CoreErrorOf([&] { second.DeleteCurrentToken(); }), 0);
    // The other list still reads the array, so the tokens handed out are clones. They keep the
    // rows of the base cell, hence row 4 again, while the token that is a single shared instance
    // stays that instance.
    std::vector<TTokenPtr> taken = second.TakeTokens();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_NE(taken[0].get(), &first.GetToken(0));
    EXPECT_EQ(dynamic_cast<const TRefToken&>(*taken[0]).Row, 4);
    EXPECT_EQ(taken[2].get(), &TTestSharedToken::Instance());
    TParsedTokenList moved = std::move(first);  // the last list frees the tokens with it
    EXPECT_FALSE(first.SharesTokens());
    EXPECT_TRUE(moved.SharesTokens());
    // A list of its own copies as it is.
    EXPECT_TRUE(copy.CopyForCell(0, 0).SameTokens(copy));
  }
  // Tokens that name cells otherwise are not shared.
  EXPECT_FALSE(MakeList(new TExp_Token(1, 1)).CanShareTokens());
}

// The token in area3d is a number, so that pair already differs by class. The token in other
// differs from area only in its last argument, 3 instead of 2, so there the fields have to be
// compared.
TEST(TokenListTest, SameTokensComparesClassesAndFields) {
  TParsedTokenList area = MakeList(new TTestAreaToken(0x25, 1, 1, 1, 1, 2, 2));
  TParsedTokenList area3d = MakeList(new TTestNumToken(1));
  TParsedTokenList other = MakeList(new TTestAreaToken(0x25, 1, 1, 1, 1, 2, 3));
  EXPECT_FALSE(area.SameTokens(area3d));
  EXPECT_FALSE(area.SameTokens(other));
  EXPECT_TRUE(area.SameTokens(area.Clone(false, nullptr)));
}

// The jump begins at index 1 and points to index 5. Deleting index 0 shifts both down, so the
// target becomes 4. Deleting index 5, behind the target, changes nothing, and deleting index 2, in
// front of it, makes it 3. It names the same token throughout.
TEST(TokenListTest, DeletingATokenKeepsJumpTargetsRight) {
  TParsedTokenList list = MakeList(new TTestNumToken(0), new TTestJumpToken(5), new TTestNumToken(2),
                                   new TTestNumToken(3), new TTestNumToken(4), new TTestNumToken(5), new TTestNumToken(6));
  list.SetPosition(0);
  list.DeleteCurrentToken();
  // This reference is used again after later deletions, so it relies on the remaining token
  // objects staying where they are when another one is removed.
  auto& jump = static_cast<TTestJumpToken&>(list.GetToken(0));
  EXPECT_EQ(jump.Target, 4);
  list.SetPosition(5);  // after the jump's target
  list.DeleteCurrentToken();
  EXPECT_EQ(jump.Target, 4);
  list.SetPosition(2);  // before the target
  list.DeleteCurrentToken();
  EXPECT_EQ(jump.Target, 3);
  EXPECT_EQ(list.Count(), 4);
  list.SetPosition(4);
  // Position 4 is the end of a list of four, with no token to delete. The exception is caught by
  // hand because its code is checked as well as its type.
  try {
    list.DeleteCurrentToken();
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  list.SetPosition(0);
  // The token at position 0 is the jump, which is no reference, so replacing it as one must raise.
  EXPECT_THROW(list.ReplaceCurrentRefToken(0, 0, 0), EPlatformError);
}

// The circular flag describes one running calculation, so a clone starts with it cleared even
// though the original has it set. The data table is compared by its content, not by its pointer.
TEST(CalcStateTest, CloneCopiesTheSwitchesButNotTheCircularFlag) {
  TCalcState state;
  state.SkipHiddenRows = true;
  state.DataTableValue1 = 3;
  auto inputs = std::make_shared<TDataTableSubstitutes>();
  inputs->InputCell1 = TOneCellRef::Create(2, 2);
  state.DataTable = inputs;
  state.CircularReference = true;
  const std::unique_ptr<TCalcState> copy = state.Clone();
  EXPECT_TRUE(copy->SkipHiddenRows);
  EXPECT_EQ(copy->DataTableValue1, 3);
  ASSERT_NE(copy->DataTable, nullptr);
  EXPECT_EQ(copy->DataTable->InputCell1, TOneCellRef::Create(2, 2));
  EXPECT_FALSE(copy->CircularReference);
  TWorkbookInfo info(nullptr, 2, 3, 4, 1, 1, 5, 6, true);
  const std::unique_ptr<TWorkbookInfo> infoCopy = info.Clone();
  EXPECT_EQ(infoCopy->RowOffset, 5);
  EXPECT_TRUE(infoCopy->IsArrayFormula);
}

}  // namespace
}  // namespace Vexilo
