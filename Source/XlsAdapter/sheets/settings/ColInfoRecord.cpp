/*
 * Turns the column records of a sheet stream into settings of the sheet's column list. Each
 * LoadIntoSheet finds the settings host of the section and passes its values to host.Columns():
 * COLINFO as a whole record, the two width records as a single number. The width records then go
 * on to the base class, whether or not the section has a host.
 */
#include "XlsAdapter/sheets/settings/ColInfoRecord.h"

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {
constexpr size_t kColInfoMinSize = 10;  // the reserved word at 10 is not read
}

TColInfoRecord::TColInfoRecord(int32_t id, TBytes data, const TBiff8XFMap* xfMap)
    : TxBaseRecord(id, std::move(data)), xfMap_(xfMap) {
  // The last field read is Options, in bytes 8 and 9, so ten bytes cover every accessor of the
  // class.
  if (Data.size() < kColInfoMinSize) RaiseShortBody(u"COLINFO", Data.size(), kColInfoMinSize);
}

// Without a map the index stored in the file is returned as it is. The record does not own the
// map, and a clone shares the pointer, so the map must outlive both.
int32_t TColInfoRecord::XF() const { return xfMap_ ? xfMap_->GetCellXF(GetUInt16At(Data, 6)) : GetUInt16At(Data, 6); }

void TColInfoRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                   TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TColInfoRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.Columns().AddFromRecord(*record);
  });
}

// A default of more than 255 characters is a damaged file's: it is read as 255, the widest there is.
void TDefColWidthRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                       TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  int32_t chars = Value;
  // With the limit of 255, a stored 300 is reported and becomes 255, while 255 itself passes
  // without a report. The report comes before the assignment because its text needs the number
  // from the file.
  if (chars > MaxDefaultColumnChars()) {
    ReportValueMended(u"A default column width of " + IntToString(chars) + u" characters was read as " +
                          IntToString(MaxDefaultColumnChars()) + u".",
                      IntToString(chars));
    chars = MaxDefaultColumnChars();
  }
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) host->Columns().SetDefaultWidthChars(chars);
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void TStandardWidthRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                         TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) host->Columns().SetStandardWidth(Value);
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

}  // namespace Vexilo
