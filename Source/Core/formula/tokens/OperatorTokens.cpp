#include "Core/formula/tokens/OperatorTokens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/base/EngineLimits.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FormulaDates.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/text/NumberHelpers.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

namespace {

// A result that overflowed or is no number is #NUM!, as the spreadsheet answers a math fault.
void SetNumberChecked(TFormulaValue& result, double value) {
  if (std::isfinite(value)) result.SetNumber(value);
  else result.SetError(kErrorNum);
}

// The numeric-operator rule for one operand or element: booleans, numbers, numeric and date texts,
// Empty and missing arguments; errors, date-time values and other kinds fail.
bool ReadNumber(const TFormulaValue& value, double& number) { return TryGetNumberOrBoolean(value, number); }

int32_t Rows(const TFormulaValue& v) { return v.GetLength(0); }
int32_t Cols(const TFormulaValue& v) { return v.GetLength(1); }

// Neither a dimension of the same size nor one of size 1.
bool ShapesClash(const TFormulaValue& x, const TFormulaValue& y) {
  return (Rows(x) != Rows(y) && Rows(x) != 1 && Rows(y) != 1) || (Cols(x) != Cols(y) && Cols(x) != 1 && Cols(y) != 1);
}

// A position beyond an operand's size in a dimension where it does not repeat.
bool OutsideOf(const TFormulaValue& v, int32_t row, int32_t col) {
  return (Rows(v) != 1 && row >= Rows(v)) || (Cols(v) != 1 && col >= Cols(v));
}

TSingleFormulaValue SingleOf(const TFormulaValue& value) {
  return value.IsArray() || value.Kind() == TFormulaValue::kWrapped ? value.ToSingle() : value.InlineToSingle();
}

// One element of an array operation: an error element stays at its position (the left operand's
// error before the right one's), an element that is no number is #VALUE! there.
TSingleFormulaValue ElementOperation(const TBaseArithOpToken& op, const TFormulaValue& ex, const TFormulaValue& ey) {
  if (ey.IsError()) return TSingleFormulaValue::CreateError(ey.AsError());
  if (ex.IsError()) return TSingleFormulaValue::CreateError(ex.AsError());
  double nx = 0, ny = 0;
  if (!ReadNumber(ex, nx) || !ReadNumber(ey, ny)) return TSingleFormulaValue::CreateError(kErrorValue);
  TFormulaValue element;
  op.Operation(element, nx, ny);
  return SingleOf(element);
}

// The array operation of X (from the right operand) and Y (from the left), either maybe a scalar.
// Operands of different sizes: a row or column of one repeats; a position beyond the smaller
// operand's size is #N/A at that position only.
void ArrayOperation(const TBaseArithOpToken& op, const TFormulaValue& x, const TFormulaValue& y, TFormulaValue& result) {
  const bool same = SameArrayShape(x, y);
  const int32_t rows = std::max(Rows(x), Rows(y)), cols = std::max(Cols(x), Cols(y));
  const bool clash = !same && ShapesClash(x, y);
  TFormulaArrayPtr out = CreateBroadcastArray(rows, cols);
  TFormulaValue ex, ey;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      if (clash && (OutsideOf(x, r, c) || OutsideOf(y, r, c))) {
        (*out)[size_t(r)][size_t(c)] = TSingleFormulaValue::CreateError(kErrorNA);
        continue;
      }
      GetBroadcastElement(x, r, c, ex);
      GetBroadcastElement(y, r, c, ey);
      (*out)[size_t(r)][size_t(c)] = ElementOperation(op, ex, ey);
    }
  if (same && !x.IsArray()) return result.SetSingle((*out)[0][0]);
  result.SetArray(out);
}

class TAddToken : public TBaseArithOpToken {
 public:
  TAddToken() : TBaseArithOpToken(2) {}
  int32_t GetTokenId() const override { return 3; }
  void Operation(TFormulaValue& result, double right, double left) const override { SetNumberChecked(result, left + right); }
};

class TSubToken : public TBaseArithOpToken {
 public:
  TSubToken() : TBaseArithOpToken(2) {}
  int32_t GetTokenId() const override { return 4; }
  void Operation(TFormulaValue& result, double right, double left) const override { SetNumberChecked(result, left - right); }
};

class TMulToken : public TBaseArithOpToken {
 public:
  TMulToken() : TBaseArithOpToken(2) {}
  int32_t GetTokenId() const override { return 5; }
  void Operation(TFormulaValue& result, double right, double left) const override { SetNumberChecked(result, left * right); }
};

class TDivToken : public TBaseArithOpToken {
 public:
  TDivToken() : TBaseArithOpToken(2) {}
  int32_t GetTokenId() const override { return 6; }
  void Operation(TFormulaValue& result, double right, double left) const override {
    if (right == 0.0) return result.SetError(kErrorDiv0);
    SetNumberChecked(result, left / right);
  }
};

class TPowerToken : public TBaseArithOpToken {
 public:
  TPowerToken() : TBaseArithOpToken(2) {}
  int32_t GetTokenId() const override { return 7; }
  void Operation(TFormulaValue& result, double right, double left) const override {
    SetNumberChecked(result, RealPower(left, right));
  }
};

class TNegToken : public TBaseArithOpToken {
 public:
  TNegToken() : TBaseArithOpToken(1) {}
  int32_t GetTokenId() const override { return 19; }
  void Operation(TFormulaValue& result, double right, double) const override { SetNumberChecked(result, -right); }
};

class TPercentToken : public TBaseArithOpToken {
 public:
  TPercentToken() : TBaseArithOpToken(1) {}
  int32_t GetTokenId() const override { return 20; }
  void Operation(TFormulaValue& result, double right, double) const override { SetNumberChecked(result, right / 100); }
};

class TLTToken : public TEqualityToken {
 public:
  int32_t GetTokenId() const override { return 9; }
  bool CompareResult(int32_t c) const override { return c > 0; }
};
class TLEToken : public TEqualityToken {
 public:
  int32_t GetTokenId() const override { return 10; }
  bool CompareResult(int32_t c) const override { return c >= 0; }
};
class TEQToken : public TEqualityToken {
 public:
  int32_t GetTokenId() const override { return 11; }
  bool CompareResult(int32_t c) const override { return c == 0; }
};
class TGEToken : public TEqualityToken {
 public:
  int32_t GetTokenId() const override { return 12; }
  bool CompareResult(int32_t c) const override { return c < 1; }
};
class TGTToken : public TEqualityToken {
 public:
  int32_t GetTokenId() const override { return 13; }
  bool CompareResult(int32_t c) const override { return c < 0; }
};
class TNEToken : public TEqualityToken {
 public:
  int32_t GetTokenId() const override { return 14; }
  bool CompareResult(int32_t c) const override { return c != 0; }
};

// Compares two single values (dates as serials): the boolean answer or the comparison's error.
TSingleFormulaValue CompareSingle(const TEqualityToken& op, const TFormulaValue& right, const TFormulaValue& left) {
  TFormulaValue r, l, comparison;
  FormulaValueDateToSerial(right, ThreadDates1904(), r);
  FormulaValueDateToSerial(left, ThreadDates1904(), l);
  // Numbers (an empty value beside a number counts 0) are equal when they agree to 15 digits, no
  // closer: the tolerance of lookups and criteria is not the operators' one.
  const bool rNumber = r.IsNumber(), lNumber = l.IsNumber();
  if ((rNumber || lNumber) && (rNumber || r.IsEmpty()) && (lNumber || l.IsEmpty())) {
    const int32_t c = CompareDoubleTo15Digits(rNumber ? r.AsNumber() : 0, lNumber ? l.AsNumber() : 0);
    return TSingleFormulaValue::CreateBoolean(op.CompareResult(c));
  }
  CompareFormulaValues(r, l, comparison);
  if (comparison.IsError()) return TSingleFormulaValue::CreateError(comparison.AsError());
  return TSingleFormulaValue::CreateBoolean(op.CompareResult(int32_t(comparison.AsNumber())));
}

}  // namespace

// Whole exponents by repeated squaring; others through the logarithm (a base of 0 gives 0).
double RealPower(double base, double exponent) {
  if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0) {
    int64_t n = std::llabs(int64_t(exponent));
    double square = base, product = 1;
    while (n > 0) {
      if ((n & 1) != 0) product *= square;
      square *= square;
      n >>= 1;
    }
    return exponent < 0 ? 1 / product : product;  // 0 to a negative power divides by 0: not finite
  }
  if (base == 0) return 0;
  return std::exp(exponent * std::log(base));  // a negative base gives NaN
}


void TBaseArithOpToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                 uint8_t options, TFormulaValue& result) {
  TFormulaValue right, left;
  list.EvaluateNext(info, calcState, options, right);
  if (ArgCount == 2) list.EvaluateNext(info, calcState, options, left);
  else left = right;
  if (left.IsError()) return void(result = left);
  if (right.IsError()) return void(result = right);
  double number = 0;
  if (right.IsArray()) {
    if (left.IsArray()) return ArrayOperation(*this, right, left, result);
    if (!ReadNumber(left, number)) return result.SetError(kErrorValue);
    return ArrayOperation(*this, right, TFormulaValue::FromNumber(number), result);
  }
  if (left.IsArray()) {
    if (!ReadNumber(right, number)) return result.SetError(kErrorValue);
    return ArrayOperation(*this, TFormulaValue::FromNumber(number), left, result);
  }
  double r = 0, l = 0;
  if (!ReadNumber(right, r) || !ReadNumber(left, l)) return result.SetError(kErrorValue);
  Operation(result, r, l);
}

void TPassThroughToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                 TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, result);
}

void TPassThroughToken::EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                                    uint8_t options, TFormulaValue& result) {
  list.EvaluateNextRef(info, calcState, options, result);
}

void TEqualityToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                              TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  TBaseAggregate* operands = aggregate.IsArrayAggregate() ? &aggregate : static_cast<TBaseAggregate*>(&ErrorAggregate());
  if (info.IsArrayFormula) operands = &ArrayAggregate();
  TFormulaValue right, left;
  list.EvaluateNextWithAggregate(info, operands, calcState, options, right);
  if (right.IsError()) {
    list.SkipNext();
    result = right;
    return;
  }
  list.EvaluateNextWithAggregate(info, operands, calcState, options, left);
  if (left.IsError()) return void(result = left);
  if (!right.IsArray() && !left.IsArray()) return result.SetSingle(CompareSingle(*this, right, left));
  // Operands of different sizes: a position beyond the smaller one's size reads #N/A there.
  const int32_t rows = std::max(Rows(right), Rows(left)), cols = std::max(Cols(right), Cols(left));
  TFormulaArrayPtr out = CreateBroadcastArray(rows, cols);
  TFormulaValue r, l;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t col = 0; col < cols; ++col) {
      GetBroadcastElement(right, row, col, r);
      GetBroadcastElement(left, row, col, l);
      (*out)[size_t(row)][size_t(col)] = CompareSingle(*this, r, l);
    }
  result.SetArray(out);
}

void TConcatToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  if (values.size() != 2) return result.SetError(kErrorNA);
  if (values[1].IsError()) return void(result = values[1]);
  if (values[0].IsError()) return void(result = values[0]);
  std::u16string left = values[0].ToText(), right = values[1].ToText();
  // No text longer than a cell holds: #VALUE!, before the joined text is made.
  if (left.size() + right.size() > size_t(MaxCellTextLength())) return result.SetError(kErrorValue);
  result.SetString(left + right);
}

void TConcatToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                            uint8_t options, TFormulaValue& result) {
  std::vector<TFormulaValue> values(2);
  list.EvaluateNext(info, calcState, options, values[1]);
  if (values[1].IsError()) {
    list.SkipNext();
    result = values[1];
    return;
  }
  list.EvaluateNext(info, calcState, options, values[0]);
  if (!values[0].IsArray() && !values[1].IsArray()) return CalcFromValues(info, values, result);
  // Arrays: a row or column of one repeats, a position beyond an operand's size is #N/A, and an
  // error element stays at its own position.
  const int32_t rows = std::max(Rows(values[0]), Rows(values[1]));
  const int32_t cols = std::max(Cols(values[0]), Cols(values[1]));
  TFormulaArrayPtr out = CreateBroadcastArray(rows, cols);
  std::vector<TFormulaValue> elements(2);
  TFormulaValue element;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      GetBroadcastElement(values[0], r, c, elements[0]);
      GetBroadcastElement(values[1], r, c, elements[1]);
      CalcFromValues(info, elements, element);
      (*out)[size_t(r)][size_t(c)] = SingleOf(element);
    }
  if (rows == 1 && cols == 1) return result.SetSingle((*out)[0][0]);
  result.SetArray(out);
}

TBaseParsedToken* TUnsupportedToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  tokenId_ = newId;
  return this;
}

bool TUnsupportedToken::SameToken(const TBaseParsedToken* other) const {
  return TBaseParsedToken::SameToken(other) && static_cast<const TUnsupportedToken*>(other)->tokenId_ == tokenId_;
}

void TUnsupportedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                 uint8_t, TFormulaValue& result) {
  calcState.CalledFunctionWithoutEvaluator = true;
  info.ReportUnsupportedFormula(kUnsupportedToken, u"");
  SkipArguments(list);
  result.SetError(kErrorNA);
}

TBaseParsedToken* SharedOperatorToken(int32_t ptg) {
  static TAddToken add;
  static TSubToken sub;
  static TMulToken mul;
  static TDivToken div;
  static TPowerToken power;
  static TConcatToken concat;
  static TLTToken lt;
  static TLEToken le;
  static TEQToken eq;
  static TGEToken ge;
  static TGTToken gt;
  static TNEToken ne;
  static TUPlusToken uplus;
  static TNegToken neg;
  static TPercentToken percent;
  static TBaseParsedToken* const byPtg[21] = {nullptr, nullptr, nullptr, &add, &sub, &mul, &div, &power,
                                              &concat, &lt,     &le,     &eq,  &ge,  &gt,  &ne,  nullptr,
                                              nullptr, nullptr, &uplus,  &neg, &percent};
  if (ptg < 0 || ptg > 20) return nullptr;
  return byPtg[ptg];
}

}  // namespace Vexilo
