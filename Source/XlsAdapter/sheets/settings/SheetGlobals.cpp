/*
 * Holds the sheet-wide settings between loading and saving: translates the WSBOOL word to and from
 * an array of options, copies the holder for another sheet, and writes and sizes its records.
 * ApplyGuts has to run before TotalSize and SaveToStream, which are const and take GUTS as they
 * find it. The protected ranges are copied here but are not part of the written or counted
 * records.
 */
#include "XlsAdapter/sheets/settings/SheetGlobals.h"

#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/PrintOptionRecords.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/WsBoolRecord.h"

namespace Vexilo {

namespace {

// The WSBOOL bit of each option, in the holder's order.
constexpr int kWsBoolBits[11] = {0, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15};
constexpr size_t kDisplayGuts = static_cast<size_t>(TWsBoolOption::DisplayGuts);

// Copies through the base class and casts back without a check, so CopyTo must return the class it
// was given. Ownership passes from one pointer to the other in a single statement.
template <class T>
std::unique_ptr<T> CopySheetGlobalsRecord(const std::unique_ptr<T>& record, const TSheetInfo* sheetInfo) {
  std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(record.get(), sheetInfo);
  return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

}  // namespace

// Bits outside the table are dropped, so a word does not always survive a round trip: 0x0800 reads
// as DisplayGuts alone and is written back as 0x0400.
TWsBoolOptions WsBoolOptionsFromWord(uint16_t word) {
  TWsBoolOptions options{};
  for (size_t i = 0; i < options.size(); ++i) options[i] = (word >> kWsBoolBits[i]) & 1;
  options[kDisplayGuts] = (word & 0x0C00) != 0;
  return options;
}

uint16_t WsBoolOptionsToWord(const TWsBoolOptions& options) {
  uint16_t word = 0;
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i]) word |= static_cast<uint16_t>(1u << kWsBoolBits[i]);
  return word;
}

// 0x04C1 sets bits 0, 6, 7 and 10, which the table maps to ShowAutoBreaks, RowSumsBelow,
// ColSumsRight and DisplayGuts.
TSheetGlobals::TSheetGlobals() : WsBoolOptions(WsBoolOptionsFromWord(0x04C1)) {}

void TSheetGlobals::EnsureRecords() {
  if (!Guts) Guts = TGutsRecord::CreateNew();
  if (!DefaultRowHeight) DefaultRowHeight = TDefaultRowHeightRecord::CreateNew();
}

std::unique_ptr<TSheetGlobals> TSheetGlobals::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TSheetGlobals>();
  copy->PrintHeaders = PrintHeaders;
  copy->PrintGridLines = PrintGridLines;
  copy->GridSet = GridSet;
  copy->Guts = CopySheetGlobalsRecord(Guts, sheetInfo);
  copy->DefaultRowHeight = CopySheetGlobalsRecord(DefaultRowHeight, sheetInfo);
  copy->WsBoolOptions = WsBoolOptions;
  copy->Sync = CopySheetGlobalsRecord(Sync, sheetInfo);
  copy->Lpr = CopySheetGlobalsRecord(Lpr, sheetInfo);
  copy->HPageBreaks.CopyFrom(&HPageBreaks);
  copy->VPageBreaks.CopyFrom(&VPageBreaks);
  // Dereferenced without a test: the holder must own a list at all times, even an empty one, as
  // the member's initialiser provides.
  copy->ProtectedRanges = ProtectedRanges->Clone();
  return copy;
}

// Clearing NeedsRecalc makes further calls do nothing until GUTS is marked again; levels in an
// unmarked GUTS stay as they are.
void TSheetGlobals::ApplyGuts(int32_t maxRowOutlineLevel, const TColInfoList& columns) {
  if (!Guts || !Guts->NeedsRecalc) return;
  Guts->SetRowLevel(maxRowOutlineLevel);
  columns.CalcGuts(*Guts);
  Guts->NeedsRecalc = false;
}

void TSheetGlobals::SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const {
  WriteBoolRecord(stream, kPrintHeadersRecordId, PrintHeaders);
  WriteBoolRecord(stream, kPrintGridLinesRecordId, PrintGridLines);
  WriteBoolRecord(stream, kGridSetRecordId, GridSet);
  if (Guts) Guts->SaveToStream(stream, saveData, 0);
  if (DefaultRowHeight) DefaultRowHeight->SaveToStream(stream, saveData, 0);
  WriteWsBoolRecord(stream, WsBoolOptions);
  if (Sync) Sync->SaveToStream(stream, saveData, 0);
  if (Lpr) Lpr->SaveToStream(stream, saveData, 0);
  HPageBreaks.SaveToStream(stream, saveData, range);
  VPageBreaks.SaveToStream(stream, saveData, range);
}

// Must count the same records under the same conditions as SaveToStream; a record added to one
// belongs in the other too. The three fixed records are PRINTHEADERS, PRINTGRIDLINES and GRIDSET.
int64_t TSheetGlobals::TotalSize(const TXlsCellRange* range) const {
  int64_t size = 3 * BoolRecordTotalSize + WsBoolRecordSize;
  if (Guts) size += Guts->TotalSize();
  if (DefaultRowHeight) size += DefaultRowHeight->TotalSize();
  if (Sync) size += Sync->TotalSize();
  if (Lpr) size += Lpr->TotalSize();
  return size + HPageBreaks.TotalSize(range) + VPageBreaks.TotalSize(range);
}

void TSheetGlobals::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  if (DefaultRowHeight) DefaultRowHeight->SaveToPxl(stream, saveData);
}

void TLprRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                               TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TLprRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    // A second LPR record replaces and frees the first.
    host.SheetGlobals().Lpr = std::move(record);
  });
}

}  // namespace Vexilo
