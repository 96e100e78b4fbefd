/*
 * Adds up the arguments of a formula under test and leaves a record of the blocks it visited. The
 * token puts its own aggregate in place of the one Evaluate receives, so a test that holds the
 * aggregate can read Blocks afterwards. A token and its clones share that one aggregate, which
 * must outlive them all.
 */
#pragma once
// SUM for formula tests (the function library comes later): the range-function base folding its
// arguments, ranges folded by an aggregate that adds the numbers of the stored cells on every sheet
// of the block and remembers the blocks it was given.

#include <algorithm>
#include <vector>

#include "Core/formula/BaseAggregate.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/RangeParsedToken.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

struct TTestBlock {
  int32_t FirstSheet, LastSheet, FirstRow, FirstCol, LastRow, LastCol;
  bool operator==(const TTestBlock&) const = default;
};

class TTestSumAggregate : public TBaseAggregate {
 public:
  // Grows with every AggregateRange call and is not cleared here, so an aggregate used for two
  // evaluations holds the blocks of both.
  std::vector<TTestBlock> Blocks;

  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                      TFormulaValue& result) override {
    // Recorded before ordering, so a test sees the corners exactly as the reference passed them.
    Blocks.push_back({block.FirstSheet, block.LastSheet, block.FirstRow, block.FirstCol, block.LastRow, block.LastCol});
    const TCellBlock ordered = block.Ordered();
    double sum = 0;
    for (int32_t sheet = block.FirstSheet; sheet <= block.LastSheet; ++sheet)
      for (int32_t row = ordered.FirstRow; row <= ordered.LastRow; ++row)
        for (int32_t col = ordered.FirstCol; col <= ordered.LastCol; ++col) {
          TCellValue value;
          info.Workbook->GetCellValueRecalculating(sheet, row, col, value, options, calcState);
          const TFormulaValue cell = value.ToFormulaValue();
          // The first error met, going by sheet, then row, then column, becomes the result and the
          // partial sum is dropped; cells that hold neither an error nor a number add nothing.
          if (cell.IsError()) return result.SetError(cell.AsError());
          if (cell.IsNumber()) sum += cell.AsNumber();
        }
    result.SetNumber(sum);
  }
  void CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) override {
    if (first.IsError()) return result.SetError(first.AsError());
    if (second.IsError()) return result.SetError(second.AsError());
    // A side that is no number counts as 0, so 5 combined with an empty value gives 5.
    result.SetNumber((first.IsNumber() ? first.AsNumber() : 0) + (second.IsNumber() ? second.AsNumber() : 0));
  }
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override {
    double sum = 0;
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row)
        if (item.Kind == TFormulaValueKind::Number) sum += item.Number;
    result.SetNumber(sum);
  }
};

class TTestSumToken : public TRangeParsedToken {
 public:
  // SUM is looked up while the token is built, so the function table must already hold it.
  explicit TTestSumToken(int32_t argCount, TTestSumAggregate* aggregate)
      : TRangeParsedToken(argCount, false, false, 0, *FindFunctionByName(u"SUM"), 0x42), Aggregate(aggregate) {}
  TTestSumAggregate* Aggregate;  // not owned
  std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t) const override {
    return std::make_unique<TTestSumToken>(ArgCount, Aggregate);
  }
  void Accumulate(double& running, bool, double number) const override { running += number; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t options,
                TFormulaValue& result) override {
    TRangeParsedToken::Evaluate(list, info, *Aggregate, calcState, options, result);
  }
};

}  // namespace Vexilo
