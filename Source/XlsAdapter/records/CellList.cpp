/*
 * Stores a sheet's cells as a list of rows, some of them null, each keeping its cells sorted by
 * column, and manages what those cells own. The setters build a TCell and hand it to PutCell,
 * which replaces or inserts it, releases the old one and enters a formula into the formula cache
 * and the hooks. Removal runs the other way: a formula leaves the cache, the hooks hear of it, and
 * then its record is deleted. Reading a formula may first calculate it through the recalculation
 * stack in the calculation state. Rows and columns are 0-based here, while error messages and cell
 * references are 1-based.
 */
#include "XlsAdapter/records/CellList.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/cells/RichString.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/TableRecord.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/cells/Formula.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/RepeatedFormulas.h"

namespace Vexilo {

// The error carries row + 1, the number a user sees, so row -1 is reported as 0.
void TCellList::CheckRow(int32_t row) {
  if (row < 0 || row > MaxRow) RaiseCoreError(VxlErr::InvalidRow, {row + 1});
}

void TCellList::CheckCol(int32_t col) {
  if (col < 0 || col > MaxCol) RaiseCoreError(VxlErr::InvalidColumn, {col + 1});
}

// When the column is missing the result is the index where it would be inserted. With columns 2, 5
// and 9, looking for 5 gives 1 and found; looking for 6 gives 2 and not found. The binary search
// depends on the cells staying sorted by column.
int32_t TCellRow::Search(int32_t col, bool& found) const {
  auto it = std::lower_bound(Cells.begin(), Cells.end(), col, [](const TCell& c, int32_t k) { return c.Col < k; });
  found = it != Cells.end() && it->Col == col;
  return int32_t(it - Cells.begin());
}

// The formula cache keeps this list's address, so the list has to stay where it was constructed.
// hooks may be null and is tested before each use.
TCellList::TCellList(TSST& sst, ICellListHooks* hooks) : sst_(sst), hooks_(hooks) { formulas_.Cells = this; }

// Null covers a position outside the stored rows as well as a cell that is not a formula, so the
// lookups built on this need no range checks of their own.
TFormulaRecord* TCellList::FormulaRecordAt(int32_t row, int32_t col) const {
  if (row < 0 || row >= RowCount() || col < 0 || col > MaxCol) return nullptr;
  const TCell& cell = GetCell(row, col);
  return cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord() : nullptr;
}

TFormulaCacheNode* TCellList::FormulaAt(int32_t row, int32_t col) const { return FormulaRecordAt(row, col); }

const TParsedTokenList* TCellList::ArrayFormulaAt(int32_t row, int32_t col) const {
  const TArrayRecord* array = TryGetArrayRecord(row, col);
  return array != nullptr ? array->Tokens() : nullptr;
}

// inputs is left as it was when there is no table.
bool TCellList::DataTableAt(int32_t row, int32_t col, TDataTableInputs& inputs) const {
  const TTableRecord* table = TryGetTableRecord(row, col);
  if (table == nullptr) return false;
  inputs = DataTableInputsOf(*table);
  return true;
}

bool TCellList::LabelAt(int32_t row, int32_t col, std::u16string& text) const {
  if (row < 0 || row >= RowCount() || col < 0 || col > MaxCol) return false;
  const TCellValue value = GetValue(row, col);
  if (!value.IsString()) return false;
  text = value.Text.Value;
  return true;
}

// SetArrayFormula attaches the array record to the top-left cell of the range alone; the other
// cells hold just a pointer to it.
TArrayRecord* TCellList::TryGetArrayRecord(int32_t row, int32_t col) const {
  TFormulaRecord* formula = FormulaRecordAt(row, col);
  return formula != nullptr ? formula->ArrayRecord() : nullptr;
}

TTableRecord* TCellList::TryGetTableRecord(int32_t row, int32_t col) const {
  TFormulaRecord* formula = FormulaRecordAt(row, col);
  return formula != nullptr ? formula->TableRecord() : nullptr;
}

namespace {

// For callers that require a formula: it separates a position outside the sheet from a valid one
// without a formula, and raises a different error for each.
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

// Each cell of the range, the master included, gets its own formula record whose single token
// points at the master. The real tokens go once into an array record on the master, which is why
// that record is attached after the loop.
void TCellList::SetArrayFormula(int32_t row, int32_t col, int32_t xf, TParsedTokenList tokens, int32_t rowCount,
                                int32_t colCount) {
  // Added in 64 bits so that a huge count cannot wrap round and pass. The last row is row +
  // rowCount - 1: three rows from row 10 end at 12.
  if (rowCount < 1 || colCount < 1 || int64_t(row) + rowCount - 1 > MaxRow || int64_t(col) + colCount - 1 > MaxCol)
    RaiseFileValueError(u"the array formula at row " + IntToString(row + 1) + u", column " + IntToString(col + 1) +
                        u" spans " + IntToString(rowCount) + u" rows and " + IntToString(colCount) +
                        u" columns, which the sheet cannot hold");
  // From the bottom row up, each row from the right: the master is placed last.
  for (int32_t r = row + rowCount - 1; r >= row; --r)
    for (int32_t c = col + colCount - 1; c >= col; --c) {
      std::vector<TTokenPtr> pointer;
      pointer.push_back(TTokenPtr(new TExp_Token(row, col)));
      auto record = std::make_unique<TFormulaRecord>(r, c, std::make_unique<TParsedTokenList>(std::move(pointer)));
      record->ClearCalculated();  // not calculated with the cells as they are
      SetCellRecord(r, c, std::move(record), xf);
    }
  // The loop gave each record away to its row, so the master is looked up again instead of keeping
  // a pointer from the loop.
  TFormulaRecord* master = FormulaRecordAt(row, col);
  if (master == nullptr) throw EAssertionFailed(u"The cell with the formula must not be null, we just added it.");
  master->SetArrayRecord(std::make_unique<TArrayRecord>(std::move(tokens), rowCount, colCount, uint16_t(0)));
}

// range is 0-based, but rowInput and colInput are 1-based and are converted below. As with array
// formulas, the cells hold pointers to the top-left one, and the table itself is attached to that
// cell at the end.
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
  // A row input alone sets kRowInput, both inputs set kTwoInputs, and a column input alone sets
  // neither. With no input at all kRowInput is set too, together with both deleted flags below.
  if (colInput.IsEmpty()) options |= TTableRecord::kRowInput;
  else if (!rowInput.IsEmpty()) options |= TTableRecord::kTwoInputs;
  if (rowInput.IsEmpty() && colInput.IsEmpty()) {
    options |= TTableRecord::kFirstDeleted | TTableRecord::kSecondDeleted;
  } else {
    // The first pair of the record holds the row input when there is one, otherwise the column
    // input; the second pair is used just for the column input of a two-input table. A row input
    // at row 1, column 2 is stored as row1 = 0, col1 = 1.
    const TOneCellRef& first = !rowInput.IsEmpty() ? rowInput : colInput;
    row1 = first.Row - 1;
    col1 = first.Col - 1;
    if (!rowInput.IsEmpty() && !colInput.IsEmpty()) row2 = colInput.Row - 1, col2 = colInput.Col - 1;
  }
  master->SetTableRecord(std::make_unique<TTableRecord>(options, range, row1, col1, row2, col2));
}

// The reverse of SetDataTable, giving 1-based references and range. The outputs are emptied first,
// so a false result leaves no values from an earlier call in them.
bool TCellList::GetDataTableInfo(int32_t row, int32_t col, TXlsCellRange& range, TOneCellRef& rowInput,
                                 TOneCellRef& colInput) const {
  range = TXlsCellRange();
  rowInput.Clear();
  colInput.Clear();
  const TTableRecord* table = TryGetTableRecord(row, col);
  if (table == nullptr) return false;
  // A deleted input comes back as an empty reference instead of one built from the record's stored
  // position.
  const TOneCellRef first =
      table->FirstInputRefDeleted() ? TOneCellRef() : TOneCellRef::Create(table->Row1 + 1, table->Col1 + 1);
  // Tested before the row flag, because a two-input table keeps its row input in the first pair
  // whatever that flag says.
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
  // Every cell goes: the formula cache forgets all of its formulas at once rather than unlinking
  // them one by one (a fifth of the instructions of closing a sheet of formulas).
  formulas_.Clear();
  // Each row goes right after its cells, while the row and its entries are still in the cache
  // (a second walk over the rows would fetch them again).
  TSheetArenaFreeBatch batch;
  // FreeCell is used rather than ReleaseCell because the cache has already let go of its formulas;
  // the hooks are still told of each one.
  for (auto& r : rows_) {
    if (!r) continue;
    for (const TCell& c : r->Cells) FreeCell(c);
    r.reset();
  }
  rows_.clear();
}

// Unlike FreeCell this does not call the hooks, but it still gives back the string reference or
// deletes the record, which the cell owned from its creation.
void TCellList::DropVirtualCell(const TCell& cell) {
  // The entry never joined a row or the formula cache.
  if (cell.Kind == TCellKind::Record && cell.Payload.Record == lastFormula_) lastFormula_ = nullptr;
  if (cell.Kind == TCellKind::String) cell.Payload.Entry->DecRef();
  else if (cell.Kind == TCellKind::Record) delete cell.Payload.Record;
}

// The node must be unlinked before FreeCell deletes the record it belongs to, or the cache would
// keep a dangling pointer. The comparison with formulas_ skips a node that is in no cache or in
// another one.
void TCellList::ReleaseCell(const TCell& cell) {
  if (cell.Kind == TCellKind::Record) {
    if (TFormulaCacheNode* node = cell.Payload.Record->AsFormulaNode(); node && node->Cache == &formulas_)
      formulas_.Remove(*node);
  }
  FreeCell(cell);
}

// Gives back what the cell owns, leaving the row entry and the formula cache to the caller. Kinds
// without a pointer need nothing.
void TCellList::FreeCell(const TCell& cell) {
  if (cell.Kind == TCellKind::String) {
    cell.Payload.Entry->DecRef();
  } else if (cell.Kind == TCellKind::Record) {
    // lastFormula_ does not own its record, so it is cleared here before the record goes.
    if (cell.Payload.Record == lastFormula_) lastFormula_ = nullptr;
    // Called before the delete, while the hook can still read the record.
    if (hooks_ && cell.Payload.Record->IsFormulaRecord()) hooks_->FormulaRemoved(*cell.Payload.Record);
    delete cell.Payload.Record;
  }
}

// index counts the stored cells of the row and is not a column: in a row with cells in columns 3
// and 8, index 1 is column 8.
const TCell& TCellList::CellAt(int32_t row, int32_t index) const {
  const TCellRow* r = GetRow(row);
  if (!r || index < 0 || index >= int32_t(r->Cells.size())) throw ERangeError(u"Index out of bounds");
  return r->Cells[size_t(index)];
}

// Counts stored entries, so blank cells that just carry a format are included.
int32_t TCellList::CellTotal() const {
  int32_t n = 0;
  for (const auto& r : rows_)
    if (r) n += int32_t(r->Cells.size());
  return n;
}

// The last cell of a sorted row has its highest column, so one look per row is enough. Rows ending
// in columns 3 and 7 give 8; a list without cells gives 0.
int32_t TCellList::ColCount() const {
  int32_t n = 0;
  for (const auto& r : rows_)
    if (r && !r->Cells.empty()) n = std::max(n, r->Cells.back().Col + 1);
  return n;
}

// Reuses the caller's value object. Text and Result are replaced just when they hold something,
// which spares the common case of one number after another from building and destroying strings.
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
      const TSSTEntry& s = *cell.Payload.Entry;
      // Without a font list the formatting runs cannot be turned into fonts, so the text comes
      // back plain.
      if (fonts && !s.RichRuns().empty())
        return TCellValue::CreateRichString(TRichString::FromBiffRuns(s.Text(), s.RichRuns(), fonts));
      return TCellValue::CreateString(s.Text());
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

// -1 means there is no cell, which differs from a cell with format 0. The setters turn it into 0
// through std::max.
int32_t TCellList::GetXF(int32_t row, int32_t col) const {
  const TCell& c = GetCell(row, col);
  return c.IsEmpty() ? -1 : c.XF;
}

// Creates the row if needed and returns it. Rows are held by pointer, so the reference stays valid
// when rows_ grows later; a gap before the new row is filled with null entries.
TCellRow& TCellList::EnsureRow(int32_t row) {
  CheckRow(row);
  // Rows mostly come one after another: the next one is appended.
  if (row == RowCount()) rows_.emplace_back();
  else if (row > RowCount()) rows_.resize(size_t(row) + 1);
  auto& slot = rows_[size_t(row)];
  if (!slot) slot = std::make_unique<TCellRow>();
  // Neighbouring rows tend to hold as many cells: reserving that many saves the doubling slack. A
  // row that holds no cells yet looks again each time (a file gives the ROW records of a block of
  // rows before their cells).
  if (slot->Cells.capacity() == 0)
    for (int32_t r = row - 1; r >= 0 && r >= row - 4; --r)
      if (rows_[size_t(r)] && !rows_[size_t(r)]->Cells.empty()) {
        // Takes the nearest of the four rows above that has cells: row 10 looks at 9, 8, 7 and 6
        // in that order.
        slot->Cells.reserve(rows_[size_t(r)]->Cells.size());
        break;
      }
  return *slot;
}

// The cell must be stored already: with no cell there, or in virtual mode, the index is dropped.
// Storing a value afterwards replaces the entry and resets its metadata to 0.
void TCellList::SetLoadedValueMetadata(int32_t row, int32_t col, uint16_t index) {
  if (InVirtualMode()) return;
  if (TCell* cell = FindMutable(row, col)) cell->ValueMetadata = index;
}

// The pointer goes into the row's vector, so it is good until a cell is inserted into or erased
// from that row. A caller that changes Col through it must keep the order.
TCell* TCellList::FindMutable(int32_t row, int32_t col) {
  if (row < 0 || row >= RowCount() || !rows_[size_t(row)]) return nullptr;
  TCellRow& r = *rows_[size_t(row)];
  bool found;
  const int32_t i = r.Find(col, found);
  return found ? &r.Cells[size_t(i)] : nullptr;
}

// Takes over the string reference or record in cell. The column is expected to be in range, since
// the setters check it before building the cell.
void TCellList::PutCell(int32_t row, const TCell& cell) {
  TCellRow& r = EnsureRow(row);
  bool found;
  const int32_t i = r.Find(cell.Col, found);
  if (found) {
    // The old cell is copied and overwritten before it is released, so the row already shows the
    // new cell when the hooks hear of the removal. Replacing a formula therefore reports the
    // removal first and the addition afterwards.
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
  // A node that already has a cache is not added a second time.
  if (TFormulaCacheNode* node = cell.Payload.Record->AsFormulaNode(); node && node->Cache == nullptr)
    formulas_.Add(*node);
  if (hooks_ && cell.Payload.Record->IsFormulaRecord()) hooks_->FormulaAdded(*cell.Payload.Record);
}

void TCellList::GetValueRecalculating(int32_t row, int32_t col, IEvaluationWorkbook* workbook, int32_t sheet,
                                      TCellValue& value, TCalcState& calcState) {
  ReadValueRecalculating(GetCell(row, col), row, col, workbook, sheet, value, calcState);
}

// Three routes: a what-if calculation goes to GetWhatIfValue, a cell without a formula node is
// read straight from its entry, and a formula is calculated first if it needs it and then read
// from its node.
void TCellList::ReadValueRecalculating(const TCell& cell, int32_t row, int32_t col, IEvaluationWorkbook* workbook,
                                       int32_t sheet, TCellValue& value, TCalcState& calcState) {
  if (calcState.DataTableValue1 > 0) {
    GetWhatIfValue(row, col, workbook, sheet, value, calcState);
    return;
  }
  TFormulaCacheNode* const node = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaNode() : nullptr;
  if (node == nullptr) {
    // The values without text are written in place: a calculation reads cells by the million.
    TCellValueKind kind = TCellValueKind::Empty;
    double number = 0;
    if (PlainValueOf(cell, kind, number)) return SetPlainValue(value, kind, number);
    value = ValueOf(cell);
    return;
  }
  if (node->NeedsCalc()) {
    // Done before calculating, so that the cache knows the workbook and sheet the formula is
    // evaluated in.
    formulas_.Bind(workbook, sheet);
    TRecalcStack* const recalc = calcState.Recalc;
    // The formula has been met again while it is being calculated or waiting its turn, as in A1 =
    // B1 and B1 = A1. It must not be started once more, or the calls would not end; MeetAgain
    // handles it and the result the node then has is read below.
    if (node->InCalculation() || (recalc != nullptr && recalc->IsWaiting(*node))) {
      node->MeetAgain(calcState);
    } else if (recalc == nullptr) {
      // No calculation is under way, so this read is the outermost one and provides the stack
      // itself.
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

// The quick path for values that need neither text nor a calculation. False means the caller has
// to read the cell the full way, and kind and number then have no meaning.
bool TCellList::ReadPlainValue(int32_t row, int32_t col, const TCalcState& calcState, TFormulaValueKind& kind,
                               double& number) const {
  if (calcState.DataTableValue1 > 0) return false;
  const TCell& cell = GetCell(row, col);
  TCellValueKind cellKind = TCellValueKind::Empty;
  if (PlainValueOf(cell, cellKind, number)) {
    switch (cellKind) {
      case TCellValueKind::Number: kind = TFormulaValueKind::Number; break;
      case TCellValueKind::Boolean: kind = TFormulaValueKind::Boolean; break;
      case TCellValueKind::Error: kind = TFormulaValueKind::Error; break;
      default: kind = TFormulaValueKind::Empty; break;
    }
    return true;
  }
  TFormulaCacheNode* const node = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaNode() : nullptr;
  // A formula answers here just when its stored result is current. Cells with their own subtotal
  // are left to the full read, which turns them into empty values.
  if (node == nullptr || node->NeedsCalc() || (calcState.SkipSubtotalCells && node->CallsSubtotal())) return false;
  const TSingleFormulaValue result = node->GetResult();
  switch (result.Kind) {
    case TFormulaValueKind::Number:
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::Error:
    case TFormulaValueKind::Empty:
      kind = result.Kind;
      number = result.Number;
      return true;
    // A text result does not fit into kind and number.
    default: return false;
  }
}

// Substitutes apply on the sheet given by DataTableValue3 alone, so the same address on another
// sheet is read normally.
void TCellList::GetWhatIfValue(int32_t row, int32_t col, IEvaluationWorkbook* workbook, int32_t sheet,
                               TCellValue& value, TCalcState& calcState) {
  // The table's input cells stand for the values of the table cell being computed.
  if (const TDataTableSubstitutes* inputs = calcState.DataTable.get(); inputs && sheet == calcState.DataTableValue3) {
    // References are 1-based and the arguments 0-based: an input cell at row 1, column 2 matches
    // row 0, col 1. The check comes before the formula lookup, so the substitute wins even if the
    // input cell holds a formula.
    if (!inputs->InputCell1.IsEmpty() && inputs->InputCell1.Equals(row + 1, col + 1)) {
      value = inputs->InputValue1;
      return;
    }
    if (!inputs->InputCell2.IsEmpty() && inputs->InputCell2.Equals(row + 1, col + 1)) {
      value = inputs->InputValue2;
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

void TCellList::RecalcAll(IEvaluationWorkbook* workbook, int32_t sheet) {
  // Puts the workbook's date system in force on this thread while the formulas are calculated;
  // without a workbook the 1904 system is off.
  const TThreadDates1904Scope dates(workbook != nullptr && workbook->GetOptions1904Dates());
  formulas_.RecalcAll(workbook, sheet);
}

// For use after rows have shifted: records keep their own row and column, which would otherwise
// still name the old place. The cache and the hooks are not touched, as the same records remain in
// the list.
void TCellList::NoteRecordRows(int32_t firstRow) {
  for (int32_t r = firstRow; r < RowCount(); ++r) {
    if (!rows_[size_t(r)]) continue;
    for (const TCell& c : rows_[size_t(r)]->Cells)
      if (c.Kind == TCellKind::Record) c.Payload.Record->SetPosition(r, c.Col);
  }
}

// Changes the column inside the entry without moving the entry, so the caller has to leave the row
// sorted. col must already be a valid column, because it is cut to 16 bits.
void TCellList::MoveToColumn(int32_t row, TCell& cell, int32_t col) {
  cell.Col = uint16_t(col);
  if (cell.Kind == TCellKind::Record) cell.Payload.Record->SetPosition(row, col);
}

// Puts a cell that is changing places into its new row. Unlike PutCell it neither adds the formula
// to the cache nor calls the addition hook, since the record was in the list before. The caller
// must have taken the entry out of its old row without releasing it, or two entries would own the
// same payload.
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
  // A negative xf keeps the cell's present format: a cell with format 12 stays at 12, and a
  // position without a cell gets 0.
  if (xf < 0) xf = std::max(GetXF(row, col), 0);
  switch (value.Kind) {
    case TCellValueKind::Number:
    case TCellValueKind::DateTime:
      // A date is stored as its serial number; nothing in the cell marks it as a date.
      PutCell(row, TCell::MakeNumber(col, xf, value.Kind == TCellValueKind::Number ? value.AsNumber() : value.AsDateTime()));
      return;
    case TCellValueKind::Boolean: PutCell(row, TCell::MakeBoolErr(col, xf, false, value.AsBoolean())); return;
    case TCellValueKind::Error: PutCell(row, TCell::MakeBoolErr(col, xf, true, uint8_t(value.AsError()))); return;
    case TCellValueKind::StringValue: {
      // Leaves the switch and ends as a blank cell, so the format survives although no string is
      // stored.
      if (value.AsStringValue().Length() == 0 && !AllowEmptyStrings) break;
      // The entry comes with one reference that belongs to this cell, given back by DecRef when
      // the cell is released.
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

// Changing the format in place keeps the value, formula and metadata of an existing cell. Here a
// negative xf has no special meaning: it must be a real index, since it is cut to 16 bits.
void TCellList::SetXF(int32_t row, int32_t col, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (TCell* c = FindMutable(row, col)) {
    c->XF = uint16_t(xf);
    return;
  }
  PutCell(row, TCell::Make(col, xf, TCellKind::Blank));
}

// Takes ownership of the record. Passing null removes the cell together with its format, rather
// than leaving a blank one.
void TCellList::SetCellRecord(int32_t row, int32_t col, std::unique_ptr<TCellRecord> record, int32_t xf) {
  CheckRow(row);
  CheckCol(col);
  if (!record) {
    ClearCell(row, col);
    return;
  }
  if (xf < 0) xf = std::max(GetXF(row, col), 0);
  // The row is created while the unique_ptr still owns the record, so a failure here does not leak
  // it.
  EnsureRow(row);
  PutCell(row, TCell::MakeRecord(col, xf, record.release()));
}

// Created on first use, so a sheet that does not need it pays just for a null pointer.
TRepeatedFormulas& TCellList::TypedFormulas() {
  if (!typedFormulas_) typedFormulas_ = std::make_unique<TRepeatedFormulas>();
  return *typedFormulas_;
}

void TCellList::ClearCell(int32_t row, int32_t col) {
  if (row < 0 || row >= RowCount() || !rows_[size_t(row)]) return;
  TCellRow& r = *rows_[size_t(row)];
  bool found;
  const int32_t i = r.Find(col, found);
  if (!found) return;
  // Copied and erased before it is released, so the row no longer lists the cell when the hooks
  // run. The row itself stays, even if this was its last cell.
  const TCell old = r.Cells[size_t(i)];
  r.Cells.erase(r.Cells.begin() + i);
  ReleaseCell(old);
}

// Null stands for a row that does not exist as well as for one without a row record.
TRowRecord* TCellList::GetRowRecord(int32_t row) const {
  const TCellRow* r = GetRow(row);
  return r ? r->Row.get() : nullptr;
}

// Creates the row too when it is missing, even if it has no cells. An existing record is returned
// unchanged.
TRowRecord& TCellList::EnsureRowRecord(int32_t row) {
  TCellRow& r = EnsureRow(row);
  if (!r.Row) r.Row = TRowRecord::CreateBlank(255);
  return *r.Row;
}

}  // namespace Vexilo
