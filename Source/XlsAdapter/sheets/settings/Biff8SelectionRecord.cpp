/*
 * Decodes the fields of a SELECTION record from its raw body on every call, keeping no parsed
 * copy, and merges the record into a selection as the sheet loads. The fixed fields sit at
 * constant offsets, while the ranges are read in sequence after their count.
 */
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"

#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/sheets/settings/CustomView.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/settings/SheetSelection.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {
// Row at 1, column at 3 and active range index at 5, each two bytes.
constexpr int64_t kActiveCellOffset = 1;
constexpr int64_t kRangesOffset = 7;
}  // namespace

int32_t TBiff8SelectionRecord::GetPane() const { return TRecordReader(Data).ReadByte(); }
int32_t TBiff8SelectionRecord::GetActiveRow() const { return GetUInt16At(Data, kActiveCellOffset); }
int32_t TBiff8SelectionRecord::GetActiveCol() const { return GetUInt16At(Data, kActiveCellOffset + 2); }
int32_t TBiff8SelectionRecord::GetActiveRangeIndex() const { return GetUInt16At(Data, kActiveCellOffset + 4); }

std::vector<TXlsCellRange> TBiff8SelectionRecord::GetRanges() const {
  TRecordReader body(Data);
  body.Skip(kRangesOffset);
  const uint16_t count = body.ReadUInt16();
  // A count of 2 asks for 12 bytes here.
  TRecordReader ranges(body.ReadBytes(size_t(count) * 6));  // checked before anything is allocated
  std::vector<TXlsCellRange> result;
  result.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    const int32_t top = ranges.ReadUInt16();
    const int32_t bottom = ranges.ReadUInt16();
    const int32_t left = ranges.ReadByte();
    const int32_t right = ranges.ReadByte();
    // The file stores top, bottom, left, right, while Create takes top, left, bottom, right, hence
    // the named locals.
    result.push_back(TXlsCellRange::Create(top, left, bottom, right));
  }
  return result;
}

void TBiff8SelectionRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                          TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TBiff8SelectionRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
    (state.CustomView ? state.CustomView->Selection : host.Window().Selection).AddRecord(*record);
  });
}

}  // namespace Vexilo
