/*
 * Copies small sheet settings from their records into the sheet's shared globals, and writes the
 * WSBOOL word back from there. Each LoadIntoSheet first looks up the settings host of the section,
 * stores its value if there is one, and then passes the record on to the base class. Writing needs
 * no record object, only the option set.
 */
#include "XlsAdapter/sheets/settings/WsBoolRecord.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/PrintOptionRecords.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {
// Runs store on the sheet's globals at once, before returning, so the callers' lambdas may capture
// by reference. A section without a settings host is skipped silently and the value is not stored.
template <class TStore>
void StoreInSheetGlobals(TBaseSection& sheet, TStore store) {
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) store(host->SheetGlobals());
}
}  // namespace

TWsBoolRecord::TWsBoolRecord(int32_t id, TBytes data) : TNotStorableRecord(id, std::move(data)) {
  // Has to precede the read below, which takes bytes 0 and 1. Body is tested because data has
  // already been moved from.
  if (Body.size() < 2) RaiseShortBody(u"WSBOOL", Body.size(), 2);
  Options = WsBoolOptionsFromWord(GetUInt16At(Body, 0));
}

void TWsBoolRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                  TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet)) {
    host->SheetGlobals().WsBoolOptions = Options;
    // Only a set dialog bit touches the columns; a clear one leaves both flags as they were.
    if (Options[static_cast<size_t>(TWsBoolOption::Dialog)]) {
      host->Columns().SetStandardWidthFlag(false);
      host->Columns().SetFixedDefault(false);
    }
  }
  // Runs with or without a host. It comes last because self, the owner of this record, is passed
  // by reference, and Options must be read before ownership can change.
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void WriteWsBoolRecord(IDataStream& stream, const TWsBoolOptions& options) {
  // The inverse of the constructor's decoding. The word and its 4-byte header make up the 6 bytes
  // of WsBoolRecordSize, so the two must change together.
  WriteWordRecord(stream, kWsBoolRecordId, WsBoolOptionsToWord(options));
}

void TPrintHeadersRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                        TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  StoreInSheetGlobals(sheet, [&](TSheetGlobals& globals) { globals.PrintHeaders = Value; });
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void TPrintGridLinesRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                          TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  StoreInSheetGlobals(sheet, [&](TSheetGlobals& globals) { globals.PrintGridLines = Value; });
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

void TGridSetRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                   TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  StoreInSheetGlobals(sheet, [&](TSheetGlobals& globals) { globals.GridSet = Value; });
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

}  // namespace Vexilo
