/*
 * Loads, edits, copies and writes the cell values cached with a chart. Each SIINDEX record owns
 * the cells that follow it in the stream, and TSeriesData holds those records together with their
 * extent. Cells stay raw records, so removing a series means patching column words in their data:
 * ShiftIndexes passes the series on to DeleteSeries of each record.
 */
#include "XlsAdapter/sheets/charts/SeriesData.h"

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

// BLANK, NUMBER, LABEL, BOOLERR: the cells a chart caches.
bool IsCachedCellId(int32_t id) { return id == 0x0201 || id == 0x0203 || id == 0x0204 || id == 0x0205; }

// Offsets into a cell record's data, which starts with three 16-bit words: row, column, XF.
constexpr size_t kColOffset = 2;
constexpr size_t kXFOffset = 4;

}  // namespace

std::unique_ptr<TChartSIIndexRecord> TChartSIIndexRecord::CreateFromData(const TxBaseRecord& record) {
  return std::make_unique<TChartSIIndexRecord>(record.Data.size() >= 2 ? GetUInt16At(record.Data, 0) : 0);
}

TChartSIIndexRecord::TChartSIIndexRecord(const TChartSIIndexRecord& other) : TBaseRecord(other), NumIndex(other.NumIndex) {
  Cells.CopyFrom(&other.Cells, nullptr);
}

void TChartSIIndexRecord::LoadCells(TBaseRecordLoader& loader) {
  while (!loader.Eof() && IsCachedCellId(loader.Header.Id())) {
    std::unique_ptr<TBaseRecord> record = loader.LoadRecordEx(nullptr, false);
    auto* cell = dynamic_cast<TxBaseRecord*>(record.get());
    // The loader has already moved past this record, so skipping it drops it and the loop still
    // advances.
    if (!cell) continue;
    // Cached cells carry no format: they are written with XF 0.
    if (cell->Data.size() >= kXFOffset + 2) PutUInt16At(cell->Data, kXFOffset, 0);
    Cells.Add(std::move(record));
  }
}

void TChartSIIndexRecord::DeleteSeries(int32_t col) {
  // Runs backwards so that a deletion does not move the cells still to be visited.
  for (int32_t i = Cells.Count() - 1; i >= 0; --i) {
    auto* cell = dynamic_cast<TxBaseRecord*>(Cells[i]);
    if (!cell || cell->Data.size() < kColOffset + 2) continue;
    // Deleting column 1 leaves a cell in column 0 alone, removes one in column 1 and moves one in
    // column 2 to 1.
    const int32_t at = GetUInt16At(cell->Data, kColOffset);
    if (at == col) Cells.Delete(i);
    else if (at > col) PutUInt16At(cell->Data, kColOffset, uint16_t(at - 1));
  }
}

void TChartSIIndexRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  // The length covers NumIndex alone; the cells follow as records with headers of their own.
  stream.WriteHeader(kChartSIIndexRecordId, 2);
  stream.Write16(uint16_t(NumIndex));
  Cells.SaveToStream(stream, saveData, arg);
}

std::unique_ptr<TSeriesData> TSeriesData::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TSeriesData>();
  copy->Range = Range.IsNull() ? TXlsCellRange::CreateEmpty() : Range;
  for (int32_t i = 0; i < Records.Count(); ++i)
    copy->Records.Add(std::unique_ptr<TChartSIIndexRecord>(
        static_cast<TChartSIIndexRecord*>(Records[i]->DoCopyTo(sheetInfo).release())));
  return copy;
}

void TSeriesData::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  TCellList::SaveDimensions(stream, Range.IsNull() ? TXlsCellRange::CreateEmpty() : Range);
  Records.SaveToStream(stream, saveData, arg);
}

void TSeriesData::EnsureSeries() {
  if (Range.IsNull()) Range = TXlsCellRange::CreateEmpty();
  if (Records.Count() >= 3) return;
  for (int32_t kind = 1; kind <= 3; ++kind) {
    bool found = false;
    for (int32_t i = 0; i < Records.Count() && !found; ++i) found = Records[i]->NumIndex == kind;
    // Added at the end, not sorted in: a lone record of kind 2 leads to the order 2, 1, 3.
    if (!found) Records.Add(std::make_unique<TChartSIIndexRecord>(kind));
  }
}

void TSeriesData::ShiftIndexes(int32_t series) {
  // The series is 1-based and the columns 0-based, so series 1 is column 0.
  for (int32_t i = 0; i < Records.Count(); ++i) Records[i]->DeleteSeries(series - 1);
}

}  // namespace Vexilo
