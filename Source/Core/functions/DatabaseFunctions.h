#pragma once
// The database functions DCOUNT, DCOUNTA, DSUM, DAVERAGE, DMIN, DMAX, DPRODUCT, DGET, DVAR, DVARP,
// DSTDEV and DSTDEVP (database, field, criteria). The database's first row names the fields and
// every further row is a record; the criteria range names fields in its first row and holds
// conditions below, ANDed along a row and ORed between rows. A criteria column whose header names
// no field may hold a formula, evaluated for each record (a computed criterion). The selected
// records' field values are folded by the function.

#include <cstdint>

#include "Core/cells/SingleFormulaValue.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

struct TVisitedValue;

// What one evaluation folds.
struct TDbState {
  int64_t Count = 0;
  double Value = 0;
  bool NoValueYet = true;       // no number taken yet (DMIN, DMAX, DPRODUCT)
  TSingleFormulaValue FoundValue;  // DGET's value
  // The variance functions' second pass.
  double Mean = 0;
  double SumOfSquares = 0;
  bool FirstPass = true;
};

class TDatabaseBaseToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // Folds the field value of a selected record; true with stop set to end the walk with that value.
  virtual bool Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const = 0;
  // The result of a walk that ended without a stop value.
  virtual TSingleFormulaValue Result(const TDbState& state) const = 0;
  // Selected records that are empty change the result (DGET), so the records below the database
  // sheet's last used row are looked at too; for the other functions an empty value folds nothing.
  virtual bool CountsEmptyRecords() const { return false; }

 protected:
  // Evaluates the three operands (criteria, field, database), builds the criteria and folds the
  // field of every selected record into state. False with the result set when an operand's error or
  // a stop value ends the function.
  bool EvaluateDatabase(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        TDbState& state, TFormulaValue& result) const;
};

#define VEXILO_DATABASE_FUNCTION(Name, ...)                                                                  \
  class Name final : public TFunctionClass<Name, TDatabaseBaseToken> {                                       \
   public:                                                                                                   \
    using TFunctionClass::TFunctionClass;                                                                    \
    bool Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const override; \
    TSingleFormulaValue Result(const TDbState& state) const override;                                       \
    __VA_ARGS__                                                                                              \
  }

VEXILO_DATABASE_FUNCTION(TDCountToken);
VEXILO_DATABASE_FUNCTION(TDCountAToken);
VEXILO_DATABASE_FUNCTION(TDSumToken);
VEXILO_DATABASE_FUNCTION(TDAverageToken);
VEXILO_DATABASE_FUNCTION(TDMinToken);
VEXILO_DATABASE_FUNCTION(TDMaxToken);
VEXILO_DATABASE_FUNCTION(TDProductToken);
VEXILO_DATABASE_FUNCTION(TDGetToken, bool CountsEmptyRecords() const override { return true; });

#undef VEXILO_DATABASE_FUNCTION

// The variances and standard deviations: two walks over the same records, the mean first.
class TDVarStDevToken : public TDatabaseBaseToken {
 public:
  using TDatabaseBaseToken::TDatabaseBaseToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  bool Accumulate(const TVisitedValue& value, TDbState& state, TSingleFormulaValue& stop) const override;
  TSingleFormulaValue Result(const TDbState& state) const override;
  // 1 for a sample (n - 1 in the denominator), 0 for a population.
  virtual int32_t Sample() const = 0;
  // The square root of the variance is taken.
  virtual bool IsStandardDeviation() const = 0;
};

template <int32_t SampleCount, bool Root>
class TDVarStDevOf : public TDVarStDevToken {
 public:
  using TDVarStDevToken::TDVarStDevToken;
  int32_t Sample() const override { return SampleCount; }
  bool IsStandardDeviation() const override { return Root; }
};

class TDVarToken final : public TFunctionClass<TDVarToken, TDVarStDevOf<1, false>> {
 public:
  using TFunctionClass::TFunctionClass;
};
class TDVarPToken final : public TFunctionClass<TDVarPToken, TDVarStDevOf<0, false>> {
 public:
  using TFunctionClass::TFunctionClass;
};
class TDStDevToken final : public TFunctionClass<TDStDevToken, TDVarStDevOf<1, true>> {
 public:
  using TFunctionClass::TFunctionClass;
};
class TDStDevPToken final : public TFunctionClass<TDStDevPToken, TDVarStDevOf<0, true>> {
 public:
  using TFunctionClass::TFunctionClass;
};

}  // namespace Vexilo
