#pragma once
// A chart sheet. Until charts are modelled, the chart's records (page setup, protection, the chart
// definition, its cached series values and whatever else a chart sub-stream holds) are kept as read
// and written back in their order; the sheet's window (WINDOW2 in its chart form, SCL, PLV, PANE,
// SELECTION) and its code name are the sheet's own, so that selecting, activating and naming work
// as on any sheet. Records after the window stay after it.

#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

class TVxlChart : public TSheet {
 public:
  using TSheet::TSheet;

  TMiscRecordList ChartRecords;  // the records before the window, as read

  TSheetType SheetType() const override { return TSheetType::Chart; }
  bool IsChart() const override { return true; }
  bool KeptAsRecords() const override { return true; }
  std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const override;

  // The records up to the EOF that matches the sheet's BOF.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  // BOF, the chart's records, the window, CODENAME, the records kept after the window, EOF.
  // XlsErr 29 without BOF or EOF.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const override;
  // BOF, EOF and a chart WINDOW2 when missing.
  void InitNewSheet() override;

 protected:
  void CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const override;

 private:
  // Writes (stream given) or measures the records between BOF and EOF.
  int64_t WriteRecords(IDataStream* stream, TSaveData& save) const;
};

}  // namespace Vexilo
