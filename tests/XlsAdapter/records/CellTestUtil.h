#pragma once
// Helpers of the cell storage tests: records of a written stream read back.

#include <memory>
#include <vector>

#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo::testing {

// Every record of the bytes, CONTINUE records attached to the record before them.
inline std::vector<std::unique_ptr<TxBaseRecord>> ReadRecords(const std::vector<uint8_t>& bytes) {
  std::vector<std::unique_ptr<TxBaseRecord>> records;
  TRecordStreamLoader loader(bytes, true);
  loader.ReadHeader();
  while (!loader.Eof()) {
    std::unique_ptr<TBaseRecord> r = loader.LoadRecord(false);
    records.emplace_back(static_cast<TxBaseRecord*>(r.release()));
  }
  return records;
}

}  // namespace Vexilo::testing
