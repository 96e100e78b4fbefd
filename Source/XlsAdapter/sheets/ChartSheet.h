#pragma once
// A chart sheet, or the chart of a chart object in a sheet's drawing (Embedded: the sub-stream after
// the object's OBJ record). Until charts are modelled, the chart's records (page setup, protection,
// the chart definition, its cached series values and whatever else a chart sub-stream holds) are
// kept as read and written back in their order; the chart's drawing and header pictures are read
// into the sheet's drawings and written back where they stood. A chart sheet's window (WINDOW2 in
// its chart form, SCL, PLV, PANE, SELECTION) and its code name are the sheet's own, so that
// selecting, activating and naming work as on any sheet; records after the window stay after it.
// An embedded chart has no window of its own and keeps its BOF as read.

#include "XlsAdapter/drawing/EmbeddedChart.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

class TVxlChart : public TSheet, public IEmbeddedChart {
 public:
  // nesting: how many chart objects the chart lies inside (0 for a chart sheet).
  explicit TVxlChart(ISheetWorkbook& workbook, bool embedded = false, int32_t nesting = 0);

  TMiscRecordList ChartRecords;  // the records before the window, as read
  const bool Embedded;

  TSheetType SheetType() const override { return TSheetType::Chart; }
  bool IsChart() const override { return true; }
  bool KeptAsRecords() const override { return true; }
  int32_t ChartNesting() const override { return nesting_; }
  std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const override;

  // The records up to the EOF that matches the sheet's BOF.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  // Records without a place of their own stay in the order read, before or after the window.
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override;
  // BOF, the chart's records with the drawings in their places, the window, CODENAME, the records
  // kept after the window, EOF. XlsErr 29 without BOF or EOF.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const override;
  // BOF, EOF and, for a chart sheet, a chart WINDOW2 when missing.
  void InitNewSheet() override;

  // The chart of a chart object.
  void LoadChart(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void SaveChart(IDataStream& stream, TSaveData* saveData) const override;
  int64_t ChartSize() const override;
  std::unique_ptr<IEmbeddedChart> CopyChart(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TxBaseRecord> TakeTrailingRecord() override { return std::move(trailing_); }

 protected:
  void CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const override;

 private:
  // Writes (stream given) or measures the records between BOF and EOF.
  int64_t WriteRecords(IDataStream* stream, TSaveData& save) const;
  // The CONTINUE records after an embedded chart's EOF (the drawing's data goes on in them).
  void ReadTrailingRecord(TBaseRecordLoader& loader, std::unique_ptr<TxBaseRecord> eof);

  int32_t nesting_;
  bool windowRead_ = false;
  // Where the drawing and the header pictures' drawing stood among ChartRecords; -1: after them.
  int32_t drawingAt_ = -1, headerDrawingAt_ = -1;
  std::unique_ptr<TxBaseRecord> trailing_;
};

}  // namespace Vexilo
