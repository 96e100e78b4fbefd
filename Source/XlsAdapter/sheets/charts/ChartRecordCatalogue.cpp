#include "XlsAdapter/sheets/charts/ChartRecordCatalogue.h"

#include <algorithm>
#include <iterator>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"

namespace Vexilo {

namespace {

// LINEFORMAT: the automatic-colour flag (bit 3 of the option word at 8) and the colour index 77 at 10
// (the automatic colour) always agree: the flag sets the index, the index sets the flag.
void MendLineFormat(TBytes& data) {
  if (data.size() < 12) return;
  if (data[8] & 0x08) PutUInt16At(data, 10, 77);
  else if (GetUInt16At(data, 10) == 77) data[8] |= 0x08;
}

// CHARTFORMAT: the reserved bytes 0-15 and 17 are zero, of byte 16 only the varied-colours bit counts.
void MendChartFormat(TBytes& data) {
  std::fill_n(data.begin(), std::min<size_t>(data.size(), 16), uint8_t(0));
  if (data.size() > 16) data[16] &= 0x01;
  if (data.size() > 17) data[17] = 0;
}

// FONTX: the workbook font of a text. IFMT: the number format of an axis.
void CopyFontX(TBytes& data, const TSheetInfo* info) { CopyFontIndex(data, 0, info); }
void CopyIFmt(TBytes& data, const TSheetInfo* info) { CopyNumberFormatIndex(data, 0, info); }

// ALRUNS: a run count, then per run its first character and its font (16 bits each). Only the runs
// the bytes hold are converted.
void CopyALRuns(TBytes& data, const TSheetInfo* info) {
  const size_t count = data.size() >= 2 ? GetUInt16At(data, 0) : 0;
  for (size_t run = 0, at = 4; run < count && at + 2 <= data.size(); ++run, at += 4) CopyFontIndex(data, at, info);
}

struct TChartRecordKind {
  int32_t Id;
  void (*Mend)(TBytes& data);                       // run when the record is created; nil for none
  void (*Copy)(TBytes& data, const TSheetInfo* info);  // the workbook indexes of a copy; nil for none
};

// The chart records below 0x1001 (chart future records) that have a class of their own, and the
// records mended when they are created. Every id from 0x1001 is a chart record too. Sorted by id.
constexpr TChartRecordKind kChartRecordKinds[] = {
    {kChartStartBlock, nullptr, nullptr},
    {kChartEndBlock, nullptr, nullptr},
    {kChartDataLabExtContents, nullptr, nullptr},
    {kChartShapePropsStream, nullptr, nullptr},
    {kChartLineFormat, MendLineFormat, nullptr},
    {kChartChartFormat, MendChartFormat, nullptr},
    {kChartFontX, nullptr, CopyFontX},
    {kChartIFmt, nullptr, CopyIFmt},
    {kChartALRuns, nullptr, CopyALRuns},
};

const TChartRecordKind* FindKind(int32_t id) {
  const auto it = std::find_if(std::begin(kChartRecordKinds), std::end(kChartRecordKinds),
                               [&](const TChartRecordKind& kind) { return kind.Id == id; });
  return it == std::end(kChartRecordKinds) ? nullptr : it;
}

}  // namespace

TxChartBaseRecord::TxChartBaseRecord(int32_t id, TBytes data) : TChartBaseRecord(id, std::move(data)) {
  if (const TChartRecordKind* kind = FindKind(id); kind && kind->Mend) kind->Mend(Data);
}

int32_t TxChartBaseRecord::Byte(size_t offset) const { return offset < Data.size() ? Data[offset] : 0; }

int32_t TxChartBaseRecord::Word(size_t offset) const { return offset + 2 <= Data.size() ? GetUInt16At(Data, offset) : 0; }

int32_t TxChartBaseRecord::SignedWord(size_t offset) const { return int16_t(Word(offset)); }

int32_t TxChartBaseRecord::Long(size_t offset) const { return offset + 4 <= Data.size() ? GetInt32At(Data, offset) : 0; }

double TxChartBaseRecord::Double(size_t offset) const { return offset + 8 <= Data.size() ? GetDoubleAt(Data, offset) : 0; }

void TxChartBaseRecord::SetWord(size_t offset, int32_t value) {
  if (offset + 2 <= Data.size()) PutUInt16At(Data, offset, uint16_t(value));
}

std::unique_ptr<TChartBaseRecord> TxChartBaseRecord::CopyRecord(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TxChartBaseRecord>(*this);
  if (const TChartRecordKind* kind = FindKind(Id); kind && kind->Copy) kind->Copy(copy->Data, sheetInfo);
  return copy;
}

void CopyNumberFormatIndex(TBytes& data, size_t offset, const TSheetInfo* info) {
  if (!info || !info->SourceFormats || !info->DestFormats || info->SourceFormats == info->DestFormats) return;
  if (offset + 2 > data.size()) return;
  const std::u16string text = info->SourceFormats->GetFormat(GetUInt16At(data, offset));
  PutUInt16At(data, offset, uint16_t(info->DestFormats->AddFormat(text)));
}

IShapeOptionList GetGelFrameShapeOptions(const TChartRecordList& list, int32_t index) {
  constexpr size_t kHeader = 8;
  auto* gelFrame = dynamic_cast<TxBaseRecord*>(list.GetItem(index));
  if (!gelFrame || gelFrame->Data.size() < kHeader) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherOPTRecord table(TEscherRecordHeader::Read(gelFrame->Data), nullptr, nullptr, nullptr);
  TEscherLoadState state;
  state.Record = gelFrame;
  state.Position = kHeader;
  state.Chart = true;
  for (int32_t next = index + 1;;) {
    const bool bytesLeft = state.Position < int64_t(state.Record->Data.size()) || state.Record->Continue;
    if (bytesLeft) table.Load(state);
    if (table.Loaded()) break;
    // Only a CONTINUE record or the next GELFRAME carries the rest of the table.
    auto* more = next < list.Count() ? dynamic_cast<TxBaseRecord*>(list.GetItem(next++)) : nullptr;
    if (!more || (more->Id != kContinueRecordId && more->Id != kChartGelFrame)) RaiseXlsError(XlsErr::EscherLoadError);
    state.Record = more;
    state.Position = 0;
  }
  table.AfterCreate();
  return table.ToShapeOptionList();
}

bool IsChartRecordId(int32_t id) { return id >= 0x1001 || FindKind(id) != nullptr; }

std::unique_ptr<TChartBaseRecord> NewChartRecord(int32_t id, TBytes data, const TChartLoadContext& context) {
  if (id == kChartAIRecordId) return std::make_unique<TChartAIRecord>(id, std::move(data), context.Names, context.FunctionCache);
  return std::make_unique<TxChartBaseRecord>(id, std::move(data));
}

std::unique_ptr<TBaseRecord> CreateChartRecord(std::unique_ptr<TBaseRecord> record, const TChartLoadContext& context) {
  auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
  if (!raw || !IsChartRecordId(raw->Id) || dynamic_cast<TChartBaseRecord*>(raw)) return record;
  std::unique_ptr<TChartBaseRecord> chart = NewChartRecord(raw->Id, std::move(raw->Data), context);
  if (raw->Continue) chart->AddContinue(std::move(raw->Continue));
  return chart;
}

}  // namespace Vexilo
