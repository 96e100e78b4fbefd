#pragma once
// MERGEDCELLS as read: it turns itself into a merged-cell record of the sheet it is loaded into and
// is freed; it is never kept as a record.

#include "XlsAdapter/records/RangeRecord.h"

namespace Vexilo {

class TCellMergingRecord final : public TRangeRecord {
 public:
  using TRangeRecord::TRangeRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCellMergingRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
