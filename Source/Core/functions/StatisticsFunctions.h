#pragma once
// The statistics of a list of numbers: the deviations and variances (STDEV, VAR and their sample,
// population and "A" forms), the moments and means (KURT, SKEW, AVEDEV, DEVSQ, GEOMEAN, HARMEAN) and
// the order statistics (MEDIAN, MODE, LARGE, SMALL, PERCENTILE, QUARTILE with their .INC and .EXC
// forms). Each gathers the numbers of its data operands once (StatNumbers.h) and computes from them.
// SUBTOTAL and AGGREGATE call the same computations.

#include <cstdint>
#include <vector>

#include "Core/functions/NumericArgTokens.h"
#include "Core/functions/StatNumbers.h"

namespace Vexilo {

// A computation over the gathered numbers (which it may reorder): the result or an error.
using TStatComputation = void (*)(std::vector<double>& numbers, TFormulaValue& result);

// Functions of all their operands' numbers.
class TStatToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  virtual TStatRules Rules() const { return {}; }
  virtual TStatComputation Computation() const = 0;
};

template <TStatComputation Compute, bool ValuesCount = false, bool TypedTextCounts = true, bool TypedEmptyFails = true,
          bool FormulaOrder = false, bool TypedBooleanFails = false>
class TStatTokenOf : public TStatToken {
 public:
  using TStatToken::TStatToken;
  TStatRules Rules() const override {
    return {ValuesCount, TypedTextCounts, TypedEmptyFails, FormulaOrder, TypedBooleanFails};
  }
  TStatComputation Computation() const override { return Compute; }
};

void SampleVariance(std::vector<double>& numbers, TFormulaValue& result);
void PopulationVariance(std::vector<double>& numbers, TFormulaValue& result);
void SampleDeviation(std::vector<double>& numbers, TFormulaValue& result);
void PopulationDeviation(std::vector<double>& numbers, TFormulaValue& result);
void Kurtosis(std::vector<double>& numbers, TFormulaValue& result);
void Skewness(std::vector<double>& numbers, TFormulaValue& result);
void AverageDeviation(std::vector<double>& numbers, TFormulaValue& result);
void SquaredDeviations(std::vector<double>& numbers, TFormulaValue& result);
void GeometricMean(std::vector<double>& numbers, TFormulaValue& result);
void HarmonicMean(std::vector<double>& numbers, TFormulaValue& result);
void Median(std::vector<double>& numbers, TFormulaValue& result);
void Mode(std::vector<double>& numbers, TFormulaValue& result);

#define VEXILO_STAT_FUNCTION(Name, ...)                                   \
  class Name final : public TFunctionClass<Name, TStatTokenOf<__VA_ARGS__>> { \
   public:                                                                \
    using TFunctionClass::TFunctionClass;                                 \
  }

VEXILO_STAT_FUNCTION(TStDevToken, SampleDeviation);
VEXILO_STAT_FUNCTION(TStDevPToken, PopulationDeviation);
VEXILO_STAT_FUNCTION(TStDevAToken, SampleDeviation, true);
VEXILO_STAT_FUNCTION(TStDevPAToken, PopulationDeviation, true);
VEXILO_STAT_FUNCTION(TVarToken, SampleVariance);
VEXILO_STAT_FUNCTION(TVarPToken, PopulationVariance);
VEXILO_STAT_FUNCTION(TVarAToken, SampleVariance, true);
VEXILO_STAT_FUNCTION(TVarPAToken, PopulationVariance, true);
VEXILO_STAT_FUNCTION(TKurtToken, Kurtosis);
VEXILO_STAT_FUNCTION(TSkewToken, Skewness);
VEXILO_STAT_FUNCTION(TAveDevToken, AverageDeviation);
VEXILO_STAT_FUNCTION(TDevSqToken, SquaredDeviations);
VEXILO_STAT_FUNCTION(TGeoMeanToken, GeometricMean, false, true, false);
VEXILO_STAT_FUNCTION(THarMeanToken, HarmonicMean, false, true, false);
VEXILO_STAT_FUNCTION(TMedianToken, Median, false, true, false);

#undef VEXILO_STAT_FUNCTION

// MODE takes its operands as arrays: a typed text, even a numeric one, is passed over as a text in
// an array is (MODE(1,"1",2) is #N/A, as in the older files of Excel), while a typed TRUE or FALSE is
// #VALUE!. A reference to one cell is that cell's value rather than a block to search: when it is
// empty it gives no number but #VALUE!, as a typed TRUE does (MODE(B9,2,D7) with D7 empty is #VALUE!
// in Excel, old files and new), while the empty cells of a block of several cells are passed over
// (MODE(2,2,D7:D8) is 2). Ties are broken by the order of the formula's numbers.
inline constexpr TStatRules kModeRules{false, false, false, true, true, true};

class TModeToken final : public TFunctionClass<TModeToken, TStatTokenOf<Mode>> {
 public:
  using TFunctionClass::TFunctionClass;
  TStatRules Rules() const override { return kModeRules; }
};

// LARGE (large set) or SMALL over the next two operands, k first, then the data: the k-th largest or
// smallest number; an array k gives an array of answers.
void EvaluateSmallLarge(bool large, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                        uint8_t options, TFormulaValue& result);
// PERCENTILE or (quartile set) QUARTILE, inclusive or exclusive, over the next two operands.
void EvaluatePercentile(bool quartile, bool exclusive, TParsedTokenList& list, TWorkbookInfo& info,
                        TCalcState& calcState, uint8_t options, TFormulaValue& result);

template <bool Large>
class TSmallLargeToken final : public TFunctionClass<TSmallLargeToken<Large>, TBaseFunctionToken> {
 public:
  using TFunctionClass<TSmallLargeToken<Large>, TBaseFunctionToken>::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t options,
                TFormulaValue& result) override {
    EvaluateSmallLarge(Large, list, info, calcState, options, result);
  }
};
using TLargeToken = TSmallLargeToken<true>;
using TSmallToken = TSmallLargeToken<false>;

template <bool Quartile, bool Exclusive>
class TPercentileToken final : public TFunctionClass<TPercentileToken<Quartile, Exclusive>, TBaseFunctionToken> {
 public:
  using TFunctionClass<TPercentileToken<Quartile, Exclusive>, TBaseFunctionToken>::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t options,
                TFormulaValue& result) override {
    EvaluatePercentile(Quartile, Exclusive, list, info, calcState, options, result);
  }
};

}  // namespace Vexilo
