#pragma once
// INTERFACEHDR (0x00E1): its body (the code page of the user interface) stays in clear in encrypted
// files, as the BOF's does, so it is written with the raw operations.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kInterfaceHdrRecordId = 0x00E1;

class TInterfaceHdrRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TInterfaceHdrRecord>(*this); }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
};

}  // namespace Vexilo
