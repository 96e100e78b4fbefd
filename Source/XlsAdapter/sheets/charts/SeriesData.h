#pragma once
// The series values a chart keeps after its records: per kind of data (SIINDEX 1 series values,
// 2 category labels, 3 bubble sizes) the cells of the last values shown, a cell's row being the
// data point and its column the series. Kept as the cell records read (BLANK, NUMBER, LABEL,
// BOOLERR) and written with an XF of 0, after a DIMENSIONS record of the extent.

#include <cstdint>
#include <memory>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class TBaseRecordLoader;
class TxBaseRecord;

constexpr int32_t kChartSIIndexRecordId = 0x1065;

class TChartSIIndexRecord final : public TBaseRecord {
 public:
  explicit TChartSIIndexRecord(int32_t numIndex) : NumIndex(numIndex) {}
  // NumIndex from the first data word (0 when the record has none).
  static std::unique_ptr<TChartSIIndexRecord> CreateFromData(const TxBaseRecord& record);
  TChartSIIndexRecord(const TChartSIIndexRecord& other);

  int32_t NumIndex;
  TMiscRecordList Cells;  // the cached cells in file order

  // Reads the cell records that follow in the loader; the first record of another kind stays there.
  void LoadCells(TBaseRecordLoader& loader);
  // The cells of the 0-based column go; those right of it move one column left.
  void DeleteSeries(int32_t col);

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TChartSIIndexRecord>(*this); }
  int32_t GetId() const override { return kChartSIIndexRecordId; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return Cells.TotalSize() + 6; }
  int64_t TotalSizeNoHeaders() const override { return Cells.TotalSizeNoHeaders() + 2; }
};

class TSeriesData {
 public:
  TSeriesData() = default;
  TSeriesData(const TSeriesData&) = delete;
  TSeriesData& operator=(const TSeriesData&) = delete;

  TBaseRecordList<TChartSIIndexRecord> Records;
  TXlsCellRange Range = TXlsCellRange::CreateNull();  // the extent DIMENSIONS gives

  void Add(std::unique_ptr<TChartSIIndexRecord> record) { Records.Add(std::move(record)); }
  std::unique_ptr<TSeriesData> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // DIMENSIONS, then every SIINDEX with its cells.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const;
  int64_t TotalSize() const { return 18 + Records.TotalSize(); }
  // A null extent becomes empty, and the kinds 1, 2 and 3 without a record get an empty one each.
  void EnsureSeries();
  // The cells of the series (1-based) go from every SIINDEX; later series move one column left.
  void ShiftIndexes(int32_t series);
};

}  // namespace Vexilo
