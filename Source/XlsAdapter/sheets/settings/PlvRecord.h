#pragma once
// PLV (0x88B): the page layout view of a sheet, kept as read. After the 12-byte header of future
// records: the page layout zoom (16 bits at 12) and a flag byte at 14 (bit 0 page layout view, bit 1
// ruler shown, bit 2 white space hidden). A body too short for a field reads as that field's default.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kPlvRecordId = 0x88B;

class TPlvRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  // A 16-byte body of the defaults: zoom 0 (automatic), normal view, ruler shown, white space shown.
  static std::unique_ptr<TPlvRecord> CreateNew();

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPlvRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  int32_t GetZoom() const;
  bool GetPageLayoutView() const { return Flag(0x01, false); }
  bool GetRulerVisible() const { return Flag(0x02, true); }
  bool GetWhiteSpaceVisible() const { return !Flag(0x04, false); }
  void SetZoom(int32_t zoom);
  void SetPageLayoutView(bool value) { SetFlag(0x01, value); }
  void SetRulerVisible(bool value) { SetFlag(0x02, value); }
  void SetWhiteSpaceVisible(bool value) { SetFlag(0x04, !value); }

 private:
  bool Flag(uint8_t bit, bool whenMissing) const;
  void SetFlag(uint8_t bit, bool value);
  void EnsureSize();
};

}  // namespace Vexilo
