#pragma once
// HORIZONTALPAGEBREAKS (0x1B) and VERTICALPAGEBREAKS (0x1A) as read: a count and 6-byte entries of
// position, first and last extent. Each record's breaks join the list of the custom view being read,
// or else the sheet's; the record itself is freed.

#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TBiff8HPageBreakRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBiff8HPageBreakRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TBiff8VPageBreakRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBiff8VPageBreakRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
