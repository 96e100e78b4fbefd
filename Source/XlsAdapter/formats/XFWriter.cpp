#include "XlsAdapter/formats/XFWriter.h"

#include <algorithm>
#include <string>

#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

constexpr int32_t kMaxXFs = 4000;
constexpr int32_t kOutlineStyleCount = 14;

// Written where the workbook has no such outline style: font 0, format 0, locked style XF, parent
// 0xFFF, every part but the font differing, no borders, no fill, fill colours 64 and 65.
constexpr uint8_t kDefaultOutlineXF[kXFBodySize] = {0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF4,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};

void WriteBody(IDataStream& stream, std::span<const uint8_t> body, uint32_t& crc) {
  stream.WriteHeader(kXFRecordId, kXFBodySize);
  stream.WriteMem(body, kXFBodySize);
  UpdateXFCRC(body, crc);
}

// The style XF written at outline position i (1..14), or -1 for the default body: the workbook has
// no such style, or its style XF is not a style XF after 0 (style XF 0 is written at position 0 and
// keeps it; an outline style on it is written pointing there).
int32_t OutlineStyleXF(int32_t i, const TFormatTables& t) {
  const int32_t s = t.Styles.FindStyleXF(OutlineStyleName(i));
  return s > 0 && s < t.StyleXFs.Count() ? s : -1;
}

}  // namespace

int32_t CheckXFCount(int32_t n) {
  if (n < 0 || n > kMaxXFs) RaiseXlsError(XlsErr::TooManyCellFormats);
  return n;
}

void ClampXFIndex(int32_t& xf) { xf = std::clamp(xf, 0, kMaxXFs); }

std::u16string OutlineStyleName(int32_t i) {
  return std::u16string(i % 2 == 1 ? u"RowLevel_" : u"ColLevel_") + char16_t(u'1' + (i - 1) / 2);
}

uint32_t SaveXFRecords(IDataStream& stream, TSaveData& saveData, const TFormatTables& t) {
  CheckXFCount(t.StyleXFs.Count() + t.CellXFs.Count());
  uint32_t crc = 0;
  IColorContext* workbook = saveData.Workbook;
  bool anyXFExt = false;
  const auto write = [&](const TXFRecord& xf, const std::vector<int32_t>* parents) {
    const bool hasXFExt = NeedsXFExt(xf, t);
    anyXFExt = anyXFExt || hasXFExt;
    // Only cell XFs announce their XFEXT in the body.
    WriteBody(stream, xf.GetBiff8Body(workbook, t.Borders, t.Fills, parents, hasXFExt && !xf.IsStyle()), crc);
  };
  write(*t.StyleXFs.GetItem(0), nullptr);
  saveData.StyleXFPositions.assign(size_t(t.StyleXFs.Count()), 0);
  saveData.ExtraStyleXFs = 0;
  for (int32_t i = 1; i <= kOutlineStyleCount; ++i) {
    const int32_t s = OutlineStyleXF(i, t);
    if (s >= 0) {
      if (saveData.StyleXFPositions[size_t(s)] != 0) RaiseXlsError(XlsErr::ErrorReadingRecords);
      saveData.StyleXFPositions[size_t(s)] = i;
      write(*t.StyleXFs.GetItem(s), nullptr);
    } else {
      ++saveData.ExtraStyleXFs;
      WriteBody(stream, kDefaultOutlineXF, crc);
    }
  }
  write(*t.CellXFs.GetItem(0), &saveData.StyleXFPositions);
  int32_t next = 15;
  for (int32_t s = 1; s < t.StyleXFs.Count(); ++s) {
    if (saveData.StyleXFPositions[size_t(s)] != 0) continue;
    saveData.StyleXFPositions[size_t(s)] = ++next;
    write(*t.StyleXFs.GetItem(s), nullptr);
  }
  for (int32_t c = 1; c < t.CellXFs.Count(); ++c) write(*t.CellXFs.GetItem(c), &saveData.StyleXFPositions);
  if (anyXFExt) WriteXFExtRecords(stream, saveData, t, crc);
  return crc;
}

int64_t XFRecordsTotalSize(const TFormatTables& t) {
  int64_t size = t.StyleXFs.RecordsTotalSize() + t.CellXFs.RecordsTotalSize();
  for (int32_t i = 1; i <= kOutlineStyleCount; ++i) {
    if (OutlineStyleXF(i, t) < 0) size += kXFBodySize + 4;
  }
  return size + XFExtRecordsTotalSize(t);
}

}  // namespace Vexilo
