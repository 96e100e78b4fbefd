#pragma once
// SCL (0xA0): the zoom of a sheet's normal view as a fraction numerator / denominator.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kSCLRecordId = 0xA0;

class TSCLRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TSCLRecord> CreateWithZoom(int32_t percent);

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSCLRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  // Percent, rounded half to even; 100 when the denominator is 0 (or the body is too short).
  int32_t GetZoom() const;
  // The percent limited to 10..400, over 100.
  void SetZoom(int32_t percent);
};

}  // namespace Vexilo
