/*
 * Collects the calculation records of the sheets into the workbook's one set of options and writes
 * that set back as six records. On loading, each record passes its value through Store and is then
 * released. Only the calculation mode needs translating between file and memory.
 */
#include "XlsAdapter/sheets/settings/CalcOptions.h"

#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {
constexpr uint16_t kAutoNoTableWord = 0xFFFF;
}

int32_t CalcModeFromWord(uint16_t word) {
  if (word == kAutoNoTableWord) return kCalcModeAutoNoTable;
  // A file word of 2 gives 1, so it is not mistaken for the in-memory 2 of automatic except
  // tables.
  return word == 0 ? 0 : 1;
}

uint16_t CalcModeToWord(int32_t mode) {
  if (mode == kCalcModeAutoNoTable) return kAutoNoTableWord;
  return mode == 0 ? 0 : 1;
}

void TCalcOptions::SaveToStream(IDataStream& stream) const {
  // Five records of 6 bytes and one of 12 make the 42 bytes TotalSize promises; a record added
  // here must be counted there.
  WriteWordRecord(stream, kCalcModeRecordId, CalcModeToWord(CalcMode));
  WriteWordRecord(stream, kCalcCountRecordId, static_cast<uint16_t>(IterationCount));
  WriteBoolRecord(stream, kRefModeRecordId, A1RefMode);
  WriteBoolRecord(stream, kIterationRecordId, Iterate);
  WriteDoubleRecord(stream, kDeltaRecordId, MaxChange);
  WriteBoolRecord(stream, kSaveRecalcRecordId, RecalcBeforeSave);
}

namespace {
void Store(TCalcOptions& options, int32_t id, const TBaseRecord& record) {
  // The casts are unchecked and run only in the case that calls them, so each id must keep the
  // base type its alias pairs it with.
  const auto word = [&] { return static_cast<const TWordRecord&>(record).Value; };
  const auto flag = [&] { return static_cast<const TBoolRecord&>(record).Value; };
  switch (id) {
    case kCalcModeRecordId: options.CalcMode = CalcModeFromWord(word()); break;
    case kCalcCountRecordId: options.IterationCount = word(); break;
    case kRefModeRecordId: options.A1RefMode = flag(); break;
    case kIterationRecordId: options.Iterate = flag(); break;
    case kDeltaRecordId: options.MaxChange = static_cast<const TDoubleRecord&>(record).Value; break;
    case kSaveRecalcRecordId: options.RecalcBeforeSave = flag(); break;
    default: break;
  }
}
}  // namespace

template <class TBase, int32_t RecordId>
void TCalcOptionRecord<TBase, RecordId>::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet,
                                                      TRCX* rcx, TBaseRecordLoader& loader,
                                                      TSheetLoadState& loadState) {
  // Without a host or its options the value is dropped. Storing comes first because self owns this
  // object and the next call gives it up.
  if (ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet))
    if (TCalcOptions* options = host->CalcOptions()) Store(*options, RecordId, *this);
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

// The member template is defined in this source file, so a new record type needs its own
// instantiation here to link.
template class TCalcOptionRecord<TWordRecord, kCalcModeRecordId>;
template class TCalcOptionRecord<TWordRecord, kCalcCountRecordId>;
template class TCalcOptionRecord<TBoolRecord, kRefModeRecordId>;
template class TCalcOptionRecord<TBoolRecord, kIterationRecordId>;
template class TCalcOptionRecord<TDoubleRecord, kDeltaRecordId>;
template class TCalcOptionRecord<TBoolRecord, kSaveRecalcRecordId>;

}  // namespace Vexilo
