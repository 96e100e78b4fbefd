#include "XlsAdapter/sheets/ChartSheet.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {

// WINDOW2, SCL, PLV, PANE and SELECTION: read by their classes into the sheet's window.
bool IsWindowRecord(int32_t id) { return id == 0x023E || id == 0x00A0 || id == 0x088B || id == 0x0041 || id == 0x001D; }

}  // namespace

std::unique_ptr<TSheet> TVxlChart::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TVxlChart>(workbook);
}

void TVxlChart::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  TSheetLoadState state;
  TRCX rcx;
  bool windowRead = false;
  int32_t level = 1;
  while (level > 0) {
    const int32_t id = loader.Header.Id();
    if (level == 1 && IsWindowRecord(id)) {
      std::unique_ptr<TBaseRecord> record = loader.LoadRecordEx(&rcx, false);
      if (record) record->LoadIntoSheet(record, *this, &rcx, loader, state);
      windowRead = true;
      continue;
    }
    std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
    if (!record) continue;
    if (record->Id == kBOFRecordId) ++level;
    else if (record->Id == kEOFRecordId && --level == 0) break;  // the section's own EOF
    if (level == 1 && record->Id == kCodeNameRecordId) CodeName = std::move(record);
    else (windowRead ? OtherRecords : ChartRecords).Add(std::move(record));
  }
  if (bof) SetBOF(std::move(bof));
  InitNewSheet();
}

void TVxlChart::InitNewSheet() {
  if (!BOF()) SetBOF(TBOFRecord::CreateForSheet(int32_t(SheetType())));
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  Window().EnsureWindow2(true);
}

int64_t TVxlChart::WriteRecords(IDataStream* stream, TSaveData& save) const {
  int64_t size = ChartRecords.TotalSize();
  if (stream) ChartRecords.SaveToStream(*stream, &save, 0);
  size += Window().TotalSize(&save, false);
  if (stream) Window().SaveToStream(*stream, &save, false);
  if (CodeName) {
    size += CodeName->TotalSize();
    if (stream) CodeName->SaveToStream(*stream, &save, 0);
  }
  size += OtherRecords.TotalSize();
  if (stream) OtherRecords.SaveToStream(*stream, &save, 0);
  return size;
}

void TVxlChart::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TSaveData own;
  TSaveData& save = saveData ? *saveData : own;
  BOF()->SaveToStream(stream, &save, 0);
  WriteRecords(&stream, save);
  EOF_()->SaveToStream(stream, &save, 0);
}

int64_t TVxlChart::TotalSize(TEncryptionData*, bool) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TSaveData save;
  return BOF()->TotalSize() + WriteRecords(nullptr, save) + EOF_()->TotalSize();
}

void TVxlChart::CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const {
  static_cast<TVxlChart&>(copy).ChartRecords.CopyFrom(&ChartRecords, info);
}

}  // namespace Vexilo
