#pragma once
// Excel 95's column-width flags (GCW, 0xAB): a byte count (32), then one bit per column 0..255 (bit
// c % 8 of byte c / 8) for the columns that show the sheet's standard width. Excel 95 column runs
// count as widths set by the user when loaded; loaded into a sheet, this record makes the runs
// that start at a flagged column standard again. It is never kept.

#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kGCWRecordId = 0x00AB;

class TGCWRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TGCWRecord>(*this); }

  // Clears "set by the user" of the sheet's runs loaded so far whose first column is flagged; a
  // body of any length but 34 changes nothing. Then freed.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

}  // namespace Vexilo
