#pragma once
// The body of a CONTINUE (0x003C) record, or of a same-id continuation, attached to the record
// before it. Its own Continue holds the next piece, so a long record is a chain.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kContinueRecordId = 0x003C;
// CONTINUEFRT12: the continuation of a future record, its piece after a 12-byte header of its own.
constexpr int32_t kContinueFrt12RecordId = 0x087F;

class TContinueRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TContinueRecord>(*this); }
};

}  // namespace Vexilo
