#pragma once
// The record through which the loaders hand range-based records (MERGEDCELLS, CONDFMT, DV) to the
// sheet.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TRangeRecord : public TxBaseRecord {
 public:
  TRangeRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TRangeRecord>(*this); }
};

}  // namespace Vexilo
