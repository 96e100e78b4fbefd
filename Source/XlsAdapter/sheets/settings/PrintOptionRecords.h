/*
 * Gives three one-flag sheet records a class each over TBoolRecord, which reads the flag, so that
 * virtual dispatch alone decides where a flag goes. A record is built from its id and body, and
 * LoadIntoSheet then passes the flag on.
 */
#pragma once
// PRINTHEADERS (0x2A), PRINTGRIDLINES (0x2B) and GRIDSET (0x82): one flag each, stored in the sheet's
// setting holder, which writes the three records again.

#include <memory>

#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

namespace Vexilo {

inline constexpr int32_t kPrintHeadersRecordId = 0x2A;
inline constexpr int32_t kPrintGridLinesRecordId = 0x2B;
inline constexpr int32_t kGridSetRecordId = 0x82;

// The class adds no state; it exists for its own LoadIntoSheet, since the flag itself does not
// tell which setting it belongs to.
class TPrintHeadersRecord : public TBoolRecord {
 public:
  using TBoolRecord::TBoolRecord;
  // The copy has the concrete class, so it still loads into the same setting.
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPrintHeadersRecord>(*this); }
  // The owning pointer comes by reference, which lets the override give up the record during the
  // call.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TPrintGridLinesRecord : public TBoolRecord {
 public:
  using TBoolRecord::TBoolRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPrintGridLinesRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TGridSetRecord : public TBoolRecord {
 public:
  using TBoolRecord::TBoolRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TGridSetRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
