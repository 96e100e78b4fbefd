#include "Core/formula/UserDefinedFunction.h"

#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/workbook/ExcelFile.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

TUserDefinedFunction::TUserDefinedFunction(std::u16string name, std::u16string internalName)
    : name_(std::move(name)), internalName_(internalName.empty() ? name_ : std::move(internalName)) {}

TFormulaValue TUserDefinedFunction::GetArgumentValue(const TUdfEventArgs& args, const TFormulaValue& argument) {
  if (!argument.IsRange3D()) return argument;
  const TXls3DRange range = argument.AsRange3D();
  TFormulaValue result;
  if (!range.IsSingleCell()) {
    result.SetError(kErrorValue);
    return result;
  }
  if (args.Workbook == nullptr) {
    result.SetError(kErrorRef);
    return result;
  }
  TCalcStateAndStack running;
  args.Workbook->GetCalcState(running);
  TCalcState fresh;
  TCellValue value;
  args.Workbook->GetCellValueRecalculating(range.FirstSheet, range.Top, range.Left, value, running.Options,
                                           running.CalcState != nullptr ? *running.CalcState : fresh);
  return value.ToFormulaValue();
}

bool TUserDefinedFunction::CheckParameters(const std::vector<TFormulaValue>& parameters, int32_t required,
                                           int32_t& error) {
  error = kErrorValue;
  if (required >= 0 && int32_t(parameters.size()) != required) return false;
  for (const TFormulaValue& parameter : parameters) {
    if (!parameter.IsError()) continue;
    error = parameter.AsError();
    return false;
  }
  return true;
}

std::u16string TCustomFormulaList::Key(std::u16string_view name) { return UpperCaseMode(name, false); }

void TCustomFormulaList::Add(int32_t location, std::unique_ptr<TUserDefinedFunction> function) {
  auto container = std::make_unique<TUserDefinedFunctionContainer>();
  container->Location = location;
  container->Function = std::move(function);
  const TUserDefinedFunction& added = *container->Function;
  const std::u16string internalKey = Key(added.InternalName());
  // A function registered again under the same internal name replaces the old one everywhere.
  if (auto old = byInternalName_.find(internalKey); old != byInternalName_.end())
    std::erase_if(byName_, [&](const auto& entry) { return entry.second == old->second.get(); });
  if (added.Name() != added.InternalName()) byName_[Key(added.Name())] = container.get();
  byInternalName_[internalKey] = std::move(container);
}

const TUserDefinedFunctionContainer* TCustomFormulaList::FindByInternalName(std::u16string_view internalName) const {
  const auto found = byInternalName_.find(Key(internalName));
  return found == byInternalName_.end() ? nullptr : found->second.get();
}

const TUserDefinedFunctionContainer* TCustomFormulaList::FindByName(std::u16string_view name) const {
  if (const auto found = byName_.find(Key(name)); found != byName_.end()) return found->second;
  return FindByInternalName(name);
}

void TCustomFormulaList::Clear() {
  byName_.clear();
  byInternalName_.clear();
}

TCustomFormulaList& AddInFunctionList() {
  static TCustomFormulaList list;
  return list;
}

}  // namespace Vexilo
