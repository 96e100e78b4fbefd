#pragma once
// The records of a chart sub-stream as a tree. A chart sub-stream is a flat run of records in which
// BEGIN and END open and close nested blocks; here every chart record directly followed by a BEGIN
// owns a child list holding that BEGIN, everything up to the matching END, and the END. Writing the
// tree depth first gives back the records in the order they were read.
//
// Two caches shared by every list of one tree hold the tree's AI records (linked data: series values,
// categories, titles, label texts) and SERIES records, so that the formulas follow moved cells and the
// series are counted without walking the tree. A record is in a cache exactly while it is in a list
// of the tree; the caches own nothing.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TChartAIRecord;
class TChartBaseRecord;
class TChartRecordList;
class IExternSheetBook;
class TDeletedRanges;
class IChangedSheetTest;
class ISheetCopyTargets;
struct TXlsCellRange;

constexpr int32_t kChartChartRecordId = 0x1002;
constexpr int32_t kChartSeriesRecordId = 0x1003;
constexpr int32_t kChartBeginRecordId = 0x1033;
constexpr int32_t kChartEndRecordId = 0x1034;
constexpr int32_t kChartAIRecordId = 0x1051;
// Blocks deeper than this are refused as an invalid chart: saving, copying and removing walk the
// levels recursively.
constexpr int32_t kMaxChartDepth = 64;

// An unowned list of records of one kind, in the order they joined the tree.
template <class T>
class TChartRecordCache {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  T* GetItem(int32_t index) const { return items_.at(size_t(index)); }
  void Add(T* record) { items_.push_back(record); }
  void Remove(T* record) {
    const auto it = std::find(items_.begin(), items_.end(), record);
    if (it != items_.end()) items_.erase(it);
  }

 private:
  std::vector<T*> items_;
};

using TChartAIRecordCache = TChartRecordCache<TChartAIRecord>;
using TChartSeriesRecordCache = TChartRecordCache<TChartBaseRecord>;

// The caches of one tree; every list of the tree shares it.
class TChartCache {
 public:
  TChartAIRecordCache AIRecords;
  TChartSeriesRecordCache SeriesRecords;

  // The cell-reference maintenance of every AI record's formula (rows and columns 0-based).
  void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const IChangedSheetTest* sheets);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const IChangedSheetTest* sheets);
  void ArrangeCopySheet(ISheetCopyTargets& targets);
  void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books);
  // Some AI formula refers to another sheet (a 3-D reference or a name of another book).
  bool HasExternRefs() const;
};

using TChartCachePtr = std::shared_ptr<TChartCache>;

// A chart record: its id and bytes (with its CONTINUE records) and, when a BEGIN followed it, the
// list of its block.
class TChartBaseRecord : public TxBaseRecord {
 public:
  TChartBaseRecord(int32_t id, TBytes data);
  TChartBaseRecord(const TChartBaseRecord& other);  // the record alone, without children
  ~TChartBaseRecord() override;

  TChartRecordList* Children() const { return children_.get(); }
  // An empty child list sharing the cache (the one there is, when the record has one already).
  TChartRecordList& CreateChildList(const TChartCachePtr& cache);

  // XlsErr 0 for a record with children: those are copied with a cache (CopyToWithCache).
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  // A deep copy; its children, if any, go into lists under a new cache of their own.
  std::unique_ptr<TBaseRecord> Clone() const override;
  // The record, then each child depth first.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;

  // A copy for the sheet info whose children go into new lists sharing the cache.
  std::unique_ptr<TChartBaseRecord> CopyToWithCache(const TChartCachePtr& cache, const TSheetInfo* sheetInfo) const;

 protected:
  // The record alone, adapted to the sheet info (a workbook's font or format index re-mapped).
  virtual std::unique_ptr<TChartBaseRecord> CopyRecord(const TSheetInfo* sheetInfo) const = 0;
  // The record's own bytes, without its children.
  virtual void SaveOwnToStream(IDataStream& stream, TSaveData* saveData) const;
  virtual int64_t OwnSize() const { return TxBaseRecord::TotalSize(); }
  virtual int64_t OwnSizeNoHeaders() const { return TxBaseRecord::TotalSizeNoHeaders(); }

 private:
  std::unique_ptr<TChartRecordList> children_;
};

// The records of one level of the tree, in file order.
class TChartRecordList : public TBaseRecordList<TBaseRecord> {
 public:
  // A root list with a new cache.
  TChartRecordList();
  // A list of the tree whose cache is given.
  explicit TChartRecordList(TChartCachePtr cache);
  ~TChartRecordList() override;

  const TChartCachePtr& GetChartCache() const { return cache_; }

  // The index of the last record with the id, -1 when there is none; the record or nil.
  int32_t LastIndexOf(int32_t id) const;
  TBaseRecord* Last(int32_t id) const;
  // The chart record at the index, nil for a record of another kind.
  TChartBaseRecord* ChartRecord(int32_t index) const;

 protected:
  std::unique_ptr<TBaseRecord> CopyRecord(const TBaseRecord* record, const TSheetInfo* sheetInfo) const override;
  void OnAdd(TBaseRecord* record, int32_t index) override;
  void OnDelete(TBaseRecord* record, int32_t index) override;

 private:
  TChartCachePtr cache_;
};

}  // namespace Vexilo
