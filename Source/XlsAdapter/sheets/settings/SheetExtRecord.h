#pragma once
// SHEETEXT (0x862): a sheet's tab colour and two flags. The colour is kept as a colour, so that one
// set through the workbook or read from Open XML is written both as a palette index and in full.

#include <cstdint>
#include <memory>

#include "Core/colors/ExcelColor.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

inline constexpr int32_t kSheetExtRecordId = 0x862;

class TSheetExtRecord : public TBaseRecord {
 public:
  TSheetExtRecord(int32_t id, const TBytes& data);
  static std::unique_ptr<TSheetExtRecord> CreateNew(const TExcelColor& color);

  int32_t Id = kSheetExtRecordId;
  TExcelColor TabColor;
  bool CondFmtCalc = true;
  bool NotPublished = false;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSheetExtRecord>(*this); }
  int32_t GetId() const override { return Id; }
  // Always the 40-byte form. XlsErr 4 for a colour of no kind the record knows.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return 44; }
  int64_t TotalSizeNoHeaders() const override { return 40; }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  const TExcelColor& GetTabColor() const { return TabColor; }
  void SetTabColor(const TExcelColor& color) { TabColor = color; }

 private:
  TSheetExtRecord() = default;
};

}  // namespace Vexilo
