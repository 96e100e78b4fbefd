#pragma once
// Small helpers shared by the record tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"
#include "Core/errors/XlsErrors.h"
#include "support/CoreErrorCode.h"

namespace Vexilo::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Written(const TBaseRecord& record) {
  MemOle2 stream;
  record.SaveToStream(stream, nullptr, 0);
  return stream.GetBytes();
}

// Appends a record (header and body) to a record stream.
inline void AppendRecord(Bytes& stream, uint16_t id, const Bytes& body) {
  stream.insert(stream.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(body.size()), uint8_t(body.size() >> 8)});
  stream.insert(stream.end(), body.begin(), body.end());
}

// A written record stream split into its records' ids and bodies.
inline std::vector<std::pair<int32_t, Bytes>> SplitRecords(const Bytes& written) {
  std::vector<std::pair<int32_t, Bytes>> records;
  for (size_t p = 0; p + 4 <= written.size();) {
    const size_t size = size_t(written[p + 2] | written[p + 3] << 8);
    const size_t end = std::min(written.size(), p + 4 + size);
    records.emplace_back(written[p] | written[p + 1] << 8, Bytes(written.begin() + int64_t(p + 4), written.begin() + int64_t(end)));
    p = end;
  }
  return records;
}

// A section that records where its records went.
class TTestSection : public TBaseSection {
 public:
  TMiscRecordList Others;
  void LoadFromStream(TBaseRecordLoader&, std::unique_ptr<TBOFRecord>) override {}
  void SaveToStream(IDataStream&, TSaveData*) const override {}
  void SaveRangeToStream(IDataStream&, TSaveData*, const TXlsCellRange&, int32_t) const override {}
  void SaveToPxl(TPxlStream&, TPxlSaveData*) const override {}
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override { Others.Add(std::move(record)); }
};

}  // namespace Vexilo::testing
