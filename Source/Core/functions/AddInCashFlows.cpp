// The analysis-pack functions of cash flows at dates: XNPV and XIRR.

#include <cmath>

#include "Core/errors/ErrorCodes.h"
#include "Core/functions/AddInFunctions.h"
#include "Core/functions/FinancialFunctions.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Every number it receives, in order.
class TXIRRAgg final : public IUserDefinedFunctionAggregator {
 public:
  // Collects without filtering, so that values and dates keep their positions and can be paired by
  // index.
  bool AddValue(int32_t&, double number) override {
    Numbers.push_back(number);
    return true;
  }
  std::vector<double> Numbers;
};

// The numbers of the argument at index; false with the reading's error.
bool ReadNumberList(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, int32_t index,
                    std::vector<double>& numbers, int32_t& error) {
  TXIRRAgg list;
  // Passing index as both first and last limits the reading to one argument.
  if (!TUserDefinedFunction::TryGetDoubleList(args, parameters, error, list, index, index)) return false;
  numbers = std::move(list.Numbers);
  return true;
}

}  // namespace

// Values and dates must be as many: fewer dates than values would leave values without a date.
TFormulaValue TXIRRImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  if (!CheckParameters(parameters, -1, error)) return TFormulaValue::FromError(error);
  if (parameters.size() < 2 || parameters.size() > 3) return TFormulaValue::FromError(kErrorValue);
  std::vector<double> values, dates;
  double guess = 0.1;
  // The chain stops at the first failure, so error belongs to the earliest bad argument; guess
  // keeps 0.1 when it is not given.
  if (!ReadNumberList(args, parameters, 0, values, error) || !ReadNumberList(args, parameters, 1, dates, error) ||
      (parameters.size() == 3 && !TryGetDouble(args, parameters[2], guess, error)))
    return TFormulaValue::FromError(error);
  if (values.size() != dates.size()) return TFormulaValue::FromError(kErrorNum);
  TFormulaValue result;
  // The solver fills result, which is returned as it stands.
  SolveIrrRate(&dates, values, guess, result);
  return result;
}

TFormulaValue TXNPVImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  double rate = 0;
  std::vector<double> values, dates;
  if (!CheckParameters(parameters, 3, error) || !TryGetDouble(args, parameters[0], rate, error) ||
      !ReadNumberList(args, parameters, 1, values, error) || !ReadNumberList(args, parameters, 2, dates, error))
    return TFormulaValue::FromError(error);
  // A rate of zero is refused along with negative ones.
  if (values.size() != dates.size() || rate <= 0) return TFormulaValue::FromError(kErrorNum);
  // Leading zero values are skipped, so the first non-zero one sets day zero: 0, -100, 110 is
  // discounted to the second date. With nothing but zeros the sum stays 0.
  size_t first = 0;
  while (first < values.size() && values[first] == 0) ++first;
  long double sum = 0;
  for (size_t j = first; j < values.size(); ++j) {
    const double days = TruncDouble(dates[j]) - TruncDouble(dates[first]);
    // Later flows may come in any order, but none may precede day zero.
    if (days < 0) return TFormulaValue::FromError(kErrorNum);
    // At rate 0.1, 110 paid after 365 days adds 110 / 1.1 = 100.
    sum += values[j] / std::pow(1 + (long double)rate, (long double)days / 365);
  }
  const double value = double(sum);
  // A sum that is infinite or not a number as a double becomes #NUM!.
  return std::isfinite(value) ? TFormulaValue::FromNumber(value) : TFormulaValue::FromError(kErrorNum);
}

}  // namespace Vexilo
