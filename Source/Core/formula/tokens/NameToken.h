#pragma once
// References to defined names (ptgName) and to names through the EXTERNSHEET table (ptgNameX: names
// of this workbook, add-in functions, names of another open workbook). A name evaluates its own
// parsed formula in the context of the formula that uses it, so relative references of the name
// count from the formula's cell.

#include <cstdint>
#include <memory>

#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

// Evaluates the formula of a defined name for the formula cell of info, with the aggregate (as a
// reference when it is nullptr). A name formula that is already in evaluation for the same cell (a
// name that refers to itself, directly or through other names or workbooks) gives #NAME? and is
// reported with code 3. Workbooks evaluate their names through this too.
void EvaluateNameFormula(TParsedTokenList& formula, TWorkbookInfo& info, TBaseAggregate* aggregate,
                         TCalcState& calcState, uint8_t options, TFormulaValue& result);

// The defined name's formula in evaluation innermost on this thread; nullptr while none is. A token
// tells by it whether the list it is evaluated in is a name's formula.
const TParsedTokenList* NameFormulaInEvaluation();

class TNameToken : public TBaseParsedToken {
 public:
  // tokenId: 0x23, 0x43 or 0x63 by class; nameIndex: 1-based index of the workbook's defined name.
  TNameToken(int32_t tokenId, int32_t nameIndex) : TokenId(tokenId), NameIndex(nameIndex) {}
  int32_t TokenId;
  int32_t NameIndex;

  int32_t GetTokenId() const override { return TokenId; }
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  TTokenPtr Clone() const override { return TTokenPtr(new TNameToken(TokenId, NameIndex)); }
  bool SameToken(const TBaseParsedToken* other) const override;
  // The value of the name's formula with the caller's aggregate. A name that comes back to itself
  // while it is evaluated (directly or through other names) is #NAME?, reported with code 3.
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The name's formula evaluated as a reference.
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;

  // The name's formula (owned by a workbook) to evaluate, or nullptr with the name's value already
  // in result: #N/A for a missing name, #NAME? for a name without formula, the text of a registered
  // user-defined function. A formula of another workbook comes with nameContext set to that
  // workbook's evaluation context.
  virtual TParsedTokenList* GetNameFormula(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                           uint8_t options, TFormulaValue& result,
                                           std::unique_ptr<TWorkbookInfo>& nameContext);

 private:
  void EvaluateName(TWorkbookInfo& info, TBaseAggregate* aggregate, TCalcState& calcState, uint8_t options,
                    TFormulaValue& result);
};

class TNameXToken : public TNameToken {
 public:
  // tokenId: 0x39, 0x59 or 0x79 by class; nameIndex 1-based within the EXTERNSHEET entry's book.
  TNameXToken(int32_t tokenId, int32_t nameIndex, int32_t externSheet)
      : TNameToken(tokenId, nameIndex), ExternSheet(externSheet) {}
  int32_t ExternSheet;

  TTokenPtr Clone() const override { return TTokenPtr(new TNameXToken(TokenId, NameIndex, ExternSheet)); }
  bool SameToken(const TBaseParsedToken* other) const override;
  int32_t GetExternSheet() const override { return ExternSheet; }
  void SetExternSheet(int32_t index) override { ExternSheet = index; }
  // A name of another open workbook is evaluated there and gives one value (#REF! when that
  // workbook has no such name). A name of a workbook that is not open and that is defined as a cell
  // or an area of that workbook refers to the values this workbook keeps of its cells, as a
  // reference (the table of a lookup); any other gives #N/A, reported with code 4.
  TParsedTokenList* GetNameFormula(TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                                   uint8_t options, TFormulaValue& result,
                                   std::unique_ptr<TWorkbookInfo>& nameContext) override;
};

}  // namespace Vexilo
