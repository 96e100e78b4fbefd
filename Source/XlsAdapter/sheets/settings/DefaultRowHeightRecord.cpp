/*
 * Keeps a sheet's default row height as the record's raw bytes, read and changed in place at
 * offsets 0 and 2. The constructor's length check is what lets those accessors go without their
 * own. Loading caps the height, then moves the record into the sheet's globals, where a later
 * record takes the place of an earlier one.
 */
#include "XlsAdapter/sheets/settings/DefaultRowHeightRecord.h"

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

TDefaultRowHeightRecord::TDefaultRowHeightRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  if (Data.size() < 4) RaiseShortBody(u"DEFAULTROWHEIGHT", Data.size(), 4);
}

std::unique_ptr<TDefaultRowHeightRecord> TDefaultRowHeightRecord::CreateNew() {
  // The height is stored low byte first: 0xFF, 0 is 255 twips, or 12.75 points.
  return std::make_unique<TDefaultRowHeightRecord>(kDefaultRowHeightRecordId, TBytes{0, 0, 0xFF, 0});
}

void TDefaultRowHeightRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  stream.WriteByte(0x25);
  // Of the options only the hidden-rows bit is written, moved down to 0 or 1: flags 0x0003 give 1,
  // flags 0x0001 give 0.
  stream.WriteWord(static_cast<uint16_t>((GetFlags() & 0x0002) >> 1));
  stream.WriteBytes(Data, 2, 2);
}

void TDefaultRowHeightRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                            TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TDefaultRowHeightRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    // A default taller than a row can be is a damaged file's: it is read as the tallest row.
    if (const int32_t height = record->GetHeight(); height > MaxRowHeight()) {
      ReportValueMended(u"A default row height of " + IntToString(height) + u" twips was read as " +
                            IntToString(MaxRowHeight()) + u".",
                        IntToString(height));
      record->SetHeight(MaxRowHeight());
    }
    host.SheetGlobals().DefaultRowHeight = std::move(record);
  });
}

}  // namespace Vexilo
