// Recalculation of the workbook object: when it runs, the value of one cell or of a formula text,
// the calculation stack of user-defined functions, and the list of the formulas that cannot be
// evaluated.

#include <algorithm>

#include "Core/cells/Address.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/CoreErrors.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/ErrAggregate.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "XlsAdapter/facade/UnsupportedFormulaList.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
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
  // A change through a view is a change of its source's workbook.
  if (value && viewOf_) viewOf_->SetInvalidateFormulas(true);
  if (value && recalcMode_ == TRecalcMode::Immediate) RecalcForced();
}

bool TXlsFile::RecalcNeeded() const {
  return (recalcMode_ == TRecalcMode::WhenNeeded && formulasInvalid_) || recalcMode_ == TRecalcMode::Always ||
         recalcMode_ == TRecalcMode::Immediate;
}

// A recalculation of the workbook object calculates formulas read from a file as well: their
// stored results stand only until the first recalculation (a formula calling a function the
// engine cannot evaluate still keeps its result).
constexpr bool kForgetLoadedResults = true;

void TXlsFile::ResetCalcFlags() {
  for (int32_t i = 0; i < workbook_->Sheets.Count(); ++i)
    workbook_->Sheets[i]->Cells.Formulas().ResetCalcFlags(kForgetLoadedResults);
}

void TXlsFile::Recalc(bool forced) {
  std::lock_guard<std::recursive_mutex> lock(recalcLock_);
  CheckOpen();
  while (calcStack_.Count() > 0) calcStack_.Pop();
  TRecalculatingScope recalculating(recalculating_);
  if (forced || RecalcNeeded()) RecalcAll(kForgetLoadedResults);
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

std::unique_ptr<TParsedTokenList> TXlsFile::ParseFreeFormula(std::u16string_view formula, int32_t sheet,
                                                              int32_t formulaClass) {
  if (formula.empty()) return nullptr;
  TFormulaConvertTextToInternal parser(this, sheet, formula);
  parser.SetFormulaClass(formulaClass);
  // The formula is evaluated at once: its table references are read as the tables they name.
  parser.SetTableReferences(true);
  parser.Parse();
  return parser.GetParsedTokens();
}

// A formula text is evaluated as a formula standing in A1 of the active sheet would be, its result
// kept nowhere.
TCellValue TXlsFile::EvaluateFormula(std::u16string_view formula, bool forced) {
  CheckOpen();
  if (forced || RecalcNeeded()) ResetCalcFlags();
  const std::unique_ptr<TParsedTokenList> tokens = ParseFreeFormula(formula, activeSheet_, 0);
  if (!tokens) return TCellValue();
  TWorkbookInfo info(this, activeSheet_, 0, 0, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  try {
    tokens->EvaluateWithAggregate(info, &ErrorAggregate(), state, EmptyCalcOptions(), result);
  } catch (const EMathError&) {
    result.SetError(kErrorNum);
  }
  return TCellValue::FromSingleFormulaValue(FormulaResultToSingle(result));
}

std::vector<TCellAddressRange> TXlsFile::EvaluateFormulaAsRanges(std::u16string_view formula, bool forced,
                                                                 int32_t sheet, int32_t row, int32_t col) {
  CheckOpen();
  CheckSheet(sheet);
  CheckRow(row);
  CheckCol(col);
  if (forced || RecalcNeeded()) ResetCalcFlags();
  const std::unique_ptr<TParsedTokenList> tokens = ParseFreeFormula(formula, sheet, 1);
  if (!tokens) return {};
  TWorkbookInfo info(this, sheet, row - 1, col - 1, 0, 0, 0, 0, false);
  TCalcState state;
  TFormulaValue result;
  tokens->EvaluateRef(info, state, EmptyCalcOptions(), result);
  if (result.IsArray() || !(result.IsCellAddress() || result.IsCellRange())) return {};
  // One address is a cell; otherwise the addresses are the corners of areas, in pairs.
  std::vector<TAddress> corners = result.IsCellAddress() ? result.AsCellAddress() : result.AsCellRange();
  const auto cell = [&](const TAddress& a) {
    const std::u16string name = !a.SheetName.empty() ? a.SheetName
                                : a.Workbook != nullptr && a.Sheet > 0 ? a.Workbook->GetSheetName(a.Sheet)
                                                                       : std::u16string();
    return TCellAddress::CreateFull(name, a.Row, a.Col, false, false);
  };
  std::vector<TCellAddressRange> ranges;
  if (corners.size() == 1) corners.push_back(corners.front());
  for (size_t i = 0; i + 1 < corners.size(); i += 2) {
    // Corners as top-left and bottom-right, whichever way the reference was written.
    TAddress topLeft = corners[i], bottomRight = corners[i + 1];
    topLeft.Row = std::min(corners[i].Row, corners[i + 1].Row);
    topLeft.Col = std::min(corners[i].Col, corners[i + 1].Col);
    bottomRight.Row = std::max(corners[i].Row, corners[i + 1].Row);
    bottomRight.Col = std::max(corners[i].Col, corners[i + 1].Col);
    TCellAddressRange range;
    range.SetBoth(cell(topLeft), cell(bottomRight));
    ranges.push_back(range);
  }
  // A union lists its areas last first; the ranges follow the formula's text.
  std::reverse(ranges.begin(), ranges.end());
  return ranges;
}

void TXlsFile::PushCalcState(TCalcState& calcState, uint8_t options) { calcStack_.Push({&calcState, options}); }

void TXlsFile::PopCalcState() { calcStack_.Pop(); }

void TXlsFile::GetCalcState(TCalcStateAndStack& state) const {
  state = calcStack_.Count() > 0 ? calcStack_.Peek() : TCalcStateAndStack();
}

std::unique_ptr<TUnsupportedFormulaList> TXlsFile::RecalcCollectingUnsupported() {
  CheckOpen();
  auto list = std::make_unique<TUnsupportedFormulaList>();
  TRecalculatingScope recalculating(recalculating_);
  collecting_ = list.get();
  try {
    RecalcAll(kForgetLoadedResults);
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
