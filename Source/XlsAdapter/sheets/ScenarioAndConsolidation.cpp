/*
 * Moves scenario and consolidation records between the file and a worksheet's two holders without
 * interpreting them. On loading, TSheetHolderRecord sorts each record into a holder by its id; the
 * holders then write, measure and copy what they were given. RenameDConNames stands apart: it
 * rewrites the bodies of DCONNAME records in a list handed to it, so that they follow a renamed
 * table.
 */
#include "XlsAdapter/sheets/ScenarioAndConsolidation.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/formula/TableReferences.h"
#include "XlsAdapter/records/RecordReader.h"

#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

std::unique_ptr<TScenarios> TScenarios::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TScenarios>();
  copy->ScenMan = TBaseRecord::CopyTo(ScenMan.get(), sheetInfo);
  copy->ScenarioRecords.CopyFrom(&ScenarioRecords, sheetInfo);
  return copy;
}

void TScenarios::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (ScenMan) ScenMan->SaveToStream(stream, saveData, 0);
  ScenarioRecords.SaveToStream(stream, saveData, 0);
}

int64_t TScenarios::TotalSize() const { return (ScenMan ? ScenMan->TotalSize() : 0) + ScenarioRecords.TotalSize(); }

std::unique_ptr<TDConn> TDConn::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TDConn>();
  copy->DCon = TBaseRecord::CopyTo(DCon.get(), sheetInfo);
  copy->SourceRecords.CopyFrom(&SourceRecords, sheetInfo);
  return copy;
}

void TDConn::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  // Source records without a DCON are not written, and TotalSize answers 0 in the same case so
  // that size and bytes agree.
  if (!DCon) return;
  DCon->SaveToStream(stream, saveData, 0);
  SourceRecords.SaveToStream(stream, saveData, 0);
}

int64_t TDConn::TotalSize() const { return DCon ? DCon->TotalSize() + SourceRecords.TotalSize() : 0; }

void TSheetHolderRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                       TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TSheetHolderRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    // A later SCENMAN or DCON replaces the earlier one, while SCENARIO and source records gather
    // in their lists.
    switch (record->Id) {
      case kScenManRecordId: host.Scenarios().ScenMan = std::move(record); break;
      case kScenarioRecordId: host.Scenarios().ScenarioRecords.Add(std::move(record)); break;
      case kDConRecordId: host.DConn().DCon = std::move(record); break;
      default: host.DConn().SourceRecords.Add(std::move(record)); break;  // DCONREF, DCONNAME, DCONBIN
    }
  });
}

// DCONNAME: the name (its count of characters, a byte whose bit 0 says they take two bytes each, the
// characters), then the count of characters of the file holding it (0: this workbook) and its text.
void RenameDConNames(TMiscRecordList& records, std::u16string_view name, const std::u16string& newName) {
  for (int32_t i = 0; i < records.Count(); ++i) {
    auto* record = dynamic_cast<TxBaseRecord*>(records[i]);
    if (record == nullptr || record->Id != kDConNameRecordId) continue;
    TRecordReader reader(record->Data);
    // The try lies inside the loop: a body too short to read stays as it was and the next record
    // still gets its turn.
    try {
      const std::u16string stored = reader.ReadString(2);
      // Taken before the file's character count is read, so that count belongs to the tail copied
      // unchanged below.
      const size_t rest = reader.Position();
      if (reader.ReadUInt16() != 0 || !SameTableName(stored, name)) continue;
      const bool wide = std::any_of(newName.begin(), newName.end(), [](char16_t c) { return c > 0xFF; });
      // Renaming Tax to Sales turns the body 03 00 00 T a x 00 00 into 05 00 00 S a l e s 00 00.
      // One character above 0xFF makes all of them two bytes wide, low byte first.
      TBytes data{uint8_t(newName.size()), uint8_t(newName.size() >> 8), uint8_t(wide ? 1 : 0)};
      for (const char16_t c : newName) {
        data.push_back(uint8_t(c));
        if (wide) data.push_back(uint8_t(c >> 8));
      }
      data.insert(data.end(), record->Data.begin() + ptrdiff_t(rest), record->Data.end());
      record->Data = std::move(data);
    } catch (const EVexiloException&) {
      // a record cut short names nothing to follow
    }
  }
}

}  // namespace Vexilo
