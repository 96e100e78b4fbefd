/*
 * Keeps the selection of each window pane and turns it into SELECTION records or a single PXL
 * record. Records read from a file are merged into their pane by AddRecord, while Select replaces
 * a pane's selection. Panes are created on first use, so an empty slot means that nothing was
 * selected there. On saving, IsPaneSaved chooses the panes from the window's state, and the size
 * and the output both rely on that choice.
 */
#include "XlsAdapter/sheets/settings/SheetSelection.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"

namespace Vexilo {

namespace {

constexpr uint8_t kDumpLeavesOutSelections = 0x02;

// Without save data the selections are written.
bool LeavesOutSelections(const TSaveData* saveData) {
  return saveData && (saveData->DumpFlags & kDumpLeavesOutSelections) != 0;
}

// Rounds up: 1367 ranges give 1 record, 1368 give 2734 / 1367 = 2.
int32_t ChunkCount(size_t ranges) {
  return static_cast<int32_t>((ranges + kMaxRangesPerSelectionRecord - 1) / kMaxRangesPerSelectionRecord);
}

// The engine's last row or column stands for "to the end"; any other value must fit the file.
void WriteLastRow(IDataStream& stream, int32_t row) { stream.WriteRow(row == MaxRowIndex() ? 65535 : row); }
void WriteLastColByte(IDataStream& stream, int32_t col) { stream.WriteColByte(col == MaxColumnIndex() ? 255 : col); }

}  // namespace

void TPaneSelection::SetSelection(std::vector<TXlsCellRange> ranges, int32_t activeRow, int32_t activeRangeIndex,
                                  int32_t activeCol) {
  // An empty list leaves the earlier selection in place; it does not clear it.
  if (ranges.empty()) return;
  ActiveRow = activeRow >= 0 ? activeRow : ranges[0].Top;
  ActiveCol = activeCol >= 0 ? activeCol : ranges[0].Left;
  ActiveRangeIndex = activeRangeIndex;
  // Moved last, because the defaults above still read ranges[0].
  Ranges = std::move(ranges);
}

// A long selection arrives as several records that repeat the active cell and index, so those are
// overwritten while the ranges add up. The index therefore counts through the whole joined list,
// not through one record's part.
void TPaneSelection::AddRecord(const TBiff8SelectionRecord& record) {
  const std::vector<TXlsCellRange> ranges = record.GetRanges();
  ActiveRow = record.GetActiveRow();
  ActiveCol = record.GetActiveCol();
  ActiveRangeIndex = record.GetActiveRangeIndex();
  Ranges.insert(Ranges.end(), ranges.begin(), ranges.end());
  // A damaged file's active cell past the sheet's last column moves to the selection's first cell
  // (A1 without ranges): no sheet holds that cell, and a package cannot name it.
  if (ActiveCol > MaxColumnIndex()) {
    // Built before the two fields are overwritten, so that the report names the cell as stored,
    // counted from 1.
    const std::u16string stored = u"R" + IntToString(ActiveRow + 1) + u"C" + IntToString(ActiveCol + 1);
    ActiveRow = Ranges.empty() ? 0 : Ranges.front().Top;
    ActiveCol = Ranges.empty() ? 0 : Ranges.front().Left;
    ReportValueMended(u"The active cell " + stored + u" lies past the sheet's last column and was moved to the selection's first cell.",
                      stored);
  }
}

void TPaneSelection::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t pane) const {
  if (Ranges.empty() || LeavesOutSelections(saveData)) return;
  for (size_t first = 0; first < Ranges.size(); first += kMaxRangesPerSelectionRecord) {
    const size_t count = std::min<size_t>(kMaxRangesPerSelectionRecord, Ranges.size() - first);
    // Nine bytes stand before the ranges (pane 1, row 2, column 2, index 2, count 2), and each
    // range takes six: two rows of 2 bytes and two columns of 1.
    stream.WriteHeader(kSelectionRecordId, static_cast<uint16_t>(9 + 6 * count));
    const uint8_t paneByte = static_cast<uint8_t>(pane);
    stream.Write(&paneByte, 1);
    stream.WriteRow(ActiveRow);
    stream.WriteCol(ActiveCol);
    stream.Write16(static_cast<uint16_t>(ActiveRangeIndex));
    stream.Write16(static_cast<uint16_t>(count));
    for (size_t i = first; i < first + count; ++i) {
      const TXlsCellRange& range = Ranges[i];
      stream.WriteRow(range.Top);
      WriteLastRow(stream, range.Bottom);
      stream.WriteColByte(range.Left);
      WriteLastColByte(stream, range.Right);
    }
  }
}

// The 13 is the 4-byte record header plus the nine fixed bytes. For 1368 ranges this gives 2 * 13
// + 1368 * 6 = 8234, the same as records of 4 + 8211 and 4 + 15 bytes. It must follow any change
// to SaveToStream.
int64_t TPaneSelection::TotalSize(const TSaveData* saveData) const {
  if (Ranges.empty() || LeavesOutSelections(saveData)) return 0;
  return int64_t(ChunkCount(Ranges.size())) * 13 + int64_t(Ranges.size()) * 6;
}

void TPaneSelection::SaveToPxl(TPxlStream& stream) const {
  // An active cell beyond row index 16383 or column index 255 cannot be named here, so the whole
  // record is omitted.
  if (ActiveRow > 16383 || ActiveCol > 255) return;
  // The active cell alone stands in when there are no ranges or the first one does not fit;
  // further ranges are not written.
  TXlsCellRange range = TXlsCellRange::Create(ActiveRow, ActiveCol, ActiveRow, ActiveCol);
  if (!Ranges.empty()) {
    const TXlsCellRange& first = Ranges[0];
    const bool fits = first.Left >= 0 && first.Left <= first.Right && first.Right <= 255 && first.Top >= 0 &&
                      first.Top <= first.Bottom && first.Bottom <= 16383;
    if (fits) range = first;
  }
  stream.WriteByte(0x1D);
  stream.WriteWord(static_cast<uint16_t>(range.Top));
  stream.WriteByte(static_cast<uint8_t>(range.Left));
  stream.WriteWord(static_cast<uint16_t>(range.Bottom));
  stream.WriteByte(static_cast<uint8_t>(range.Right));
  stream.WriteWord(static_cast<uint16_t>(ActiveRow));
  stream.WriteByte(static_cast<uint8_t>(ActiveCol));
}

TSheetSelection::TSheetSelection(const TSheetSelection& other) { *this = other; }

TSheetSelection& TSheetSelection::operator=(const TSheetSelection& other) {
  if (this == &other) return *this;
  // Each pane is cloned, so the two objects share nothing, and a pane missing in the source is
  // cleared here.
  for (size_t i = 0; i < panes_.size(); ++i) panes_[i] = other.panes_[i] ? other.panes_[i]->Clone() : nullptr;
  return *this;
}

void TSheetSelection::Select(int32_t pane, std::vector<TXlsCellRange> ranges, int32_t activeRangeIndex,
                             int32_t activeCol, int32_t activeRow) {
  // Tested before the pane is made: otherwise an empty call would leave a pane behind, and
  // GetActiveCell would answer A1 instead of a default address.
  if (pane < 0 || pane > 3 || ranges.empty()) return;
  if (!panes_[pane]) panes_[pane] = std::make_unique<TPaneSelection>();
  // SetSelection takes the row first and the column last, unlike this method. All three are
  // int32_t, so a mix-up would compile.
  panes_[pane]->SetSelection(std::move(ranges), activeRow, activeRangeIndex, activeCol);
}

std::vector<TXlsCellRange> TSheetSelection::GetSelection(int32_t pane) const {
  const TPaneSelection* selection = Pane(pane);
  return selection ? selection->Ranges : std::vector<TXlsCellRange>();
}

TCellAddress TSheetSelection::GetActiveCell(int32_t pane) const {
  const TPaneSelection* selection = Pane(pane);
  return selection ? selection->GetActiveCell() : TCellAddress();
}

int32_t TSheetSelection::GetActiveRangeIndex(int32_t pane) const {
  const TPaneSelection* selection = Pane(pane);
  return selection ? selection->ActiveRangeIndex : 0;
}

void TSheetSelection::AddRecord(const TBiff8SelectionRecord& record) {
  const int32_t pane = record.GetPane();
  if (pane < 0 || pane > 3) return;
  if (!panes_[pane]) panes_[pane] = std::make_unique<TPaneSelection>();
  panes_[pane]->AddRecord(record);
}

// True only for a pane that exists, which lets SaveToStream and TotalSize dereference it without a
// test of their own.
bool TSheetSelection::IsPaneSaved(int32_t pane, const TWindow* window) const {
  if (!Pane(pane) || !window) return false;
  const bool frozen = window->Window2 && window->Window2->GetFrozen();
  const TPaneRecord* split = window->Pane.get();
  if (!frozen) return split ? split->PaneExists(pane) : pane == 3;
  // With frozen panes the PANE record's default active pane decides; a selection held for another
  // pane stays in memory but is not written.
  return split && split->DefaultActivePane() == pane;
}

namespace {
constexpr int32_t kPaneWriteOrder[] = {3, 1, 2, 0};
}

void TSheetSelection::SaveToStream(IDataStream& stream, TSaveData* saveData, const TWindow* window) const {
  for (int32_t pane : kPaneWriteOrder)
    if (IsPaneSaved(pane, window)) panes_[pane]->SaveToStream(stream, saveData, pane);
}

int64_t TSheetSelection::TotalSize(const TSaveData* saveData, const TWindow* window) const {
  int64_t size = 0;
  for (int32_t pane : kPaneWriteOrder)
    if (IsPaneSaved(pane, window)) size += panes_[pane]->TotalSize(saveData);
  return size;
}

// Only the upper-left pane is written, whatever the window's splits.
void TSheetSelection::SaveToPxl(TPxlStream& stream) const {
  if (panes_[3]) panes_[3]->SaveToPxl(stream);
}

// Call this once per change of state. A second call in the same direction finds the source pane
// empty and so clears the selection just moved.
void TSheetSelection::MovePanes(bool panesAppear) {
  const int32_t from = panesAppear ? 3 : 0;
  const int32_t to = panesAppear ? 0 : 3;
  // Taken out before the loop resets every pane; the selections of the other three are lost.
  std::unique_ptr<TPaneSelection> moved = std::move(panes_[from]);
  for (auto& pane : panes_) pane.reset();
  panes_[to] = std::move(moved);
}

}  // namespace Vexilo
