#pragma once
// CODENAME (0x01BA) of the workbook or of a sheet: the name as a BIFF8 string with a 16-bit count.

#include <memory>
#include <string>
#include <string_view>

namespace Vexilo {

class TBaseRecord;

constexpr int32_t kCodeNameRecordId = 0x01BA;

// The name a CODENAME record holds; empty for nil.
std::u16string ReadCodeName(const TBaseRecord* record);
// A new CODENAME record; nil for an empty name.
std::unique_ptr<TBaseRecord> CreateCodeNameRecord(std::u16string_view name);

}  // namespace Vexilo
