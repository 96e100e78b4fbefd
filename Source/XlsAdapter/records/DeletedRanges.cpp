/*
 * Finds the defined names that formulas use and later renumbers the references to those that stay.
 * Applied selects the pass: while it is false, tokens only set flags and queue newly marked names,
 * whose own formulas are then walked from PendingNames; once it is true, name tokens are rewritten
 * by their shift. All marking must therefore be finished, and the shifts entered through
 * IncShiftFrom, before Applied is set.
 */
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
  // An index outside the list, such as the -1 of a name not found, is ignored. Stopping at a name
  // already marked also ends cycles: two names that use each other are queued once each.
  if (index < 0 || index >= deleted.Count() || deleted.IsDeleted(index)) return;
  deleted.MarkDeleted(index);
  if (deleted.Names) deleted.PendingNames.push_back(index);
}

void UpdateTokens(TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books);
void MarkTokenNames(const TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books);

// The formulas of the names marked, walked one after another by the outermost call.
void WalkPendingNames(TDeletedRanges& deleted) {
  // A call made while a walk is running returns here; the names it queued are taken up by the loop
  // of the outer call.
  if (deleted.Walking || deleted.Names == nullptr) return;
  deleted.Walking = true;
  try {
    while (!deleted.PendingNames.empty()) {
      const int32_t index = deleted.PendingNames.back();
      // The entry is removed before its formula is walked, because that walk may push further
      // names onto the same list.
      deleted.PendingNames.pop_back();
      deleted.Names->MarkNamesUsedByName(index, deleted);
    }
  } catch (...) {
    // Without this reset, a later call would take the walk for still running and never follow a
    // name again.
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
  // Shifts stay indexed by the old positions. With five names, removing 1 and then 3 gives shifts
  // 0, 1, 1, 2, 2, so old index 4 becomes 2.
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

void MarkNamesOfTokens(const TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books) {
  if (deleted.Applied) return;
  MarkTokenNames(tokens, deleted, books);
  WalkPendingNames(deleted);
}

namespace {

// A name token of another workbook's EXTERNSHEET entry, which no name of this one answers.
bool NamesAnotherBook(const TNameToken& name, const IExternSheetBook* books) {
  const auto* external = dynamic_cast<const TNameXToken*>(&name);
  // With no books given, an external name token counts as one of this workbook.
  return external != nullptr && books != nullptr && !books->IsLocalExternSheet(external->ExternSheet);
}

// The marking pass reads the tokens only.
void MarkTokenNames(const TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books) {
  for (int32_t i = tokens.Count() - 1; i >= 0; --i) {
    const TBaseParsedToken& token = tokens.GetToken(i);
    if (const auto* function = dynamic_cast<const TBaseFunctionToken*>(&token)) {
      // A newer function is stored through its "_xlfn." name, which must stay.
      if (deleted.Names && function->GetFunctionData().IsFuture)
        MarkNameReferenced(deleted, deleted.Names->IndexOfGlobalName(function->GetFunctionData().FuturePrefixName()));
      continue;
    }
    const auto* name = dynamic_cast<const TNameToken*>(&token);
    // NameIndex counts from 1 and the flags from 0; a NameIndex of 0 becomes -1 and is ignored.
    if (name != nullptr && !NamesAnotherBook(*name, books)) MarkNameReferenced(deleted, name->NameIndex - 1);
  }
}

void UpdateTokens(TParsedTokenList& tokens, TDeletedRanges& deleted, const IExternSheetBook* books) {
  if (!deleted.Applied) return MarkTokenNames(tokens, deleted, books);
  for (int32_t i = tokens.Count() - 1; i >= 0; --i) {
    auto* name = dynamic_cast<TNameToken*>(&tokens.GetToken(i));
    if (name == nullptr || NamesAnotherBook(*name, books)) continue;
    const int32_t index = name->NameIndex - 1;
    if (index < 0 || index >= deleted.Count()) continue;
    // The flag still means "referred to" in this pass, so an unset one belongs to a name the
    // marking pass found no use for.
    if (!deleted.IsDeleted(index))
      throw EAssertionFailed(
          u"Can't delete ranges that have references. Excel does not do it, and doesn't provide a way to create "
          u"invalid references for ranges.");
    // A NameIndex of 5 whose shift is 2 becomes 3.
    name->NameIndex -= deleted.GetShift(index);
  }
}

}  // namespace

}  // namespace Vexilo
