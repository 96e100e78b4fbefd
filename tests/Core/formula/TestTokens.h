/*
 * Small tokens whose values, ids and effects a test sets by hand. Leaves write a result straight
 * away or hand a block to the aggregate; operators take their operands from the token list during
 * Evaluate, so the order of those calls decides which operand is which. MakeList turns the tokens
 * into an owned list ready to evaluate.
 */
#pragma once
// Minimal tokens for exercising the token list, the evaluation walk and the aggregates; the engine's
// own operator, constant and reference tokens are tested with their classes.

#include <functional>

#include "Core/formula/BaseAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

class TTestNumToken : public TBaseParsedToken {
 public:
  explicit TTestNumToken(double value) : Value(value) {}
  double Value;
  TTokenPtr Clone() const override { return TTokenPtr(new TTestNumToken(Value)); }
  int32_t GetTokenId() const override { return 0x1F; }
  void Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t, TFormulaValue& result) override {
    result.SetNumber(Value);
  }
  bool SameToken(const TBaseParsedToken* other) const override {
    // The cast relies on the base comparison having run first, which && ensures. A NaN value is
    // unequal to itself, so such a token does not even match its own clone.
    return TBaseParsedToken::SameToken(other) && static_cast<const TTestNumToken*>(other)->Value == Value;
  }
};

// A reference handed to the aggregate, as reference tokens do.
class TTestAreaToken : public TBaseParsedToken {
 public:
  // The id comes from the test, so one class can play reference tokens of different kinds.
  TTestAreaToken(int32_t id, int32_t firstSheet, int32_t lastSheet, int32_t row1, int32_t col1, int32_t row2, int32_t col2)
      : Id(id), FirstSheet(firstSheet), LastSheet(lastSheet), Row1(row1), Col1(col1), Row2(row2), Col2(col2) {}
  int32_t Id, FirstSheet, LastSheet, Row1, Col1, Row2, Col2;
  TTokenPtr Clone() const override {
    return TTokenPtr(new TTestAreaToken(Id, FirstSheet, LastSheet, Row1, Col1, Row2, Col2));
  }
  int32_t GetTokenId() const override { return Id; }
  void Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override {
    // The corners go in unordered, just as the test gave them; putting them in order is left to
    // the aggregate.
    const TCellBlock block{.FirstSheet = FirstSheet,
                           .LastSheet = LastSheet,
                           .FirstRow = Row1,
                           .FirstCol = Col1,
                           .LastRow = Row2,
                           .LastCol = Col2};
    aggregate.AggregateRange(info, block, calcState, options, result);
  }
  bool SameToken(const TBaseParsedToken* other) const override {
    if (!TBaseParsedToken::SameToken(other)) return false;
    const auto* o = static_cast<const TTestAreaToken*>(other);
    return o->Id == Id && o->Row1 == Row1 && o->Col1 == Col1 && o->Row2 == Row2 && o->Col2 == Col2;
  }
};

// A binary operator on numbers: the right operand is evaluated first, the left operand's error wins.
class TTestBinaryToken : public TBaseParsedToken {
 public:
  // The 2 passed to the base is the operand count, and it matches the two EvaluateNext calls in
  // Evaluate. The id can be changed so that the token plays another operator.
  explicit TTestBinaryToken(std::function<double(double, double)> op, int32_t id = 0x03)
      : TBaseParsedToken(2), Op(std::move(op)), Id(id) {}
  std::function<double(double, double)> Op;
  int32_t Id;
  TTokenPtr Clone() const override { return TTokenPtr(new TTestBinaryToken(Op, Id)); }
  int32_t GetTokenId() const override { return Id; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t options,
                TFormulaValue& result) override {
    TFormulaValue right;
    TFormulaValue left;
    // Each call takes the next operand from the list, so swapping these two lines would swap the
    // operands. For 5 minus 3 the first call gives 3 and the second 5, and Op(5, 3) returns 2.
    list.EvaluateNext(info, calcState, options, right);
    list.EvaluateNext(info, calcState, options, left);
    // Errors are looked at only after both operands are taken; stopping after the first would
    // leave the other in the list for the enclosing token to pick up as its own.
    if (left.IsError()) {
      result = left;
    } else if (right.IsError()) {
      result = right;
    } else {
      double a = 0;
      double b = 0;
      // Op runs only when both operands convert to numbers; otherwise the result is error 15 and a
      // and b are not used.
      if (!left.TryGetNumber(a, false) || !right.TryGetNumber(b, false)) {
        result.SetError(15);
        return;
      }
      result.SetNumber(Op(a, b));
    }
  }
};

// The union operator: both operands go to the aggregate.
class TTestUnionToken : public TBaseParsedToken {
 public:
  TTestUnionToken() : TBaseParsedToken(2) {}
  TTokenPtr Clone() const override { return TTokenPtr(new TTestUnionToken()); }
  int32_t GetTokenId() const override { return 0x10; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override {
    TFormulaValue right;
    TFormulaValue left;
    // The aggregate is passed down so that a reference operand is folded by it; the plain
    // EvaluateNext used by the binary token does not hand on the aggregate it received.
    list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, right);
    list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, left);
    // Right goes in as the first value, in the order of evaluation. With an aggregate that prefers
    // the first error, as TTestSumAggregate does, the right operand's error wins when both fail.
    aggregate.CombineValues(right, left, result);
  }
};

// A function of ArgCount arguments that only runs a callback (or throws from it).
class TTestFunctionToken : public TBaseParsedToken {
 public:
  // Evaluate takes no operands by itself: a body given argCount above 0 has to pull them from the
  // list it receives. Clones copy the body, so whatever it captures by reference stays shared
  // between them.
  TTestFunctionToken(int32_t argCount, std::function<void(TParsedTokenList&, TFormulaValue&)> body)
      : TBaseParsedToken(argCount), Body(std::move(body)) {}
  std::function<void(TParsedTokenList&, TFormulaValue&)> Body;
  TTokenPtr Clone() const override { return TTokenPtr(new TTestFunctionToken(ArgCount, Body)); }
  int32_t GetTokenId() const override { return 0x42; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                TFormulaValue& result) override {
    Body(list, result);
  }
};

// A jump that remembers a token position, as the IF and CHOOSE attributes do.
class TTestJumpToken : public TBaseParsedToken {
 public:
  explicit TTestJumpToken(int32_t target) : Target(target) {}
  int32_t Target;
  TTokenPtr Clone() const override { return TTokenPtr(new TTestJumpToken(Target)); }
  int32_t GetTokenId() const override { return 0x19; }
  int32_t SkipOperandCount() const override { return 1; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override {
    // The token adds no value of its own: it evaluates what comes next with the same aggregate and
    // passes that result on.
    list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, result);
  }
  void ShiftJumpTargets(int32_t position) override {
    // Only a position before the target moves it. With Target 5, position 2 gives 4, while
    // positions 5 and 7 leave it at 5.
    if (position < Target) --Target;
  }
};

// A process-wide token that lists share and never free.
class TTestSharedToken : public TBaseParsedToken {
 public:
  // The static local is built on first use and lives until the program ends, so pointers to it
  // stay valid for every list.
  static TTestSharedToken& Instance() {
    static TTestSharedToken instance;
    return instance;
  }
  // Cloning allocates nothing and hands out the shared object again, so a copied list refers to
  // the same token as its source.
  TTokenPtr Clone() const override { return SharedSelf(); }
  int32_t GetTokenId() const override { return 0x16; }
  bool IsShared() const override { return true; }
  void Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t, TFormulaValue& result) override {
    result.SetMissingArg();
  }
};

// Takes over the raw pointers, so callers pass fresh tokens from new, or shared ones, and must not
// delete them. The comma fold runs left to right, which keeps the tokens in argument order; with
// no arguments the list is empty.
template <class... T>
TParsedTokenList MakeList(T*... tokens) {
  std::vector<TTokenPtr> list;
  (list.push_back(TTokenPtr(tokens)), ...);
  return TParsedTokenList(std::move(list));
}

}  // namespace Vexilo
