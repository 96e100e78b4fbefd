#pragma once
// The selected cells of the four panes of a sheet window or custom view. A pane's selection is a
// list of ranges, the index of the range with the active cell and the active cell (all 0-based).
// Panes: 0 lower right, 1 upper right, 2 lower left, 3 upper left.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/cells/CellAddress.h"
#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

class IDataStream;
class TBiff8SelectionRecord;
class TPxlStream;
class TSaveData;
class TWindow;

// Most ranges one SELECTION record holds: a longer selection is written as several records.
inline constexpr int32_t kMaxRangesPerSelectionRecord = 1367;

class TPaneSelection {
 public:
  int32_t ActiveRow = 0;
  int32_t ActiveCol = 0;
  int32_t ActiveRangeIndex = 0;
  std::vector<TXlsCellRange> Ranges;

  std::unique_ptr<TPaneSelection> Clone() const { return std::make_unique<TPaneSelection>(*this); }
  // Nothing for no ranges; a negative active row or column is the first range's top-left corner.
  void SetSelection(std::vector<TXlsCellRange> ranges, int32_t activeRow, int32_t activeRangeIndex,
                    int32_t activeCol);
  // The active cell and index of the record; its ranges are appended.
  void AddRecord(const TBiff8SelectionRecord& record);
  const std::vector<TXlsCellRange>& GetRanges() const { return Ranges; }
  TCellAddress GetActiveCell() const { return TCellAddress::Create(ActiveRow + 1, ActiveCol + 1); }
  int32_t GetActiveRangeIndex() const { return ActiveRangeIndex; }

  // SELECTION records of at most 1367 ranges each; nothing without ranges or when the save leaves
  // selections out. XlsErr 49 / 50 for cells beyond the file's limits.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t pane) const;
  int64_t TotalSize(const TSaveData* saveData) const;
  void SaveToPxl(TPxlStream& stream) const;
};

class TSheetSelection {
 public:
  TSheetSelection() = default;
  TSheetSelection(const TSheetSelection& other);
  TSheetSelection& operator=(const TSheetSelection& other);  // deep, as the copy

  std::unique_ptr<TSheetSelection> Clone() const { return std::make_unique<TSheetSelection>(*this); }
  TPaneSelection* Pane(int32_t pane) const { return pane >= 0 && pane < 4 ? panes_[pane].get() : nullptr; }

  void Select(int32_t pane, std::vector<TXlsCellRange> ranges, int32_t activeRangeIndex, int32_t activeCol,
              int32_t activeRow);
  std::vector<TXlsCellRange> GetSelection(int32_t pane) const;
  TCellAddress GetActiveCell(int32_t pane) const;
  int32_t GetActiveRangeIndex(int32_t pane) const;
  // A record read from a file, merged into its pane; a pane outside 0..3 drops it.
  void AddRecord(const TBiff8SelectionRecord& record);

  // Which panes a window writes: without frozen panes those its splits make (only pane 3 without a
  // PANE record); with frozen panes only the active one (none without a PANE record).
  bool IsPaneSaved(int32_t pane, const TWindow* window) const;
  // Panes 3, 1, 2, 0. A custom view passes no window and writes nothing.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TWindow* window) const;
  int64_t TotalSize(const TSaveData* saveData, const TWindow* window) const;
  void SaveToPxl(TPxlStream& stream) const;
  // Panes appear (frozen): the upper-left selection becomes the lower-right one; they disappear: back.
  void MovePanes(bool panesAppear);

 private:
  std::array<std::unique_ptr<TPaneSelection>, 4> panes_;
};

}  // namespace Vexilo
