#pragma once
// The reference operators: intersection (a space), union (",") and range (":"). They combine the
// ranges of their operands as references, and in a value context hand the result to the aggregate.

#include <vector>

#include "Core/cells/Address.h"
#include "Core/formula/tokens/OperatorTokens.h"

namespace Vexilo {

class TBaseRefOpToken : public TStaticToken {
 public:
  TBaseRefOpToken() : TStaticToken(2) {}
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  // Corner pairs of the right and of the left operand into the combined reference.
  virtual void CombineRanges(const std::vector<TAddress>& right, const std::vector<TAddress>& left,
                             TFormulaValue& result) const = 0;
};

// The cells both operands share: one range as a CellAddress pair, several as a CellRange, none #NULL!.
class TISectToken : public TBaseRefOpToken {
 public:
  int32_t GetTokenId() const override { return 15; }
  void CombineRanges(const std::vector<TAddress>& right, const std::vector<TAddress>& left,
                     TFormulaValue& result) const override;
};

// The smallest range holding every range of both operands; Empty when they lie on different sheets.
class TRangeToken : public TBaseRefOpToken {
 public:
  int32_t GetTokenId() const override { return 17; }
  void CombineRanges(const std::vector<TAddress>& right, const std::vector<TAddress>& left,
                     TFormulaValue& result) const override;
};

// Both operands' ranges: as a reference the list of them, as a value what the aggregate makes of both.
class TUnionToken : public TStaticToken {
 public:
  TUnionToken() : TStaticToken(2) {}
  int32_t GetTokenId() const override { return 16; }
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
};

// The shared instance of the reference operator with this ptg number (15, 16, 17), or null.
TBaseParsedToken* SharedRefOperatorToken(int32_t ptg);

// Corner pairs of a reference value: a CellRange its pairs, a CellAddress of one address the pair
// (address, address), of two or more the first two; kNoError (255) on success, the value's error code, or
// errorCode for any other value.
int32_t ValueToAddressList(const TFormulaValue& value, std::vector<TAddress>& addresses, int32_t errorCode);

}  // namespace Vexilo
