#pragma once
// A chart sheet, or the chart of a chart object in a sheet's drawing (Embedded: the sub-stream after
// the object's OBJ record). Its chart is a tree of chart records (TChartDef) whose series formulas
// follow the cells they link to; after the chart come the series values it shows (TSeriesData). The
// chart's own records (FRTINFO, CLRTCLIENT, PALETTE, the pivot-chart links, UNITS) have members of
// their own; the chart's drawing and header pictures are read into the sheet's drawings. The records
// before the chart without a member of their own (page setup, protection and the like) are kept as
// read, in file order, and written where the page setup goes, the drawings where they stood among
// them. A chart sheet's window (WINDOW2 in its chart form, SCL, PLV, PANE, SELECTION) and its code
// name are the sheet's own, so that selecting, activating and naming work as on any sheet; records
// after the window stay after it. An embedded chart has no window of its own and keeps its BOF as read.

#include <memory>

#include "XlsAdapter/drawing/EmbeddedChart.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

class TChartDef;
class TSeriesData;

class TVxlChart : public TSheet, public IEmbeddedChart {
 public:
  // nesting: how many chart objects the chart lies inside (0 for a chart sheet).
  explicit TVxlChart(ISheetWorkbook& workbook, bool embedded = false, int32_t nesting = 0);
  ~TVxlChart() override;

  TRecordSlot FrtInfo;         // FRTINFO
  TRecordSlot ClrtClient;      // CLRTCLIENT
  TRecordSlot Palette;         // PALETTE
  TRecordSlot SxViewLink;      // SXVIEWLINK
  TRecordSlot PivotChartBits;  // PIVOTCHARTBITS
  TRecordSlot SBaseRef;        // SBASEREF
  std::unique_ptr<TSeriesData> SeriesData;
  int32_t Units = 0;                // the value of UNITS, written anew
  TMiscRecordList ChartFrtRecords;  // CRTMLFRT
  const bool Embedded;              // the chart of a drawing object: no window of its own
  std::unique_ptr<TChartDef> ChartDef;
  TMiscRecordList ChartRecords;  // the other records before the chart, as read

  TSheetType SheetType() const override { return TSheetType::Chart; }
  bool IsChart() const override { return true; }
  bool KeptAsRecords() const override { return true; }
  int32_t ChartNesting() const override { return nesting_; }
  std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const override;

  // The records up to the EOF that matches the sheet's BOF.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  // Records without a place of their own stay in the order read, before the chart or after it.
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override;
  // XlsErr 29 without BOF or EOF.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t SaveSize(TEncryptionData* encryptionData, bool sorted, const TSaveData& save) const override;
  // BOF, EOF, for a chart sheet a chart WINDOW2 when missing; the three kinds of series values.
  void InitNewSheet() override;

  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const IChangedSheetTest* sheets) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                        const IChangedSheetTest* sheets) override;
  void ArrangeCopySheet(ISheetCopyTargets& targets) override;
  void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) override;

  // The chart of a chart object.
  void LoadChart(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void SaveChart(IDataStream& stream, TSaveData* saveData) const override;
  int64_t ChartSize() const override;
  std::unique_ptr<IEmbeddedChart> CopyChart(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TxBaseRecord> TakeTrailingRecord() override { return std::move(trailing_); }

 protected:
  void CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const override;

 private:
  // Keeps a record of the sheet's own level in its member.
  void Place(std::unique_ptr<TxBaseRecord> record);
  // Writes (stream given) or measures the records between BOF and EOF.
  int64_t WriteRecords(IDataStream* stream, TSaveData& save) const;
  // The CONTINUE records after an embedded chart's EOF (the drawing's data goes on in them).
  void ReadTrailingRecord(TBaseRecordLoader& loader, std::unique_ptr<TxBaseRecord> eof);

  int32_t nesting_;
  bool afterChart_ = false;  // the chart or the window was read: other records go after them
  // Where the drawing and the header pictures' drawing stood among ChartRecords; -1: after them.
  int32_t drawingAt_ = -1, headerDrawingAt_ = -1;
  std::unique_ptr<TxBaseRecord> trailing_;
};

// The section as a chart, nil when it is not one.
TVxlChart* AsChartSheet(TSheet* sheet);

}  // namespace Vexilo
