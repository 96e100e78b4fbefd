#pragma once
// Conditional aggregation: SUMIF, COUNTIF and AVERAGEIF (one criteria range), COUNTIFS, SUMIFS and
// AVERAGEIFS (pairs of criteria range and criterion), and IFERROR. The criteria ranges are walked
// over their stored cells only, never below the sheet's last used row; COUNTIF counts the cells it
// never reached by subtraction when its criterion accepts an empty cell. A criteria argument that is
// an array gives an array of results, one per criterion.

#include <cstdint>

#include "Core/formula/AverageValue.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

struct TVisitedValue;

// What the members of both families differ in: how a matching cell is folded and what the fold gives.
class TBaseRangeIfToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  virtual void Accumulate(const TVisitedValue& value, TAverageValue& accumulator) const = 0;
  virtual TSingleFormulaValue ResultFromAccumulator(const TAverageValue& accumulator) const = 0;
  // The cells of the range the walk never reached (not stored, or below the last used row) when the
  // criteria accept an empty cell; only counting counts them.
  virtual void AccountForEmptyCells(TAverageValue&, int64_t /*cellCount*/, int64_t /*visited*/) const {}
};

class TRangeIfToken : public TBaseRangeIfToken {
 public:
  using TBaseRangeIfToken::TBaseRangeIfToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
};

class TRangeIfsToken : public TBaseRangeIfToken {
 public:
  using TBaseRangeIfToken::TBaseRangeIfToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The first argument is the range summed or averaged.
  virtual bool HasSumRange() const = 0;
};

// The three folds, each shared by its member of both families.
template <class TBase>
class TSumFold : public TBase {  // numbers are added
 public:
  using TBase::TBase;
  void Accumulate(const TVisitedValue& value, TAverageValue& accumulator) const override;
  TSingleFormulaValue ResultFromAccumulator(const TAverageValue& accumulator) const override;
};
template <class TBase>
class TCountFold : public TBase {  // every matching cell counts, also the cells never reached
 public:
  using TBase::TBase;
  void Accumulate(const TVisitedValue& value, TAverageValue& accumulator) const override;
  TSingleFormulaValue ResultFromAccumulator(const TAverageValue& accumulator) const override;
  void AccountForEmptyCells(TAverageValue& accumulator, int64_t cellCount, int64_t visited) const override;
};
template <class TBase>
class TAverageFold : public TBase {  // numbers are averaged; #DIV/0! without any
 public:
  using TBase::TBase;
  void Accumulate(const TVisitedValue& value, TAverageValue& accumulator) const override;
  TSingleFormulaValue ResultFromAccumulator(const TAverageValue& accumulator) const override;
};

class TSumIfToken final : public TFunctionClass<TSumIfToken, TSumFold<TRangeIfToken>> {
 public:
  using TFunctionClass::TFunctionClass;
};
class TCountIfToken final : public TFunctionClass<TCountIfToken, TCountFold<TRangeIfToken>> {
 public:
  using TFunctionClass::TFunctionClass;
};
class TAverageIfToken final : public TFunctionClass<TAverageIfToken, TAverageFold<TRangeIfToken>> {
 public:
  using TFunctionClass::TFunctionClass;
};
class TCountIfsToken final : public TFunctionClass<TCountIfsToken, TCountFold<TRangeIfsToken>> {
 public:
  using TFunctionClass::TFunctionClass;
  bool HasSumRange() const override { return false; }
};
class TSumIfsToken final : public TFunctionClass<TSumIfsToken, TSumFold<TRangeIfsToken>> {
 public:
  using TFunctionClass::TFunctionClass;
  bool HasSumRange() const override { return true; }
};
class TAverageIfsToken final : public TFunctionClass<TAverageIfsToken, TAverageFold<TRangeIfsToken>> {
 public:
  using TFunctionClass::TFunctionClass;
  bool HasSumRange() const override { return true; }
};

// The value, or where it is an error (element by element in an array) the fallback, which is always
// evaluated.
VEXILO_EVALUATING_FUNCTION(TIfErrorToken);

}  // namespace Vexilo
