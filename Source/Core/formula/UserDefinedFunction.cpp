/*
 * Turns the arguments of worksheet functions into numbers, dates or texts, and keeps the registry
 * that finds such functions by name. The single-value readers go through GetArgumentValue, which
 * resolves a one-cell reference within the running calculation. TryGetDoubleList sends references
 * and arrays through readers of their own: a reference is read row by row, recorded for the
 * calculation pass where possible, then fed to the aggregator. The registry holds two maps, one
 * owning the functions and one pointing into it.
 */
#include "Core/formula/UserDefinedFunction.h"

#include <algorithm>

#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/LookupCache.h"
#include "Core/formula/RecalcStack.h"
#include "Core/text/NumberHelpers.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

// The fallback copies name_, not the parameter, which has been moved from by then; this needs
// name_ declared before internalName_.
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
  // Set before any test, so a successful check still leaves #VALUE! in error and callers must go
  // by the result. The count comes first: three parameters where two are required give #VALUE!
  // even if one of them is #N/A.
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
  // An empty value counts as 0 and is settled before the number conversion. Success leaves error
  // as it was, so a caller that tests it must clear it first.
  if (serial.IsEmpty()) return number = 0, true;
  if (TryGetNumberOrBoolean(serial, number)) return true;
  error = kErrorValue;
  return false;
}

bool TUserDefinedFunction::TryGetDate(const TUdfEventArgs& args, const TFormulaValue& argument, bool truncate,
                                      int32_t& error, double& dateTime) {
  double serial = 0;
  if (!TryGetDouble(args, argument, serial, error)) return false;
  // Flooring comes before the sign test: 45000.75 becomes 45000, 0.75 becomes 0 and passes that
  // test, and -0.25 becomes -1 and is refused.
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

// One cell as the list readers take it: a number (a date-time its serial, an empty cell 0), or the
// error that ends the reading (a text or a boolean #VALUE!).
int32_t NumberOfCell(const TCellValue& cell, bool dates1904, double& number) {
  number = 0;
  TFormulaValueKind kind = TFormulaValueKind::Empty;
  double value = cell.Number;
  switch (cell.Kind) {
    case TCellValueKind::Empty: return kNoError;
    case TCellValueKind::Number: kind = TFormulaValueKind::Number; break;
    case TCellValueKind::DateTime: kind = TFormulaValueKind::DateTime; break;
    case TCellValueKind::Error: return ErrorCodeOfDouble(value);
    case TCellValueKind::Formula:
      kind = cell.Result.Kind;
      value = cell.Result.Number;
      break;
    default: return kErrorValue;
  }
  switch (kind) {
    case TFormulaValueKind::Number: number = value; return kNoError;
    case TFormulaValueKind::DateTime: number = DateTimeToSerial(dates1904, value); return kNoError;
    case TFormulaValueKind::Error: return ErrorCodeOfDouble(value);
    // Stricter than TryGetDouble, which takes a boolean as 1 or 0: in a list, TRUE in a referenced
    // cell, even a single one, is #VALUE!, while TRUE given directly counts as 1.
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::StringValue:
    case TFormulaValueKind::CellAddress: return kErrorValue;
    default: return kNoError;  // a formula without a result reads as empty
  }
}

// Reads one row of a reference: the stored cells in place (right to left), the others 0; then
// hands the row's numbers on from left to right, up to its first error.
class TRowNumbersReader final : public IStoredCellVisitor {
 public:
  TRowNumbersReader(IEvaluationWorkbook& book, int32_t firstCol, int32_t lastCol)
      : book_(book), firstCol_(firstCol), lastCol_(lastCol), dates1904_(book.GetOptions1904Dates()),
        numbers_(size_t(lastCol - firstCol + 1)), errors_(numbers_.size()) {}

  // Appends the row's numbers to the list; the error that ended the row, or kNoError.
  int32_t ReadRow(int32_t sheet, int32_t row, uint8_t options, TCalcState& state, std::vector<double>& list) {
    // Only stored cells are visited, so without this reset an empty column would keep the number
    // or error of the row before.
    std::fill(numbers_.begin(), numbers_.end(), 0.0);
    std::fill(errors_.begin(), errors_.end(), kNoError);
    book_.ReadStoredCellsInRow(sheet, row, firstCol_, lastCol_, cell_, options, state, *this);
    // Errors are sorted out only now because the visits run from right to left: with 5, #N/A, 7,
    // #REF! in a row, the list gets 5 and the row ends with #N/A.
    for (size_t i = 0; i < numbers_.size(); ++i) {
      if (errors_[i] != kNoError) return errors_[i];
      list.push_back(numbers_[i]);
    }
    return kNoError;
  }

  bool VisitStoredCell(int32_t col) override {
    const size_t at = size_t(col - firstCol_);
    errors_[at] = NumberOfCell(cell_, dates1904_, numbers_[at]);
    return true;
  }

 private:
  IEvaluationWorkbook& book_;
  int32_t firstCol_, lastCol_;
  bool dates1904_;
  TCellValue cell_;
  std::vector<double> numbers_;
  std::vector<int32_t> errors_;
};

// The numbers of one reference: sheet by sheet, row by row up to the sheet's last used row.
TRangeNumbers ReadRangeNumbers(IEvaluationWorkbook& book, const TXls3DRange& range, uint8_t options, TCalcState& state) {
  TRangeNumbers read;
  TRowNumbersReader reader(book, range.Left, range.Right);
  for (int32_t sheet = range.FirstSheet; sheet <= range.LastSheet; ++sheet) {
    // Rows below the last used one add nothing rather than zeros: A1:A10 on a sheet of 3 rows
    // gives 3 numbers, so an average made from them divides by 3.
    const int32_t lastRow = std::min(range.Bottom, book.GetRowCountOnSheet(sheet));
    for (int32_t row = range.Top; row <= lastRow; ++row) {
      if ((read.Error = reader.ReadRow(sheet, row, options, state, read.Numbers)) != kNoError) return read;
    }
  }
  return read;
}

// The numbers go in before the read's own error counts, so an error the aggregator raises at an
// earlier number wins over an error cell further on.
int32_t FeedNumbers(const TRangeNumbers& read, IUserDefinedFunctionAggregator& aggregator) {
  int32_t error = kNoError;
  for (const double number : read.Numbers) {
    if (!aggregator.AddValue(error, number)) return error;
  }
  return read.Error;
}

// The cells of one reference into the aggregator; kNoError, or the error that stopped it. During a
// recalculation pass a reference of one sheet read again is read from the pass's record: its cells
// cannot change within the pass, except for the stand-in values of a data table's cell (never
// recorded), and a read that met a circle of references or was abandoned is not recorded either.
int32_t AddRangeNumbers(const TUdfEventArgs& args, const TXls3DRange& range, IUserDefinedFunctionAggregator& aggregator) {
  if (args.Workbook == nullptr) return kErrorRef;
  IEvaluationWorkbook& book = *args.Workbook;
  TCalcStateAndStack running;
  book.GetCalcState(running);
  TCalcState fresh;
  TCalcState& state = running.CalcState != nullptr ? *running.CalcState : fresh;
  TLookupCache* const cache =
      state.DataTableValue1 > 0 || range.FirstSheet != range.LastSheet ? nullptr : book.GetLookupCache();
  // Stays false without a cache, which keeps the last line of this function from using a null
  // pointer.
  bool wantRecord = false;
  // The bottom is cut to the last used row as in ReadRangeNumbers, so on a sheet of 10 rows A1:A50
  // and A1:A1000 share one record.
  const TLookupCacheKey key{range.FirstSheet, range.Top, range.Left,
                            std::min(range.Bottom, book.GetRowCountOnSheet(range.FirstSheet)), range.Right};
  if (cache != nullptr) {
    if (const TRangeNumbers* kept = cache->FindNumbers(key, wantRecord)) return FeedNumbers(*kept, aggregator);
  }
  // Reads up to the first error cell before feeding anything, so that a record does not depend on
  // where this aggregator happens to stop.
  TRangeNumbers read = ReadRangeNumbers(book, range, running.Options, state);
  // Tested after the read, since calculating the cells can itself meet a circle or abandon the
  // pass.
  const bool clean = !state.CircularReference && (state.Recalc == nullptr || !state.Recalc->Abandoned());
  if (!wantRecord || !clean) return FeedNumbers(read, aggregator);
  return FeedNumbers(cache->KeepNumbers(key, std::move(read)), aggregator);
}

// Converts and feeds one element at a time, so the aggregator already has the numbers before a bad
// element when the error comes back.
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
  // The end is inclusive and cut to the arguments present: of 3 arguments, end 1 reads indexes 0
  // and 1, while end 7 or -1 reads up to 2. An empty span returns true and leaves error untouched.
  const int32_t last = end < 0 ? int32_t(arguments.size()) - 1 : std::min(end, int32_t(arguments.size()) - 1);
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    const TFormulaValue& argument = arguments[size_t(i)];
    if (argument.IsRange3D()) error = AddRangeNumbers(args, argument.AsRange3D(), aggregator);
    else if (argument.IsArray()) error = AddArrayNumbers(argument.ToArray(), aggregator);
    else {
      double number = 0;
      // Needed because TryGetDouble does not clear error on success, and the caller may bring in
      // the #VALUE! that CheckParameters leaves there.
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
  // The address stays valid after the move below, since moving the unique_ptr does not move the
  // container. A name another function already had now leads to this one.
  if (added.Name() != added.InternalName()) byName_[Key(added.Name())] = container.get();
  // Frees the container it replaces, so byName_ must have lost its pointers to that one by now.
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
  // Built on the first call, so it is ready whenever start-up code asks for it.
  static TCustomFormulaList list;
  return list;
}

}  // namespace Vexilo
