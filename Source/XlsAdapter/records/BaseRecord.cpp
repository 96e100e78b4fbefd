/*
 * Supplies what a record does when its class overrides nothing: it stays out of Pocket Excel
 * files, moves itself into the section's other records when loaded, and refuses continuations.
 */
#include "XlsAdapter/records/BaseRecord.h"

#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

void TBaseRecord::SaveToPxl(TPxlStream&, TPxlSaveData*) const {}

void TBaseRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*,
                                TBaseRecordLoader&, TSheetLoadState&) {
  sheet.KeepOtherRecord(std::move(self));
}

void TBaseRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  globals.KeepOtherRecord(std::move(self));
}

void TBaseRecord::AddContinue(std::unique_ptr<TContinueRecord>) {
  RaiseFileValueError(u"a CONTINUE record follows a record that takes none");
}

// Records that compare equal keep their file order, because the record list sorts with a stable
// sort.
int TBaseRecord::CompareTo(const TBaseRecord&) const { return 0; }

// The null test lets lists with emptied slots be copied slot by slot.
std::unique_ptr<TBaseRecord> TBaseRecord::CopyTo(const TBaseRecord* record, const TSheetInfo* sheetInfo) {
  return record ? record->DoCopyTo(sheetInfo) : nullptr;
}

std::unique_ptr<TBaseRecord> TBaseRowColRecord::DoCopyTo(const TSheetInfo*) const { return Clone(); }

}  // namespace Vexilo
