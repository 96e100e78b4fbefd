#pragma once
// The 4-byte header in front of every BIFF8 record: the 16-bit id and the 16-bit body length.

#include <array>
#include <cstdint>

namespace Vexilo {

// A body longer than this cannot come from a valid file (8224 bytes plus the slack some writers use).
constexpr int32_t kMaxRecordDataSize = 8233;

struct TRecordHeader {
  std::array<uint8_t, 4> Bytes{};

  uint16_t Id() const { return static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8)); }
  // The length word; a length above 8233 raises XlsErr 4.
  int32_t GetSize() const;
  void SetId(uint16_t id) {
    Bytes[0] = static_cast<uint8_t>(id);
    Bytes[1] = static_cast<uint8_t>(id >> 8);
  }
  void SetSize(uint16_t size) {
    Bytes[2] = static_cast<uint8_t>(size);
    Bytes[3] = static_cast<uint8_t>(size >> 8);
  }
};

}  // namespace Vexilo
