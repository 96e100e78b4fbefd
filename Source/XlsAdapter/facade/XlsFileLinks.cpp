// What reaches beyond one cell: the data tables of the active sheet, the other workbooks the
// formulas refer to (the SUPBOOK entries other than the workbook itself), formulas turned into
// their values, names of other workbooks deleted, and the cached width of the default font.

#include "Core/cells/CellAddress.h"
#include "Core/cells/Formula.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/XlsxExternalCache.h"

namespace Vexilo {

// Translates 1-based calls into the workbook's 0-based cell and SUPBOOK tables. Data tables are
// found by walking the active sheet's formula cache, or looked up on a given sheet, and setting
// one marks the formulas invalid first. Calls by link index go through LinkedFile, whose upper
// bound is GetLinkedFileCount, while GetCachedLinkedFile starts from an EXTERNSHEET index and
// remembers each book's cached cells in cachedLinkedBooks_. Both calls that change formulas or
// names for good run Recalc before they do so.
std::vector<TCellAddress> TXlsFile::GetDataTableCells() const {
  std::vector<TCellAddress> cells;
  TFormulaCache& formulas = ActiveSheet().Cells.Formulas();
  for (TFormulaCacheNode* node = formulas.First(); node != nullptr; node = node->NextFormula) {
    const auto* record = TFormulaRecord::OfNode(node);
    // A node may yield no formula record, hence the null test. A record at 0-based row 4, column 2
    // is reported as row 5, column 3.
    if (record && record->TableRecord()) cells.push_back(TCellAddress::Create(record->Row() + 1, record->Col() + 1));
  }
  return cells;
}

bool TXlsFile::GetDataTable(int32_t sheet, int32_t row, int32_t col, TXlsCellRange& range, TOneCellRef& rowInput,
                            TOneCellRef& colInput) {
  // The outputs are reset before the checks run, so a call that fails there leaves no stale bounds
  // with the caller.
  range = TXlsCellRange::CreateNull();
  rowInput.Clear();
  colInput.Clear();
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  return SheetAt(sheet).Cells.GetDataTableInfo(row - 1, col - 1, range, rowInput, colInput);
}

void TXlsFile::SetDataTable(const TXlsCellRange& range, const TOneCellRef& rowInput, const TOneCellRef& colInput) {
  TSheet& sheet = ActiveSheet();
  SetInvalidateFormulas(true);
  sheet.Cells.SetDataTable(range.ToZeroBased(), rowInput, colInput, -1);
}

IEvaluationWorkbook* TXlsFile::GetCachedLinkedFile(int32_t externSheet) const {
  const TReferences& references = Globals().References;
  if (externSheet < 0 || externSheet >= references.ExternRefCount() || !references.IsOtherBook(externSheet))
    return nullptr;
  const int32_t supBook = references.GetSupBookIndex(externSheet);
  if (supBook < 0 || supBook >= references.SupBooks.Count()) return nullptr;
  const TSupBookRecord* book = references.SupBooks[supBook];
  // The slot is keyed by the record's address and filled on the first request only. The map keeps
  // ownership, so the caller must not delete the returned pointer.
  auto [at, added] = cachedLinkedBooks_.try_emplace(book);
  if (added) at->second = CachedLinkedBook(*book, GetOptions1904Dates());
  return at->second.get();
}

int32_t TXlsFile::GetLinkedFileCount() const {
  CheckOpen();
  const TReferences& references = Globals().References;
  // With three SUPBOOK entries of which one is the workbook itself, the count is 2; a negative
  // LocalSupBook means there is no such entry to leave out.
  return references.SupBooks.Count() - (references.LocalSupBook >= 0 ? 1 : 0);
}

// The SUPBOOK of the index-th linked file (1-based): the self-reference is skipped wherever it stands.
TSupBookRecord& TXlsFile::LinkedFile(int32_t index) const {
  CheckParameterRange(index, 1, GetLinkedFileCount(), VxlParam::Index);
  const TReferences& references = Globals().References;
  int32_t position = index - 1;
  // With the self-reference at position 1 of three, index 1 stays at position 0 and index 2 moves
  // on to position 2.
  if (references.LocalSupBook >= 0 && references.LocalSupBook <= position) position = index;
  return *references.SupBooks[position];
}

std::u16string TXlsFile::GetExternalLink(int32_t index) const { return LinkedFile(index).GetFileName(); }

void TXlsFile::SetExternalLink(int32_t index, std::u16string_view fileName) { LinkedFile(index).SetLink(fileName); }

void TXlsFile::ConvertFormulasToValues(bool onlyExternal) {
  CheckOpen();
  Recalc(false);
  workbook_->ConvertFormulasToValues(activeSheet_ - 1, onlyExternal);
}

void TXlsFile::DeleteExternalNames() {
  CheckOpen();
  Recalc(false);
  workbook_->DeleteExternalNames();
}

TCachedFontWidth TXlsFile::GetCachedFontWidth() const { return Globals().CachedFontWidth; }

void TXlsFile::SetCachedFontWidth(const TCachedFontWidth& width) { Globals().CachedFontWidth = width; }

}  // namespace Vexilo
