#pragma once
// The defined names of a workbook, in the order of the file: formulas refer to a name by its
// 1-based position, so deleting a name renumbers every name reference of the workbook and the list
// is written back in the same order, each NAME followed by its NAMECMT when it has a comment.
// Built-in names (print area, filter database, ...) are one character with their code 0..13.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/formula/FormulaParser.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/workbook/NameRecord.h"

namespace Vexilo {

class IChangedSheetTest;
struct TLinePermutation;
class ISheetCopyTargets;
class TWorkbookGlobals;
struct TXlsCellRange;
struct TXlsNamedRange;

// The formulas of a workbook outside its defined names (cells, and what else keeps formulas), as
// the deletion of names needs them.
class IDefinedNameUsers {
 public:
  virtual ~IDefinedNameUsers() = default;
  // Marks (deleted.Applied clear) or renumbers (set) the name references of every formula outside
  // the sheets firstSheet .. firstSheet + count - 1 (count 0: every sheet).
  virtual void ArrangeDeletedNames(int32_t firstSheet, int32_t count, TDeletedRanges& deleted) = 0;
};

class TNameRecordList : public TBaseRecordList<TNameRecord>, public INameRecordList, public IDeletedNameFormulas {
 public:
  // globals: where the kept COUNTRY record is dropped when a built-in name is added (may be null).
  explicit TNameRecordList(TWorkbookGlobals* globals = nullptr) : globals_(globals) {}

  // INameRecordList
  int32_t Count() const override { return TBaseRecordList::Count(); }
  std::u16string_view GetName(int32_t index) const override { return GetItem(index)->Name; }
  int32_t GetNameSheet(int32_t index) const override { return GetItem(index)->NameSheetIndex; }
  bool IsVbaFunction(int32_t index) const override { return GetItem(index)->IsVbaFunction(); }
  // From the references of the globals; empty without globals or for an entry or name not there.
  std::u16string GetExternalName(int32_t externSheet, int32_t nameIndex) const override;
  void AddFunctionName(std::u16string_view text) override { AddMacroFunctionName(text, true); }

  // Converts the formulas the NAME records of a file left for the end of the globals (see
  // TNameRecord::ReadFormula), with this list resolving "_xlfn." names.
  void ReadPendingFormulas(TExcelFile* workbook, TFunctionCache* cache);
  // Every name in list order; each finds its "_xlfn." names in this list. A name local to a sheet
  // is written as the saving sheet's (TSavingSheet), so that a report of it names the sheet.
  void SaveToStream(IDataStream& stream) const;

  // Lookups; texts compare ignoring ASCII letter case; scope -1 is the workbook.
  bool NameExists(int32_t scope, std::u16string_view text) const { return IndexOfName(scope, text) >= 0; }
  // A workbook-level name other than the one at index has the text.
  bool GlobalNameExists(int32_t index, std::u16string_view text) const;
  // From the last name to the first: the last match wins.
  TNameRecord* FindName(int32_t scope, std::u16string_view text) const;
  int32_t IndexOfName(int32_t scope, std::u16string_view text) const;
  // An existing name of the record's scope and text (by the locale's letter case, from the first):
  // false with its index, the record left with the caller. Else the record is appended: true.
  bool AddOrFind(std::unique_ptr<TNameRecord>& record, int32_t& index);

  // From the workbook interface: replaces the first name of the range's scope and text, or appends a
  // new one (XlsErr 55 for an invalid text). Returns the 0-based index.
  int32_t SetNamedRange(const TXlsNamedRange& range, IFormulaParsingWorkbook& workbook);
  // XlsErr 55 for an invalid text, then XlsErr 31 for an index outside the list.
  void ModifyNamedRange(int32_t index, const TXlsNamedRange& range, IFormulaParsingWorkbook& workbook);
  // Removes the name and renumbers the references after it; a name some formula uses stays, with
  // an empty formula. XlsErr 31 for an index outside the list.
  void DeleteNamedRange(int32_t index, IDefinedNameUsers* users);
  // Removes the names no formula uses and whose formula is empty (before a save).
  void DeleteUnusedNames(IDefinedNameUsers* users);
  // The name at index without its formula.
  void ClearFormula(int32_t index);
  // Renames the name to "ref?k_" + its text until no other workbook-level name has the text.
  void MakeUniqueName(int32_t index);
  // The 0-based index of the function name (TNameRecord::IsVbaFunction) with the text, appended
  // (CreateMacroFunctionName) when missing.
  int32_t AddMacroFunctionName(std::u16string_view text, bool unknownFunction);
  // The first name with that text and no comment yet takes the comment.
  void ApplyNameComment(const TNameCmtRecord* record);

  // Rows or columns inserted (negative: deleted) or a block moved on sheet (0-based): every name's
  // formula follows; onChangedSheet for a name is whether its scope is that sheet.
  void ArrangeInsertRange(int32_t sheet, const TXlsCellRange& block, int32_t rowCount, int32_t colCount,
                          const IChangedSheetTest* sheets);
  void ArrangePermuteLines(int32_t sheet, const TLinePermutation& lines, const IChangedSheetTest* sheets);
  void ArrangeMoveRange(int32_t sheet, const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                        const IChangedSheetTest* sheets);
  // count sheets inserted at position: scopes at or after it move up (XlsErr 51 beyond 65531).
  void ArrangeInsertSheets(int32_t position, int32_t count);
  // Sheet sourceSheet was copied to copySheet of this workbook (both 0-based, the copy inserted
  // already): the names that go with the sheet (IsNameOfSheet) are appended as names of the copy,
  // unless the copy's scope has the text already; their formulas follow targets. Returns the index
  // of the first name appended (Count() when none was).
  int32_t CopySheetNames(int32_t sourceSheet, int32_t copySheet, ISheetCopyTargets& targets);
  // The name at index goes with a copy of sourceSheet to copySheet: a name of that sheet, or a
  // workbook-level name whose range lies on it and whose text the copy has no name of; never a
  // function name.
  bool IsNameOfSheet(int32_t sourceSheet, int32_t copySheet, int32_t index) const;
  // Sheets firstSheet .. firstSheet + count - 1 are gone: their names are removed, or, when formulas
  // elsewhere use them, kept as workbook-level names with unique texts; later scopes move down and
  // name references are renumbered.
  void DeleteSheets(int32_t firstSheet, int32_t count, IDefinedNameUsers* users);
  // Marks or renumbers the name references of every name not scoped to the sheets, last to first.
  void ArrangeDeleteRanges(int32_t firstSheet, int32_t count, TDeletedRanges& deleted);

  // IDeletedNameFormulas
  int32_t IndexOfGlobalName(std::u16string_view text) const override { return IndexOfName(-1, text); }
  void MarkNamesUsedByName(int32_t index, TDeletedRanges& deleted) override;

  // The names formulas use: marked by the names outside the sheets and by the workbook's users
  // (count 0: every sheet); the result is applied, ready for renumbering.
  TDeletedRanges MarkUsedNames(int32_t firstSheet, int32_t count, IDefinedNameUsers* users);

 private:
  void RenumberNames(int32_t firstSheet, int32_t count, TDeletedRanges& deleted, IDefinedNameUsers* users);
  void DropCountryRecord();

  TWorkbookGlobals* globals_;
};

}  // namespace Vexilo
