/*
 * Runs a 32-bit checksum over bytes through a table built at compile time; crc carries the state
 * from one call to the next, so the order of the bodies changes the result.
 */
#include "XlsAdapter/formats/XFChecksum.h"

#include <array>

namespace Vexilo {

namespace {

constexpr std::array<uint32_t, 256> BuildTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i << 24;
    // Entry 1 shifts seven times to 0x80000000, and the eighth step gives 0xAF.
    for (int bit = 0; bit < 8; ++bit) v = (v & 0x80000000u) ? (v << 1) ^ 0xAF : v << 1;
    table[i] = v & 0xFFFF;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = BuildTable();

}  // namespace

uint32_t XFCRCTableEntry(int32_t i) { return kTable.at(size_t(i)); }

void UpdateXFCRC(std::span<const uint8_t> bytes, uint32_t& crc) {
  for (const uint8_t b : bytes) crc = (crc << 8) ^ kTable[((crc >> 24) ^ b) & 0xFF];
}

}  // namespace Vexilo
