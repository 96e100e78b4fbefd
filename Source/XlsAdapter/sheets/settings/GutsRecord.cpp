/*
 * Keeps the outline gutter sizes in the record's raw bytes, derives them from the highest outline
 * level, and on loading moves the record into the sheet's globals.
 */
#include "XlsAdapter/sheets/settings/GutsRecord.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

TGutsRecord::TGutsRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  if (Data.size() < 8) RaiseShortBody(u"GUTS", Data.size(), 8);
}

std::unique_ptr<TGutsRecord> TGutsRecord::CreateNew() {
  auto record = std::make_unique<TGutsRecord>(kGutsRecordId, TBytes(8, 0));
  // The zeros are no real sizes yet, so a new record asks to be computed before it is written.
  record->NeedsRecalc = true;
  return record;
}

// Level 3 gives a gutter of 12 * 4 + 17 = 65 and 4 levels; level 7 gives 113 and 8, and higher
// levels get the same. Below 1 both are 0.
void TGutsRecord::SetLevel(int64_t gutterOffset, int64_t levelOffset, int32_t maxLevel) {
  int32_t gutter = 0, levels = 0;
  if (maxLevel > 7) {
    gutter = 113;
    levels = 8;
  } else if (maxLevel >= 1) {
    gutter = 12 * (maxLevel + 1) + 17;
    levels = maxLevel + 1;
  }
  PutUInt16At(Data, gutterOffset, static_cast<uint16_t>(gutter));
  PutUInt16At(Data, levelOffset, static_cast<uint16_t>(levels));
}

void TGutsRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TGutsRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.SheetGlobals().Guts = std::move(record);
  });
}

}  // namespace Vexilo
