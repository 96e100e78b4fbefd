/*
 * Keeps the defined names in list order, looks them up by scope and text, and keeps the formulas
 * that refer to them by position in step with changes. A removal here takes two walks over the
 * same TDeletedRanges: MarkUsedNames finds the names that formulas use, then, once the unneeded
 * ones are gone, RenumberNames corrects the references that moved. A name still in use stays in
 * the list. Row, column and sheet changes are passed on to the records, and adding a built-in name
 * drops the COUNTRY record of the globals.
 */
#include "XlsAdapter/workbook/NameRecordList.h"

#include "Core/base/CurrentSheet.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

// Letters outside ASCII must match exactly, unlike in AddOrFind and SetNamedRange, which compare
// through UpperCaseMode. Testing the sizes first spares the two upper-cased copies for texts that
// cannot match.
bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

// The range is half open: firstSheet 2 with count 2 holds scopes 2 and 3, not 4. With count 0 no
// scope is inside, so callers passing -1 and 0 leave out no name, not even the workbook-level ones
// with scope -1.
bool InSheets(int32_t scope, int32_t firstSheet, int32_t count) {
  return count > 0 && scope >= firstSheet && scope < firstSheet + count;
}

// The text of a named range checked, with the built-in flag added for a built-in code.
TXlsNamedRange CheckedRange(const TXlsNamedRange& range, bool& valid) {
  TXlsNamedRange checked = range;
  bool builtIn = false;
  valid = IsValidRangeName(range.Name, builtIn);
  if (builtIn) checked.OptionFlags |= NameOptions::BuiltIn;
  return checked;
}

}  // namespace

void TNameRecordList::ReadPendingFormulas(TExcelFile* workbook, TFunctionCache* cache) {
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->ReadFormula(workbook, this, cache);
}

void TNameRecordList::SaveToStream(IDataStream& stream) const {
  for (int32_t i = 0; i < Count(); ++i) {
    // A name local to a sheet is saved as that sheet's: what its save leaves out names the sheet.
    const int32_t scope = GetItem(i)->NameSheetIndex;
    const bool local = globals_ != nullptr && scope >= 0 && scope < globals_->SheetCount();
    // Must be a named object: it lives to the end of this pass of the loop and so spans the Save
    // call, where a temporary would already be gone.
    const TSavingSheet saving(local ? globals_->GetSheetName(scope) : std::u16string());
    GetItem(i)->Save(stream, this);
  }
}

bool TNameRecordList::GlobalNameExists(int32_t index, std::u16string_view text) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (i != index && GetItem(i)->NameSheetIndex == -1 && SameText(GetItem(i)->Name, text)) return true;
  return false;
}

int32_t TNameRecordList::IndexOfName(int32_t scope, std::u16string_view text) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (GetItem(i)->NameSheetIndex == scope && SameText(GetItem(i)->Name, text)) return i;
  return -1;
}

TNameRecord* TNameRecordList::FindName(int32_t scope, std::u16string_view text) const {
  const int32_t index = IndexOfName(scope, text);
  return index < 0 ? nullptr : GetItem(index);
}

bool TNameRecordList::AddOrFind(std::unique_ptr<TNameRecord>& record, int32_t& index) {
  const std::u16string wanted = UpperCaseMode(record->Name, true);
  for (int32_t i = 0; i < Count(); ++i) {
    if (GetItem(i)->NameSheetIndex == record->NameSheetIndex && UpperCaseMode(GetItem(i)->Name, true) == wanted) {
      index = i;
      return false;
    }
  }
  Add(std::move(record));
  index = Count() - 1;
  return true;
}

int32_t TNameRecordList::SetNamedRange(const TXlsNamedRange& range, IFormulaParsingWorkbook& workbook) {
  bool valid = false;
  const TXlsNamedRange checked = CheckedRange(range, valid);
  // The range counts sheets from 1 with 0 for the workbook, the records from 0 with -1 for it: a
  // range index of 0 becomes scope -1, and 3 becomes scope 2.
  const int32_t scope = checked.NameSheetIndex - 1;
  const std::u16string wanted = UpperCaseMode(checked.Name, true);
  for (int32_t i = 0; i < Count(); ++i) {
    if (GetItem(i)->NameSheetIndex == scope && UpperCaseMode(GetItem(i)->Name, true) == wanted) {
      SetItem(i, TNameRecord::CreateFromNamedRange(checked, workbook));
      return i;
    }
  }
  // The text is judged only for a name about to be appended; for an existing one the loop has
  // already replaced the record and returned, valid or not.
  if (!valid) RaiseXlsError(XlsErr::InvalidRangeName, {checked.Name});
  // The record is built before Add runs, so an exception while building it leaves the list as it
  // was.
  Add(TNameRecord::CreateFromNamedRange(checked, workbook));
  if (checked.OptionFlags & NameOptions::BuiltIn) DropCountryRecord();
  return Count() - 1;
}

void TNameRecordList::ModifyNamedRange(int32_t index, const TXlsNamedRange& range, IFormulaParsingWorkbook& workbook) {
  bool valid = false;
  const TXlsNamedRange checked = CheckedRange(range, valid);
  if (!valid) RaiseXlsError(XlsErr::InvalidRangeName, {checked.Name});
  if (index < 0 || index >= Count())
    RaiseXlsError(XlsErr::PropertyIndexOutOfRange, {index, u"Index", 0, Count() - 1});
  SetItem(index, TNameRecord::CreateFromNamedRange(checked, workbook));
  if (checked.OptionFlags & NameOptions::BuiltIn) DropCountryRecord();
}

void TNameRecordList::DropCountryRecord() {
  // The workbook then writes its default COUNTRY record.
  if (globals_ != nullptr) globals_->Country.reset();
}

TDeletedRanges TNameRecordList::MarkUsedNames(int32_t firstSheet, int32_t count, IDefinedNameUsers* users) {
  TDeletedRanges deleted(Count(), this);
  ArrangeDeleteRanges(firstSheet, count, deleted);
  if (users != nullptr) users->ArrangeDeletedNames(firstSheet, count, deleted);
  // The same ArrangeDeleteRanges calls mark while Applied is clear and renumber once it is set, so
  // it may be set only after both walks; set earlier, uses would go unmarked.
  deleted.Applied = true;
  return deleted;
}

void TNameRecordList::RenumberNames(int32_t firstSheet, int32_t count, TDeletedRanges& deleted,
                                    IDefinedNameUsers* users) {
  // With nothing removed every reference still holds, and the walk over all formulas is saved.
  if (!deleted.AnyShift()) return;
  // The names left all refer to kept names: renumber every one of them.
  for (int32_t i = Count() - 1; i >= 0; --i) GetItem(i)->ArrangeDeleteRanges(deleted);
  if (users != nullptr) users->ArrangeDeletedNames(firstSheet, count, deleted);
}

void TNameRecordList::DeleteNamedRange(int32_t index, IDefinedNameUsers* users) {
  if (index < 0 || index >= Count())
    RaiseXlsError(XlsErr::PropertyIndexOutOfRange, {index, u"Index", 0, Count() - 1});
  TDeletedRanges deleted = MarkUsedNames(-1, 0, users);
  // IsDeleted tells here that the marking walk found a formula using the name, not that the name
  // is gone.
  if (deleted.IsDeleted(index)) {
    ClearFormula(index);  // references to it keep their index
    return;
  }
  Delete(index);
  // References to later names go down by one: after index 2 is removed, the name from index 3
  // stands at 2, and its 1-based reference changes from 4 to 3.
  deleted.IncShiftFrom(index);
  RenumberNames(-1, 0, deleted, users);
}

void TNameRecordList::DeleteUnusedNames(IDefinedNameUsers* users) {
  // Without names no formula can use one: the walk over every formula of the workbook is skipped.
  if (Count() == 0) return;
  TDeletedRanges deleted = MarkUsedNames(-1, 0, users);
  // Going backwards keeps i equal to the position the marks were made for, since a removal moves
  // only later names. One marking walk is enough: a removed name has no formula, so its removal
  // cannot leave another name unused.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (deleted.IsDeleted(i) || GetItem(i)->HasFormula()) continue;
    Delete(i);
    deleted.IncShiftFrom(i);
  }
  RenumberNames(-1, 0, deleted, users);
}

void TNameRecordList::ClearFormula(int32_t index) { SetItem(index, GetItem(index)->CopyWithoutFormula()); }

// Each candidate is built from the original text, so prefixes do not pile up: if Total is taken,
// ref?0_Total is tried, then ref?1_Total. With k still 0 the text was free and the record is left
// alone.
void TNameRecordList::MakeUniqueName(int32_t index) {
  const std::u16string original = GetItem(index)->Name;
  std::u16string candidate = original;
  int32_t k = 0;
  while (GlobalNameExists(index, candidate)) {
    candidate = u"ref?" + IntToString(k) + u"_" + original;
    ++k;
  }
  if (k != 0) GetItem(index)->Rename(candidate);
}

std::u16string TNameRecordList::GetExternalName(int32_t externSheet, int32_t nameIndex) const {
  if (globals_ == nullptr) return {};
  return globals_->References.GetExternNameText(externSheet, nameIndex);
}

int32_t TNameRecordList::AddMacroFunctionName(std::u16string_view text, bool unknownFunction) {
  // unknownFunction matters only for a newly made name; one that is found stays as it was created.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItem(i)->IsVbaFunction() && SameText(GetItem(i)->Name, text)) return i;
  Add(CreateMacroFunctionName(std::u16string(text), unknownFunction));
  return Count() - 1;
}

void TNameRecordList::ApplyNameComment(const TNameCmtRecord* record) {
  if (record == nullptr) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TNameRecord& name = *GetItem(i);
    // Names of different scopes may share a text. As a name that has a comment is passed over, a
    // second comment for Total goes to the second Total in the list.
    if (name.Comment.empty() && SameText(name.Name, record->Name)) {
      name.Comment = record->Comment;
      return;
    }
  }
}

void TNameRecordList::ArrangeInsertRange(int32_t sheet, const TXlsCellRange& block, int32_t rowCount,
                                         int32_t colCount, const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < Count(); ++i) {
    TNameRecord& name = *GetItem(i);
    name.ArrangeInsertRange(block, rowCount, colCount, name.NameSheetIndex == sheet, sheets);
  }
}

void TNameRecordList::ArrangeMoveRange(int32_t sheet, const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                                       const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < Count(); ++i) {
    TNameRecord& name = *GetItem(i);
    name.ArrangeMoveRange(block, destRow, destCol, name.NameSheetIndex == sheet, sheets);
  }
}

void TNameRecordList::ArrangePermuteLines(int32_t sheet, const TLinePermutation& lines,
                                          const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < Count(); ++i) {
    TNameRecord& name = *GetItem(i);
    name.ArrangePermuteLines(lines, name.NameSheetIndex == sheet, sheets);
  }
}

void TNameRecordList::ArrangeInsertSheets(int32_t position, int32_t count) {
  for (int32_t i = Count() - 1; i >= 0; --i) GetItem(i)->ArrangeInsertSheets(position, count);
}

// A name of the source sheet is accepted without a look at the names of the copy, so
// CopySheetNames makes that test itself. A workbook-level name needs globals_, whose references
// tell the sheet its range lies on.
bool TNameRecordList::IsNameOfSheet(int32_t sourceSheet, int32_t copySheet, int32_t index) const {
  const TNameRecord& name = *GetItem(index);
  if (name.IsVbaFunction()) return false;
  if (name.NameSheetIndex == sourceSheet) return true;
  if (name.NameSheetIndex != -1 || globals_ == nullptr) return false;
  return name.GetRangeSheet(globals_->References) == sourceSheet && !NameExists(copySheet, name.Name);
}

int32_t TNameRecordList::CopySheetNames(int32_t sourceSheet, int32_t copySheet, ISheetCopyTargets& targets) {
  // Taken before the loop appends anything: it bounds the names to look at, starts the re-pointing
  // walk and is the result.
  const int32_t first = Count();
  // Inside one workbook the filter-database name goes with its sheet too.
  for (int32_t i = 0; i < first; ++i) {
    // The second test also sees the copies appended so far: if a sheet-level Area and a
    // workbook-level Area both go with the source sheet, the one earlier in the list is copied and
    // the other skipped.
    if (!IsNameOfSheet(sourceSheet, copySheet, i) || NameExists(copySheet, GetItem(i)->Name)) continue;
    auto copy = std::unique_ptr<TNameRecord>(static_cast<TNameRecord*>(GetItem(i)->Clone().release()));
    copy->NameSheetIndex = copySheet;
    // Read before the move, which leaves copy null.
    const bool builtIn = copy->IsBuiltIn();
    Add(std::move(copy));
    if (builtIn) DropCountryRecord();
  }
  // Every copy is in the list before any formula is re-pointed: a copied name may use another.
  for (int32_t i = first; i < Count(); ++i) GetItem(i)->ArrangeSheetRefs(targets, copySheet);
  return first;
}

void TNameRecordList::DeleteSheets(int32_t firstSheet, int32_t count, IDefinedNameUsers* users) {
  // Marking comes first, while the positions are still those the formulas hold. Formulas on the
  // sheets going away do not count as users, so a name used only there is not kept.
  TDeletedRanges deleted = MarkUsedNames(firstSheet, count, users);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TNameRecord& name = *GetItem(i);
    if (!InSheets(name.NameSheetIndex, firstSheet, count)) {
      // A negative count closes the gap: with sheets 1 and 2 removed, scope 4 becomes 2.
      name.ArrangeInsertSheets(firstSheet, -count);
      continue;
    }
    if (!deleted.IsDeleted(i)) {
      Delete(i);
      deleted.IncShiftFrom(i);
      continue;
    }
    // Still used elsewhere: the name lives on for the whole workbook.
    MakeUniqueName(i);
    name.NameSheetIndex = -1;
  }
  RenumberNames(firstSheet, count, deleted, users);
}

void TNameRecordList::ArrangeDeleteRanges(int32_t firstSheet, int32_t count, TDeletedRanges& deleted) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TNameRecord& name = *GetItem(i);
    if (!InSheets(name.NameSheetIndex, firstSheet, count)) name.ArrangeDeleteRanges(deleted);
  }
}

// Follows the formula of a single name, so that the names it refers to are marked too, even when
// it belongs to a sheet being deleted, which ArrangeDeleteRanges leaves out. An index outside the
// list is ignored.
void TNameRecordList::MarkNamesUsedByName(int32_t index, TDeletedRanges& deleted) {
  if (index >= 0 && index < Count()) GetItem(index)->ArrangeDeleteRanges(deleted);
}

}  // namespace Vexilo
