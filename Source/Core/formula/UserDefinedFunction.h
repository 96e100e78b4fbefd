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
#include "Core/formula/tokens/UserDefinedToken.h"

namespace Vexilo {

// Receives the numbers TUserDefinedFunction::TryGetDoubleList reads, one at a time; false stops the
// reading with error set.
class IUserDefinedFunctionAggregator {
 public:
  virtual ~IUserDefinedFunctionAggregator() = default;
  virtual bool AddValue(int32_t& error, double number) = 0;
};

class TUserDefinedFunction {
 public:
  // The internal name is the name unless given.
  explicit TUserDefinedFunction(std::u16string name, std::u16string internalName = {});
  virtual ~TUserDefinedFunction() = default;

  const std::u16string& Name() const { return name_; }
  const std::u16string& InternalName() const { return internalName_; }

  // The function's value for the arguments of one call.
  virtual TFormulaValue Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) = 0;

 // The readers of arguments the functions share.
  // The value of one argument: a reference to one cell gives that cell's value, calculated within
  // the calculation that called the function (the top of the workbook's calculation stack; a new
  // calculation when the stack is empty); a reference to more than one cell #VALUE!; any other
  // value itself.
  static TFormulaValue GetArgumentValue(const TUdfEventArgs& args, const TFormulaValue& argument);
  // False with #VALUE! (15) when a required count (0 or more; -1 any) is not met, or with an
  // argument's own error code when an argument is an error.
  static bool CheckParameters(const std::vector<TFormulaValue>& parameters, int32_t required, int32_t& error);
  // The argument's value (GetArgumentValue) as a number: a boolean 1 or 0, a numeric or date text,
  // an empty value 0; false with the value's error or #VALUE!.
  static bool TryGetDouble(const TUdfEventArgs& args, const TFormulaValue& argument, double& number, int32_t& error);
  // TryGetDouble floored to whole days when truncate is set, as the date-time of a serial of the
  // calculation's date system; a negative number or one that is no date is #VALUE!.
  static bool TryGetDate(const TUdfEventArgs& args, const TFormulaValue& argument, bool truncate, int32_t& error,
                         double& dateTime);
  // The display text of the argument's value; false with its error.
  static bool TryGetString(const TUdfEventArgs& args, const TFormulaValue& argument, std::u16string& text,
                           int32_t& error);
  // Feeds the numbers of arguments first..end (end -1: to the last) into the aggregator, in written
  // order: a reference sheet by sheet, row by row (up to the sheet's last used row) and column by
  // column, an empty cell as 0, an error cell its error, any other cell #VALUE!; an array element by
  // element (errors their code, what does not read as a number #VALUE!); another value through
  // TryGetDouble. False with the error that stopped the reading.
  static bool TryGetDoubleList(const TUdfEventArgs& args, const std::vector<TFormulaValue>& arguments, int32_t& error,
                               IUserDefinedFunctionAggregator& aggregator, int32_t end = -1, int32_t first = 0);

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
