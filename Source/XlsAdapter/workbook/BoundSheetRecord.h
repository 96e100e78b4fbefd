#pragma once
// BOUNDSHEET (0x0085): one sheet of the workbook. Body: the stream offset of the sheet's BOF (4
// bytes), visibility (bits 0-1: 0 visible, 1 hidden, 2 very hidden; other bits kept), sheet type
// (0 worksheet or dialog sheet, 1 macro sheet, 2 chart, 6 VBA module) and the name as a BIFF8
// string with a 1-byte count. Visibility and type together are the option word.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kBoundSheetRecordId = 0x0085;

// The interface's sheet visibility (0 hidden, 1 very hidden, 2 visible).
enum class TXlsSheetVisible : int32_t { Hidden = 0, VeryHidden = 1, Visible = 2 };

class TBoundSheetRecord final : public TxBaseRecord {
 public:
  // XlsErr 4 for a body too short for the offset and options; the name is read at once.
  TBoundSheetRecord(int32_t id, TBytes data);
  // A name of 256 or more characters is XlsErr 15.
  static std::unique_ptr<TBoundSheetRecord> CreateNew(uint16_t optionFlags, std::u16string_view name,
                                                      uint32_t streamOffset);
  static std::unique_ptr<TBoundSheetRecord> CreateWithRelId(uint16_t optionFlags, std::u16string relationshipId,
                                                            std::u16string_view name);

  std::u16string RelationshipId;  // the sheet's part in an Open XML package; empty from BIFF8

  uint32_t GetStreamOffset() const { return GetUInt32At(Data, 0); }
  void SetStreamOffset(uint32_t offset) { PutUInt32At(Data, 0, offset); }
  uint16_t GetOptionFlags() const { return GetUInt16At(Data, 4); }
  uint8_t GetVisibilityByte() const { return Data[4]; }
  void SetVisibilityByte(uint8_t value) { Data[4] = value; }
  uint8_t GetSheetType() const { return Data[5]; }
  void SetSheetType(uint8_t value) { Data[5] = value; }
  TXlsSheetVisible GetSheetVisible() const;
  void SetSheetVisible(TXlsSheetVisible value);
  const std::u16string& GetSheetName() const { return name_; }
  // Rebuilds the body: the first 6 bytes, then the new name (XlsErr 15 when too long).
  void SetSheetName(std::u16string_view name);

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBoundSheetRecord>(*this); }
  // The offset goes out unencrypted, as encrypted files require; the rest through the stream.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return DataSize() + 4; }
  int64_t TotalSizeNoHeaders() const override { return DataSize(); }
  // Worksheets only: 0x85, 0, the name.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  std::u16string name_;
};

class TBoundSheetRecordList : public TBaseRecordList<TBoundSheetRecord> {};

}  // namespace Vexilo
