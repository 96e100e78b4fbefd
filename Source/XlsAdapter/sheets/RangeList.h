#pragma once
// The sheet's list of range-based items of one kind (merged-cell records, conditional-format blocks).
// Whenever items are added, removed or moved, Changed tells the per-cell caches built from the list
// that they are stale.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/RangeEntry.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
class TSheetInfo;

// The state of the caches built from a range list.
enum class TRangeListState : int32_t { Changed = 1, NeverBuilt = 0, Current = -1 };

template <class T>
class TRangeList {
 public:
  // Caches built from the list reset it when they are rebuilt, also through a const list.
  mutable TRangeListState Changed = TRangeListState::NeverBuilt;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  T& GetItem(int32_t index) const {
    if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
    return *items_[index];
  }
  T& operator[](int32_t index) const { return GetItem(index); }
  T& Add(std::unique_ptr<T> entry) {
    Changed = TRangeListState::Changed;
    items_.push_back(std::move(entry));
    return *items_.back();
  }
  void Delete(int32_t index) {
    GetItem(index);
    Changed = TRangeListState::Changed;
    items_.erase(items_.begin() + index);
  }
  void ClearAll() {
    Changed = TRangeListState::Changed;
    items_.clear();
  }

  void CopyFromList(const TRangeList& source, const TSheetInfo* sheetInfo) {
    if (&source == this) RaiseXlsError(XlsErr::InternalError);
    Changed = TRangeListState::Changed;
    for (const auto& entry : source.items_)
      items_.emplace_back(static_cast<T*>(TRangeEntry::CopyTo(entry.get(), sheetInfo).release()));
  }

  // The whole list, or (range given) what lies inside the range.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const {
    for (const auto& entry : items_)
      range ? entry->SaveRangeToStream(stream, saveData, *range) : entry->SaveToStream(stream, saveData);
  }
  int64_t TotalSize(const TXlsCellRange* range) const {
    int64_t size = 0;
    for (const auto& entry : items_) size += range ? entry->TotalRangeSize(*range) : entry->TotalSize();
    return size;
  }

  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                          int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount, int32_t destCol) {
    Changed = TRangeListState::Changed;
    for (const auto& entry : items_)
      entry->InsertAndCopyRange(sourceRange, destRow, sheetInfo, insertMode, copyMode, colCount, rowCount, destCol);
  }
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo, int32_t colCount) {
    Changed = TRangeListState::Changed;
    for (const auto& entry : items_) entry->DeleteRange(range, rowCount, sheetInfo, colCount);
  }
  void MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo, int32_t destCol) {
    Changed = TRangeListState::Changed;
    for (const auto& entry : items_) entry->MoveRange(range, destRow, sheetInfo, destCol);
  }
  void ArrangeDeletedNames(TDeletedRanges* deletedNames) {
    for (const auto& entry : items_) entry->ArrangeDeletedNames(deletedNames);
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace Vexilo
