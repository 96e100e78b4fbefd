#pragma once
// The one table from record id to record class. Ids without an entry become plain raw records
// (TxBaseRecord), which are written back exactly as they were read.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class TBaseRecord;

std::unique_ptr<TBaseRecord> CreateRecordFromData(int32_t id, TBytes data);

}  // namespace Vexilo
