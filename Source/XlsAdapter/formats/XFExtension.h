#pragma once
// XFEXT records (0x087D): the full colours, gradient, font scheme and indent beyond 15 that an XF
// body cannot hold. Read ones are applied only when the file's XFCRC matches its XF records; on
// saving they are made anew from the XFs.

#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class IColorContext;
class IDataStream;
class TBiff8XFMap;
class TFontRecordList;
class TSaveData;
class TXFRecord;
struct TExcelColor;
struct TFormatTables;

constexpr int32_t kXFExtRecordId = 0x087D;

class TXFExtRecord : public TxBaseRecord {
 public:
  TXFExtRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  int32_t XFIndex() const { return GetUInt16At(Data, 14); }
  int32_t PropCount() const { return GetUInt16At(Data, 18); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TXFExtRecord>(*this); }
  // Goes to the workbook loader, which applies it at the end of the globals when the XFCRC matches.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

// What the loader found: the XFCRC record's count and checksum, and its own count and checksum
// over the XF bodies it read.
struct TXFCRCCheck {
  bool HasRecord = false;
  int32_t RecordCount = 0;
  uint32_t RecordCrc = 0;
  int32_t ReadCount = 0;
  uint32_t ReadCrc = 0;
  bool Matches() const { return HasRecord && RecordCount == ReadCount && RecordCrc == ReadCrc; }
};

// Applies the records through the map when the checksum matches (and there is a record); returns
// whether they were applied. Property sizes are checked against the bytes that are there.
bool ApplyXFExtRecords(const std::vector<std::unique_ptr<TXFExtRecord>>& records, const TXFCRCCheck& check,
                       const TBiff8XFMap& map, TFormatTables& tables, IColorContext* workbook);
// One record to one XF (positions in the tables' lists are kept by the caller).
void ApplyXFExt(TXFRecord& xf, const TXFExtRecord& ext, TFormatTables& tables, IColorContext* workbook);

// A colour an extension property holds in full: an RGB or theme colour.
bool IsFullColor(const TExcelColor& color);
// An extension property of a full colour (its type, the size of 20 bytes, the colour and its tint).
void AppendColorProperty(TBytes& bytes, int32_t type, const TExcelColor& color);

bool NeedsXFExt(const TXFRecord& xf, const TFormatTables& tables);
// The XFEXT body size, 0 when none is needed.
int32_t XFExtSize(const TXFRecord& xf, const TFormatTables& tables, int32_t& propCount);
void WriteXFExt(const TXFRecord& xf, int32_t fileIndex, IDataStream& stream, const TFormatTables& tables);
// The XFCRC record (count, checksum), then the XFEXT records of style and cell XFs at their file
// positions (after SaveXFRecords filled the save data).
void WriteXFExtRecords(IDataStream& stream, const TSaveData& saveData, const TFormatTables& tables, uint32_t crc);
int64_t XFExtRecordsTotalSize(const TFormatTables& tables);

}  // namespace Vexilo
