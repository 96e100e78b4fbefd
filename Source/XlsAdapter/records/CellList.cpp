#include "XlsAdapter/records/CellList.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/cells/RichString.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/CellRecords.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/TableRecord.h"
#include "Core/formula/BinaryTokens.h"
#include "Core/cells/Formula.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {
constexpr int32_t kSharedFormulaId = 0x04BC;
int64_t SharedKey(int32_t row, int32_t col) { return (int64_t(row) << 16) | int64_t(col); }
}  // namespace

namespace {

constexpr uint16_t kDimensions = 0x0200, kRow = 0x0208;
// First row, row limit (32 bits each), first column, column limit, a reserved word.
constexpr uint16_t kDimensionsBodySize = 14;
constexpr int32_t kRowsPerBlock = 32;
constexpr int32_t kRowsPerGroup = 16;
const TCell kEmptyCell{};

void CheckRow(int32_t row) {
  if (row < 0 || row > TCellList::MaxRow) RaiseCoreError(VxlErr::InvalidRow, {row + 1});
}
void CheckCol(int32_t col) {
  if (col < 0 || col > TCellList::MaxCol) RaiseCoreError(VxlErr::InvalidColumn, {col + 1});
}

int32_t FileXF(const ICellXFMap* xfMap, int32_t xf) { return xfMap ? xfMap->CellXFToBiff8(xf) : xf; }

// A block whose source or target leaves the sheet: XlsErr 70, before anything changes.
void CheckBlockTarget(const TXlsCellRange& range, int32_t destRow, int32_t destCol) {
  if (range.Top < 0 || range.Left < 0 || range.Bottom < range.Top || range.Right < range.Left || destRow < 0 ||
      destCol < 0 || destRow + range.RowCount() - 1 > TCellList::MaxRow ||
      destCol + range.ColCount() - 1 > TCellList::MaxCol || range.Bottom > TCellList::MaxRow ||
      range.Right > TCellList::MaxCol)
    RaiseXlsError(XlsErr::MoveRangeOutsideSheet);
}

void CheckBiff8Col(int32_t col) {
  if (col > TCellList::MaxBiff8Col) RaiseXlsError(XlsErr::TooManyColumns, {col + 1, TCellList::MaxBiff8Col + 1});
}

}  // namespace

int32_t TCellRow::Find(int32_t col, bool& found) const {
  auto it = std::lower_bound(Cells.begin(), Cells.end(), col, [](const TCell& c, int32_t k) { return c.Col < k; });
  found = it != Cells.end() && it->Col == col;
  return int32_t(it - Cells.begin());
}

TCellList::TCellList(TSST& sst, ICellListHooks* hooks) : sst_(sst), hooks_(hooks) { formulas_.Cells = this; }

TFormulaRecord* TCellList::FormulaRecordAt(int32_t row, int32_t col) const {
  if (row < 0 || row >= RowCount() || col < 0 || col > MaxCol) return nullptr;
  const TCell& cell = GetCell(row, col);
  return cell.Kind == TCellKind::Record ? dynamic_cast<TFormulaRecord*>(cell.Payload.Record) : nullptr;
}

TFormulaCacheNode* TCellList::FormulaAt(int32_t row, int32_t col) const { return FormulaRecordAt(row, col); }

const TParsedTokenList* TCellList::ArrayFormulaAt(int32_t row, int32_t col) const {
  const TArrayRecord* array = TryGetArrayRecord(row, col);
  return array != nullptr ? array->Tokens() : nullptr;
}

bool TCellList::DataTableAt(int32_t row, int32_t col, TDataTableInputs& inputs) const {
  const TTableRecord* table = TryGetTableRecord(row, col);
  if (table == nullptr) return false;
  inputs = DataTableInputsOf(*table);
  return true;
}

TArrayRecord* TCellList::TryGetArrayRecord(int32_t row, int32_t col) const {
  TFormulaRecord* formula = FormulaRecordAt(row, col);
  return formula != nullptr ? formula->ArrayRecord() : nullptr;
}

TTableRecord* TCellList::TryGetTableRecord(int32_t row, int32_t col) const {
  TFormulaRecord* formula = FormulaRecordAt(row, col);
  return formula != nullptr ? formula->TableRecord() : nullptr;
}

namespace {

TFormulaRecord& CheckedFormulaAt(const TCellList& cells, int32_t row, int32_t col) {
  if (row < 0 || row > TCellList::MaxRow) RaiseXlsError(XlsErr::InvalidRow, {row + 1});
  if (col < 0 || col > TCellList::MaxCol) RaiseXlsError(XlsErr::InvalidColumn, {col + 1});
  TFormulaRecord* formula = cells.FormulaRecordAt(row, col);
  if (formula == nullptr) RaiseXlsError(XlsErr::SharedFormulaNotFound);
  return *formula;
}

}  // namespace

TParsedTokenList& TCellList::GetArrayFormula(int32_t row, int32_t col) const {
  TArrayRecord* array = CheckedFormulaAt(*this, row, col).ArrayRecord();
  if (array == nullptr || array->Tokens() == nullptr)
    RaiseXlsError(XlsErr::FormulaNotSupported, {int64_t(row) + 1, int64_t(col) + 1, 1});
  return *array->Tokens();
}

void TCellList::SetArrayFormula(int32_t row, int32_t col, int32_t xf, TParsedTokenList tokens, int32_t rowCount,
                                int32_t colCount) {
  if (rowCount < 1 || colCount < 1 || int64_t(row) + rowCount - 1 > MaxRow || int64_t(col) + colCount - 1 > MaxCol)
    RaiseXlsError(XlsErr::ErrorReadingRecords);
  // From the bottom row up, each row from the right: the master is placed last.
  for (int32_t r = row + rowCount - 1; r >= row; --r)
    for (int32_t c = col + colCount - 1; c >= col; --c) {
      std::vector<TTokenPtr> pointer;
      pointer.push_back(TTokenPtr(new TExp_Token(row, col)));
      auto record = std::make_unique<TFormulaRecord>(r, c, std::make_unique<TParsedTokenList>(std::move(pointer)));
      record->ClearCalculated();  // not calculated with the cells as they are
      SetCellRecord(r, c, std::move(record), xf);
    }
  TFormulaRecord* master = FormulaRecordAt(row, col);
  if (master == nullptr) throw EAssertionFailed(u"The cell with the formula must not be null, we just added it.");
  master->SetArrayRecord(std::make_unique<TArrayRecord>(std::move(tokens), rowCount, colCount, uint16_t(0)));
}

void TCellList::SetDataTable(const TXlsCellRange& range, const TOneCellRef& rowInput, const TOneCellRef& colInput,
                             int32_t xf) {
  if (range.Right < range.Left || range.Bottom < range.Top) return;
  for (int32_t r = range.Bottom; r >= range.Top; --r)
    for (int32_t c = range.Right; c >= range.Left; --c) {
      std::vector<TTokenPtr> pointer;
      pointer.push_back(TTokenPtr(new TTableToken(range.Top, range.Left)));
      auto record = std::make_unique<TFormulaRecord>(r, c, std::make_unique<TParsedTokenList>(std::move(pointer)));
      record->ClearCalculated();
      SetCellRecord(r, c, std::move(record), xf);
    }
  TFormulaRecord* master = FormulaRecordAt(range.Top, range.Left);
  if (master == nullptr) throw EAssertionFailed(u"The cell with the formula must not be null, we just added it.");
  uint16_t options = 0;
  int32_t row1 = -1, col1 = -1, row2 = 0, col2 = 0;
  if (colInput.IsEmpty()) options |= TTableRecord::kRowInput;
  else if (!rowInput.IsEmpty()) options |= TTableRecord::kTwoInputs;
  if (rowInput.IsEmpty() && colInput.IsEmpty()) {
    options |= TTableRecord::kFirstDeleted | TTableRecord::kSecondDeleted;
  } else {
    const TOneCellRef& first = !rowInput.IsEmpty() ? rowInput : colInput;
    row1 = first.Row - 1;
    col1 = first.Col - 1;
    if (!rowInput.IsEmpty() && !colInput.IsEmpty()) row2 = colInput.Row - 1, col2 = colInput.Col - 1;
  }
  master->SetTableRecord(std::make_unique<TTableRecord>(options, range, row1, col1, row2, col2));
}

bool TCellList::GetDataTableInfo(int32_t row, int32_t col, TXlsCellRange& range, TOneCellRef& rowInput,
                                 TOneCellRef& colInput) const {
  range = TXlsCellRange();
  rowInput.Clear();
  colInput.Clear();
  const TTableRecord* table = TryGetTableRecord(row, col);
  if (table == nullptr) return false;
  const TOneCellRef first =
      table->FirstInputRefDeleted() ? TOneCellRef() : TOneCellRef::Create(table->Row1 + 1, table->Col1 + 1);
  if (table->IsTwoInputTable()) {
    rowInput = first;
    if (!table->SecondInputRefDeleted()) colInput = TOneCellRef::Create(table->Row2 + 1, table->Col2 + 1);
  } else if (table->IsRowInput()) {
    rowInput = first;
  } else {
    colInput = first;
  }
  range = table->Range().ToOneBased();
  return true;
}

TTableRecord& TCellList::GetTableRecord(int32_t row, int32_t col) const {
  TTableRecord* table = CheckedFormulaAt(*this, row, col).TableRecord();
  if (table == nullptr) RaiseXlsError(XlsErr::FormulaNotSupported, {int64_t(row) + 1, int64_t(col) + 1, 1});
  return *table;
}

TCellList::~TCellList() { Clear(); }

void TCellList::Clear() {
  for (auto& r : rows_)
    if (r)
      for (const TCell& c : r->Cells) ReleaseCell(c);
  rows_.clear();
  formulas_.Clear();
}

void TCellList::DropVirtualCell(const TCell& cell) {
  // The entry never joined a row or the formula cache.
  if (cell.Kind == TCellKind::Record && cell.Payload.Record == lastFormula_) lastFormula_ = nullptr;
  if (cell.Kind == TCellKind::String) cell.Payload.Entry->DecRef();
  else if (cell.Kind == TCellKind::Record) delete cell.Payload.Record;
}

void TCellList::ReleaseCell(const TCell& cell) {
  if (cell.Kind == TCellKind::Record && cell.Payload.Record == lastFormula_) lastFormula_ = nullptr;
  if (cell.Kind == TCellKind::String) {
    cell.Payload.Entry->DecRef();
  } else if (cell.Kind == TCellKind::Record) {
    if (TFormulaCacheNode* node = cell.Payload.Record->AsFormulaNode(); node && node->Cache == &formulas_)
      formulas_.Remove(*node);
    if (hooks_ && cell.Payload.Record->IsFormulaRecord()) hooks_->FormulaRemoved(*cell.Payload.Record);
    delete cell.Payload.Record;
  }
}

const TCellRow* TCellList::GetRow(int32_t row) const {
  return row >= 0 && row < RowCount() ? rows_[size_t(row)].get() : nullptr;
}

int32_t TCellList::CellCount(int32_t row) const {
  const TCellRow* r = GetRow(row);
  return r ? int32_t(r->Cells.size()) : 0;
}

const TCell& TCellList::CellAt(int32_t row, int32_t index) const {
  const TCellRow* r = GetRow(row);
  if (!r || index < 0 || index >= int32_t(r->Cells.size())) throw ERangeError(u"Index out of bounds");
  return r->Cells[size_t(index)];
}

const TCell& TCellList::GetCell(int32_t row, int32_t col) const {
  const TCellRow* r = GetRow(row);
  if (!r) return kEmptyCell;
  bool found;
  const int32_t i = r->Find(col, found);
  return found ? r->Cells[size_t(i)] : kEmptyCell;
}

int32_t TCellList::CellTotal() const {
  int32_t n = 0;
  for (const auto& r : rows_)
    if (r) n += int32_t(r->Cells.size());
  return n;
}

int32_t TCellList::ColCount() const {
  int32_t n = 0;
  for (const auto& r : rows_)
    if (r && !r->Cells.empty()) n = std::max(n, r->Cells.back().Col + 1);
  return n;
}

void TCellList::SetPlainValue(TCellValue& value, TCellValueKind kind, double number) {
  value.Kind = kind;
  value.Number = number;
  if (!value.Text.ToString().empty() || value.Text.SharedRuns()) value.Text = TRichString();
  if (value.Result.Kind != TFormulaValueKind::Empty || !value.Result.Text.empty()) value.Result = TSingleFormulaValue();
  value.Extent = TFormulaExtent();
}

TCellValue TCellList::ValueOf(const TCell& cell, IFontList* fonts) {
  switch (cell.Kind) {
    case TCellKind::Number: return TCellValue::CreateNumber(cell.Payload.Number);
    case TCellKind::Boolean: return TCellValue::CreateBoolean(cell.Small != 0);
    // A code that is not one of the seven error values reads as #N/A (it is written back as read).
    case TCellKind::Error: return TCellValue::CreateError(IsErrorCode(cell.Small) ? cell.Small : 42);
    case TCellKind::String: {
      const TExcelString& s = cell.Payload.Entry->Value;
      if (fonts && !s.RichRuns.empty())
        return TCellValue::CreateRichString(TRichString::FromBiffRuns(s.Text, s.RichRuns, fonts));
      return TCellValue::CreateString(s.Text);
    }
    case TCellKind::Record: return cell.Payload.Record->GetValue();
    case TCellKind::Blank:
    case TCellKind::Empty: break;
  }
  return TCellValue();
}

TCellValue TCellList::GetValue(int32_t row, int32_t col, IFontList* fonts) const {
  return ValueOf(GetCell(row, col), fonts);
}

int32_t TCellList::GetXF(int32_t row, int32_t col) const {
  const TCell& c = GetCell(row, col);
  return c.IsEmpty() ? -1 : c.XF;
}

TCellRow& TCellList::EnsureRow(int32_t row) {
  CheckRow(row);
  if (row >= RowCount()) rows_.resize(size_t(row) + 1);
  auto& slot = rows_[size_t(row)];
  if (!slot) {
    slot = std::make_unique<TCellRow>();
    // Neighbouring rows tend to hold as many cells: reserving that many saves the doubling slack.
    for (int32_t r = row - 1; r >= 0 && r >= row - 4; --r)
      if (rows_[size_t(r)] && !rows_[size_t(r)]->Cells.empty()) {
        slot->Cells.reserve(rows_[size_t(r)]->Cells.size());
        break;
      }
  }
  return *slot;
}

TCell* TCellList::FindMutable(int32_t row, int32_t col) {
  if (row < 0 || row >= RowCount() || !rows_[size_t(row)]) return nullptr;
  TCellRow& r = *rows_[size_t(row)];
  bool found;
  const int32_t i = r.Find(col, found);
  return found ? &r.Cells[size_t(i)] : nullptr;
}

void TCellList::PutCell(int32_t row, const TCell& cell) {
  TCellRow& r = EnsureRow(row);
  bool found;
  const int32_t i = r.Find(cell.Col, found);
  if (found) {
    const TCell old = r.Cells[size_t(i)];
    r.Cells[size_t(i)] = cell;
    ReleaseCell(old);
  } else {
    r.Cells.insert(r.Cells.begin() + i, cell);
  }
  NoteRecordPlaced(row, cell);
}

// A record cell entered a row: it learns its place and joins the formula cache.
void TCellList::NoteRecordPlaced(int32_t row, const TCell& cell) {
  if (cell.Kind != TCellKind::Record) return;
  cell.Payload.Record->SetPosition(row, cell.Col);
  if (TFormulaCacheNode* node = cell.Payload.Record->AsFormulaNode(); node && node->Cache == nullptr)
    formulas_.Add(*node);
  if (hooks_ && cell.Payload.Record->IsFormulaRecord()) hooks_->FormulaAdded(*cell.Payload.Record);
}

// STRING: the text result of the FORMULA just before it (it may go on in CONTINUE records).
bool TCellList::LoadStringResult(const TxBaseRecord& record) {
  if (lastFormula_ == nullptr) RaiseXlsError(XlsErr::ErrorReadingRecords);
  const TxBaseRecord* piece = &record;
  int64_t position = 0;
  lastFormula_->SetStringResult(TExcelString::LoadFromRecord(2, piece, position).Text);
  lastFormula_ = nullptr;
  return true;
}

void TCellList::GetValueRecalculating(int32_t row, int32_t col, TExcelFile* workbook, int32_t sheet,
                                      TCellValue& value, TCalcState& calcState) {
  ReadValueRecalculating(GetCell(row, col), row, col, workbook, sheet, value, calcState);
}

void TCellList::ReadValueRecalculating(const TCell& cell, int32_t row, int32_t col, TExcelFile* workbook,
                                       int32_t sheet, TCellValue& value, TCalcState& calcState) {
  if (calcState.DataTableValue1 > 0) {
    GetWhatIfValue(row, col, workbook, sheet, value, calcState);
    return;
  }
  TFormulaCacheNode* const node = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaNode() : nullptr;
  if (node == nullptr) {
    // The values without text are written in place: a calculation reads cells by the million.
    switch (cell.Kind) {
      case TCellKind::Number: return SetPlainValue(value, TCellValueKind::Number, cell.Payload.Number);
      case TCellKind::Boolean: return SetPlainValue(value, TCellValueKind::Boolean, cell.Small != 0 ? 1 : 0);
      case TCellKind::Error:
        return SetPlainValue(value, TCellValueKind::Error, IsErrorCode(cell.Small) ? cell.Small : 42);
      case TCellKind::Blank:
      case TCellKind::Empty: return SetPlainValue(value, TCellValueKind::Empty, 0);
      default: value = ValueOf(cell); return;
    }
  }
  if (node->NeedsCalc()) {
    formulas_.Bind(workbook, sheet);
    TRecalcStack* const recalc = calcState.Recalc;
    if (node->InCalculation() || (recalc != nullptr && recalc->IsWaiting(*node))) {
      node->MeetAgain(calcState);
    } else if (recalc == nullptr) {
      TRecalcStack stack;
      stack.Calculate(*node, calcState);
    } else if (!recalc->CalculateNested(*node, calcState)) {
      value = TCellValue::CreateError(kErrorNA);  // a stand-in: the evaluation that read it is repeated
      return;
    }
  }
  // Inside SUBTOTAL and AGGREGATE a cell with its own subtotal is calculated but not counted.
  if (calcState.SkipSubtotalCells && node->CallsSubtotal()) return SetPlainValue(value, TCellValueKind::Empty, 0);
  value.Kind = TCellValueKind::Formula;
  value.Result = node->GetResult();
}

void TCellList::GetWhatIfValue(int32_t row, int32_t col, TExcelFile* workbook, int32_t sheet, TCellValue& value,
                               TCalcState& calcState) {
  // The table's input cells stand for the values of the table cell being computed.
  if (sheet == calcState.DataTableValue3) {
    if (!calcState.InputCell1.IsEmpty() && calcState.InputCell1.Equals(row + 1, col + 1)) {
      value = calcState.InputValue1;
      return;
    }
    if (!calcState.InputCell2.IsEmpty() && calcState.InputCell2.Equals(row + 1, col + 1)) {
      value = calcState.InputValue2;
      return;
    }
  }
  TFormulaRecord* const formula = FormulaRecordAt(row, col);
  if (formula == nullptr) {
    value = ValueOf(GetCell(row, col));
    return;
  }
  formulas_.Bind(workbook, sheet);
  value.Kind = TCellValueKind::Formula;
  value.Result = formula->EvaluateWhatIf(calcState);
}

void TCellList::RecalcAll(TExcelFile* workbook, int32_t sheet) {
  SetThreadDates1904(workbook != nullptr && workbook->GetOptions1904Dates());
  formulas_.RecalcAll(workbook, sheet);
}

void TCellList::NoteRecordRows(int32_t firstRow) {
  for (int32_t r = firstRow; r < RowCount(); ++r) {
    if (!rows_[size_t(r)]) continue;
    for (const TCell& c : rows_[size_t(r)]->Cells)
      if (c.Kind == TCellKind::Record) c.Payload.Record->SetPosition(r, c.Col);
  }
}

void TCellList::MoveToColumn(int32_t row, TCell& cell, int32_t col) {
  cell.Col = uint16_t(col);
  if (cell.Kind == TCellKind::Record) cell.Payload.Record->SetPosition(row, col);
}

void TCellList::PlaceMoved(int32_t row, const TCell& cell) {
  TCellRow& r = EnsureRow(row);
  bool found;
  const int32_t i = r.Find(cell.Col, found);
  if (found) {  // cannot happen: callers empty the target first
    ReleaseCell(r.Cells[size_t(i)]);
    r.Cells[size_t(i)] = cell;
  } else {
    r.Cells.insert(r.Cells.begin() + i, cell);
  }
  if (cell.Kind == TCellKind::Record) cell.Payload.Record->SetPosition(row, cell.Col);
}

void TCellList::SetValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf, IFontList* fonts) {
  CheckRow(row);
  CheckCol(col);
  if (xf < 0) xf = std::max(GetXF(row, col), 0);
  switch (value.Kind) {
    case TCellValueKind::Number:
    case TCellValueKind::DateTime:
      PutCell(row, TCell::MakeNumber(col, xf, value.Kind == TCellValueKind::Number ? value.AsNumber() : value.AsDateTime()));
      return;
    case TCellValueKind::Boolean: PutCell(row, TCell::MakeBoolErr(col, xf, false, value.AsBoolean())); return;
    case TCellValueKind::Error: PutCell(row, TCell::MakeBoolErr(col, xf, true, uint8_t(value.AsError()))); return;
    case TCellValueKind::StringValue: {
      if (value.AsStringValue().Length() == 0 && !AllowEmptyStrings) break;
      PutCell(row, TCell::MakeString(col, xf, sst_.AddValue(value, fonts)));
      return;
    }
    case TCellValueKind::Formula:
      // Formula cells are records of the formula engine, stored through SetCellRecord.
      RaiseCoreError(VxlErr::InvalidCellValue, {value.ToString().ToString()});
    case TCellValueKind::Empty: break;
  }
  PutCell(row, TCell::Make(col, xf, TCellKind::Blank));
}

void TCellList::SetNumber(int32_t row, int32_t col, double value, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (xf < 0) xf = std::max(GetXF(row, col), 0);
  PutCell(row, TCell::MakeNumber(col, xf, value));
}

void TCellList::SetString(int32_t row, int32_t col, std::u16string_view text, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (xf < 0) xf = std::max(GetXF(row, col), 0);
  if (text.empty() && !AllowEmptyStrings) {
    PutCell(row, TCell::Make(col, xf, TCellKind::Blank));
    return;
  }
  PutCell(row, TCell::MakeString(col, xf, sst_.AddText(text)));
}

void TCellList::SetXF(int32_t row, int32_t col, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (TCell* c = FindMutable(row, col)) {
    c->XF = uint16_t(xf);
    return;
  }
  PutCell(row, TCell::Make(col, xf, TCellKind::Blank));
}

void TCellList::SetCellRecord(int32_t row, int32_t col, std::unique_ptr<TCellRecord> record, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (!record) {
    ClearCell(row, col);
    return;
  }
  if (xf < 0) xf = std::max(GetXF(row, col), 0);
  EnsureRow(row);
  PutCell(row, TCell::MakeRecord(col, xf, record.release()));
}

void TCellList::ClearCell(int32_t row, int32_t col) {
  if (row < 0 || row >= RowCount() || !rows_[size_t(row)]) return;
  TCellRow& r = *rows_[size_t(row)];
  bool found;
  const int32_t i = r.Find(col, found);
  if (!found) return;
  const TCell old = r.Cells[size_t(i)];
  r.Cells.erase(r.Cells.begin() + i);
  ReleaseCell(old);
}

TRowRecord* TCellList::GetRowRecord(int32_t row) const {
  const TCellRow* r = GetRow(row);
  return r ? r->Row.get() : nullptr;
}

TRowRecord& TCellList::EnsureRowRecord(int32_t row) {
  TCellRow& r = EnsureRow(row);
  if (!r.Row) r.Row = TRowRecord::CreateBlank(255);
  return *r.Row;
}

bool TCellList::IsPlainCellRecord(int32_t id) {
  if (id == kRow) return true;
  const TCellRecordClass* single = FindCellRecord(id);
  return FindCellRunRecord(id) || (single && single->ValueSize >= 0);
}

bool TCellList::LoadRecord(const TxBaseRecord& record, const ICellXFMap* xfMap) {
  if (record.Id == TFormulaRecord::kStringId) return LoadStringResult(record);
  if (record.Id == kSharedFormulaId) {
    LoadSharedFormula(record);
    return true;
  }
  if (TFormulaRecord::IsFollowingRecord(record.Id)) {
    if (lastFormula_ == nullptr) RaiseXlsError(XlsErr::ErrorReadingRecords);
    lastFormula_->AddFollowingRecord(record, loadNames_);
    return true;
  }
  return LoadCell(record.Id, record.Data, &record, xfMap);
}

bool TCellList::LoadCellBody(int32_t id, std::span<const uint8_t> body, const ICellXFMap* xfMap) {
  return IsPlainCellRecord(id) && LoadCell(id, body, nullptr, xfMap);
}

bool TCellList::LoadCell(int32_t id, std::span<const uint8_t> body, const TxBaseRecord* record,
                         const ICellXFMap* xfMap) {
  const TCellRecordClass* single = FindCellRecord(id);
  const TCellRecordClass* run = single ? nullptr : FindCellRunRecord(id);
  if (!single && !run && id != kRow) return false;
  TRecordReader reader(body);
  lastFormula_ = nullptr;
  const int32_t row = reader.ReadUInt16();
  if (id == kRow) {
    // Virtual mode keeps no rows.
    if (!InVirtualMode()) EnsureRow(row).Row = TRowRecord::CreateFromData(TBytes(body.begin(), body.end()), xfMap);
    return true;
  }
  const int32_t col = reader.ReadUInt16();
  if (col > MaxCol) RaiseXlsError(XlsErr::ErrorReadingRecords);
  auto readXF = [&] {
    const int32_t fileXF = reader.ReadUInt16();
    return xfMap ? xfMap->GetCellXF(fileXF) : fileXF;
  };
  const TCellReadContext context{sst_, record, loadNames_};
  if (single) {
    const int32_t xf = readXF();
    const TCell cell = single->ReadValue(context, reader, col, xf);
    PutLoadedCell(row, cell);
    lastFormula_ = cell.Kind == TCellKind::Record ? dynamic_cast<TFormulaRecord*>(cell.Payload.Record) : nullptr;
    if (lastFormula_ != nullptr && !sharedFormulas_.empty()) ApplySharedFormula(*lastFormula_);
    return true;
  }
  // (XF, value) pairs up to the last column's word, which the cells themselves give again.
  const int64_t count = reader.Remaining() >= 2 ? int64_t(reader.Remaining() - 2) / run->RunItemSize() : 0;
  if (col + count - 1 > MaxCol) RaiseXlsError(XlsErr::ErrorReadingRecords);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t xf = readXF();
    PutLoadedCell(row, run->ReadValue(context, reader, col + i, xf));
  }
  return true;
}

void TCellList::PutLoadedCell(int32_t row, const TCell& cell) {
  if (InVirtualMode()) {
    if (cell.Kind == TCellKind::Record) cell.Payload.Record->SetPosition(row, cell.Col);
    sink_->TakeCell(*this, row, cell);
    return;
  }
  if (!loading_) {
    PutCell(row, cell);
    return;
  }
  TCellRow& r = EnsureRow(row);
  if (!r.Cells.empty() && r.Cells.back().Col == cell.Col) {
    // A cell written again replaces the one before at once: a part that rewrites one cell many
    // times keeps only the last value.
    ReleaseCell(r.Cells.back());
    r.Cells.back() = cell;
  } else {
    if (!r.Cells.empty() && r.Cells.back().Col > cell.Col &&
        (unsortedRows_.empty() || unsortedRows_.back() != row))
      unsortedRows_.push_back(row);
    // Cells rewritten out of order are merged once a row holds more entries than it has columns.
    if (r.Cells.size() > size_t(MaxCol + 1)) SortKeepingLast(r.Cells);
    r.Cells.push_back(cell);
  }
  NoteRecordPlaced(row, cell);
}

void TCellList::SortKeepingLast(std::vector<TCell>& cells) {
  std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.Col < b.Col; });
  // Of cells in one column the last read stays; the earlier ones are released.
  size_t kept = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (kept > 0 && cells[kept - 1].Col == cells[i].Col) {
      ReleaseCell(cells[kept - 1]);
      cells[kept - 1] = cells[i];
    } else {
      cells[kept++] = cells[i];
    }
  }
  cells.resize(kept);
}

void TCellList::LoadSharedFormula(const TxBaseRecord& record) {
  int32_t row = 0, col = 0;
  if (lastFormula_ == nullptr || !lastFormula_->PointsToMaster(row, col)) RaiseXlsError(XlsErr::ErrorReadingRecords);
  std::unique_ptr<TParsedTokenList> shared = TFormulaRecord::ReadSharedFormula(record.Data, loadNames_);
  if (shared == nullptr || record.Continue != nullptr) {
    // Kept as read with its master; its members keep their pointers to it.
    lastFormula_->AddFollowingRecord(record);
    return;
  }
  // The first SHRFMLA of a master cell stays.
  sharedFormulas_.try_emplace(SharedKey(row, col), std::move(shared));
  ApplySharedFormula(*lastFormula_);
}

void TCellList::ApplySharedFormula(TFormulaRecord& formula) const {
  int32_t row = 0, col = 0;
  if (!formula.PointsToMaster(row, col)) return;
  const auto it = sharedFormulas_.find(SharedKey(row, col));
  if (it != sharedFormulas_.end()) formula.SetSharedTokens(*it->second);
}

void TCellList::EndLoading() {
  sharedFormulas_.clear();
  loading_ = false;
  loadNames_ = nullptr;
  std::sort(unsortedRows_.begin(), unsortedRows_.end());
  unsortedRows_.erase(std::unique(unsortedRows_.begin(), unsortedRows_.end()), unsortedRows_.end());
  for (int32_t row : unsortedRows_) SortKeepingLast(rows_[size_t(row)]->Cells);
  unsortedRows_.clear();
}

namespace {

// The cells of a row inside the columns of the range (all of them without one).
std::span<const TCell> CellsIn(const TCellRow& row, const TXlsCellRange* range) {
  std::span<const TCell> cells(row.Cells);
  if (range == nullptr) return cells;
  const auto first = std::lower_bound(cells.begin(), cells.end(), range->Left,
                                      [](const TCell& c, int32_t col) { return c.Col < col; });
  const auto last = std::upper_bound(first, cells.end(), range->Right,
                                     [](int32_t col, const TCell& c) { return col < c.Col; });
  return cells.subspan(size_t(first - cells.begin()), size_t(last - first));
}

}  // namespace

TXlsCellRange TCellList::CalcDimensions(const TXlsCellRange* range) const {
  int32_t top = -1, bottom = -1, left = MaxCol + 1, right = -1;
  const int32_t firstRow = range ? std::max(range->Top, 0) : 0;
  const int32_t lastRow = range ? std::min(range->Bottom, RowCount() - 1) : RowCount() - 1;
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const TCellRow* row = rows_[size_t(r)].get();
    if (!row || !row->HasData()) continue;
    if (top < 0) top = r;
    bottom = r;
    if (const std::span<const TCell> cells = CellsIn(*row, range); !cells.empty()) {
      left = std::min<int32_t>(left, cells.front().Col);
      right = std::max<int32_t>(right, cells.back().Col);
    }
  }
  if (top < 0) return TXlsCellRange::CreateEmpty();
  if (right < 0) left = right = 0;
  return TXlsCellRange::Create(top, left, bottom, right);
}

void TCellList::SaveDimensions(IDataStream& stream, const TXlsCellRange& range) {
  stream.WriteHeader(kDimensions, kDimensionsBodySize);
  const bool empty = range == TXlsCellRange::CreateEmpty();  // nothing on the sheet: rows 0..0 exclusive
  stream.Write32(uint32_t(std::clamp(range.Top, 0, MaxBiff8Row)));
  stream.Write32(uint32_t(empty ? 0 : std::clamp(range.Bottom + 1, 0, MaxBiff8Row + 1)));
  stream.Write16(uint16_t(std::clamp(range.Left, 0, MaxBiff8Col)));
  stream.Write16(uint16_t(std::clamp(range.Right + 1, 0, MaxBiff8Col + 1)));
  stream.Write16(0);
}

int64_t TCellList::WriteRowCells(IDataStream* stream, const ICellXFMap* xfMap, int32_t row,
                                 std::span<const TCell> cs, TSaveData* saveData) const {
  int64_t total = 0;
  if (!cs.empty() && row > MaxBiff8Row) RaiseXlsError(XlsErr::TooManyRows, {row + 1, MaxBiff8Row + 1});
  size_t i = 0;
  while (i < cs.size()) {
    const TCellRecordClass* written = CellRecordOf(cs[i]);
    // A run of consecutive cells of a kind that has a run record (RK, blank) becomes one record.
    if (written && written->RunId != 0) {
      size_t j = i + 1;
      while (j < cs.size() && cs[j].Col == cs[j - 1].Col + 1 && CellRecordOf(cs[j]) == written) ++j;
      if (j - i >= 2) {
        CheckBiff8Col(cs[j - 1].Col);
        const int32_t size = written->RunBodySize(int32_t(j - i));
        if (stream) {
          stream->WriteHeader(written->RunId, uint16_t(size));
          stream->Write16(uint16_t(row));
          stream->Write16(cs[i].Col);
          for (size_t k = i; k < j; ++k) {
            stream->Write16(uint16_t(FileXF(xfMap, cs[k].XF)));
            written->WriteValue(*stream, cs[k]);
          }
          stream->Write16(cs[j - 1].Col);
        }
        total += 4 + size;
        i = j;
        continue;
      }
    }
    const TCell& c = cs[i++];
    CheckBiff8Col(c.Col);
    const int32_t xf = FileXF(xfMap, c.XF);
    if (written) {
      const int32_t size = written->BodySize();
      if (stream) {
        stream->WriteHeader(written->Id, uint16_t(size));
        stream->Write16(uint16_t(row));
        stream->Write16(c.Col);
        stream->Write16(uint16_t(xf));
        written->WriteValue(*stream, c);
      }
      total += 4 + size;
    } else if (c.Kind == TCellKind::Record) {
      if (stream) c.Payload.Record->SaveCell(*stream, saveData, row, c.Col, xf);
      total += c.Payload.Record->TotalSize();
    }
  }
  return total;
}

int64_t TCellList::WriteRows(IDataStream* stream, const ICellXFMap* xfMap, const TXlsCellRange& dims,
                             const TXlsCellRange* range, TSaveData* saveData) const {
  int64_t total = 4 + kDimensionsBodySize;
  if (stream) SaveDimensions(*stream, dims);
  const int32_t firstRow = range ? std::max(range->Top, 0) : 0;
  const int32_t endRow = range ? std::min(range->Bottom + 1, RowCount()) : RowCount();
  // Column bounds of each group of 16 rows, carried by every ROW record of the group.
  std::vector<std::pair<int32_t, int32_t>> groups(size_t(RowCount() + kRowsPerGroup - 1) / kRowsPerGroup, {-1, 0});
  for (int32_t r = firstRow; r < endRow; ++r) {
    const TCellRow* row = rows_[size_t(r)].get();
    if (!row) continue;
    const std::span<const TCell> cells = CellsIn(*row, range);
    if (cells.empty()) continue;
    auto& g = groups[size_t(r / kRowsPerGroup)];
    g.first = g.first < 0 ? cells.front().Col : std::min<int32_t>(g.first, cells.front().Col);
    g.second = std::max<int32_t>(g.second, cells.back().Col + 1);
  }
  static const TRowRecord kDefaultRow;
  for (int32_t block = firstRow; block < endRow; block += kRowsPerBlock) {
    const int32_t end = std::min(endRow, block + kRowsPerBlock);
    for (int32_t r = block; r < end; ++r) {
      const TCellRow* row = rows_[size_t(r)].get();
      if (!row || !row->HasData()) continue;
      // A row with cells and no record of its own gets a default one, as files have.
      const TRowRecord& rec = row->Row ? *row->Row : kDefaultRow;
      const auto& g = groups[size_t(r / kRowsPerGroup)];
      if (stream) rec.SaveRowRecord(*stream, xfMap, r, std::max(g.first, 0), g.second);
      else if (r > MaxBiff8Row) RaiseXlsError(XlsErr::TooManyRows, {r + 1, MaxBiff8Row + 1});
      total += rec.TotalSize();
    }
    for (int32_t r = block; r < end; ++r)
      if (const TCellRow* row = rows_[size_t(r)].get()) total += WriteRowCells(stream, xfMap, r, CellsIn(*row, range), saveData);
  }
  return total;
}

void TCellList::SaveToStream(IDataStream& stream, const ICellXFMap* xfMap, const TXlsCellRange* dims,
                             TSaveData* saveData) const {
  WriteRows(&stream, xfMap, dims ? *dims : CalcDimensions(), nullptr, saveData);
}

int64_t TCellList::TotalSize(const ICellXFMap* xfMap) const {
  return WriteRows(nullptr, xfMap, TXlsCellRange::CreateEmpty(), nullptr);
}

void TCellList::SaveRangeToStream(IDataStream& stream, const ICellXFMap* xfMap, const TXlsCellRange& range,
                                  TSaveData* saveData) const {
  WriteRows(&stream, xfMap, CalcDimensions(&range), &range, saveData);
}

int64_t TCellList::TotalRangeSize(const ICellXFMap* xfMap, const TXlsCellRange& range) const {
  return WriteRows(nullptr, xfMap, TXlsCellRange::CreateEmpty(), &range);
}

void TCellList::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  const int32_t rowCount = std::min(RowCount(), kPxlMaxRow + 1);
  for (int32_t block = 0; block < rowCount; block += kRowsPerBlock) {
    const int32_t end = std::min(rowCount, block + kRowsPerBlock);
    for (int32_t r = block; r < end; ++r)
      if (const TCellRow* row = rows_[size_t(r)].get(); row && row->Row) row->Row->SaveToPxl(stream, r, saveData);
    for (int32_t r = block; r < end; ++r) {
      const TCellRow* row = rows_[size_t(r)].get();
      if (!row) continue;
      for (const TCell& c : row->Cells) {
        if (c.Col > kPxlMaxCol) break;
        if (c.Kind == TCellKind::Record) {
          c.Payload.Record->SaveToPxlCell(stream, saveData, r, c.Col, c.XF);
          continue;
        }
        // The kinds of Pocket Excel's BLANK, NUMBER (every number, as a double), LABEL and BOOLERR.
        uint8_t kind = 0;
        switch (c.Kind) {
          case TCellKind::Blank: kind = 1; break;
          case TCellKind::Number: kind = 3; break;
          case TCellKind::String: kind = 4; break;
          case TCellKind::Boolean:
          case TCellKind::Error: kind = 5; break;
          default: continue;
        }
        stream.WriteByte(kind);
        stream.WriteWord(uint16_t(r));
        stream.WriteByte(uint8_t(c.Col));
        stream.WriteWord(uint16_t(TPxlSaveData::ValidXF(saveData, c.XF)));
        switch (c.Kind) {
          case TCellKind::Number: stream.WriteDouble(c.Payload.Number); break;
          // Pocket Excel texts hold at most 255 characters; runs and phonetic data are not kept.
          case TCellKind::String: stream.WriteWideString(std::u16string_view(c.Payload.Entry->Value.Text).substr(0, 255)); break;
          case TCellKind::Boolean:
          case TCellKind::Error:
            stream.WriteByte(c.Small);
            stream.WriteByte(c.Kind == TCellKind::Error ? 1 : 0);
            break;
          default: break;
        }
      }
    }
  }
}

// ---- Block operations ----

std::vector<TCell> TCellList::TakeCells(int32_t row, int32_t firstCol, int32_t lastCol) {
  std::vector<TCell> taken;
  if (row < 0 || row >= RowCount() || !rows_[size_t(row)]) return taken;
  auto& cs = rows_[size_t(row)]->Cells;
  bool found;
  const int32_t a = rows_[size_t(row)]->Find(firstCol, found);
  const int32_t b = lastCol >= MaxCol ? int32_t(cs.size()) : rows_[size_t(row)]->Find(lastCol + 1, found);
  taken.assign(cs.begin() + a, cs.begin() + b);
  cs.erase(cs.begin() + a, cs.begin() + b);
  return taken;
}

void TCellList::ClearBlock(const TXlsCellRange& block) {
  for (int32_t r = block.Top; r <= std::min(block.Bottom, RowCount() - 1); ++r)
    for (const TCell& c : TakeCells(r, block.Left, block.Right)) ReleaseCell(c);
}

void TCellList::TrimRows() {
  while (!rows_.empty() && (!rows_.back() || !rows_.back()->HasData())) rows_.pop_back();
}

void TCellList::CheckInsertRows(int32_t row, int32_t count, int32_t firstCol, int32_t lastCol) const {
  CheckRow(row);
  if (count <= 0 || row >= RowCount()) return;
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  const bool wholeRows = firstCol == 0 && lastCol == MaxCol;
  // Nothing that would be pushed off the sheet may hold data.
  if (count > MaxRow + 1 - row) RaiseXlsError(XlsErr::TooManyRowsInserted, {MaxRow + 1});
  for (int32_t r = std::max(row, MaxRow + 1 - count); r < RowCount(); ++r) {
    const TCellRow* cr = rows_[size_t(r)].get();
    if (!cr) continue;
    if (wholeRows ? cr->HasData()
                  : std::any_of(cr->Cells.begin(), cr->Cells.end(), [&](const TCell& c) { return c.Col >= firstCol && c.Col <= lastCol; }))
      RaiseXlsError(XlsErr::TooManyRowsInserted, {MaxRow + 1});
  }
}

void TCellList::InsertRows(int32_t row, int32_t count, int32_t firstCol, int32_t lastCol) {
  CheckInsertRows(row, count, firstCol, lastCol);
  if (count <= 0 || row >= RowCount()) return;
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  const bool wholeRows = firstCol == 0 && lastCol == MaxCol;
  if (wholeRows) {
    std::vector<std::unique_ptr<TCellRow>> gap;
    gap.resize(size_t(count));
    rows_.insert(rows_.begin() + row, std::make_move_iterator(gap.begin()), std::make_move_iterator(gap.end()));
    TrimRows();
    NoteRecordRows(row);
    return;
  }
  for (int32_t r = RowCount() - 1; r >= row; --r) {
    for (const TCell& c : TakeCells(r, firstCol, lastCol)) PlaceMoved(r + count, c);
  }
  TrimRows();
}

void TCellList::DeleteRows(int32_t row, int32_t count, int32_t firstCol, int32_t lastCol) {
  CheckRow(row);
  if (count <= 0 || row >= RowCount()) return;
  count = std::min(count, MaxRow + 1 - row);
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  if (firstCol == 0 && lastCol == MaxCol) {
    const int32_t end = std::min(RowCount(), row + count);
    for (int32_t r = row; r < end; ++r)
      if (rows_[size_t(r)])
        for (const TCell& c : rows_[size_t(r)]->Cells) ReleaseCell(c);
    rows_.erase(rows_.begin() + row, rows_.begin() + end);
    TrimRows();
    NoteRecordRows(row);
    return;
  }
  for (int32_t r = row; r < std::min(RowCount(), row + count); ++r)
    for (const TCell& c : TakeCells(r, firstCol, lastCol)) ReleaseCell(c);
  for (int32_t r = row + count; r < RowCount(); ++r) {
    for (const TCell& c : TakeCells(r, firstCol, lastCol)) PlaceMoved(r - count, c);
  }
  TrimRows();
}

void TCellList::CheckInsertCols(int32_t col, int32_t count, int32_t firstRow, int32_t lastRow) const {
  CheckCol(col);
  if (count <= 0) return;
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, RowCount() - 1);
  if (count > MaxCol + 1 - col) RaiseXlsError(XlsErr::TooManyColumnsInserted, {MaxCol + 1});
  for (int32_t r = firstRow; r <= lastRow; ++r)
    if (const TCellRow* cr = rows_[size_t(r)].get(); cr && !cr->Cells.empty() && cr->Cells.back().Col >= col &&
                                                      cr->Cells.back().Col > MaxCol - count)
      RaiseXlsError(XlsErr::TooManyColumnsInserted, {MaxCol + 1});
}

void TCellList::InsertCols(int32_t col, int32_t count, int32_t firstRow, int32_t lastRow) {
  CheckInsertCols(col, count, firstRow, lastRow);
  if (count <= 0) return;
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, RowCount() - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r)
    if (TCellRow* cr = rows_[size_t(r)].get())
      for (TCell& c : cr->Cells)
        if (c.Col >= col) MoveToColumn(r, c, c.Col + count);
}

void TCellList::DeleteCols(int32_t col, int32_t count, int32_t firstRow, int32_t lastRow) {
  CheckCol(col);
  if (count <= 0) return;
  count = std::min(count, MaxCol + 1 - col);
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, RowCount() - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    if (!rows_[size_t(r)]) continue;
    for (const TCell& c : TakeCells(r, col, col + count - 1)) ReleaseCell(c);
    for (TCell& c : rows_[size_t(r)]->Cells)
      if (c.Col >= col + count) MoveToColumn(r, c, c.Col - count);
  }
}

TCell TCellList::CopyCellFrom(const TCell& cell, const TCellList& source, const TSheetInfo* sheetInfo) {
  TCell copy = cell;
  if (cell.Kind == TCellKind::String) {
    if (&source.sst_ == &sst_) cell.Payload.Entry->AddRef();
    else copy.Payload.Entry = sst_.AddExcelString(cell.Payload.Entry->Value);  // another workbook
  } else if (cell.Kind == TCellKind::Record) {
    copy.Payload.Record = cell.Payload.Record->CopyCell(sheetInfo).release();
  }
  return copy;
}

void TCellList::CopyRange(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                          const TSheetInfo* sheetInfo) {
  CopyCells(source, range, destRow, destCol, sheetInfo, 0);
}

void TCellList::CopyCells(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                          const TSheetInfo* sheetInfo, int32_t copyMode) {
  CheckBlockTarget(range, destRow, destCol);
  const bool formulasOnly = copyMode == 1 || copyMode == 3, formatsOnly = copyMode == 5;
  // Copies first, so that overlapping ranges of one list read their cells before any is replaced.
  std::vector<std::pair<int32_t, TCell>> copies;
  for (int32_t r = range.Top; r <= std::min(range.Bottom, source.RowCount() - 1); ++r) {
    const TCellRow* cr = source.GetRow(r);
    if (!cr) continue;
    for (const TCell& c : cr->Cells)
      if (range.ContainsCol(c.Col)) {
        const bool formula = c.Kind == TCellKind::Record && c.Payload.Record->IsFormulaRecord();
        if (formulasOnly && !formula) continue;
        TCell copy = formatsOnly ? TCell::Make(c.Col, c.XF, TCellKind::Blank) : CopyCellFrom(c, source, sheetInfo);
        // A copied formula refers to the cells a copy made from its place refers to.
        if (auto* copied = formula && !formatsOnly ? dynamic_cast<TFormulaRecord*>(copy.Payload.Record) : nullptr;
            copied != nullptr && (destRow != range.Top || destCol != range.Left))
          copied->ArrangeCopyRowsAndCols(range, destRow - range.Top, destCol - range.Left);
        copy.Col = uint16_t(c.Col - range.Left + destCol);
        copies.emplace_back(r - range.Top + destRow, copy);
      }
  }
  ClearBlock(range.OffsetTo(destRow, destCol));
  for (const auto& [r, c] : copies) PutCell(r, c);
  TrimRows();
}

void TCellList::MapXFs(const std::function<int32_t(int32_t)>& map) {
  for (const auto& row : rows_) {
    if (!row) continue;
    for (TCell& c : row->Cells) c.XF = uint16_t(map(c.XF));
    if (row->Row && row->Row->IsFormatted()) row->Row->SetXF(map(row->Row->XF));
  }
}

void TCellList::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol) {
  CheckBlockTarget(range, destRow, destCol);
  std::vector<std::pair<int32_t, TCell>> moved;
  for (int32_t r = range.Top; r <= std::min(range.Bottom, RowCount() - 1); ++r)
    for (TCell c : TakeCells(r, range.Left, range.Right)) {
      c.Col = uint16_t(c.Col - range.Left + destCol);
      moved.emplace_back(r - range.Top + destRow, c);
    }
  ClearBlock(range.OffsetTo(destRow, destCol));
  for (const auto& [r, c] : moved) PlaceMoved(r, c);
  TrimRows();
}

}  // namespace Vexilo
