#pragma once
// The arithmetic and comparison operators of parsed formulas, and the token that stands for an
// operator the engine cannot evaluate. Operators hold no data: one shared instance of each serves
// every formula of the process.

#include <cstdint>

#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

// The "^" operator's power, which the financial and statistical functions share: a whole exponent
// up to 2^31 - 1 by repeated squaring (0 to a negative one divides by 0), any other through the
// logarithm (a base of 0 gives 0, a negative base NaN). Not finite when it overflows.
double RealPower(double base, double exponent);

// A stateless token shared by every list; lists never free it.
class TStaticToken : public TBaseParsedToken {
 public:
  using TBaseParsedToken::TBaseParsedToken;
  TTokenPtr Clone() const override { return SharedSelf(); }
  TTokenPtr CloneIfMutable() const override { return SharedSelf(); }
  bool IsShared() const override { return true; }
};

// The numeric operators: operands read as numbers, arrays element by element.
class TBaseArithOpToken : public TStaticToken {
 public:
  using TStaticToken::TStaticToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The operation of the right and the left number (a unary operator gets its operand twice).
  virtual void Operation(TFormulaValue& result, double right, double left) const = 0;
};

// A token that gives its one operand unchanged, as a value with the caller's aggregate or as a
// reference.
class TPassThroughToken : public TStaticToken {
 public:
  TPassThroughToken() : TStaticToken(1) {}
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
};

// Unary plus: the operand unchanged (a text stays a text).
class TUPlusToken : public TPassThroughToken {
 public:
  int32_t GetTokenId() const override { return 18; }
};

// "&": the texts of both operands joined; arrays position by position.
class TConcatToken : public TStaticToken {
 public:
  TConcatToken() : TStaticToken(2) {}
  int32_t GetTokenId() const override { return 8; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // values[0] the left operand, values[1] the right one; an error of either (the right first) wins.
  void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values, TFormulaValue& result) override;
};

// The comparisons: the right operand first, dates as serials, arrays position by position.
class TEqualityToken : public TStaticToken {
 public:
  TEqualityToken() : TStaticToken(2) {}
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The answer for compare(right, left): negative, 0 or positive.
  virtual bool CompareResult(int32_t comparison) const = 0;
};

// An operator the engine cannot evaluate: reported to the workbook, its operands passed over, #N/A.
class TUnsupportedToken : public TBaseParsedToken {
 public:
  TUnsupportedToken(int32_t argCount, int32_t tokenId) : TBaseParsedToken(argCount), tokenId_(tokenId) {}
  TTokenPtr Clone() const override { return TTokenPtr(new TUnsupportedToken(ArgCount, tokenId_)); }
  int32_t GetTokenId() const override { return tokenId_; }
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  bool SameToken(const TBaseParsedToken* other) const override;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;

 private:
  int32_t tokenId_;
};

// The shared instance of the operator with this ptg number (3..14 binary, 18..20 unary), or null.
TBaseParsedToken* SharedOperatorToken(int32_t ptg);

}  // namespace Vexilo
