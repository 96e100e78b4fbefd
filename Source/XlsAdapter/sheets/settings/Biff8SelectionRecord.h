#pragma once
// SELECTION (0x1D) as read: the pane (8 bits), the active cell (row 16, column 16), the index of the
// active range (16), the range count n (16) and n ranges of first row, last row (16 each), first
// column, last column (8 each). The record is merged into the selection of its sheet or custom view.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kSelectionRecordId = 0x1D;

class TBiff8SelectionRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBiff8SelectionRecord>(*this); }
  // Into the selection of the custom view being read, else into the sheet window's; then freed.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  int32_t GetPane() const;
  int32_t GetActiveRow() const;
  int32_t GetActiveCol() const;
  int32_t GetActiveRangeIndex() const;
  // The ranges as stored (0-based; the last row and column are not widened). A count larger than
  // the body holds is the end-of-data error.
  std::vector<TXlsCellRange> GetRanges() const;
};

}  // namespace Vexilo
