#pragma once
// SYNC (0x97): the top-left cell of a sheet whose scrolling is synchronised with other sheets.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

inline constexpr int32_t kSyncRecordId = 0x97;

class TSyncRecord : public TBaseRecord {
 public:
  TSyncRecord(int32_t id, const TBytes& data);
  TSyncRecord(int32_t row, int32_t col) : SyncRow(row), SyncCol(col) {}

  int32_t SyncRow = 0;
  int32_t SyncCol = 0;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSyncRecord>(*this); }
  int32_t GetId() const override { return kSyncRecordId; }
  // XlsErr 49 / 50 for a cell beyond the file's limits.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return 8; }
  int64_t TotalSizeNoHeaders() const override { return 4; }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
