/*
 * Keeps a sheet's zoom as two 16-bit words, numerator at 0 and denominator at 2, and converts it
 * to and from a percentage.
 */
#include "XlsAdapter/sheets/settings/SCLRecord.h"

#include <algorithm>
#include <cmath>

#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

std::unique_ptr<TSCLRecord> TSCLRecord::CreateWithZoom(int32_t percent) {
  auto record = std::make_unique<TSCLRecord>(kSCLRecordId, TBytes(4, 0));
  record->SetZoom(percent);
  return record;
}

int32_t TSCLRecord::GetZoom() const {
  // Guards the division below as well as the reads.
  if (Data.size() < 4 || GetUInt16At(Data, 2) == 0) return 100;
  // 3 / 4 gives 75, and 1 / 8 is 12.5, which becomes 12. A loaded fraction is not limited: 1 / 20
  // gives 5.
  return static_cast<int32_t>(std::nearbyint(GetUInt16At(Data, 0) * 100.0 / GetUInt16At(Data, 2)));  // the default mode rounds halves to even
}

void TSCLRecord::SetZoom(int32_t percent) {
  if (Data.size() < 4) Data.resize(4, 0);
  // 5 is stored as 10 / 100 and 1000 as 400 / 100.
  PutUInt16At(Data, 0, static_cast<uint16_t>(std::clamp(percent, 10, 400)));
  PutUInt16At(Data, 2, static_cast<uint16_t>(100));
}

void TSCLRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                               TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TSCLRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.Window().Scl = std::move(record);
  });
}

}  // namespace Vexilo
