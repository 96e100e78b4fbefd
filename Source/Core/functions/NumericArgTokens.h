#pragma once
// The two bases of the functions of plain numbers. The base reads every argument as a number (a
// boolean 1 or 0, an empty cell 0, a text read as a number or date), stops at the first error,
// runs the function once per element when an argument is an array (a one-row or one-column
// argument repeats, a position beyond a smaller argument is #N/A there) and maps a failing
// computation to an error value; the function itself only computes from plain numbers.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/formula/tokens/FunctionToken.h"

namespace Vexilo {

// A function token class whose constructor takes (argument count, function entry, token id) and
// whose copies are of its own class.
template <class TSelf, class TBase>
class TFunctionClass : public TBase {
 public:
  using TBase::TBase;
  std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t tokenId) const override {
    return std::make_unique<TSelf>(this->ArgCount, *this->FunctionData, tokenId);
  }
};

// The error value of the exception being handled: engine failures #N/A, math faults and failed
// conversions #NUM!, anything else #N/A. Only inside a catch block.
int32_t ErrorOfHandledException();

// Stores the number, or #NUM! when it is an infinity or NaN.
void SetCheckedNumber(TFormulaValue& result, double number);

// A whole number 0 or more read from one value: false with the value's error, or #VALUE! / #NUM!
// when it does not read, as the result.
bool ReadNonNegative(const TFormulaValue& value, int32_t& number, TFormulaValue& result);

// The next operand as one number (TryGetNumberOrBoolean); false with its error or #VALUE! as the
// result and the skip operands before it passed over.
bool ReadScalarNumberArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                         int32_t skip, double& number, TFormulaValue& result);

class TOneDoubleArgToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The function of one finite number.
  virtual void CalcNumber(TFormulaValue& result, double number) const = 0;
};

class TNDoubleArgToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The function of the finite numbers of the arguments, the LAST argument in entry 0: f(a, b, c)
  // finds c, b, a in entries 0, 1, 2.
  virtual void CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const = 0;
};

// The arguments of a TKindArgsToken as their kinds read them, in formula order.
class TKindArgs {
 public:
  explicit TKindArgs(const std::vector<TFormulaValue>& values) : values_(values) {}
  int32_t Count() const { return int32_t(values_.size()); }
  double operator[](int32_t i) const { return values_[size_t(i)].AsNumber(); }
  bool Flag(int32_t i) const { return values_[size_t(i)].AsBoolean(); }

 private:
  const std::vector<TFormulaValue>& values_;
};

// Functions whose arguments are numbers ('n', TryGetNumberOrBoolean), whole numbers ('i',
// TryGetInteger, truncated, its own error code) or flags ('b', TryGetBoolean), read from the last
// to the first; an error or unreadable argument ends the function. An array argument runs the
// function per element. A missing argument is 0 or FALSE. A math fault or a result that is no
// finite number is #NUM!.
class TKindArgsToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values, TFormulaValue& result) override;
  // One kind letter per argument the function can take, in formula order.
  virtual const char* ArgKinds() const = 0;
  virtual void CalcArgs(const TKindArgs& args, TFormulaValue& result) const = 0;
};

// Declares a function class over one of the bases with the one operation it overrides.
#define VEXILO_ONE_NUMBER_FUNCTION(Name)                                     \
  class Name final : public TFunctionClass<Name, TOneDoubleArgToken> {      \
   public:                                                                   \
    using TFunctionClass::TFunctionClass;                                    \
    void CalcNumber(TFormulaValue& result, double number) const override;    \
  }
#define VEXILO_NUMBERS_FUNCTION(Name)                                                          \
  class Name final : public TFunctionClass<Name, TNDoubleArgToken> {                          \
   public:                                                                                     \
    using TFunctionClass::TFunctionClass;                                                      \
    void CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const override; \
  }

#define VEXILO_KIND_ARGS_FUNCTION(Name, Kinds)                                   \
  class Name final : public TFunctionClass<Name, TKindArgsToken> {              \
   public:                                                                       \
    using TFunctionClass::TFunctionClass;                                        \
    const char* ArgKinds() const override { return Kinds; }                      \
    void CalcArgs(const TKindArgs& args, TFormulaValue& result) const override; \
  }

#define VEXILO_EVALUATING_FUNCTION(Name)                                                                      \
  class Name final : public TFunctionClass<Name, TBaseFunctionToken> {                                       \
   public:                                                                                                    \
    using TFunctionClass::TFunctionClass;                                                                     \
    void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState, \
                  uint8_t options, TFormulaValue& result) override;                                           \
  }

}  // namespace Vexilo
