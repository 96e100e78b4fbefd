/*
 * Carries a sheet through load and save as a flat list of raw records. Loading fills OtherRecords
 * up to the matching EOF and then supplies a BOF or EOF where none is present. Saving and sizing
 * both take the BOF plus that list, so they have to stay in step, and both raise an error without
 * a BOF.
 */
#include "XlsAdapter/sheets/UnsupportedSheet.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/SaveData.h"

namespace Vexilo {

std::unique_ptr<TSheet> TVxlUnsupportedSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TVxlUnsupportedSheet>(workbook);
}

void TVxlUnsupportedSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // Starts at 1 for the sheet's own BOF, which arrives separately. One nested sub-stream takes the
  // level through 2, 1, 0; the record is stored after counting, so the closing EOF is kept too.
  int32_t level = 1;
  while (level > 0) {
    std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
    if (!record) continue;
    if (record->Id == kBOFRecordId) ++level;
    else if (record->Id == kEOFRecordId) --level;
    OtherRecords.Add(std::move(record));
  }
  if (bof) SetBOF(std::move(bof));
  InitNewSheet();
}

void TVxlUnsupportedSheet::InitNewSheet() {
  if (!BOF()) SetBOF(TBOFRecord::CreateForSheet(int32_t(SheetType())));
  // The EOF that closes the sheet is one of its records; the section's own is never written.
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  // A loaded list already ends in its EOF and gets no second one.
  if (OtherRecords.Count() == 0 || OtherRecords[OtherRecords.Count() - 1]->GetId() != kEOFRecordId)
    OtherRecords.Add(TEOFRecord::CreateNew());
}

void TVxlUnsupportedSheet::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (!BOF()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TSaveData own;
  TSaveData& save = saveData ? *saveData : own;
  BOF()->SaveToStream(stream, &save, 0);
  OtherRecords.SaveToStream(stream, &save, 0);
}

int64_t TVxlUnsupportedSheet::SaveSize(TEncryptionData*, bool, const TSaveData&) const {
  if (!BOF()) RaiseXlsError(XlsErr::SectionNotLoaded);
  return BOF()->TotalSize() + OtherRecords.TotalSize();
}

}  // namespace Vexilo
