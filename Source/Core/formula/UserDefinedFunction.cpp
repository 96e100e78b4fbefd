#include "Core/formula/UserDefinedFunction.h"

#include <algorithm>

#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/text/NumberHelpers.h"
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

bool TUserDefinedFunction::TryGetDouble(const TUdfEventArgs& args, const TFormulaValue& argument, double& number,
                                        int32_t& error) {
  const TFormulaValue value = GetArgumentValue(args, argument);
  if (value.IsError()) return error = value.AsError(), false;
  TFormulaValue serial;
  FormulaValueDateToSerial(value, ThreadDates1904(), serial);
  if (serial.IsEmpty()) return number = 0, true;
  if (TryGetNumberOrBoolean(serial, number)) return true;
  error = kErrorValue;
  return false;
}

bool TUserDefinedFunction::TryGetDate(const TUdfEventArgs& args, const TFormulaValue& argument, bool truncate,
                                      int32_t& error, double& dateTime) {
  double serial = 0;
  if (!TryGetDouble(args, argument, serial, error)) return false;
  if (truncate) serial = FloorDouble(serial);
  if (serial >= 0 && TrySerialToDateTime(ThreadDates1904(), serial, dateTime)) return true;
  error = kErrorValue;
  return false;
}

bool TUserDefinedFunction::TryGetString(const TUdfEventArgs& args, const TFormulaValue& argument, std::u16string& text,
                                        int32_t& error) {
  const TFormulaValue value = GetArgumentValue(args, argument);
  if (value.IsError()) return error = value.AsError(), false;
  text = value.ToText();
  return true;
}

namespace {

// The cells of one reference into the aggregator; kNoError, or the error that stopped it.
int32_t AddRangeNumbers(const TUdfEventArgs& args, const TXls3DRange& range, IUserDefinedFunctionAggregator& aggregator) {
  if (args.Workbook == nullptr) return kErrorRef;
  TCalcStateAndStack running;
  args.Workbook->GetCalcState(running);
  TCalcState fresh;
  TCalcState& state = running.CalcState != nullptr ? *running.CalcState : fresh;
  const bool dates1904 = args.Workbook->GetOptions1904Dates();
  TCellValue cell, serial;
  int32_t error = kNoError;
  for (int32_t sheet = range.FirstSheet; sheet <= range.LastSheet; ++sheet) {
    const int32_t lastRow = std::min(range.Bottom, args.Workbook->GetRowCountOnSheet(sheet));
    for (int32_t row = range.Top; row <= lastRow; ++row) {
      for (int32_t col = range.Left; col <= range.Right; ++col) {
        args.Workbook->GetCellValueRecalculating(sheet, row, col, cell, running.Options, state);
        CellValueDateToSerial(cell, dates1904, serial);
        const TFormulaValue value = serial.ToFormulaValue();
        if (value.IsError()) return value.AsError();
        double number = 0;
        if (value.IsEmpty()) number = 0;
        else if (value.IsNumber()) number = value.AsNumber();
        else return kErrorValue;
        if (!aggregator.AddValue(error, number)) return error;
      }
    }
  }
  return kNoError;
}

int32_t AddArrayNumbers(const TFormulaArrayPtr& array, IUserDefinedFunctionAggregator& aggregator) {
  int32_t error = kNoError;
  for (const auto& row : *array) {
    for (const TSingleFormulaValue& item : row) {
      TFormulaValue element = TFormulaValue::FromSingle(item), serial;
      if (element.IsError()) return element.AsError();
      FormulaValueDateToSerial(element, ThreadDates1904(), serial);
      double number = 0;
      if (!TryGetNumberOrBoolean(serial, number)) return kErrorValue;
      if (!aggregator.AddValue(error, number)) return error;
    }
  }
  return kNoError;
}

}  // namespace

bool TUserDefinedFunction::TryGetDoubleList(const TUdfEventArgs& args, const std::vector<TFormulaValue>& arguments,
                                            int32_t& error, IUserDefinedFunctionAggregator& aggregator, int32_t end,
                                            int32_t first) {
  const int32_t last = end < 0 ? int32_t(arguments.size()) - 1 : std::min(end, int32_t(arguments.size()) - 1);
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    const TFormulaValue& argument = arguments[size_t(i)];
    if (argument.IsRange3D()) error = AddRangeNumbers(args, argument.AsRange3D(), aggregator);
    else if (argument.IsArray()) error = AddArrayNumbers(argument.ToArray(), aggregator);
    else {
      double number = 0;
      error = kNoError;
      if (TryGetDouble(args, argument, number, error)) aggregator.AddValue(error, number);
    }
    if (error != kNoError) return false;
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
