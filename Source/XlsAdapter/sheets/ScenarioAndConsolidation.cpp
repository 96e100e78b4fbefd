#include "XlsAdapter/sheets/ScenarioAndConsolidation.h"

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
  if (!DCon) return;
  DCon->SaveToStream(stream, saveData, 0);
  SourceRecords.SaveToStream(stream, saveData, 0);
}

int64_t TDConn::TotalSize() const { return DCon ? DCon->TotalSize() + SourceRecords.TotalSize() : 0; }

void TSheetHolderRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                       TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TSheetHolderRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    switch (record->Id) {
      case kScenManRecordId: host.Scenarios().ScenMan = std::move(record); break;
      case kScenarioRecordId: host.Scenarios().ScenarioRecords.Add(std::move(record)); break;
      case kDConRecordId: host.DConn().DCon = std::move(record); break;
      default: host.DConn().SourceRecords.Add(std::move(record)); break;  // DCONREF, DCONNAME, DCONBIN
    }
  });
}

}  // namespace Vexilo
