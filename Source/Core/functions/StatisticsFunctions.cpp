#include "Core/functions/StatisticsFunctions.h"

#include <algorithm>
#include <cmath>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

void TStatToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  std::vector<double> numbers;
  if (!CollectStatNumbers(ArgCount, Rules(), list, info, calcState, options, numbers, result)) return;
  Computation()(numbers, result);
}

// ---- deviations and moments ----

namespace {

// The sum of squared deviations over n - sample; #DIV/0! without enough numbers.
void Variance(std::vector<double>& numbers, int32_t sample, bool root, TFormulaValue& result) {
  const double n = double(numbers.size());
  if (n - sample <= 0) return result.SetError(kErrorDiv0);
  const double variance = SumOfDeviations(numbers, MeanOf(numbers), 2) / (n - sample);
  SetCheckedNumber(result, root ? std::sqrt(variance) : variance);
}

}  // namespace

void SampleVariance(std::vector<double>& numbers, TFormulaValue& result) { Variance(numbers, 1, false, result); }
void PopulationVariance(std::vector<double>& numbers, TFormulaValue& result) { Variance(numbers, 0, false, result); }
void SampleDeviation(std::vector<double>& numbers, TFormulaValue& result) { Variance(numbers, 1, true, result); }
void PopulationDeviation(std::vector<double>& numbers, TFormulaValue& result) { Variance(numbers, 0, true, result); }

namespace {

// The mean and the sum of squared deviations of more than fewest numbers that are not all equal;
// false with #DIV/0! otherwise.
bool SpreadAboutMean(const std::vector<double>& numbers, size_t fewest, double& mean, double& s2,
                     TFormulaValue& result) {
  if (numbers.size() <= fewest) return result.SetError(kErrorDiv0), false;
  mean = MeanOf(numbers);
  s2 = SumOfDeviations(numbers, mean, 2);
  if (s2 == 0) return result.SetError(kErrorDiv0), false;
  return true;
}

}  // namespace

void Kurtosis(std::vector<double>& numbers, TFormulaValue& result) {
  double mean = 0, s2 = 0;
  if (!SpreadAboutMean(numbers, 3, mean, s2, result)) return;
  const long double n = numbers.size();
  const long double v = s2 / (n - 1);
  const long double s4 = SumOfDeviations(numbers, mean, 4);
  SetCheckedNumber(result, double((n + 1) * n / (n - 1) / (n - 2) / (n - 3) * s4 / (v * v) -
                                  (n - 1) * 3 * (n - 1) / (n - 2) / (n - 3)));
}

void Skewness(std::vector<double>& numbers, TFormulaValue& result) {
  double mean = 0, s2 = 0;
  if (!SpreadAboutMean(numbers, 2, mean, s2, result)) return;
  const long double n = numbers.size();
  const long double s = std::sqrt(s2 / (n - 1));
  SetCheckedNumber(result, double(n / (n - 1) / (n - 2) * SumOfDeviations(numbers, mean, 3) / (s * s * s)));
}

void AverageDeviation(std::vector<double>& numbers, TFormulaValue& result) {
  if (numbers.empty()) return result.SetError(kErrorNum);
  SetCheckedNumber(result, SumOfDeviations(numbers, MeanOf(numbers), 1) / double(numbers.size()));
}

void SquaredDeviations(std::vector<double>& numbers, TFormulaValue& result) {
  if (numbers.empty()) return result.SetError(kErrorNum);
  SetCheckedNumber(result, SumOfDeviations(numbers, MeanOf(numbers), 2));
}

// The n-th root of the product; a product beyond the range of doubles is taken apart into mantissas
// and powers of two, so that the mean of large or tiny numbers is still found.
void GeometricMean(std::vector<double>& numbers, TFormulaValue& result) {
  if (numbers.empty()) return result.SetError(kErrorNum);
  double product = 1;
  for (double x : numbers) {
    if (x <= 0) return result.SetError(kErrorNum);
    product *= x;
  }
  const double n = double(numbers.size());
  if (std::isnormal(product))
    return SetCheckedNumber(result, std::pow(product, 1 / n));
  double mantissa = 1;
  long double exponent = 0;
  for (double x : numbers) {
    int ofX = 0, ofProduct = 0;
    mantissa = std::frexp(mantissa * std::frexp(x, &ofX), &ofProduct);
    exponent += ofX + ofProduct;
  }
  SetCheckedNumber(result, double(std::pow((long double)mantissa, 1 / (long double)n) * std::exp2(exponent / n)));
}

void HarmonicMean(std::vector<double>& numbers, TFormulaValue& result) {
  if (numbers.empty()) return result.SetError(kErrorNA);
  double sum = 0;
  for (double x : numbers) {
    if (x <= 0) return result.SetError(kErrorNum);
    sum += 1 / x;
  }
  SetCheckedNumber(result, double(numbers.size()) / sum);
}

// ---- order statistics ----

void Median(std::vector<double>& numbers, TFormulaValue& result) {
  if (numbers.empty()) return result.SetError(kErrorNum);
  const size_t g = (numbers.size() - 1) / 2;
  double next = 0;
  const double middle = OrderedAt(numbers, g, &next);
  result.SetNumber(numbers.size() % 2 == 1 ? middle : (middle + next) / 2);
}

// The most frequent number; among numbers as frequent the one met first in the list (in the
// formula's order). No repeated number is #N/A.
void Mode(std::vector<double>& numbers, TFormulaValue& result) {
  if (numbers.empty()) return result.SetError(kErrorNum);
  std::vector<std::pair<double, size_t>> byValue;  // each number with its place, sorted by value then place
  byValue.reserve(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) byValue.emplace_back(numbers[i], i);
  std::sort(byValue.begin(), byValue.end());
  size_t best = 1, bestPlace = 0;
  double value = 0;
  for (size_t start = 0, end = 0; start < byValue.size(); start = end) {
    while (end < byValue.size() && byValue[end].first == byValue[start].first) ++end;
    const size_t count = end - start, place = byValue[start].second;  // the first place of this number
    if (count > best || (count == best && count > 1 && place < bestPlace))
      best = count, bestPlace = place, value = byValue[start].first;
  }
  if (best < 2) return result.SetError(kErrorNA);
  result.SetNumber(value);
}

namespace {

// The evaluated k of LARGE, SMALL and the percentiles: one value, or the elements of an array.
// false with the error as the result; the data operand is then passed over.
bool ReadKArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& k, TFormulaValue& result) {
  list.EvaluateNext(info, calcState, options, k);
  if (!k.IsError()) return true;
  list.SkipNext();
  result = k;
  return false;
}

// The data operand's numbers; false with the error as the result.
bool CollectData(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                 std::vector<double>& numbers, TFormulaValue& result) {
  return CollectStatNumbers(1, TStatRules{false, true, false}, list, info, calcState, options, numbers, result);
}

// The answers for every element of an array k (one answer computed by answer(element, value)),
// a 1 x 1 array as its single value.
template <class TAnswer>
void AnswerEachK(const TFormulaArrayPtr& ks, TFormulaValue& result, TAnswer&& answer) {
  TFormulaArrayPtr out = CreateFormulaArray(FormulaArrayLength(*ks, 0), FormulaArrayLength(*ks, 1));
  for (size_t r = 0; r < out->size(); ++r) {
    for (size_t c = 0; c < (*out)[r].size() && c < (*ks)[r].size(); ++c) {
      TFormulaValue one;
      answer((*ks)[r][c], one);
      (*out)[r][c] = one.ToSingle();
    }
  }
  UnwrapOneByOneArray(TFormulaValue::FromArray(out), result);
}

}  // namespace

void EvaluateSmallLarge(bool large, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                        uint8_t options, TFormulaValue& result) {
  TFormulaValue k;
  if (!ReadKArgument(list, info, calcState, options, k, result)) return;
  // Every k is read before the data: one that does not read, or is not above 0, is the whole result.
  std::vector<int32_t> ks;
  const TFormulaArrayPtr array = k.IsArray() ? k.ToArray() : nullptr;
  int32_t error = kNoError;
  auto readK = [&](const TFormulaValue& value) {
    int32_t n = 0, code = kNoError;
    if (error != kNoError) return;
    if (!TryGetInteger(value, n, code)) error = code;
    else if (n <= 0) error = kErrorNum;
    ks.push_back(n);
  };
  if (array == nullptr) readK(k);
  else
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row) readK(TFormulaValue::FromSingle(item));
  if (error != kNoError) {
    list.SkipNext();
    return result.SetError(error);
  }
  std::vector<double> numbers;
  if (!CollectData(list, info, calcState, options, numbers, result)) return;
  auto kth = [&](int32_t n, TFormulaValue& one) {
    if (size_t(n) > numbers.size()) return one.SetError(kErrorNum);
    one.SetNumber(OrderedAt(numbers, large ? numbers.size() - size_t(n) : size_t(n) - 1));
  };
  if (array == nullptr) return kth(ks[0], result);
  size_t at = 0;
  AnswerEachK(array, result, [&](const TSingleFormulaValue&, TFormulaValue& one) { kth(ks[at++], one); });
}

namespace {

void PercentileOf(std::vector<double>& numbers, bool quartile, bool exclusive, double k, TFormulaValue& result) {
  double p = k;
  if (quartile) {
    int32_t q = 0, code = kNoError;
    if (!TryGetNonNegativeInt(TFormulaValue::FromNumber(k), q, code) || q > 4) return result.SetError(kErrorNum);
    p = q / 4.0;
  }
  if (!(p >= 0 && p <= 1)) return result.SetError(kErrorNum);
  const double n = double(numbers.size());
  double position = p * (n - 1);
  if (exclusive) {
    if (p == 0 || p == 1 || p < 1 / (n + 1) || p > n / (n + 1)) return result.SetError(kErrorNum);
    position = std::clamp(p * (n + 1) - 1, 0.0, n - 1);
  }
  const size_t i = size_t(position);
  double next = 0;
  const double at = OrderedAt(numbers, i, &next);
  result.SetNumber(i + 1 >= numbers.size() ? at : at + (position - double(i)) * (next - at));
}

}  // namespace

void EvaluatePercentile(bool quartile, bool exclusive, TParsedTokenList& list, TWorkbookInfo& info,
                        TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  double k = 0;
  TFormulaArrayPtr array;
  if (!EvaluateNumberArg(list, info, calcState, options, k, array, result)) return list.SkipNext();
  std::vector<double> numbers;
  if (!CollectData(list, info, calcState, options, numbers, result)) return;
  if (numbers.empty()) return result.SetError(kErrorNum);
  if (array == nullptr) return PercentileOf(numbers, quartile, exclusive, k, result);
  AnswerEachK(array, result, [&](const TSingleFormulaValue& item, TFormulaValue& one) {
    double element = 0;
    if (item.Kind == TFormulaValueKind::Error) return one.SetSingle(item);
    if (!TryGetNumberOrBoolean(TFormulaValue::FromSingle(item), element)) return one.SetError(kErrorValue);
    PercentileOf(numbers, quartile, exclusive, element, one);
  });
}

}  // namespace Vexilo
