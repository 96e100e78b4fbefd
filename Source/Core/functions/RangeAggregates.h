#pragma once
// The folds of the counting, summing and logical functions. A reference handed to one of these
// aggregates is never turned into an array: the aggregate walks the stored cells of the block (rows
// top to bottom up to the sheet's last used row, each row's cells right to left by index) and folds
// them as it goes. Every aggregate is one process-wide instance without state.

#include <cstdint>

#include "Core/formula/BaseAggregate.h"

namespace Vexilo {

#define VEXILO_AGGREGATE_RANGE                                                                                 \
  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options, \
                      TFormulaValue& result) override

class TCountAggregate : public TBaseAggregate {
 public:
  VEXILO_AGGREGATE_RANGE;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

// COUNTA, or with CountBlanks COUNTBLANK (cells not stored are counted by subtraction).
class TCountAAggregate : public TCountAggregate {
 public:
  explicit TCountAAggregate(bool countBlanks) : CountBlanks(countBlanks) {}
  const bool CountBlanks;
  VEXILO_AGGREGATE_RANGE;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

class TSumAggregate : public TBaseAggregate {
 public:
  VEXILO_AGGREGATE_RANGE;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

// AVERAGE, or with CountValues AVERAGEA (booleans 1 or 0, texts 0).
class TAverageAggregate : public TCountAggregate {
 public:
  explicit TAverageAggregate(bool countValues) : CountValues(countValues) {}
  const bool CountValues;
  VEXILO_AGGREGATE_RANGE;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

// MIN and MAX, or with CountValues MINA and MAXA; empty when the block holds no number.
class TExtremeAggregate : public TBaseAggregate {
 public:
  TExtremeAggregate(bool isMax, bool countValues) : IsMax(isMax), CountValues(countValues) {}
  const bool IsMax;
  const bool CountValues;
  VEXILO_AGGREGATE_RANGE;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

class TProductAggregate : public TBaseAggregate {
 public:
  VEXILO_AGGREGATE_RANGE;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

class TMinAggregate : public TExtremeAggregate {
 public:
  explicit TMinAggregate(bool countValues) : TExtremeAggregate(false, countValues) {}
};
class TMaxAggregate : public TExtremeAggregate {
 public:
  explicit TMaxAggregate(bool countValues) : TExtremeAggregate(true, countValues) {}
};

// The sum of the squares, kept as an Average value so that SUMSQ adds it as it is instead of
// squaring it again (taking a root and squaring it back would lose the last bits).
class TSumSqAggregate : public TBaseAggregate {
 public:
  VEXILO_AGGREGATE_RANGE;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};

// AND, or with IsOr OR. A single cell gives its own value for the function to judge.
class TLogicalAggregate : public TBaseAggregate {
 public:
  explicit TLogicalAggregate(bool isOr) : IsOr(isOr) {}
  const bool IsOr;
  VEXILO_AGGREGATE_RANGE;
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override;
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override;
};
class TAndAggregate : public TLogicalAggregate {
 public:
  TAndAggregate() : TLogicalAggregate(false) {}
};
class TOrAggregate : public TLogicalAggregate {
 public:
  TOrAggregate() : TLogicalAggregate(true) {}
};

// The shared instances.
TCountAggregate& CountAggregate();
TCountAAggregate& CountAAggregate();
TCountAAggregate& CountBlankAggregate();
TSumAggregate& SumAggregate();
TAverageAggregate& AverageAggregate();
TAverageAggregate& AverageAAggregate();
TMinAggregate& MinAggregate();
TMinAggregate& MinAAggregate();
TMaxAggregate& MaxAggregate();
TMaxAggregate& MaxAAggregate();
TProductAggregate& ProductAggregate();
TSumSqAggregate& SumSqAggregate();
TAndAggregate& AndAggregate();
TOrAggregate& OrAggregate();

}  // namespace Vexilo
