#pragma once
// WSBOOL (0x81): the eleven sheet options of the setting holder, read from one option word. A
// dialog sheet's columns use neither the standard width nor a fixed default width.

#include <memory>

#include "XlsAdapter/sheets/settings/NotStorableRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"

namespace Vexilo {

inline constexpr int32_t kWsBoolRecordId = 0x81;

class TWsBoolRecord : public TNotStorableRecord {
 public:
  // A range error for a body shorter than 2 bytes.
  TWsBoolRecord(int32_t id, TBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWsBoolRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  TWsBoolOptions Options;
};

inline constexpr int64_t WsBoolRecordSize = 6;
void WriteWsBoolRecord(IDataStream& stream, const TWsBoolOptions& options);

}  // namespace Vexilo
