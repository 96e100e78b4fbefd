/*
 * Keeps the sheet records, the index of their names and the tab ids in step as sheets are loaded,
 * added, renamed and deleted. Changes that can fail are ordered or undone so that names and
 * records still agree afterwards. Tab ids are optional: an empty list means none, and edits first
 * discard a list whose length does not match the records.
 */
#include "XlsAdapter/workbook/BoundSheetList.h"

#include <utility>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

namespace {
// A TABID record holds at most 4112 ids (8224 bytes); ids are 16-bit.
constexpr size_t kMaxTabIds = 4112;
constexpr int32_t kMaxTabId = 65534;
}  // namespace

void TBoundSheetList::AddRecord(std::unique_ptr<TBoundSheetRecord> record) {
  // Count() is still the old count here, which is the index the record is about to get: the third
  // record is indexed as 2. The tab ids are left alone, since during loading their number may not
  // match yet.
  Names.Add(-1, Count(), record->GetSheetName());
  Records.Add(std::move(record));
}

void TBoundSheetList::InsertSheet(int32_t index, uint16_t optionFlags, std::u16string_view baseName) {
  if (index < 0 || index > Count()) RaiseXlsError(XlsErr::InvalidSheetNumber, {index, 0, Count()});
  RefreshTabIds();
  // Works on copies, so an exception below leaves the members unchanged. With ids 1, 4, 2 and a
  // maximum of 4, inserting at index 1 gives 1, 5, 4, 2 and a maximum of 5.
  std::vector<int32_t> tabIds = tabIds_;
  int32_t maxTabId = maxTabId_;
  if (!tabIds.empty()) {
    tabIds.insert(tabIds.begin() + index, ++maxTabId);
    if (tabIds.size() > kMaxTabIds || maxTabId > kMaxTabId) tabIds.clear(), maxTabId = 0;
  }
  const std::u16string name = Names.AddUnique(index, index, baseName);
  try {
    Records.Insert(index, TBoundSheetRecord::CreateNew(optionFlags, name, 0));
  } catch (...) {
    // The name was indexed before its record existed, so it is taken out again when the record
    // cannot be made.
    Names.Delete(name, index);
    throw;
  }
  tabIds_ = std::move(tabIds);
  maxTabId_ = maxTabId;
}

void TBoundSheetList::DeleteSheet(int32_t index) {
  const TBoundSheetRecord& record = Record(index);
  RefreshTabIds();
  // The maximum is not lowered: after the highest id, 5, is deleted, the next inserted sheet gets
  // 6.
  if (!tabIds_.empty()) tabIds_.erase(tabIds_.begin() + index);
  // Must run before Records.Delete, as record refers to the element removed there.
  Names.Delete(record.GetSheetName(), index);
  Records.Delete(index);
}

const TBoundSheetRecord& TBoundSheetList::Record(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseXlsError(XlsErr::InvalidSheetNumber, {index, 0, Count() - 1});
  return *Records.GetItem(index);
}

TBoundSheetRecord& TBoundSheetList::Record(int32_t index) {
  return const_cast<TBoundSheetRecord&>(std::as_const(*this).Record(index));
}

void TBoundSheetList::SetSheetName(int32_t index, std::u16string_view name) {
  TBoundSheetRecord& record = Record(index);
  // A copy, not a reference: the rollback needs the old name after the record may have changed.
  const std::u16string old = record.GetSheetName();
  Names.Rename(old, name);
  try {
    record.SetSheetName(name);
  } catch (...) {
    Names.Rename(name, old);
    throw;
  }
}

void TBoundSheetList::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  Records.SaveToStream(stream, saveData, 0);
}

void TBoundSheetList::SaveRangeToStream(IDataStream& stream, TSaveData* saveData, int32_t index) const {
  Record(index).SaveToStream(stream, saveData, 0);
}

void TBoundSheetList::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  Records.SaveToPxl(stream, saveData, 0);
}

void TBoundSheetList::SetTabIds(std::span<const uint8_t> data) {
  maxTabId_ = 0;
  tabIds_.clear();
  // An odd last byte is ignored: 5 bytes give two ids.
  for (size_t offset = 0; offset + 2 <= data.size(); offset += 2) {
    const int32_t id = GetUInt16At(data, offset);
    if (id == 0) {
      tabIds_.clear();
      maxTabId_ = 0;
      return;
    }
    AddTabId(id);
  }
}

void TBoundSheetList::AddTabId(int32_t id) {
  tabIds_.push_back(id);
  if (id > maxTabId_) maxTabId_ = id;
}

int32_t TBoundSheetList::GetTabId(int32_t index) {
  RefreshTabIds();
  if (index >= 0 && size_t(index) < tabIds_.size()) return tabIds_[size_t(index)];
  return index + 1;
}

void TBoundSheetList::RefreshTabIds() {
  if (tabIds_.size() != size_t(Count())) tabIds_.clear();
}

// Repeats the count test of RefreshTabIds without dropping anything, so the const size and save
// methods can share it and always agree.
bool TBoundSheetList::TabIdsWritable() const {
  return !tabIds_.empty() && tabIds_.size() <= kMaxTabIds && tabIds_.size() == size_t(Count());
}

int64_t TBoundSheetList::TabIdSize() const { return TabIdsWritable() ? 4 + 2 * int64_t(tabIds_.size()) : 0; }

void TBoundSheetList::SaveTabIds(IDataStream& stream) const {
  if (!TabIdsWritable()) return;
  stream.WriteHeader(kTabIdRecordId, uint16_t(2 * tabIds_.size()));
  for (int32_t id : tabIds_) stream.Write16(uint16_t(id));
}

}  // namespace Vexilo
