#include "XlsAdapter/records/EOFRecord.h"

#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {

namespace {
std::unique_ptr<TEOFRecord> TakeEOF(std::unique_ptr<TBaseRecord>& self) {
  return std::unique_ptr<TEOFRecord>(static_cast<TEOFRecord*>(self.release()));
}
}  // namespace

void TEOFRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const { stream.WriteByte(10); }

void TEOFRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*, TBaseRecordLoader&,
                               TSheetLoadState& loadState) {
  sheet.SetEOF(TakeEOF(self));
  loadState.Finished = true;
}

void TEOFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  globals.SetEOF(TakeEOF(self));
}

}  // namespace Vexilo
