/*
 * Reads and edits the page layout fields directly in the raw record bytes, so bytes it does not
 * interpret survive a save. Getters accept a short body, while setters first grow it to full size.
 * Loading moves the record into the sheet window's Plv.
 */
#include "XlsAdapter/sheets/settings/PlvRecord.h"

#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {
constexpr size_t kPlvSize = 16;
}

std::unique_ptr<TPlvRecord> TPlvRecord::CreateNew() {
  TBytes data(kPlvSize, 0);
  // The body repeats the record id, low byte first: 0x8B, then 0x08.
  data[0] = static_cast<uint8_t>(kPlvRecordId);
  data[1] = static_cast<uint8_t>(kPlvRecordId >> 8);
  data[14] = 0x02;
  return std::make_unique<TPlvRecord>(kPlvRecordId, std::move(data));
}

// The zoom takes bytes 12 and 13, so at least 14 bytes are needed.
int32_t TPlvRecord::GetZoom() const { return Data.size() >= 14 ? GetUInt16At(Data, 12) : 0; }

bool TPlvRecord::Flag(uint8_t bit, bool whenMissing) const {
  if (Data.size() < 15) return whenMissing;
  return (Data[14] & bit) != 0;
}

void TPlvRecord::EnsureSize() {
  if (Data.size() < kPlvSize) Data.resize(kPlvSize, 0);
}

void TPlvRecord::SetZoom(int32_t zoom) {
  EnsureSize();
  PutUInt16At(Data, 12, static_cast<uint16_t>(zoom));
}

void TPlvRecord::SetFlag(uint8_t bit, bool value) {
  EnsureSize();
  // Only the given bit changes: clearing 0x02 in 0x03 leaves 0x01.
  Data[14] = value ? (Data[14] | bit) : (Data[14] & ~bit);
}

void TPlvRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                               TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TPlvRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.Window().Plv = std::move(record);
  });
}

}  // namespace Vexilo
