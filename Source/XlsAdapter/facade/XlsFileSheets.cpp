// The sheet operations of the workbook object: the active sheet, names, visibility, selection marks,
// and inserting, clearing and deleting sheets.

#include <algorithm>

#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/TableReferences.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {
constexpr int32_t kMaxSheetsInWorkbook = 65531;
// Sheets copied from another file may bring a workbook to no more sheets than the newest file
// formats allow.
constexpr int32_t kMaxSheetsFromFile = 16384;
}  // namespace

void TXlsFile::BindSheets() {
  for (int32_t sheet = 1; sheet <= workbook_->Sheets.Count(); ++sheet)
    workbook_->Sheets[sheet - 1]->Cells.Formulas().Bind(this, sheet);
}

void TXlsFile::SetActiveSheet(int32_t sheet) {
  CheckOpen();
  CheckParameterRange(sheet, 1, GetSheetCount(), VxlParam::ActiveSheet);
  // A view chooses its own sheet only: the workbook's selected tab is its source's.
  if (!IsView()) workbook_->SetActiveSheet(sheet - 1);
  activeSheet_ = sheet;
}

int32_t TXlsFile::GetSheetCount() const { return Globals().SheetCount(); }

int32_t TXlsFile::GetVisibleSheetCount() const {
  CheckOpen();
  int32_t count = 0;
  for (int32_t sheet = 1; sheet <= GetSheetCount(); ++sheet)
    if (GetSheetVisible(sheet) == TXlsSheetVisible::Visible) ++count;
  return count;
}

int32_t TXlsFile::GetSheetListCount() const { return workbook_->Sheets.Count(); }

std::u16string TXlsFile::GetSheetName(int32_t sheet) const {
  CheckParameterRange(sheet, 1, GetSheetCount(), VxlParam::ActiveSheet);
  return Globals().GetSheetName(sheet - 1);
}

int32_t TXlsFile::FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  int32_t index = -1;
  if (workbook_->FindSheet(name, index)) return index + 1;
  if (raiseIfMissing) RaiseCoreError(VxlErr::SheetNotFound, {name});
  return -1;
}

std::u16string TXlsFile::GetActiveSheetName() const {
  if (!workbook_->Loaded || activeSheet_ < 1) RaiseCoreError(VxlErr::NoOpenFile);
  return Globals().GetSheetName(activeSheet_ - 1);
}

void TXlsFile::SetActiveSheetName(std::u16string_view name) {
  if (!workbook_->Loaded || activeSheet_ < 1) RaiseCoreError(VxlErr::NoOpenFile);
  const std::u16string from = Globals().GetSheetName(activeSheet_ - 1);
  Globals().SetSheetName(activeSheet_ - 1, name);
  // Formulas name a sheet through its index, but the formula texts kept as XML name it by its name.
  const std::u16string to = Globals().GetSheetName(activeSheet_ - 1);
  if (to == from) return;
  const TFormulaTextRewrite rename = [&](std::u16string_view formula) { return RenameSheetInFormula(formula, from, to); };
  for (int32_t sheet = 0; sheet < workbook_->Sheets.Count(); ++sheet) RewriteKeptFormulaTexts(*workbook_->Sheets[sheet], rename);
}

void TXlsFile::SetActiveSheetByName(std::u16string_view name) { SetActiveSheet(GetSheetIndex(name)); }

std::u16string TXlsFile::GetActiveSheetCodeName() const { return ActiveSheet().GetCodeName(); }

void TXlsFile::SetActiveSheetCodeName(std::u16string_view name) {
  // Code names tie the sheets to the macro project's modules.
  if (Globals().HasMacros()) RaiseXlsError(XlsErr::CannotRenameCodeNameWithMacros);
  ActiveSheet().SetCodeName(name);
}

TXlsSheetVisible TXlsFile::GetSheetVisible(int32_t sheet) const {
  CheckOpen();
  CheckSheet(sheet);
  return Globals().GetSheetVisible(sheet - 1);
}

TXlsSheetVisible TXlsFile::GetActiveSheetVisible() const { return GetSheetVisible(activeSheet_); }

void TXlsFile::SetActiveSheetVisible(TXlsSheetVisible value) {
  CheckOpen();
  Globals().SetSheetVisible(activeSheet_ - 1, value);
}

TSheetType TXlsFile::GetSheetTypeOfSheet(int32_t sheet) const { return SheetAt(sheet).SheetType(); }

int32_t TXlsFile::GetFirstSheetVisible() const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return Globals().GetFirstSheetVisible() + 1;
}

void TXlsFile::SetFirstSheetVisible(int32_t sheet) {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  CheckParameterRange(sheet, 1, GetSheetCount(), VxlParam::FirstSheetVisible);
  Globals().SetFirstSheetVisible(sheet - 1);
}

bool TXlsFile::GetSheetSelected(int32_t sheet) const { return SheetAt(sheet).IsSelected(); }

void TXlsFile::SetSheetSelected(int32_t sheet, bool value) { SheetAt(sheet).SetSelected(value); }

void TXlsFile::InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t count, TExcelFile* source) {
  CheckOpen();
  // Only a workbook object holds sheets to copy from; this very one copies inside itself.
  auto* from = dynamic_cast<TXlsFile*>(source);
  if (from == this) from = nullptr;
  if (source != nullptr && source != this && from == nullptr) RaiseCoreError(VxlErr::WorkbookParameterNull);
  if (from != nullptr) from->CheckOpen();
  const int32_t sheets = GetSheetCount();
  CheckParameterRange(copyFrom, 0, from ? from->GetSheetCount() : sheets, VxlParam::SheetFrom);
  CheckParameterRange(insertBefore, 1, sheets + 1, VxlParam::SheetDest);
  CheckParameterRange(count, 1, kMaxSheetsInWorkbook - sheets, VxlParam::SheetCount);
  SetInvalidateFormulas(true);
  workbook_->InsertSheets(copyFrom - 1, count, insertBefore - 1, from ? from->workbook_.get() : nullptr);
  BindSheets();
  if (copyFrom > 0) {
    // Inside this workbook the sheet copied from moved when the copies went before it.
    const int32_t source = from == nullptr && copyFrom >= insertBefore ? copyFrom - 1 + count : copyFrom - 1;
    for (int32_t i = 0; i < count; ++i) {
      CopySheetKeptXml(from ? *from->workbook_ : *workbook_, source, insertBefore - 1 + i);
      CopySheetTables(from ? *from->workbook_ : *workbook_, source, insertBefore - 1 + i);
    }
  }
  // The active index stays: when sheets were inserted before it, another sheet is active now.
  SetActiveSheet(activeSheet_);
}

void TXlsFile::CopySheetsFromFile(const std::vector<int32_t>& sheets, int32_t insertBefore, TExcelFile* source) {
  CheckOpen();
  auto* from = dynamic_cast<TXlsFile*>(source);
  if (from == nullptr || from == this) RaiseCoreError(VxlErr::WorkbookParameterNull);
  if (sheets.empty()) return;
  from->CheckOpen();
  for (const int32_t sheet : sheets) CheckParameterRange(sheet, 1, from->GetSheetCount(), VxlParam::SheetFrom);
  const int32_t count = GetSheetCount();
  CheckParameterRange(insertBefore, 1, count + 1, VxlParam::SheetDest);
  CheckParameterRange(count + int32_t(sheets.size()), 1, kMaxSheetsFromFile, VxlParam::SheetCount);
  std::vector<int32_t> indexes;
  for (const int32_t sheet : sheets) indexes.push_back(sheet - 1);
  SetInvalidateFormulas(true);
  workbook_->CopySheetsFrom(*from->workbook_, indexes, insertBefore - 1);
  BindSheets();
  for (size_t k = 0; k < indexes.size(); ++k) {
    CopySheetKeptXml(*from->workbook_, indexes[k], insertBefore - 1 + int32_t(k));
    CopySheetTables(*from->workbook_, indexes[k], insertBefore - 1 + int32_t(k));
  }
  // The active index stays, as when sheets are inserted; the source's active sheet is untouched.
  SetActiveSheet(activeSheet_);
}

void TXlsFile::ClearSheet() {
  TSheet& sheet = ActiveSheet();
  SetInvalidateFormulas(true);
  workbook_->Sheets.SetItem(activeSheet_ - 1, sheet.ClearSheet());
  BindSheets();
}

void TXlsFile::DeleteSheet(int32_t count) {
  CheckOpen();
  // At least one sheet stays, and no sheet past the last is reached.
  if (count >= GetSheetCount()) RaiseXlsError(XlsErr::NoVisibleSheets);
  CheckParameterRange(count, 1, GetSheetCount() - activeSheet_ + 1, VxlParam::SheetCount);
  SetInvalidateFormulas(true);
  // The tables of the sheets go with them, and every reference to one with them, as Excel makes
  // "ROWS(Sales)" "ROWS(#REF!)" when Sales's sheet is deleted.
  std::vector<std::u16string> tables;
  for (int32_t s = activeSheet_ - 1; s < activeSheet_ - 1 + count; ++s) {
    const TSheetTableList& list = workbook_->Sheets[s]->Tables;
    for (int32_t t = 0; t < list.Count(); ++t) tables.push_back(list[t].DisplayName);
  }
  workbook_->DeleteSheets(activeSheet_ - 1, count);
  BindSheets();
  ForgetDeletedTables(tables);
  SetActiveSheet(std::min(activeSheet_, GetSheetCount()));
}

}  // namespace Vexilo
