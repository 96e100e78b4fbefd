#include "XlsAdapter/biff/SavedXlsContentCheck.h"

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

constexpr int32_t kFilePassId = 0x002F;
constexpr int32_t kSharedFormulaId = 0x04BC;

// The records a sheet's cell list reads as one formula's.
bool IsFormulaRecord(int32_t id) {
  return id == TFormulaRecord::kId || id == TFormulaRecord::kStringId || id == kSharedFormulaId ||
         TFormulaRecord::IsFollowingRecord(id);
}

// The record at the position, read by the loader as an open reads it.
std::unique_ptr<TxBaseRecord> RecordAt(TOle2File& ole, TXlsRecordLoader& loader, uint32_t position) {
  ole.SetPosition(position);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
  auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
  if (!raw) RaiseXlsError(XlsErr::ErrorReadingRecords);
  record.release();
  return std::unique_ptr<TxBaseRecord>(raw);
}

}  // namespace

TSavedXlsContentCheck::TSavedXlsContentCheck() = default;
TSavedXlsContentCheck::~TSavedXlsContentCheck() = default;

bool TSavedXlsContentCheck::ReadsBody(int32_t id) const {
  return id == kBOFRecordId || IsFormulaRecord(id) || (pending_ && IsContinueId(id));
}

void TSavedXlsContentCheck::Record(int32_t id, int32_t depth, uint32_t position, std::span<const uint8_t> body) {
  if (id == kFilePassId) encrypted_ = true;
  if (encrypted_) return;
  if (IsContinueId(id)) {
    if (!pending_) return;
    auto piece = std::make_unique<TContinueRecord>(id, TBytes(body.begin(), body.end()));
    TxBaseRecord* next = piece.get();
    pendingEnd_->AddContinue(std::move(piece));
    pendingEnd_ = next;
    return;
  }
  LoadPending();
  if (id == kBOFRecordId && depth == 1) {
    ++section_;
    chartSheet_ = body.size() >= 4 && GetUInt16At(body, 2) == TBOFRecord::kChart;
    previous_ = 0;
    if (section_ > 1) {
      sst_ = std::make_unique<TSST>();
      cells_ = std::make_unique<TCellList>(*sst_);
      cells_->BeginLoading();
    }
    return;
  }
  if (depth == 0) {  // the EOF that closes the section
    cells_.reset();
    sst_.reset();
    return;
  }
  if (depth > 1) return;  // a chart inside a sheet: its records are the chart's
  if (!RecordMayFollow(id, previous_)) RaiseXlsError(XlsErr::ErrorReadingRecords);
  previous_ = id;
  if (section_ == 1) {
    if (id == kDrawingGroupRecordId && drawingGroup_ < 0) drawingGroup_ = position;
    return;
  }
  if (id == kDrawingRecordId) drawings_.push_back({position, chartSheet_});
  if (cells_ && IsFormulaRecord(id)) {
    pending_ = std::make_unique<TxBaseRecord>(id, TBytes(body.begin(), body.end()));
    pendingEnd_ = pending_.get();
  }
}

void TSavedXlsContentCheck::LoadPending() {
  if (!pending_) return;
  const std::unique_ptr<TxBaseRecord> record = std::move(pending_);
  cells_->LoadRecord(*record);
}

void TSavedXlsContentCheck::ReadDrawings(TOle2File& ole) {
  if (encrypted_ || (drawingGroup_ < 0 && drawings_.empty())) return;
  TXlsRecordLoader loader(ole, nullptr);
  TDrawingGroup group(kDrawingGroupRecordId);
  if (drawingGroup_ >= 0) {
    const std::unique_ptr<TxBaseRecord> first = RecordAt(ole, loader, uint32_t(drawingGroup_));
    group.LoadFromStream(&loader, *first);
  }
  // A drawing reads on through the MSODRAWING records that carry it on; the next one after them
  // starts another drawing of the sheet.
  for (size_t i = 0; i < drawings_.size();) {
    TDrawing drawing(false);
    drawing.LoadFromStream(loader, RecordAt(ole, loader, drawings_[i].Position), &group, nullptr,
                           drawings_[i].ChartSheet);
    const int64_t end = loader.Eof() ? INT64_MAX : loader.HeaderOffset();
    while (i < drawings_.size() && int64_t(drawings_[i].Position) < end) ++i;
  }
}

}  // namespace Vexilo
