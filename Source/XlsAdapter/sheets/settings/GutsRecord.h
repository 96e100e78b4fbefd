#pragma once
// GUTS (0x80): the width of the outline gutters and the number of outline levels of rows (words at
// 0 and 4) and columns (at 2 and 6). NeedsRecalc marks a record to be recomputed from the rows and
// columns before it is written.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kGutsRecordId = 0x80;

class TGutsRecord : public TxBaseRecord {
 public:
  // XlsErr 4 for a body shorter than 8 bytes.
  TGutsRecord(int32_t id, TBytes data);
  static std::unique_ptr<TGutsRecord> CreateNew();

  bool NeedsRecalc = false;

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TGutsRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  int32_t GetRowLevel() const { return GetUInt16At(Data, 4); }
  int32_t GetColLevel() const { return GetUInt16At(Data, 6); }
  // The highest outline level in use gives the gutter width and the level count.
  void SetRowLevel(int32_t maxLevel) { SetLevel(0, 4, maxLevel); }
  void SetColLevel(int32_t maxLevel) { SetLevel(2, 6, maxLevel); }

 private:
  void SetLevel(int64_t gutterOffset, int64_t levelOffset, int32_t maxLevel);
};

}  // namespace Vexilo
