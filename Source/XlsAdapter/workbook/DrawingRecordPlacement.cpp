// The drawing-group records place themselves in the workbook globals' drawing groups, which read on
// through the loader; the record objects are freed once their bytes are in the tree.

#include "XlsAdapter/drawing/DrawingRecords.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/workbook/WorkbookLoader.h"

namespace Vexilo {

namespace {
// Shared by both group records; the member pointer group picks which drawing group of the globals
// is filled. The callers pass *this as record, so self must keep owning it until LoadFromStream
// returns.
void LoadIntoGroup(std::unique_ptr<TBaseRecord>& self, TxBaseRecord& record, TBaseSection& section,
                   TWorkbookLoader& workbookLoader, TDrawingGroup TWorkbookGlobals::*group) {
  TWorkbookGlobals* globals = TWorkbookGlobals::Of(section);
  if (!globals) {
    // Ownership passes to the section here, so a record outside the workbook globals is kept
    // rather than freed. self is empty afterwards.
    section.KeepOtherRecord(std::move(self));
    return;
  }
  (globals->*group).LoadFromStream(workbookLoader.Loader, record);
}
}  // namespace

void TDrawingGroupRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                                           TWorkbookLoader& workbookLoader) {
  LoadIntoGroup(self, *this, globals, workbookLoader, &TWorkbookGlobals::DrawingGroup);
}

void TDrawingRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*,
                                   TBaseRecordLoader& loader, TSheetLoadState&) {
  // The last argument is the only difference from the header-image record, which passes true.
  sheet.LoadDrawingRecord(self, loader, false);
}

void THeaderImageGroupRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*,
                                            TBaseRecordLoader& loader, TSheetLoadState&) {
  sheet.LoadDrawingRecord(self, loader, true);
}

void THeaderImageGroupRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                                               TWorkbookLoader& workbookLoader) {
  // In the globals the same record type fills HeaderImageGroup, separate from the DrawingGroup
  // that TDrawingGroupRecord fills.
  LoadIntoGroup(self, *this, globals, workbookLoader, &TWorkbookGlobals::HeaderImageGroup);
}

}  // namespace Vexilo
