#pragma once
// The one table from record id to record class. Ids without an entry become plain raw records
// (TxBaseRecord), which are written back exactly as they were read.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class TBaseRecord;
class TBiff8XFMap;

// The record of the id built from its body. XF and STYLE records translate file XF indexes through
// the map of the load; without a map that can read XF bodies, XF records stay raw records.
std::unique_ptr<TBaseRecord> CreateRecordFromData(int32_t id, TBytes data, const TBiff8XFMap* xfMap = nullptr);

}  // namespace Vexilo
