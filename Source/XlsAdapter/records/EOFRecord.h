#pragma once
// EOF (0x000A): the end of a section. No data.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kEOFRecordId = 0x000A;

class TEOFRecord final : public TxBaseRecord {
 public:
  TEOFRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  static std::unique_ptr<TEOFRecord> CreateNew() { return std::make_unique<TEOFRecord>(kEOFRecordId, TBytes{}); }

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TEOFRecord>(*this); }
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  // Becomes the sheet's EOF and finishes the sheet's record loop.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

}  // namespace Vexilo
