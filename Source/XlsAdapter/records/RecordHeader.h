#pragma once
// The 4-byte header in front of every BIFF8 record: the 16-bit id and the 16-bit body length.

#include <array>
#include <cstdint>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

// A body longer than this cannot come from a valid file (8224 bytes plus the slack some writers use).
constexpr int32_t kMaxRecordDataSize = 8233;

struct TRecordHeader {
  std::array<uint8_t, 4> Bytes{};

  uint16_t Id() const { return GetUInt16At(Bytes, 0); }
  // The length word; a length above 8233 raises XlsErr 4.
  int32_t GetSize() const;
  void SetId(uint16_t id) { PutUInt16At(Bytes, 0, id); }
  void SetSize(uint16_t size) { PutUInt16At(Bytes, 2, size); }
};

}  // namespace Vexilo
