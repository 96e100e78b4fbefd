#pragma once
// PLS (0x4D): the printer driver's settings, kept with their CONTINUE records and written back as read.

#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kPlsRecordId = 0x4D;

class TPlsRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPlsRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
