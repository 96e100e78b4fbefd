/*
 * Sends each page break record, as a sheet loads, to one of two owners: the custom view the load
 * state points to, or the sheet's globals when that pointer is null. Horizontal and vertical
 * breaks differ only in the list they join.
 */
#include "XlsAdapter/sheets/settings/Biff8PageBreakRecord.h"

#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/sheets/settings/CustomView.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

void TBiff8HPageBreakRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                           TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  // The choice rests on the load state at this moment, so the record's place among the sheet's
  // records decides its owner.
  LoadIntoHost<TBiff8HPageBreakRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
    (state.CustomView ? state.CustomView->HBreaks : host.SheetGlobals().HPageBreaks).AddRecord(*record);
  });
}

void TBiff8VPageBreakRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                           TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TBiff8VPageBreakRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
    (state.CustomView ? state.CustomView->VBreaks : host.SheetGlobals().VPageBreaks).AddRecord(*record);
  });
}

}  // namespace Vexilo
