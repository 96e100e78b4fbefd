#pragma once
// BOOKEXT (0x863): six workbook flags after the 12-byte future-record header and the record size:
// bits 1 and 2 of the word at 16 (hide the pivot field list, filter privacy), bits 0 and 1 of byte 20
// (prompted solutions, show ink annotation), bits 1 and 2 of byte 21 (publish items, show pivot chart
// filter). A flag beyond the end of a shorter body reads as false and is not written.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kBookExtRecordId = 0x863;

class TBookExtRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TBookExtRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBookExtRecord>(*this); }

  bool HidePivotFieldList() const { return Flag(16, 0x02); }
  void SetHidePivotFieldList(bool value) { SetFlag(16, 0x02, value); }
  bool FilterPrivacy() const { return Flag(16, 0x04); }
  void SetFilterPrivacy(bool value) { SetFlag(16, 0x04, value); }
  bool PromptedSolutions() const { return Flag(20, 0x01); }
  void SetPromptedSolutions(bool value) { SetFlag(20, 0x01, value); }
  bool ShowInkAnnotation() const { return Flag(20, 0x02); }
  void SetShowInkAnnotation(bool value) { SetFlag(20, 0x02, value); }
  bool PublishItems() const { return Flag(21, 0x02); }
  void SetPublishItems(bool value) { SetFlag(21, 0x02, value); }
  bool ShowPivotChartFilter() const { return Flag(21, 0x04); }
  void SetShowPivotChartFilter(bool value) { SetFlag(21, 0x04, value); }

 private:
  bool Flag(size_t offset, uint8_t bit) const { return offset < Data.size() && (Data[offset] & bit); }
  void SetFlag(size_t offset, uint8_t bit, bool value) {
    if (offset >= Data.size()) return;
    Data[offset] = value ? (Data[offset] | bit) : (Data[offset] & ~bit);
  }
};

}  // namespace Vexilo
