/*
 * Keeps chart records as a tree and the tree's caches in step with it. OnAdd and OnDelete pass a
 * record that joins or leaves a list to Register, which updates the cache shared through the
 * lists. The Arrange methods reach the linked formulas through that cache, without walking the
 * tree. Saving and sizing take a record before its child list, and copying descends by turns
 * through CopyToWithCache and the list's CopyRecord.
 */
#include "XlsAdapter/sheets/charts/ChartRecords.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"

namespace Vexilo {

namespace {

// Every AI and SERIES record of a subtree joins (add) or leaves the caches.
void Register(TChartCache& cache, TBaseRecord* record, bool add) {
  if (auto* ai = dynamic_cast<TChartAIRecord*>(record)) add ? cache.AIRecords.Add(ai) : cache.AIRecords.Remove(ai);
  auto* chart = dynamic_cast<TChartBaseRecord*>(record);
  if (!chart) return;
  if (chart->Id == kChartSeriesRecordId) add ? cache.SeriesRecords.Add(chart) : cache.SeriesRecords.Remove(chart);
  // Only removal descends. Children were registered one by one as they joined their own list, so
  // descending on add would enter them twice; on removal they leave with their parent and would
  // otherwise stay behind as dangling pointers.
  if (!add && chart->Children())
    for (int32_t i = 0; i < chart->Children()->Count(); ++i) Register(cache, chart->Children()->GetItem(i), false);
}

}  // namespace

void TChartCache::ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) {
  for (int32_t i = 0; i < AIRecords.Count(); ++i) AIRecords.GetItem(i)->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

void TChartCache::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                     const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < AIRecords.Count(); ++i) AIRecords.GetItem(i)->ArrangeInsertRange(range, rowCount, colCount, sheets);
}

void TChartCache::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                   const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < AIRecords.Count(); ++i) AIRecords.GetItem(i)->ArrangeMoveRange(range, newRow, newCol, sheets);
}

void TChartCache::ArrangeCopySheet(ISheetCopyTargets& targets) {
  for (int32_t i = 0; i < AIRecords.Count(); ++i) AIRecords.GetItem(i)->ArrangeCopySheet(targets);
}

void TChartCache::ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) {
  for (int32_t i = 0; i < AIRecords.Count(); ++i) AIRecords.GetItem(i)->ArrangeDeletedNames(deleted, books);
}

bool TChartCache::HasExternRefs() const {
  // Stops at the first formula that qualifies; a chart without AI records gives false.
  for (int32_t i = 0; i < AIRecords.Count(); ++i)
    if (AIRecords.GetItem(i)->HasExternRefs()) return true;
  return false;
}

TChartBaseRecord::TChartBaseRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}

TChartBaseRecord::TChartBaseRecord(const TChartBaseRecord& other) : TxBaseRecord(other) {}

// Defined here because the header only forward-declares the list type before this class, and
// unique_ptr needs the complete type to delete it.
TChartBaseRecord::~TChartBaseRecord() = default;

TChartRecordList& TChartBaseRecord::CreateChildList(const TChartCachePtr& cache) {
  // A list that exists keeps the cache it was built with; the argument is then ignored.
  if (!children_) children_ = std::make_unique<TChartRecordList>(cache);
  return *children_;
}

std::unique_ptr<TBaseRecord> TChartBaseRecord::DoCopyTo(const TSheetInfo* sheetInfo) const {
  if (children_) RaiseXlsError(XlsErr::InternalError);
  return CopyRecord(sheetInfo);
}

std::unique_ptr<TBaseRecord> TChartBaseRecord::Clone() const {
  // The new cache lists only descendants: the clone itself is registered once a list takes it.
  return CopyToWithCache(std::make_shared<TChartCache>(), nullptr);
}

void TChartBaseRecord::SaveOwnToStream(IDataStream& stream, TSaveData* saveData) const {
  // The qualified call matters: a virtual one would come back through SaveToStream without end.
  TxBaseRecord::SaveToStream(stream, saveData, 0);
}

void TChartBaseRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  SaveOwnToStream(stream, saveData);
  if (children_) children_->SaveToStream(stream, saveData, arg);
}

int64_t TChartBaseRecord::TotalSize() const {
  // Mirrors SaveToStream, so an override that changes the bytes written has to change both own
  // sizes too.
  return AddSize32(OwnSize(), children_ ? children_->TotalSize() : 0);
}

int64_t TChartBaseRecord::TotalSizeNoHeaders() const {
  return AddSize32(OwnSizeNoHeaders(), children_ ? children_->TotalSizeNoHeaders() : 0);
}

std::unique_ptr<TChartBaseRecord> TChartBaseRecord::CopyToWithCache(const TChartCachePtr& cache,
                                                                    const TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> copy = CopyRecord(sheetInfo);
  // The descendants enter the cache here, before the copy itself is in a list.
  if (children_) copy->CreateChildList(cache).CopyFrom(children_.get(), sheetInfo);
  return copy;
}

TChartRecordList::TChartRecordList() : cache_(std::make_shared<TChartCache>()) {}

// The cache must not be nil, since adding or deleting a record dereferences it.
TChartRecordList::TChartRecordList(TChartCachePtr cache) : cache_(std::move(cache)) {}

TChartRecordList::~TChartRecordList() = default;

int32_t TChartRecordList::LastIndexOf(int32_t id) const {
  // Searches from the end, so ids 0x1026, 0x1025, 0x1026 give 2 for 0x1026. An empty list starts
  // at -1 and skips the loop.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (GetItem(i) && GetItem(i)->GetId() == id) return i;
  return -1;
}

TBaseRecord* TChartRecordList::Last(int32_t id) const {
  const int32_t at = LastIndexOf(id);
  return at < 0 ? nullptr : GetItem(at);
}

TChartBaseRecord* TChartRecordList::ChartRecord(int32_t index) const {
  return dynamic_cast<TChartBaseRecord*>(GetItem(index));
}

std::unique_ptr<TBaseRecord> TChartRecordList::CopyRecord(const TBaseRecord* record, const TSheetInfo* sheetInfo) const {
  // Chart records are picked out first because DoCopyTo raises an error for one with children.
  if (const auto* chart = dynamic_cast<const TChartBaseRecord*>(record)) return chart->CopyToWithCache(cache_, sheetInfo);
  return TBaseRecord::CopyTo(record, sheetInfo);
}

void TChartRecordList::OnAdd(TBaseRecord* record, int32_t) { Register(*cache_, record, true); }

void TChartRecordList::OnDelete(TBaseRecord* record, int32_t) { Register(*cache_, record, false); }

}  // namespace Vexilo
