#pragma once
// Worksheet functions a program adds to the engine (user-defined functions), and the registry the
// workbook keeps them in. A function has the name formulas call it by and the internal name files
// store (a "_xlfn." name, say); the registry finds it by either, ignoring letter case.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/cells/FormulaValue.h"
#include "Core/formula/UserDefinedToken.h"

namespace Vexilo {

class TUserDefinedFunction {
 public:
  // The internal name is the name unless given.
  explicit TUserDefinedFunction(std::u16string name, std::u16string internalName = {});
  virtual ~TUserDefinedFunction() = default;

  const std::u16string& Name() const { return name_; }
  const std::u16string& InternalName() const { return internalName_; }

  // The function's value for the arguments of one call.
  virtual TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) = 0;

 protected:
  // The value of one argument: a reference to one cell gives that cell's value, calculated within
  // the calculation that called the function (the top of the workbook's calculation stack; a new
  // calculation when the stack is empty); a reference to more than one cell #VALUE!; any other
  // value itself.
  static TFormulaValue GetArgumentValue(const TUdfEventArgs& args, const TFormulaValue& argument);
  // False with #VALUE! (15) when a required count (0 or more; -1 any) is not met, or with an
  // argument's own error code when an argument is an error.
  static bool CheckParameters(const std::vector<TFormulaValue>& parameters, int32_t required, int32_t& error);

 private:
  std::u16string name_;
  std::u16string internalName_;
};

// A registered function and where formulas that call it store the call (0 an add-in function,
// 1 a name of the workbook).
struct TUserDefinedFunctionContainer {
  int32_t Location = 0;
  std::unique_ptr<TUserDefinedFunction> Function;
};

class TCustomFormulaList {
 public:
  // Registers the function under its internal name (replacing one registered there), and under its
  // name too when that differs.
  void Add(int32_t location, std::unique_ptr<TUserDefinedFunction> function);
  const TUserDefinedFunctionContainer* FindByInternalName(std::u16string_view internalName) const;
  // By name first, then by internal name.
  const TUserDefinedFunctionContainer* FindByName(std::u16string_view name) const;
  void Clear();
  bool IsEmpty() const { return byInternalName_.empty(); }

 private:
  static std::u16string Key(std::u16string_view name);
  std::unordered_map<std::u16string, std::unique_ptr<TUserDefinedFunctionContainer>> byInternalName_;
  std::unordered_map<std::u16string, const TUserDefinedFunctionContainer*> byName_;  // not owned
};

// The add-in functions of the process (the analysis pack's): filled while the engine starts, before
// any workbook reads it, and afterwards only read, so it is read without a lock. Every workbook
// looks a name up here first, so that a registered function cannot take an add-in's name.
TCustomFormulaList& AddInFunctionList();

}  // namespace Vexilo
