#pragma once
// The user-defined functions a formula calls, and the calculation in progress that the workbook
// keeps while one runs.

#include <cstdint>
#include <string_view>
#include <vector>

namespace Vexilo {

class TCalcState;
struct TCalcStateAndStack;
class TFormulaValue;
struct TUdfEventArgs;

class IUserFunctionCalls {
 public:
  // A user-defined function of that internal name is registered (add-ins, the workbook, the
  // process); location tells where.
  virtual bool IsUserDefinedFunction(std::u16string_view name, int32_t& location) const = 0;
  // Runs the registered user-defined function of that internal name; #NAME? when there is none.
  virtual void EvaluateUserDefinedFunction(std::u16string_view name, const TUdfEventArgs& args, TFormulaValue& result,
                                           std::vector<TFormulaValue>& arguments);
  // The calculation in progress, kept while a user-defined function runs. Popping an empty stack
  // is "Index out of bounds"; with an empty stack GetCalcState gives no state and no options.
  virtual void PushCalcState(TCalcState& /*calcState*/, uint8_t /*options*/) {}
  virtual void PopCalcState() {}
  virtual void GetCalcState(TCalcStateAndStack& state) const;

 protected:
  ~IUserFunctionCalls() = default;
};

}  // namespace Vexilo
