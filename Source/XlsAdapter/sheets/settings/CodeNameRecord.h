#pragma once
// CODENAME (0x01BA) of the workbook or of a sheet: the name as a BIFF8 string with a 16-bit count.

#include <memory>
#include <string>
#include <string_view>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kCodeNameRecordId = 0x01BA;

// The name a CODENAME record holds; empty for nil.
std::u16string ReadCodeName(const TBaseRecord* record);

class TCodeNameRecord : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = kCodeNameRecordId;
  using TxBaseRecord::TxBaseRecord;
  // A new CODENAME record; nil for an empty name.
  static std::unique_ptr<TCodeNameRecord> CreateNew(std::u16string_view name);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCodeNameRecord>(*this); }
  std::u16string GetCodeName() const { return ReadCodeName(this); }
  // A CODENAME whose name cannot be read is left out where it is read, reported: the workbook or
  // sheet goes without a code name, as one that never had it.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader& loader) override;

 private:
  // True (and reported) when the name cannot be read.
  bool IsDamaged(int64_t offset) const;
};

}  // namespace Vexilo
