#include "XlsAdapter/records/DeletedRanges.h"

#include "Core/base/VexiloException.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

namespace {

void CheckIndex(int32_t index, int32_t count) {
  if (index < 0 || index >= count) throw ERangeError(u"Range check error");
}

// Marks a name of the list (0-based); the first time, its own formula waits to be walked.
void MarkNameReferenced(TDeletedRanges& deleted, int32_t index) {
  if (index < 0 || index >= deleted.Count() || deleted.IsDeleted(index)) return;
  deleted.MarkDeleted(index);
  if (deleted.Names) deleted.PendingNames.push_back(index);
}

void UpdateTokens(TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books);

// The formulas of the names marked, walked one after another by the outermost call.
void WalkPendingNames(TDeletedRanges& deleted) {
  if (deleted.Walking || deleted.Names == nullptr) return;
  deleted.Walking = true;
  try {
    while (!deleted.PendingNames.empty()) {
      const int32_t index = deleted.PendingNames.back();
      deleted.PendingNames.pop_back();
      deleted.Names->MarkNamesUsedByName(index, deleted);
    }
  } catch (...) {
    deleted.Walking = false;
    throw;
  }
  deleted.Walking = false;
}

}  // namespace

TDeletedRanges::TDeletedRanges(int32_t count, IDeletedNameFormulas* names)
    : Names(names), deleted_(size_t(count < 0 ? 0 : count), false), shifts_(size_t(count < 0 ? 0 : count), 0) {}

bool TDeletedRanges::IsDeleted(int32_t index) const {
  CheckIndex(index, Count());
  return deleted_[size_t(index)];
}

void TDeletedRanges::MarkDeleted(int32_t index) {
  CheckIndex(index, Count());
  deleted_[size_t(index)] = true;
}

void TDeletedRanges::IncShiftFrom(int32_t index) {
  for (int32_t i = index < 0 ? 0 : index; i < Count(); ++i) ++shifts_[size_t(i)];
}

int32_t TDeletedRanges::GetShift(int32_t index) const {
  CheckIndex(index, Count());
  return shifts_[size_t(index)];
}

void UpdateNameRefsForDeletedRanges(TParsedTokenList& tokens, TDeletedRanges& deleted,
                                    const IExternSheetBook* books) {
  UpdateTokens(tokens, deleted, books);
  if (!deleted.Applied) WalkPendingNames(deleted);
}

namespace {

void UpdateTokens(TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books) {
  for (int32_t i = tokens.Count() - 1; i >= 0; --i) {
    TBaseParsedToken& token = tokens.GetToken(i);
    if (auto* function = dynamic_cast<TBaseFunctionToken*>(&token)) {
      // A newer function is stored through its "_xlfn." name, which must stay.
      if (!deleted.Applied && deleted.Names && function->GetFunctionData().IsFuture)
        MarkNameReferenced(deleted, deleted.Names->IndexOfGlobalName(function->GetFunctionData().FuturePrefixName()));
      continue;
    }
    auto* name = dynamic_cast<TNameToken*>(&token);
    if (name == nullptr) continue;
    if (auto* external = dynamic_cast<TNameXToken*>(name))
      if (books != nullptr && !books->IsLocalExternSheet(external->ExternSheet)) continue;
    const int32_t index = name->NameIndex - 1;
    if (!deleted.Applied) {
      MarkNameReferenced(deleted, index);
      continue;
    }
    if (index < 0 || index >= deleted.Count()) continue;
    if (!deleted.IsDeleted(index))
      throw EAssertionFailed(
          u"Can't delete ranges that have references. Excel does not do it, and doesn't provide a way to create "
          u"invalid references for ranges.");
    name->NameIndex -= deleted.GetShift(index);
  }
}

}  // namespace

}  // namespace Vexilo
