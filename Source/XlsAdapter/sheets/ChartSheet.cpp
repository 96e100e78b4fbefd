#include "XlsAdapter/sheets/ChartSheet.h"

#include "Core/errors/XlsErrors.h"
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
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {

// WINDOW2, SCL, PLV, PANE and SELECTION: read by their classes into the sheet's window.
bool IsWindowRecord(int32_t id) { return id == 0x023E || id == 0x00A0 || id == 0x088B || id == 0x0041 || id == 0x001D; }

}  // namespace

TVxlChart::TVxlChart(ISheetWorkbook& workbook, bool embedded, int32_t nesting)
    : TSheet(workbook), Embedded(embedded), nesting_(nesting) {}

std::unique_ptr<TSheet> TVxlChart::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TVxlChart>(workbook, Embedded, nesting_);
}

void TVxlChart::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  TSheetLoadState state;
  TRCX rcx;
  int32_t level = 1;
  while (level > 0) {
    // At the stream's end the loader hands out EOF records: the loop ends.
    const int32_t id = loader.Header.Id();
    const bool drawing = id == kDrawingRecordId, headerImage = id == kHeaderImageRecordId;
    if (level == 1 && (drawing || headerImage || (!Embedded && IsWindowRecord(id)))) {
      // The drawings read themselves (with their OBJ and TXO records and their charts) from here.
      if (drawing && drawingAt_ < 0) drawingAt_ = ChartRecords.Count();
      if (headerImage && headerDrawingAt_ < 0) headerDrawingAt_ = ChartRecords.Count();
      windowRead_ = windowRead_ || IsWindowRecord(id);
      std::unique_ptr<TBaseRecord> record = loader.LoadRecordEx(&rcx, false);
      if (record) record->LoadIntoSheet(record, *this, &rcx, loader, state);
      continue;
    }
    std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
    if (!record) continue;
    if (record->Id == kBOFRecordId) ++level;
    else if (record->Id == kEOFRecordId && --level == 0) {  // the section's own EOF
      if (Embedded) ReadTrailingRecord(loader, std::move(record));
      break;
    }
    if (level == 1 && !Embedded && record->Id == kCodeNameRecordId) CodeName = std::move(record);
    else KeepOtherRecord(std::move(record));
  }
  if (bof) SetBOF(std::move(bof));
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
    TxBaseRecord* added = next.get();
    if (last) last->Continue = std::move(next);
    else trailing = std::move(next);
    last = added;
    while (last->Continue) last = last->Continue.get();
  }
  trailing_ = std::move(trailing);
}

void TVxlChart::KeepOtherRecord(std::unique_ptr<TBaseRecord> record) {
  (windowRead_ ? OtherRecords : ChartRecords).Add(std::move(record));
}

void TVxlChart::InitNewSheet() {
  if (!BOF()) SetBOF(TBOFRecord::CreateForSheet(int32_t(SheetType())));
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  if (!Embedded) Window().EnsureWindow2(true);
}

int64_t TVxlChart::WriteRecords(IDataStream* stream, TSaveData& save) const {
  int64_t size = 0;
  // The drawings go where they stood, the header pictures' first when both stood at one place.
  const auto drawingsAt = [&](int32_t at) {
    if (headerDrawingAt_ == at) {
      size += HeaderDrawing.TotalSize();
      if (stream) HeaderDrawing.SaveToStream(*stream, &save);
    }
    if (drawingAt_ == at) {
      size += Drawing.TotalSize();
      if (stream) Drawing.SaveToStream(*stream, &save);
      size += WriteExtraDrawings(stream, save);
    }
  };
  for (int32_t i = 0; i < ChartRecords.Count(); ++i) {
    drawingsAt(i);
    size += ChartRecords[i]->TotalSize();
    if (stream) ChartRecords[i]->SaveToStream(*stream, &save, 0);
  }
  drawingsAt(-1);
  if (!Embedded) {
    size += Window().TotalSize(&save, false);
    if (stream) Window().SaveToStream(*stream, &save, false);
  }
  if (CodeName) {
    size += CodeName->TotalSize();
    if (stream) CodeName->SaveToStream(*stream, &save, 0);
  }
  size += OtherRecords.TotalSize();
  if (stream) OtherRecords.SaveToStream(*stream, &save, 0);
  return size;
}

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

int64_t TVxlChart::TotalSize(TEncryptionData*, bool) const {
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
  ISheetWorkbook& target = sheetInfo && sheetInfo->DestSheet ? sheetInfo->DestSheet->Workbook() : Workbook();
  std::unique_ptr<TSheet> copy = CopyTo(target, sheetInfo);
  return std::unique_ptr<IEmbeddedChart>(static_cast<TVxlChart*>(copy.release()));
}

void TVxlChart::CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const {
  auto& chart = static_cast<TVxlChart&>(copy);
  chart.ChartRecords.CopyFrom(&ChartRecords, info);
  chart.drawingAt_ = drawingAt_;
  chart.headerDrawingAt_ = headerDrawingAt_;
}

}  // namespace Vexilo
