#pragma once
// Field accessors over the body of an XF record (BIFF8: 20 bytes, BIFF5: 16 bytes). Offsets and bit
// positions only; what the fields mean is the XF record's business. Every access is bounds-checked:
// a body too short for a field is an error, never an over-read.

#include <cstdint>

#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class TXFDat {
 public:
  // Refers to the body; the body must outlive the accessor.
  explicit TXFDat(TBytes& data) : data_(data) {}

  uint16_t GetFont() const { return GetUInt16At(data_, 0); }
  void SetFont(uint16_t v) { PutUInt16At(data_, 0, v); }
  uint16_t GetFormat() const { return GetUInt16At(data_, 2); }
  void SetFormat(uint16_t v) { PutUInt16At(data_, 2, v); }
  uint16_t GetOptions() const { return GetUInt16At(data_, 4); }
  void SetOptions(uint16_t v) { PutUInt16At(data_, 4, v); }
  uint16_t GetAlignment() const { return GetUInt16At(data_, 6); }
  void SetAlignment(uint16_t v) { PutUInt16At(data_, 6, v); }
  uint16_t GetIndentWord() const { return GetUInt16At(data_, 8); }
  void SetIndentWord(uint16_t v) { PutUInt16At(data_, 8, v); }
  uint16_t GetBorderStyles() const { return GetUInt16At(data_, 10); }
  void SetBorderStyles(uint16_t v) { PutUInt16At(data_, 10, v); }
  void SetSideColors(uint16_t v) { PutUInt16At(data_, 12, v); }
  uint32_t GetColorsAndPattern() const { return GetUInt32At(data_, 14); }
  void SetColorsAndPattern(uint32_t v) { PutUInt32At(data_, 14, v); }
  uint16_t GetFill() const { return GetUInt16At(data_, 18); }
  void SetFill(uint16_t v) { PutUInt16At(data_, 18, v); }

  bool IsStyle() const { return GetOptions() & 0x0004; }
  int32_t GetParent() const { return GetOptions() >> 4; }
  int32_t GetHAlign() const { return Get3Bits(6, 0); }
  int32_t GetVAlign() const { return Get3Bits(6, 4); }
  int32_t GetDiagonalKind() const { return int32_t((GetUInt32At(data_, 12) >> 14) & 0x3); }
  int32_t GetFillPattern() const { return int32_t(GetColorsAndPattern() >> 26); }
  int32_t GetFillForeground() const { return Get7Bits(18, 0); }
  int32_t GetFillBackground() const { return Get7Bits(18, 7); }
  int32_t GetBiff5FillPattern() const { return GetUInt16At(data_, 10) & 0x3F; }
  int32_t GetBiff5FillForeground() const { return Get7Bits(8, 0); }
  int32_t GetBiff5FillBackground() const { return Get7Bits(8, 7); }

  // Generic bit readers: (offset, shift).
  int32_t GetNibble(int64_t offset, int shift) const;  // 4 bits of the byte at offset
  int32_t Get3Bits(int64_t offset, int shift) const { return (GetUInt16At(data_, offset) >> shift) & 0x7; }
  int32_t Get7Bits(int64_t offset, int shift) const { return (GetUInt16At(data_, offset) >> shift) & 0x7F; }
  int32_t GetNibble32(int64_t offset, int shift) const { return int32_t((GetUInt32At(data_, offset) >> shift) & 0xF); }
  int32_t Get7Bits32(int64_t offset, int shift) const { return int32_t((GetUInt32At(data_, offset) >> shift) & 0x7F); }

 private:
  TBytes& data_;
};

}  // namespace Vexilo
