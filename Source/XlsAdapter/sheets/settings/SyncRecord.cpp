/*
 * Turns the body of a SYNC record into a row and a column and writes them back in the same order,
 * row first. On loading, the record hands itself over to the sheet's globals.
 */
#include "XlsAdapter/sheets/settings/SyncRecord.h"

#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

TSyncRecord::TSyncRecord(int32_t, const TBytes& data) {
  TRecordReader body(data);
  SyncRow = body.ReadUInt16();
  SyncCol = body.ReadUInt16();
}

void TSyncRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  // The length 4 covers the two 16-bit fields and must agree with TotalSizeNoHeaders; TotalSize
  // reports 8 because it adds the 4-byte header.
  stream.WriteHeader(kSyncRecordId, 4);
  stream.WriteRow(SyncRow);
  stream.WriteCol(SyncCol);
}

void TSyncRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TSyncRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.SheetGlobals().Sync = std::move(record);
  });
}

}  // namespace Vexilo
