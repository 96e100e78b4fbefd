#pragma once
// The defined names of a workbook as formulas evaluate them: found by name in a scope, their parsed
// formulas (also through an EXTERNSHEET entry) and their single values.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

struct TCellValue;
class TCalcState;
class TBaseAggregate;
class TParsedTokenList;

class IEvaluationNames {
 public:
  // The 1-based index of the defined name visible with that name in the scope (a 1-based sheet, or
  // 0 for the workbook's own names); -1 when there is none.
  virtual int32_t FindNamedRange(std::u16string_view name, int32_t sheetScope) const = 0;
  // The parsed formula of the defined name with that 1-based index, owned by the workbook (nullptr
  // when it has none). An index outside the names sets missing; a function or macro name gives its
  // text, sets isFunction and no formula.
  virtual TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                                bool& isFunction) = 0;
  // A name through an EXTERNSHEET entry. For an entry of this workbook the same as
  // GetNamedRangeTokens with fileName left empty; for another workbook no formula but the name's
  // text, the file name of that workbook and the name's sheet scope there (-1 when none); for an
  // add-in entry the function's name with isFunction set. A name or entry that does not exist sets
  // missing.
  virtual TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing,
                                                     bool& isFunction, int32_t& sheetScope, std::u16string& nameText,
                                                     std::u16string& fileName) = 0;
  // Evaluates a defined name of this workbook (1-based index) as a formula of the scope sheet and
  // gives its single value; #N/A when the name does not exist or has no formula. Implementations
  // evaluate through EvaluateNameFormula (Core/formula/tokens/NameToken.h), which stops names that refer
  // to themselves across workbooks.
  virtual void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                                  TCalcState& calcState, TBaseAggregate& aggregate) = 0;

 protected:
  ~IEvaluationNames() = default;
};

}  // namespace Vexilo
