// The cell list's loading: cell and ROW records placed as a sheet is read, formula results
// and shared formulas given to the formulas they belong to, rows put in column order at the end.
#include "XlsAdapter/records/CellList.h"

#include <algorithm>

#include "XlsAdapter/records/CellRecords.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SST.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/RepeatedFormulas.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

constexpr int32_t kSharedFormulaId = 0x04BC;
constexpr uint16_t kRow = 0x0208;

// A damaged error cell may hold a code that is none of the seven errors: it shows as #N/A and is
// stored as #N/A, so that every save writes the error it shows.
TCell MendedErrorCode(int32_t row, TCell cell) {
  if (cell.Kind != TCellKind::Error || IsErrorCode(cell.Small)) return cell;
  if (TraceHandlerActive()) {
    const std::u16string stored = IntToString(cell.Small);
    ReportValueMended(u"The error code " + stored + u" of the cell R" + IntToString(row + 1) + u"C" +
                          IntToString(cell.Col + 1) + u" is no error value and was read as #N/A.",
                      stored);
  }
  cell.Small = uint8_t(kErrorNA);
  return cell;
}

}  // namespace

// STRING: the text result of the FORMULA just before it (it may go on in CONTINUE records).
bool TCellList::LoadStringResult(const TxBaseRecord& record) {
  if (lastFormula_ == nullptr) RaiseFileValueError(u"a STRING record follows no formula");
  const TxBaseRecord* piece = &record;
  int64_t position = 0;
  lastFormula_->SetStringResult(TExcelString::LoadFromRecord(2, piece, position).Text);
  lastFormula_ = nullptr;
  return true;
}

bool TCellList::IsPlainCellRecord(int32_t id) {
  if (id == kRow || id == TFormulaRecord::kId) return true;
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
    if (lastFormula_ == nullptr) RaiseFileValueError(u"an ARRAY, SHRFMLA or TABLE record follows no formula");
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
  if (col > MaxCol)
    RaiseFileValueError(u"the column " + IntToString(col + 1) + u" of a cell in row " + IntToString(row + 1) +
                        u" is past the sheet's last column");
  auto readXF = [&] {
    const int32_t fileXF = reader.ReadUInt16();
    return xfMap ? xfMap->GetCellXF(fileXF) : fileXF;
  };
  const TCellReadContext context{sst_, record, loadNames_, repeatedFormulas_.get()};
  if (single) {
    const int32_t xf = readXF();
    const TCell cell = MendedErrorCode(row, single->ReadValue(context, reader, col, xf));
    PutLoadedCell(row, cell);
    lastFormula_ = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord() : nullptr;
    if (lastFormula_ != nullptr && !sharedFormulas_.IsEmpty()) ApplySharedFormula(*lastFormula_);
    if (lastFormula_ != nullptr && !lostSharedMasters_.empty()) LeaveOutLostSharedFormula(*lastFormula_);
    return true;
  }
  // (XF, value) pairs up to the last column's word, which the cells themselves give again.
  const int64_t count = reader.Remaining() >= 2 ? int64_t(reader.Remaining() - 2) / run->RunItemSize() : 0;
  if (col + count - 1 > MaxCol)
    RaiseFileValueError(u"the cells of row " + IntToString(row + 1) + u" from column " + IntToString(col + 1) +
                        u" run past the sheet's last column");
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
  // The cells of a row come one after another: the row of the last one is taken again while it is
  // still that row's (a row the list dropped or moved meanwhile is looked up anew).
  if (row != loadingRow_ || size_t(row) >= rows_.size() || rows_[size_t(row)].get() != loadingCells_) {
    loadingCells_ = &EnsureRow(row);
    loadingRow_ = row;
  }
  TCellRow& r = *loadingCells_;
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

void TCellList::SortKeepingLast(TCellVector& cells) {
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
  if (lastFormula_ != nullptr && !lastFormula_->Damage().empty()) return LoadSharedFormulaOfDamagedMaster(record);
  if (lastFormula_ == nullptr || !lastFormula_->PointsToMaster(row, col))
    RaiseFileValueError(u"a SHRFMLA record follows no formula that points to its first cell");
  std::unique_ptr<TSharedFormula> shared = TSharedFormula::Create(record.Data, loadNames_, row, col);
  if (shared == nullptr || record.Continue != nullptr) {
    // Kept as read with its master; its members keep their pointers to it.
    lastFormula_->AddFollowingRecord(record);
    return;
  }
  // The first SHRFMLA of a master cell stays.
  sharedFormulas_.Add(std::move(shared));
  ApplySharedFormula(*lastFormula_);
}

// The master FORMULA lost its tokens (cut short, or a token count past the record), so it no longer
// says which cell its shared formula is known by; the SHRFMLA's range holds the master's cell all the
// same. Excel writes the SHRFMLA after the formula whose cell the others point to: mostly the range's
// first cell, but also one further right or down that points at itself (G5 of E5:N6, I41 of I36:I41).
// The shared formula is known by the master's cell and by the range's first, and the other cells
// of the range take their formulas from it. A SHRFMLA that cannot be read either costs those cells
// their formulas: they keep their values, reported.
void TCellList::LoadSharedFormulaOfDamagedMaster(const TxBaseRecord& record) {
  const int32_t row = lastFormula_->Row(), col = lastFormula_->Col();
  // The range: first and last row (16 bits each), first and last column (8 bits each).
  if (record.Data.size() < 6 || row < GetUInt16At(record.Data, 0) || row > GetUInt16At(record.Data, 2) ||
      col < record.Data[4] || col > record.Data[5])
    RaiseFileValueError(u"a SHRFMLA record follows no formula that points to its first cell");
  const std::pair<int32_t, int32_t> masters[] = {{row, col}, {GetUInt16At(record.Data, 0), record.Data[4]}};
  for (const auto& [masterRow, masterCol] : masters) {
    std::unique_ptr<TSharedFormula> shared;
    if (record.Continue == nullptr) shared = TSharedFormula::Create(record.Data, loadNames_, masterRow, masterCol);
    if (shared == nullptr) lostSharedMasters_.emplace_back(masterRow, masterCol);
    else sharedFormulas_.Add(std::move(shared));
  }
}

void TCellList::LeaveOutLostSharedFormula(TFormulaRecord& formula) const {
  int32_t row = 0, col = 0;
  if (!formula.PointsToMaster(row, col) ||
      std::find(lostSharedMasters_.begin(), lostSharedMasters_.end(), std::make_pair(row, col)) ==
          lostSharedMasters_.end())
    return;
  formula.LeaveOutFormula(u"The shared formula it belongs to cannot be read, and the FORMULA record of its first "
                          u"cell R" + IntToString(row + 1) + u"C" + IntToString(col + 1) + u" is damaged");
}

void TCellList::ApplySharedFormula(TFormulaRecord& formula) const {
  int32_t row = 0, col = 0;
  if (!formula.PointsToMaster(row, col)) return;
  if (const TSharedFormula* shared = sharedFormulas_.TryGetFormula(row, col))
    formula.SetSharedTokens(shared->TokensAt(formula.Row(), formula.Col()));
}

void TCellList::BeginLoading(INameRecordList* names) {
  loading_ = true;
  loadNames_ = names;
  repeatedFormulas_ = std::make_unique<TRepeatedFormulas>();
}

void TCellList::ReserveRows(int32_t rows) {
  if (InVirtualMode()) return;  // no rows are kept
  rows_.reserve(size_t(std::clamp(rows, 0, MaxRow + 1)));
}

void TCellList::EndLoading() {
  sharedFormulas_.Clear();
  lostSharedMasters_.clear();
  repeatedFormulas_.reset();
  loading_ = false;
  loadNames_ = nullptr;
  std::sort(unsortedRows_.begin(), unsortedRows_.end());
  unsortedRows_.erase(std::unique(unsortedRows_.begin(), unsortedRows_.end()), unsortedRows_.end());
  for (int32_t row : unsortedRows_) SortKeepingLast(rows_[size_t(row)]->Cells);
  unsortedRows_.clear();
}

}  // namespace Vexilo
