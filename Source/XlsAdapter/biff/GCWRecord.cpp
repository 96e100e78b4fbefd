/*
 * Hands the flag bytes of an Excel 95 column-width record to the column list of the sheet being
 * loaded.
 */
#include "XlsAdapter/biff/GCWRecord.h"

#include <span>

#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {
constexpr size_t kGCWBodySize = 34;
constexpr size_t kFlagsAt = 2;
}  // namespace

void TGCWRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>&, TBaseSection& sheet, TRCX*, TBaseRecordLoader&,
                               TSheetLoadState&) {
  // The exact size makes the fixed span below valid: 2 bytes of count and 32 of flags end at byte
  // 34.
  if (Data.size() != kGCWBodySize) return;
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet))
    host->Columns().SetStandardWidthRuns(std::span<const uint8_t, 32>(Data.data() + kFlagsAt, 32));
}

void TGCWRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>&, TBaseSection&, TWorkbookLoader&) {}

}  // namespace Vexilo
