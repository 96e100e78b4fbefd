#pragma once
// XFCRC (0x087C) as read: the number of XF records and the checksum over their bodies that the
// file's XFEXT records were written against. It only informs the load and is never kept: a save
// writes a new one from the XFs it writes.

#include <cstdint>
#include <memory>
#include <span>

#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/records/BaseRecord.h"

namespace Vexilo {

class TXFCRCRecord : public TBaseRecord {
 public:
  // Count from the 16 bits at 14, the checksum from the 32 bits at 16; a short body is a range error.
  TXFCRCRecord(int32_t id, std::span<const uint8_t> body);

  uint32_t Crc = 0;
  int32_t Count = 0;

  // Leaves count and checksum with the workbook loader; the record itself is dropped.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TXFCRCRecord>(*this); }
  int32_t GetId() const override { return -1; }
  // Never copied, written or measured: internal error.
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
};

}  // namespace Vexilo
