#pragma once
// HLOOKUP, VLOOKUP, MATCH and LOOKUP: searches of a sheet range or an array for a value, comparing
// as the spreadsheet does (numbers before texts before booleans, numbers within 1E-12, texts
// ignoring case, an empty cell as the zero of the other side's kind), with dates as serial numbers.
// Exact VLOOKUPs over a range read through the workbook's lookup cache while a recalculation pass
// runs (Core/formula/LookupCache.h); sorted searches are binary searches that step around empty
// and incomparable cells.

#include <cstdint>

#include "Core/formula/RangeHelpers.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// The shared evaluation of HLOOKUP and VLOOKUP; the two differ only in the direction searched.
class TBaseLookupToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;

  // The searches; index is the 1-based row (HLOOKUP) or column (VLOOKUP) the result comes from.
  // The table's bounds are ordered and its last row limited to the sheet's used rows (tableLastRow:
  // the table's last row before that limit). With wildcards the exact searches match a text lookup
  // value as a pattern and pass empty cells over.
  void ExactMatchInRange(const TSheetRange& table, int32_t tableLastRow, const TFormulaValue& lookupValue,
                         bool wildcards, int32_t index, TCalcState& calcState, uint8_t options,
                         TFormulaValue& result) const;
  void SortedMatchInRange(const TSheetRange& table, int32_t tableLastRow, const TFormulaValue& lookupValue,
                          int32_t index, TCalcState& calcState, uint8_t options, TFormulaValue& result) const;
  void ExactMatchInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, bool wildcards, int32_t index,
                         TFormulaValue& result) const;
  void SortedMatchInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t index,
                          TFormulaValue& result) const;

 protected:
  // VLOOKUP searches the first column and returns from a column to its right; HLOOKUP searches the
  // first row and returns from a row below it.
  virtual bool SearchesColumn() const = 0;

 private:
  // The value in the searched line's position (row or column) taken from the index's row or column;
  // #REF! beyond the table.
  void FetchFromRange(const TSheetRange& table, int32_t tableLastRow, int32_t position, int32_t index,
                      TCalcState& calcState, uint8_t options, TFormulaValue& result) const;
  void FetchFromArray(const TFormulaValue& array, int32_t position, int32_t index, TFormulaValue& result) const;
  void ExactVerticalInRange(const TSheetRange& table, int32_t tableLastRow, const TFormulaValue& lookupValue,
                            bool wildcards, int32_t index, TCalcState& calcState, uint8_t options,
                            TFormulaValue& result) const;
};

class THLookupToken final : public TFunctionClass<THLookupToken, TBaseLookupToken> {
 public:
  using TFunctionClass::TFunctionClass;

 protected:
  bool SearchesColumn() const override { return false; }
};

class TVLookupToken final : public TFunctionClass<TVLookupToken, TBaseLookupToken> {
 public:
  using TFunctionClass::TFunctionClass;

 protected:
  bool SearchesColumn() const override { return true; }
};

VEXILO_EVALUATING_FUNCTION(TMatchToken);
VEXILO_EVALUATING_FUNCTION(TLookupToken);

// The 1-based position of the lookup value in a range (bounds in any order) as a Number, or #N/A.
// Match type 0 finds the first equal value (texts as wildcard patterns); above 0 halves the line as
// sorted ascending for the last value not above the lookup value, below 0 as sorted descending for
// the last value not below it. Without anyShape a range of several rows and columns is #N/A; with it
// such a range is read down its first column (or along its first row when it is wider than tall).
void MatchPositionInRange(const TSheetRange& range, const TFormulaValue& lookupValue, int32_t matchType,
                          TCalcState& calcState, uint8_t options, bool anyShape, TFormulaValue& result);
// The same over a one-row or one-column array.
void MatchPositionInArray(const TFormulaValue& array, const TFormulaValue& lookupValue, int32_t matchType,
                          TFormulaValue& result);

}  // namespace Vexilo
