// The user-defined functions the workbook object finds: the add-in functions, its own, then those
// registered for every workbook of the process (that list is shared between threads and read under
// its lock).

#include <mutex>

#include "Core/cells/FormulaValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/UserDefinedFunction.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {

namespace {

struct TGlobalFunctions {
  std::mutex Lock;
  TCustomFormulaList List;
};

TGlobalFunctions& GlobalFunctions() {
  static TGlobalFunctions functions;
  return functions;
}

// Looks the name up in the add-in list, the workbook's list, then in the process's (under its
// lock), and hands the container found to use while the lock is held.
template <class TFind, class TUse>
bool FindFunction(const TCustomFormulaList* own, TFind find, TUse use) {
  if (const TUserDefinedFunctionContainer* found = find(AddInFunctionList())) return use(*found), true;
  if (own) {
    if (const TUserDefinedFunctionContainer* found = find(*own)) return use(*found), true;
  }
  TGlobalFunctions& global = GlobalFunctions();
  std::lock_guard<std::mutex> lock(global.Lock);
  if (const TUserDefinedFunctionContainer* found = find(global.List)) return use(*found), true;
  return false;
}

}  // namespace

void TXlsFile::AddUserDefinedFunction(TUserDefinedFunctionScope scope, int32_t location,
                                      std::unique_ptr<TUserDefinedFunction> function) {
  if (scope == TUserDefinedFunctionScope::Local) {
    std::unique_ptr<TCustomFormulaList>& functions = Sharer().functions_;
    if (!functions) functions = std::make_unique<TCustomFormulaList>();
    functions->Add(location, std::move(function));
  } else if (scope == TUserDefinedFunctionScope::Global) {
    TGlobalFunctions& global = GlobalFunctions();
    std::lock_guard<std::mutex> lock(global.Lock);
    global.List.Add(location, std::move(function));
  }
}

void TXlsFile::ClearUserDefinedFunctions(TUserDefinedFunctionScope scope) {
  if (scope == TUserDefinedFunctionScope::Local) {
    if (Sharer().functions_) Sharer().functions_->Clear();
  } else if (scope == TUserDefinedFunctionScope::Global) {
    TGlobalFunctions& global = GlobalFunctions();
    std::lock_guard<std::mutex> lock(global.Lock);
    global.List.Clear();
  }
}

bool TXlsFile::GetUserFunctionByInternalName(std::u16string_view internalName, std::u16string& name) const {
  return FindFunction(
      Sharer().functions_.get(), [&](const TCustomFormulaList& list) { return list.FindByInternalName(internalName); },
      [&](const TUserDefinedFunctionContainer& found) { name = found.Function->Name(); });
}

bool TXlsFile::IsUserDefinedFunction(std::u16string_view name, int32_t& location) const {
  location = 0;
  return FindFunction(
      Sharer().functions_.get(), [&](const TCustomFormulaList& list) { return list.FindByInternalName(name); },
      [&](const TUserDefinedFunctionContainer& found) { location = found.Location; });
}

bool TXlsFile::GetUserFunction(std::u16string_view name, int32_t& location, std::u16string& internalName) const {
  return FindFunction(
      Sharer().functions_.get(), [&](const TCustomFormulaList& list) { return list.FindByName(name); },
      [&](const TUserDefinedFunctionContainer& found) {
        location = found.Location;
        internalName = found.Function->InternalName();
      });
}

void TXlsFile::EvaluateUserDefinedFunction(std::u16string_view name, const TUdfEventArgs& args, TFormulaValue& result,
                                           std::vector<TFormulaValue>& arguments) {
  // The process's list is not held while a function runs: a function may register others.
  TUserDefinedFunction* function = nullptr;
  FindFunction(
      Sharer().functions_.get(), [&](const TCustomFormulaList& list) { return list.FindByInternalName(name); },
      [&](const TUserDefinedFunctionContainer& found) { function = found.Function.get(); });
  if (!function) return result.SetError(kErrorName);
  result = function->Evaluate(args, arguments);
}

}  // namespace Vexilo
