// Recalculation of the workbook object: when it runs, the value of one cell, and the list of the
// formulas that cannot be evaluated.

#include "Core/cells/CellValue.h"
#include "Core/errors/CoreErrors.h"
#include "Core/formula/CalcState.h"
#include "XlsAdapter/facade/UnsupportedFormulaList.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The recalculating flag is set for the duration of a scope, also when it is left by an exception.
class TRecalculatingScope {
 public:
  explicit TRecalculatingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TRecalculatingScope() { flag_ = false; }
  TRecalculatingScope(const TRecalculatingScope&) = delete;
  TRecalculatingScope& operator=(const TRecalculatingScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TXlsFile::SetRecalcMode(TRecalcMode mode) {
  if (workbook_->SheetCount() > 0) RaiseCoreError(VxlErr::RecalcModeAfterOpen);
  recalcMode_ = mode;
}

void TXlsFile::SetInvalidateFormulas(bool value) {
  formulasInvalid_ = value;
  if (value && recalcMode_ == TRecalcMode::Immediate) RecalcForced();
}

bool TXlsFile::RecalcNeeded() const {
  return (recalcMode_ == TRecalcMode::WhenNeeded && formulasInvalid_) || recalcMode_ == TRecalcMode::Always ||
         recalcMode_ == TRecalcMode::Immediate;
}

void TXlsFile::ResetCalcFlags() {
  for (int32_t i = 0; i < workbook_->Sheets.Count(); ++i) workbook_->Sheets[i]->Cells.Formulas().ResetCalcFlags();
}

void TXlsFile::Recalc(bool forced) {
  std::lock_guard<std::recursive_mutex> lock(recalcLock_);
  CheckOpen();
  TRecalculatingScope recalculating(recalculating_);
  if (forced || RecalcNeeded()) RecalcAll();
  formulasInvalid_ = false;
}

TCellValue TXlsFile::RecalcCell(int32_t sheet, int32_t row, int32_t col, bool forced) {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  CheckSheet(sheet);
  if (forced || RecalcNeeded()) {
    ResetCalcFlags();
    TCalcState state;
    TCellValue calculated;
    GetCellValueRecalculating(sheet, row, col, calculated, EmptyCalcOptions(), state);
  }
  int32_t xf = -1;
  const TCellValue value = GetCellValueOnSheet(sheet, row, col, xf);
  return value.IsFormula() ? TCellValue::FromSingleFormulaValue(value.Result) : TCellValue();
}

std::unique_ptr<TUnsupportedFormulaList> TXlsFile::RecalcCollectingUnsupported() {
  CheckOpen();
  auto list = std::make_unique<TUnsupportedFormulaList>();
  TRecalculatingScope recalculating(recalculating_);
  collecting_ = list.get();
  try {
    RecalcAll();
  } catch (...) {
    collecting_ = nullptr;
    throw;
  }
  collecting_ = nullptr;
  return list;
}

void TXlsFile::AddUnsupportedFormula(int32_t code, std::u16string_view text) {
  if (!collecting_) return;
  collecting_->Add({code, collecting_->CurrentSheetName, collecting_->CurrentRow, collecting_->CurrentCol,
                    std::u16string(text), fileName_});
}

void TXlsFile::SetUnsupportedFormulaCell(std::u16string_view sheetName, int32_t row, int32_t col) {
  if (!collecting_) return;
  collecting_->CurrentSheetName = sheetName;
  collecting_->CurrentRow = row;
  collecting_->CurrentCol = col;
}

}  // namespace Vexilo
