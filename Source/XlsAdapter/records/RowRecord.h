#pragma once
// The ROW record of one row: height, options, the row's own format and the marks the autofit uses.
// It is written by the cell list through SaveRowRecord, in its block of 32 rows.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/ByteHelpers.h"
#include "XlsAdapter/records/BaseRecord.h"

namespace Vexilo {

class ICellXFMap;

class TRowRecord final : public TBaseRowColRecord {
 public:
  static constexpr int32_t MaxHeight = 8192;

  TRowRecord() = default;
  // A BIFF8 body of 16 bytes (a shorter body is XlsErr 14). The 12-bit XF index goes through the
  // map when the row is formatted.
  static std::unique_ptr<TRowRecord> CreateFromData(const TBytes& body, const ICellXFMap* xfMap);
  static std::unique_ptr<TRowRecord> CreateBlank(int32_t height);

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TRowRecord>(*this); }
  int32_t GetId() const override { return 0x0208; }
  // ROW records are written by SaveRowRecord only: VxlErr 0 here.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSizeNoHeaders() const override { return 16; }
  int32_t GetPxlId() const override { return 8; }
  // The Pocket Excel ROW record of the given row; nothing for a row beyond Pocket Excel's 16384.
  using TBaseRecord::SaveToPxl;
  void SaveToPxl(TPxlStream& stream, int32_t row, TPxlSaveData* saveData) const;

  bool IsAutoHeight() const { return !(Options & 0x40); }
  void SetManualHeight() { Options |= 0x40; }
  void SetAutoHeight() { Options &= uint8_t(~0x40); }
  bool IsHidden() const { return Options & 0x20; }
  void SetHidden(bool value) { Options = value ? (Options | 0x20) : (Options & uint8_t(~0x20)); }
  bool IsCollapsed() const { return Options & 0x10; }
  bool IsFormatted() const { return Options & 0x80; }
  int32_t GetXF() const { return IsFormatted() ? XF : 0; }
  void SetXF(int32_t xf) {
    XF = xf;
    Options |= 0x80;
  }
  int32_t GetOutlineLevel() const { return Options & 7; }
  void SetOutlineLevel(int32_t level) { Options = uint8_t((Options & ~7) | (level & 7)); }
  int32_t GetHeight() const { return Height; }
  void SetHeight(int32_t height) { Height = uint16_t(std::clamp(height, 0, MaxHeight)); }
  // Whether the row needs its record besides default height and the given hidden state.
  bool DiffersFrom(int32_t height, bool hidden) const {
    return (Options & ~0x20) != 0 || IsHidden() != hidden || Height != height;
  }

  void SaveRowRecord(IDataStream& stream, const ICellXFMap* xfMap, int32_t row, int32_t firstCol,
                     int32_t limitCol) const;

  uint8_t Options = 0;
  int32_t XF = 0;
  uint32_t ExtraFlags = 0;  // bit 1 thick top, bit 2 thick bottom, bit 4 phonetic, bits 8 and 16 autofit
  uint16_t Height = 255;
  uint16_t Reserved = 0;
  // Unknown child elements of the Open XML row, written back as they were; copies are deep.
  std::vector<std::u16string> FutureStorage;
};

}  // namespace Vexilo
