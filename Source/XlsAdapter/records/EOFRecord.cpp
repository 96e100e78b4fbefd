/*
 * Closes a section on loading: the record hands itself to the sheet or the workbook globals as
 * their EOF, and for a sheet also marks the load as finished. In PXL it is the single byte 10.
 */
#include "XlsAdapter/records/EOFRecord.h"

#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {

void TEOFRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const { stream.WriteByte(10); }

void TEOFRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*, TBaseRecordLoader&,
                               TSheetLoadState& loadState) {
  sheet.SetEOF(TakeRecord<TEOFRecord>(self));
  loadState.Finished = true;
}

void TEOFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  globals.SetEOF(TakeRecord<TEOFRecord>(self));
}

}  // namespace Vexilo
