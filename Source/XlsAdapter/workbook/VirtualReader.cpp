/*
 * Takes the cells of a sheet one at a time, holding each in pending_ until the next arrives or the
 * sheet ends, then raises the read event and frees it. StartReading comes first, then BeginSheet,
 * TakeCell for its cells and EndSheet for each sheet in turn. The handler's answers steer the
 * rest: requested_ names the sheet to read, cancel_ skips what remains of the current one, and
 * stop_ ends delivery for good. Formulas in masters_ outlive their delivery until EndSheet,
 * because later cells print their text from them.
 */
#include "XlsAdapter/workbook/VirtualReader.h"

#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/TableRecord.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The column fills the low 16 bits, so it must stay below 65536: row 2, column 3 gives 131075.
int64_t CellKey(int32_t row, int32_t col) { return int64_t(row) << 16 | col; }

const TFormulaRecord* FormulaOf(const TCell& cell) {
  return cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord() : nullptr;
}

}  // namespace

TVirtualReader::TVirtualReader(TExcelFile& file, TWorkbook& workbook) : file_(file), workbook_(workbook) {}

TVxlFont TVirtualReader::GetFont(int32_t index) { return TGlobalsFontList(workbook_.Globals()).GetFont(index); }

int32_t TVirtualReader::AddFont(const TVxlFont& font) { return TGlobalsFontList(workbook_.Globals()).AddFont(font); }

// A load that ends midway can leave a pending cell and masters behind; they are freed through
// their lists, which must still exist.
TVirtualReader::~TVirtualReader() {
  if (pending_.List != nullptr) pending_.List->DropVirtualCell(pending_.Cell);
  ClearMasters();
}

std::u16string TVirtualReader::NameAt(int32_t index) const {
  return index >= 0 && size_t(index) < sheetNames_.size() ? sheetNames_[size_t(index)] : std::u16string();
}

void TVirtualReader::StartReading(std::vector<std::u16string> sheetNames) {
  sheetNames_ = std::move(sheetNames);
  args_.SetSheetNames(sheetNames_);
  TVirtualCellStartReadingEventArgs start(sheetNames_);
  file_.DoVirtualCellStartReading(start);
  requested_ = start.NextSheet;
  if (requested_.empty()) stop_ = true;
}

void TVirtualReader::BeginSheet(int32_t index, TCellList& cells) {
  ChooseSheet(index);
  cells_ = &cells;
  cells.SetVirtualSink(this);
}

// Names are compared exactly, including case. A request for a later sheet just leaves this one
// unread.
void TVirtualReader::ChooseSheet(int32_t index) {
  sheetIndex_ = index;
  reading_ = false;
  if (stop_) return;
  if (requested_ == NameAt(index)) {
    reading_ = true;
    cancel_ = false;
    return;
  }
  for (int32_t passed = 0; passed < index; ++passed)
    if (requested_ == NameAt(passed)) RaiseXlsError(XlsErr::SheetAlreadyProcessed, {requested_});
}

// The last cell is flushed before the masters go, since its formula text may need them.
void TVirtualReader::EndSheet(int32_t index) {
  if (index != sheetIndex_) ChooseSheet(index);  // a sheet without cell data
  if (reading_ && !stop_ && !cancel_) {
    // Cell.Sheet is 1-based and keeps the sheet of the last delivery, so a different number means
    // this sheet delivered nothing and no handler chose what follows. After the last sheet NameAt
    // gives an empty name.
    FlushPending(sheetIndex_ + 1);
    // A sheet without cells: the next one is read.
    if (args_.Cell.Sheet != sheetIndex_ + 1) requested_ = NameAt(sheetIndex_ + 1);
  } else if (pending_.List != nullptr) {
    pending_.List->DropVirtualCell(pending_.Cell);
    pending_ = TPending();
  }
  // Must run while cells_ is still set, as the masters are freed through that list.
  ClearMasters();
  if (cells_ != nullptr) cells_->SetVirtualSink(nullptr);
  cells_ = nullptr;
  reading_ = false;
}

// The earlier cell is flushed first, so that a stop by its handler already holds for this one.
// Empty cells are held too, but only to be freed.
void TVirtualReader::TakeCell(TCellList& list, int32_t row, const TCell& cell) {
  FlushPending(sheetIndex_);
  pending_ = TPending{&list, row, cell, reading_ && !stop_ && !cancel_ && cell.Kind != TCellKind::Empty};
}

void TVirtualReader::FlushPending(int32_t nextIndex) {
  if (pending_.List == nullptr) return;
  const TPending pending = pending_;
  pending_ = TPending();
  // A master is kept first: its own formula text is printed from it.
  const bool kept = KeepIfMaster(pending);
  if (pending.Deliver && !stop_ && !cancel_) Deliver(pending, nextIndex);
  // Freed only after delivery, which still reads the formula record of the cell.
  if (!kept) pending.List->DropVirtualCell(pending.Cell);
}

void TVirtualReader::Deliver(const TPending& pending, int32_t nextIndex) {
  TCellValue value = TCellList::ValueOf(pending.Cell, this);
  const TFormulaRecord* formula = FormulaOf(pending.Cell);
  int32_t rowOffset = 0, colOffset = 0;
  if (const TParsedTokenList* tokens = formula && value.IsFormula() ? formula->HeldTokens(rowOffset, colOffset) : nullptr) {
    // Names and 3-D references print from the workbook being loaded; shared tokens where they stand.
    const TGlobalsFormulaText globals(workbook_.Globals());
    value.Text = TRichString(GetFormulaTextOfCell(*tokens, pending.Row, pending.Cell.Col,
                                                  file_.GetFormulaReferenceStyle(), this, &globals, rowOffset,
                                                  colOffset));
  }
  // The event counts from 1: sheet 0, row 4, column 2 is reported as 1, 5, 3.
  args_.SetCell(sheetIndex_ + 1, pending.Row + 1, pending.Cell.Col + 1, std::move(value), pending.Cell.XF, nextIndex);
  file_.DoVirtualCellRead(args_);
  requested_ = args_.NextSheet;
  // Stop with a sheet name skips to that sheet, where ChooseSheet clears cancel_; Stop with an
  // empty name sets stop_, which nothing resets.
  if (args_.Stop) cancel_ = true;
  if (cancel_ && requested_.empty()) stop_ = true;
}

bool TVirtualReader::KeepIfMaster(const TPending& pending) {
  const TFormulaRecord* formula = FormulaOf(pending.Cell);
  if (formula == nullptr || (formula->ArrayRecord() == nullptr && formula->TableRecord() == nullptr)) return false;
  TCell& kept = masters_[CellKey(pending.Row, pending.Cell.Col)];
  // A second master at the same place replaces the first, whose record is freed here.
  if (kept.Kind != TCellKind::Empty) pending.List->DropVirtualCell(kept);
  kept = pending.Cell;
  return true;
}

void TVirtualReader::ClearMasters() {
  for (const auto& [key, cell] : masters_) {
    if (cells_ != nullptr) cells_->DropVirtualCell(cell);
    else delete cell.Payload.Record;
  }
  masters_.clear();
}

const TFormulaRecord* TVirtualReader::MasterAt(int32_t row, int32_t col) const {
  const auto found = masters_.find(CellKey(row, col));
  return found == masters_.end() ? nullptr : FormulaOf(found->second);
}

const TParsedTokenList* TVirtualReader::ArrayFormulaAt(int32_t row, int32_t col) const {
  const TFormulaRecord* master = MasterAt(row, col);
  return master != nullptr && master->ArrayRecord() != nullptr ? master->ArrayRecord()->Tokens() : nullptr;
}

// When this returns false, table is left untouched.
bool TVirtualReader::DataTableAt(int32_t row, int32_t col, TDataTableInputs& table) const {
  const TFormulaRecord* master = MasterAt(row, col);
  if (master == nullptr || master->TableRecord() == nullptr) return false;
  table = DataTableInputsOf(*master->TableRecord());
  return true;
}

}  // namespace Vexilo
