/*
 * Reads a chart sub-stream into slots, record lists, a chart tree and series values, and writes
 * them back in a fixed order. Loading sorts a record by its id and by how deep it is nested;
 * records without a member go to ChartRecords or OtherRecords, depending on whether the chart or
 * the window has been met. WriteRecords is the one walk behind both saving and measuring, so a
 * change to it changes both. Cell and name changes go first to the base sheet and then to the
 * chart's formula cache.
 */
#include "XlsAdapter/sheets/ChartSheet.h"

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"
#include "XlsAdapter/sheets/charts/SeriesData.h"
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {

// WINDOW2, SCL, PLV, PANE and SELECTION: read by their classes into the sheet's window.
bool IsWindowRecord(int32_t id) { return id == 0x023E || id == 0x00A0 || id == 0x088B || id == 0x0041 || id == 0x001D; }

constexpr int32_t kUnitsRecordId = 0x1001;
constexpr int32_t kDimensionsRecordId = 0x0200;
constexpr int32_t kCrtMlFrtRecordId = 0x089E;

using TChartSlot = TSheet::TRecordSlot TVxlChart::*;
// Ties a record id to the member that holds it. Place and CopyExtraRecordsTo both walk the table
// below, but WriteRecords names its slots itself, so a new slot has to be added there as well.
struct TChartSlotPlace {
  int32_t Id;
  TChartSlot Slot;
};
constexpr TChartSlotPlace kChartSlotPlaces[] = {
    {0x0850, &TVxlChart::FrtInfo},        {0x105C, &TVxlChart::ClrtClient}, {0x0092, &TVxlChart::Palette},
    {0x0858, &TVxlChart::SxViewLink},     {0x0859, &TVxlChart::PivotChartBits},
    {0x1048, &TVxlChart::SBaseRef},       {0x01BA, &TVxlChart::CodeName},
};

}  // namespace

TVxlChart::TVxlChart(ISheetWorkbook& workbook, bool embedded, int32_t nesting)
    : TSheet(workbook), SeriesData(std::make_unique<TSeriesData>()), Embedded(embedded),
      ChartDef(std::make_unique<TChartDef>()), nesting_(nesting) {}

TVxlChart::~TVxlChart() = default;

TVxlChart* AsChartSheet(TSheet* sheet) { return dynamic_cast<TVxlChart*>(sheet); }

// Hands on Embedded and the nesting depth, since Embedded is const and cannot be set on the copy
// later.
std::unique_ptr<TSheet> TVxlChart::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TVxlChart>(workbook, Embedded, nesting_);
}

// Takes ownership of the record. A second record with the id of a slot replaces the first, while
// records kept in lists add up.
void TVxlChart::Place(std::unique_ptr<TxBaseRecord> record) {
  const int32_t id = record->Id;
  // The code name of an embedded chart does not go into the slot: it falls through to
  // KeepOtherRecord and stays among the records as read.
  for (const TChartSlotPlace& place : kChartSlotPlaces)
    if (place.Id == id && !(Embedded && id == kCodeNameRecordId)) {
      this->*place.Slot = std::move(record);
      return;
    }
  if (id == kUnitsRecordId) {
    // Only the number is kept and the record is freed, because WriteRecords writes a new one.
    // Fewer than two bytes count as 0.
    Units = record->Data.size() >= 2 ? GetUInt16At(record->Data, 0) : 0;
  } else if (id == kDimensionsRecordId && record->Data.size() >= 12) {
    const TBytes& d = record->Data;
    // The stored ends lie one past the last row and column, the range's ends are inclusive: rows 0
    // and 5 with columns 0 and 3 give last row 4 and last column 2. A record shorter than 12 bytes
    // is kept as an ordinary record instead.
    SeriesData->Range = TXlsCellRange::Create(int32_t(GetUInt32At(d, 0)), GetUInt16At(d, 8),
                                              int32_t(GetUInt32At(d, 4)) - 1, GetUInt16At(d, 10) - 1);
  } else if (id == kCrtMlFrtRecordId) {
    ChartFrtRecords.Add(std::move(record));
  } else {
    KeepOtherRecord(std::move(record));
  }
}

void TVxlChart::KeepOtherRecord(std::unique_ptr<TBaseRecord> record) {
  (afterChart_ ? OtherRecords : ChartRecords).Add(std::move(record));
}

// The caller has already read the section's BOF, so level starts at 1 and the loop ends at the EOF
// that brings it to 0.
void TVxlChart::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  TSheetLoadState state;
  TRCX rcx;
  int32_t level = 1;
  while (level > 0) {
    // At the stream's end the loader hands out EOF records: the loop ends.
    const int32_t id = loader.Header.Id();
    const bool drawing = id == kDrawingRecordId, headerImage = id == kHeaderImageRecordId;
    // Inside a nested sub-stream the same ids are left to the raw path below, so they cannot reach
    // this sheet's drawing or window. An embedded chart has no window to read into, so its window
    // records take that path too.
    if (level == 1 && (drawing || headerImage || (!Embedded && IsWindowRecord(id)))) {
      // The drawings read themselves (with their OBJ and TXO records and their charts) from here.
      if (drawing && drawingAt_ < 0) drawingAt_ = ChartRecords.Count();
      // The position is the number of records kept so far: after three of them it is 3. Later
      // drawing records do not move it.
      if (headerImage && headerDrawingAt_ < 0) headerDrawingAt_ = ChartRecords.Count();
      afterChart_ = afterChart_ || IsWindowRecord(id);
      // The record is passed as its own owner too, so LoadIntoSheet may move it or free it; it
      // must not be used after that call.
      std::unique_ptr<TBaseRecord> record = loader.LoadRecordEx(&rcx, false);
      if (record) record->LoadIntoSheet(record, *this, &rcx, loader, state);
      continue;
    }
    // Just the first chart record builds the tree; once there is a chart, a further one is read as
    // an ordinary record.
    if (level == 1 && id == kChartChartRecordId && !ChartDef->Chart()) {
      const TChartLoadContext context{Workbook().DefinedNames(), loader.FunctionCache};
      ChartDef->LoadFromStream(loader, loader.LoadRecordEx(nullptr, false), context);
      afterChart_ = true;
      continue;
    }
    std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
    if (!record) continue;
    // Taken before the level changes, so that the EOF closing a nested sub-stream is kept with it:
    // level drops from 2 to 1 there, yet nested is still true.
    const bool nested = level > 1;
    if (record->Id == kBOFRecordId) ++level;
    else if (record->Id == kEOFRecordId && --level == 0) {  // the section's own EOF
      if (Embedded) ReadTrailingRecord(loader, std::move(record));
      break;
    }
    if (nested || record->Id == kBOFRecordId) {
      // afterChart_ changes at level 1 only, so a nested sub-stream lands whole, from BOF to EOF,
      // in one list.
      KeepOtherRecord(std::move(record));
    } else if (record->Id == kChartSIIndexRecordId) {
      std::unique_ptr<TChartSIIndexRecord> index = TChartSIIndexRecord::CreateFromData(*record);
      // The index goes on reading from the loader, so this has to happen before the loop looks at
      // the next header.
      index->LoadCells(loader);
      SeriesData->Add(std::move(index));
    } else if (record->Id != kChartFbi && record->Id != kChartFbi2) {
      // At this level kChartFbi and kChartFbi2 records are dropped, and so are not written again.
      Place(std::move(record));
    }
  }
  if (bof) SetBOF(std::move(bof));
  // The section's own EOF was not stored above; this creates one if the sheet has none, along with
  // a BOF when the caller passed none.
  InitNewSheet();
}

void TVxlChart::ReadTrailingRecord(TBaseRecordLoader& loader, std::unique_ptr<TxBaseRecord> eof) {
  // Some loaders attach the CONTINUE records to the EOF, others hand them out one by one.
  std::unique_ptr<TxBaseRecord> trailing = std::move(eof->Continue);
  TxBaseRecord* last = trailing.get();
  while (!loader.Eof() && loader.Header.Id() == kContinueRecordId) {
    std::unique_ptr<TxBaseRecord> piece = loader.ReadUnsupportedRecord();
    if (!piece) break;
    auto next = std::make_unique<TContinueRecord>(piece->Id, std::move(piece->Data));
    next->Continue = std::move(piece->Continue);
    // Remembered because next is moved into the chain before last is set.
    TxBaseRecord* added = next.get();
    if (last) last->Continue = std::move(next);
    else trailing = std::move(next);
    // Goes on to the tail, as the piece may have brought further pieces of its own, and the next
    // one must follow those.
    last = added;
    while (last->Continue) last = last->Continue.get();
  }
  trailing_ = std::move(trailing);
}

// Adds just what is missing, so it serves a new sheet and a loaded one alike and keeps a BOF that
// was read.
void TVxlChart::InitNewSheet() {
  if (!BOF()) SetBOF(TBOFRecord::CreateForSheet(int32_t(SheetType())));
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  if (!Embedded) Window().EnsureWindow2(true);
  SeriesData->EnsureSeries();
}

// Without a stream nothing is written and the sizes are still summed, which is how SaveSize uses
// it.
int64_t TVxlChart::WriteRecords(IDataStream* stream, TSaveData& save) const {
  // A record, a list of records or the chart: written when there is a stream, its size counted.
  const auto put = [&](const auto* part) -> int64_t {
    if (!part) return 0;
    if (stream) part->SaveToStream(*stream, &save, 0);
    return part->TotalSize();
  };
  // The drawings go where they stood among the records before the chart (at the end: after them),
  // the header pictures' first when both stood at one place.
  const int32_t end = ChartRecords.Count();
  // With three records, position 1 matches step 1 alone, while -1 and 3 both match the final step.
  // With no records everything belongs to the final step.
  const auto stoodAt = [&](int32_t position, int32_t at) { return at < end ? position == at : position < 0 || position >= end; };
  const auto drawingsAt = [&](int32_t at) -> int64_t {
    int64_t size = 0;
    if (stoodAt(headerDrawingAt_, at)) {
      size += HeaderDrawing.TotalSize();
      if (stream) HeaderDrawing.SaveToStream(*stream, &save);
    }
    if (stoodAt(drawingAt_, at)) {
      size += Drawing.TotalSize();
      if (stream) Drawing.SaveToStream(*stream, &save);
      size += WriteExtraDrawings(stream, save);
    }
    return size;
  };
  int64_t size = put(FrtInfo.get());
  for (int32_t i = 0; i < end; ++i) size += drawingsAt(i) + put(ChartRecords[i]);
  size += drawingsAt(end) + put(ClrtClient.get());
  for (const TRecordSlot* slot : {&Palette, &SxViewLink, &PivotChartBits, &SBaseRef}) size += put(slot->get());
  size += put(&DrawingRecords);
  if (stream) stream->WriteHeader(kUnitsRecordId, 2), stream->Write16(uint16_t(Units));
  // Four bytes of record header and two of value.
  size += 6;
  size += put(&ChartDef->Records()) + put(SeriesData.get());
  if (!Embedded) {
    size += Window().TotalSize(&save, false);
    if (stream) Window().SaveToStream(*stream, &save, false);
  }
  size += put(CodeName.get());
  for (const TMiscRecordList* list : {&ChartFrtRecords, &Features, &Features12, &OtherRecords}) size += put(list);
  return size;
}

// Parts written below expect save data, so an own one stands in when the caller gives none.
void TVxlChart::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TSaveData own;
  TSaveData& save = saveData ? *saveData : own;
  // A chart object's BOF is written as it was read; a sheet's carries this program's build.
  if (Embedded) BOF()->SaveDataToStream(stream, BOF()->Data);
  else BOF()->SaveToStream(stream, &save, 0);
  WriteRecords(&stream, save);
  EOF_()->SaveToStream(stream, &save, 0);
}

int64_t TVxlChart::SaveSize(TEncryptionData*, bool, const TSaveData&) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TSaveData save;
  return BOF()->TotalSize() + WriteRecords(nullptr, save) + EOF_()->TotalSize();
}

void TVxlChart::LoadChart(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  LoadFromStream(loader, std::move(bof));
}

void TVxlChart::SaveChart(IDataStream& stream, TSaveData* saveData) const { SaveToStream(stream, saveData); }

int64_t TVxlChart::ChartSize() const { return TotalSize(nullptr, false); }

std::unique_ptr<IEmbeddedChart> TVxlChart::CopyChart(const TSheetInfo* sheetInfo) const {
  // The copy belongs to the destination sheet's workbook when there is one, otherwise to this
  // chart's own.
  ISheetWorkbook& target = sheetInfo && sheetInfo->DestSheet ? sheetInfo->DestSheet->Workbook() : Workbook();
  std::unique_ptr<TSheet> copy = CopyTo(target, sheetInfo);
  // The cast relies on the copy being a TVxlChart, the kind NewSheetOfSameKind makes; release
  // passes its ownership to the returned pointer.
  return std::unique_ptr<IEmbeddedChart>(static_cast<TVxlChart*>(copy.release()));
}

void TVxlChart::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                   const IChangedSheetTest* sheets) {
  TSheet::ArrangeInsertRange(range, rowCount, colCount, sheets);  // the charts in its drawing
  ChartDef->GetChartCache()->ArrangeInsertRange(range, rowCount, colCount, sheets);
}

void TVxlChart::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                 const IChangedSheetTest* sheets) {
  TSheet::ArrangeMoveRange(range, newRow, newCol, sheets);
  ChartDef->GetChartCache()->ArrangeMoveRange(range, newRow, newCol, sheets);
}

void TVxlChart::ArrangeCopySheet(ISheetCopyTargets& targets) {
  TSheet::ArrangeCopySheet(targets);
  ChartDef->GetChartCache()->ArrangeCopySheet(targets);
}

void TVxlChart::ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) {
  TSheet::ArrangeDeletedNames(deleted, books);
  ChartDef->GetChartCache()->ArrangeDeletedNames(deleted, books);
}

void TVxlChart::CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const {
  auto& chart = static_cast<TVxlChart&>(copy);
  // The code name is passed over here, since it belongs to the sheet's own identity and not to the
  // chart's records.
  for (const TChartSlotPlace& place : kChartSlotPlaces)
    if (place.Slot != &TVxlChart::CodeName) chart.*place.Slot = TBaseRecord::CopyTo((this->*place.Slot).get(), info);
  chart.SeriesData = SeriesData->CopyForSheet(info);
  chart.ChartFrtRecords.CopyFrom(&ChartFrtRecords, info);
  chart.ChartRecords.CopyFrom(&ChartRecords, info);
  chart.ChartDef = ChartDef->CopyTo(info);
  // Both positions are indexes into ChartRecords, so they fit the copy only while its list holds
  // the same records in the same order.
  chart.drawingAt_ = drawingAt_;
  chart.headerDrawingAt_ = headerDrawingAt_;
}

}  // namespace Vexilo
