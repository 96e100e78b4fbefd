#pragma once
// CLRTCLIENT (0x105C): the chart colours of the workbook, kept as read and written back unchanged.
// Loaded into the workbook it sits beside the palette; in a sheet it stays with the sheet's other
// records.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kClrtClientRecordId = 0x105C;

class TClrtClientRecord : public TxBaseRecord {
 public:
  TClrtClientRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TClrtClientRecord>(*this); }
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

}  // namespace Vexilo
