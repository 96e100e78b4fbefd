#pragma once
// The checksum over the XF record bodies of a binary file that the XFCRC record carries: readers
// trust the XFEXT records only when it matches.

#include <cstdint>
#include <span>

namespace Vexilo {

constexpr int32_t kXFCRCRecordId = 0x087C;

// Entry i of the 256-entry table (16 bits wide).
uint32_t XFCRCTableEntry(int32_t i);
// Runs the checksum over the bytes (one XF body).
void UpdateXFCRC(std::span<const uint8_t> bytes, uint32_t& crc);

}  // namespace Vexilo
