#pragma once
// The constants of a parsed formula (integers, numbers, texts, booleans, errors), the marker of an
// argument left out of a function call, and the parentheses the formula text keeps.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/formula/tokens/AttrTokens.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/OperatorTokens.h"

namespace Vexilo {

// A constant: evaluates to a copy of its value without taking operands.
class TDataToken : public TBaseParsedToken {
 public:
  explicit TDataToken(TFormulaValue value) : value_(std::move(value)) {}
  const TFormulaValue& Value() const { return value_; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // A constant is no reference: its error, or #N/A.
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  TTokenPtr CloneIfMutable() const override { return Clone(); }
  bool SameToken(const TBaseParsedToken* other) const override;
  // One of the process-wide instances that lists share and never free.
  bool IsShared() const override { return shared_; }

 protected:
  bool shared_ = false;  // lies in the base's padding
  TFormulaValue value_;
};

class TIntDataToken : public TDataToken {
 public:
  explicit TIntDataToken(int32_t value) : TDataToken(TFormulaValue::FromInt64(value)) {}
  // The token of a whole number: for the small ones formulas use most (below kSharedCount) one
  // shared instance each, which never changes, so that a sheet of formulas does not hold a token
  // of its own for every "*2" or ",0)".
  static constexpr int32_t kSharedCount = 1024;
  static TTokenPtr Make(int32_t value);
  double AsInteger() const { return value_.AsNumber(); }
  TTokenPtr Clone() const override { return Make(int32_t(AsInteger())); }
  int32_t GetTokenId() const override { return 30; }
};

class TNumDataToken : public TDataToken {
 public:
  explicit TNumDataToken(double value) : TDataToken(TFormulaValue::FromNumber(value)) {}
  double AsNumber() const { return value_.AsNumber(); }
  TTokenPtr Clone() const override { return TTokenPtr(new TNumDataToken(AsNumber())); }
  int32_t GetTokenId() const override { return 31; }
};

class TStrDataToken : public TDataToken {
 public:
  // With check, a text longer than 255 characters raises engine error 152 naming it and the formula.
  TStrDataToken(std::u16string text, bool check, std::u16string_view formulaText);
  // The text is kept beside the value: the value wraps it in an array for evaluation, and reading it
  // from there (to print the formula) takes three more pointers.
  const std::u16string& Text() const { return text_; }
  std::u16string AsString() const { return text_; }
  TTokenPtr Clone() const override { return TTokenPtr(new TStrDataToken(text_, false, u"")); }
  int32_t GetTokenId() const override { return 23; }

 private:
  std::u16string text_;
};

class TBoolDataToken : public TDataToken {
 public:
  explicit TBoolDataToken(bool value) : TDataToken(TFormulaValue::FromBoolean(value)) {}
  bool AsBoolean() const { return value_.AsBoolean(); }
  TTokenPtr Clone() const override { return TTokenPtr(new TBoolDataToken(AsBoolean())); }
  int32_t GetTokenId() const override { return 29; }
};

class TErrDataToken : public TDataToken {
 public:
  explicit TErrDataToken(int32_t code) : TDataToken(TFormulaValue::FromError(code)) {}
  int32_t AsError() const { return value_.AsError(); }
  TTokenPtr Clone() const override { return TTokenPtr(new TErrDataToken(AsError())); }
  int32_t GetTokenId() const override { return 28; }
};

// An argument left out of a function call (one shared instance): a MissingArg value.
class TMissingArgDataToken : public TStaticToken {
 public:
  int32_t GetTokenId() const override { return 22; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
};
TMissingArgDataToken& MissingArgToken();

// Parentheses of the formula text (one shared instance): transparent to evaluation like the
// attributes, so the binary writer treats them alike.
class TParenToken : public TIgnoreInCalcToken {
 public:
  int32_t GetTokenId() const override { return 21; }
  TTokenPtr Clone() const override { return SharedSelf(); }
  TTokenPtr CloneIfMutable() const override { return SharedSelf(); }
  bool IsShared() const override { return true; }
};
TParenToken& ParenToken();

}  // namespace Vexilo
