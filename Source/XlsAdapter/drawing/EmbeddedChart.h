#pragma once
// The chart of a chart object: the sub-stream (BOF ... EOF) that follows the object's OBJ record is a
// chart section of the sheets, a layer above the drawing. The drawing owns it through IEmbeddedChart
// and has it made by the section whose drawing is being read (IEmbeddedChartSource).

#include <cstdint>
#include <memory>

namespace Vexilo {

class IDataStream;
class TBaseRecordLoader;
class TBOFRecord;
class TSaveData;
class TSheetInfo;
class TxBaseRecord;

class IEmbeddedChart {
 public:
  virtual ~IEmbeddedChart() = default;
  // Reads the sub-stream from its BOF (already read) to the EOF that closes it.
  virtual void LoadChart(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) = 0;
  virtual void SaveChart(IDataStream& stream, TSaveData* saveData) const = 0;
  // The bytes SaveChart writes.
  virtual int64_t ChartSize() const = 0;
  // A copy for the workbook of the sheet info's destination sheet (this chart's own without one).
  virtual std::unique_ptr<IEmbeddedChart> CopyChart(const TSheetInfo* sheetInfo) const = 0;
  // The CONTINUE records found after the sub-stream's EOF: drawing data of the sheet again.
  virtual std::unique_ptr<TxBaseRecord> TakeTrailingRecord() = 0;
};

class IEmbeddedChartSource {
 public:
  virtual ~IEmbeddedChartSource() = default;
  // An empty chart section for a chart object of this section's drawing. XlsErr 4 when charts are
  // nested deeper than a file can sensibly hold.
  virtual std::unique_ptr<IEmbeddedChart> NewEmbeddedChart() = 0;
};

}  // namespace Vexilo
