#pragma once
// DEFAULTROWHEIGHT (0x225): an option word (0x0001 the height differs from the default font's,
// 0x0002 rows are hidden by default) and the height in twips.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kDefaultRowHeightRecordId = 0x225;

class TDefaultRowHeightRecord : public TxBaseRecord {
 public:
  // XlsErr 4 for a body shorter than 4 bytes.
  TDefaultRowHeightRecord(int32_t id, TBytes data);
  // Options 0, height 255.
  static std::unique_ptr<TDefaultRowHeightRecord> CreateNew();

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDefaultRowHeightRecord>(*this); }
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  int32_t GetFlags() const { return GetUInt16At(Data, 0); }
  void SetFlags(int32_t flags) { PutUInt16At(Data, 0, static_cast<uint16_t>(flags)); }
  int32_t GetHeight() const { return GetUInt16At(Data, 2); }
  void SetHeight(int32_t height) { PutUInt16At(Data, 2, static_cast<uint16_t>(height)); }
};

}  // namespace Vexilo
