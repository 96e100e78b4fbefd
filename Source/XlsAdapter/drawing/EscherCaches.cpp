/*
 * Keeps the lookup lists of a drawing's records and puts off the costly work until it is needed.
 * Adding mostly appends and sets a flag; sorting shapes, numbering pictures, entering object ids
 * and placing tables whose shape had no id yet wait for the next Find, Renumber or lookup. The
 * lists hold plain pointers, so a record has to be taken out before it is freed, or a later lookup
 * would read freed memory.
 */
#include "XlsAdapter/drawing/EscherCaches.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/RadioButtonCache.h"

namespace Vexilo {

template <class T>
T* TEscherRecordCache<T>::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"List index out of bounds");
  return items_[size_t(index)];
}

template <class T>
int32_t TEscherRecordCache<T>::IndexOf(const T* record) const {
  const auto it = std::find(items_.begin(), items_.end(), record);
  return it == items_.end() ? -1 : int32_t(it - items_.begin());
}

template <class T>
void TEscherRecordCache<T>::Remove(const T* record) {
  // A record that is not in the list is passed over, whereas Delete raises a range error for a bad
  // index.
  const int32_t index = IndexOf(record);
  if (index >= 0) Delete(index);
}

template <class T>
void TEscherRecordCache<T>::Delete(int32_t index) {
  if (index < 0 || index >= Count()) throw ERangeError(u"List index out of bounds");
  // Erasing keeps the order of the rest, so Sorted stays as it was. Changed is set because the
  // later records move to new positions.
  items_.erase(items_.begin() + index);
  Changed = true;
}

template <class T>
void TEscherRecordCache<T>::Exchange(int32_t a, int32_t b) {
  if (a < 0 || a >= Count() || b < 0 || b >= Count()) throw ERangeError(u"List index out of bounds");
  std::swap(items_[size_t(a)], items_[size_t(b)]);
  // The swap can break the id order, so the next Find on a shape list has to sort again.
  Sorted = false;
}

// The member templates are defined in this source file, so a list of another record type needs its
// own line here or it will not link.
template class TEscherRecordCache<TEscherBaseClientAnchorRecord>;
template class TEscherRecordCache<TEscherSpRecord>;
template class TEscherRecordCache<TEscherOPTRecord>;
template class TEscherRecordCache<TEscherClientDataRecord>;

void TEscherObjCache::Remove(TEscherClientDataRecord* record) {
  if (!record) return;
  const int32_t index = list_.IndexOf(record);
  if (index < 0) return;
  list_.Delete(index);
  // The index is walked by record, so the entry is found whatever id the client data has by now.
  // The loop must end right after the erase, which invalidates the iterator. With five records
  // entered, removing index 2 takes entered_ to 4; left at 5, it would make the next lookup skip a
  // record added afterwards.
  for (auto it = byId_.begin(); it != byId_.end(); ++it) {
    if (it->second != record) continue;
    byId_.erase(it);
    break;
  }
  // Later entries moved down by one: the ones not yet entered start one earlier.
  if (index < entered_) --entered_;
}

TEscherClientDataRecord* TEscherObjCache::FindByObjId(int32_t objId) {
  // A lookup writes byId_ and entered_, so two lookups at once have to take turns.
  const std::lock_guard<std::mutex> guard(lock_);
  // Entered from the newest down, so that of two records with one id the earlier one wins.
  for (int32_t i = list_.Count() - 1; i >= entered_; --i) {
    TEscherClientDataRecord* record = list_.GetItem(i);
    if (record->ClientData()) byId_[record->ClientData()->GetId()] = record;
  }
  entered_ = list_.Count();
  const auto it = byId_.find(objId);
  return it == byId_.end() ? nullptr : it->second;
}

void TEscherObjCache::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                         bool onOwnSheet, const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < list_.Count(); ++i)
    list_.GetItem(i)->ArrangeInsertRange(range, rowCount, colCount, onOwnSheet, sheets);
}

void TEscherObjCache::ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset,
                                       bool onOwnSheet, const IChangedSheetTest* sheets) {
  for (int32_t i = 0; i < list_.Count(); ++i)
    list_.GetItem(i)->ArrangeMoveRange(range, rowOffset, colOffset, onOwnSheet, sheets);
}

void TEscherObjCache::ArrangeCopySheet(const TSheetInfo* sheetInfo) {
  // A record may have no client data, so it is tested before the call.
  for (int32_t i = 0; i < list_.Count(); ++i)
    if (TBaseClientData* data = list_.GetItem(i)->ClientData()) data->ArrangeCopySheet(sheetInfo);
}

void TEscherObjCache::ArrangeDeletedNames(const TDeletedRanges& deleted) {
  for (int32_t i = 0; i < list_.Count(); ++i)
    if (TBaseClientData* data = list_.GetItem(i)->ClientData()) data->ArrangeDeletedNames(deleted);
}

// ---- shapes by id ------------------------------------------------------------------------------------

void TEscherShapeCache::Sort() {
  // The sort is stable: records with the same id keep their order, and Find gives the first of
  // them. Changing a shape's id in place does not clear Sorted, so whoever does that must clear
  // it.
  std::stable_sort(items_.begin(), items_.end(), [](const TEscherSpRecord* a, const TEscherSpRecord* b) {
    return int64_t(a->GetShapeId()) < int64_t(b->GetShapeId());
  });
  Sorted = true;
  Changed = true;
}

bool TEscherShapeCache::Find(int32_t& index, int64_t shapeId) {
  if (!Sorted) Sort();
  // With ids 1025, 1027 and 1030, looking for 1027 gives index 1 and true, and 1028 gives index 2
  // and false. An empty list gives 0 and false.
  const auto it = std::lower_bound(items_.begin(), items_.end(), shapeId,
                                   [](const TEscherSpRecord* s, int64_t id) { return int64_t(s->GetShapeId()) < id; });
  index = int32_t(it - items_.begin());
  return it != items_.end() && int64_t((*it)->GetShapeId()) == shapeId;
}

void TEscherOPTCache::Renumber() {
  // Changed spares the walk when no table came or went. After the first of three tables is
  // deleted, the other two go from 2 and 3 to 1 and 2.
  if (!Changed) return;
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->PictureIndex = int64_t(i) + 1;
  Changed = false;
}

// ---- property tables by name and id --------------------------------------------------------------------

namespace {
// Names compare without regard to letter case: the key is the name in upper case, code unit by code
// unit (lengths and positions stay as they are).
std::u16string NameKey(std::u16string_view name) {
  std::u16string key(name);
  // Only a to z are folded, so names that differ in the case of an accented letter have different
  // keys.
  for (char16_t& c : key)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return key;
}
}  // namespace

void TEscherOptByNameCache::AddById(TEscherOPTRecord* table) {
  // A table entered under an id that is already known replaces the earlier one.
  const int64_t id = table->GetShapeId();
  // A table whose shape has no id yet is entered by the next lookup by id.
  if (id < 0) pending_.push_back(table);
  else byId_[id] = table;
}

void TEscherOptByNameCache::AddByName(TEscherOPTRecord* table) {
  const std::u16string name = table->GetShapeName();
  if (name.empty()) return;
  // The first table stays in front: after A, B and C are added in turn, the chain is A, C, B.
  std::vector<TEscherOPTRecord*>& chain = byName_[NameKey(name)];
  // A later table of a known name goes right after the first one.
  chain.insert(chain.empty() ? chain.end() : chain.begin() + 1, table);
}

void TEscherOptByNameCache::RemoveById(int64_t shapeId) {
  // Pending tables are entered first, so that one with this id is erased too and does not turn up
  // at the next lookup.
  ResolvePending();
  byId_.erase(shapeId);
}

void TEscherOptByNameCache::RemoveByName(TEscherOPTRecord* table) {
  ResolvePending();
  if (!table) return;
  // The chain is found through the table's present name, so this has to run before the table is
  // renamed.
  const std::u16string name = table->GetShapeName();
  if (name.empty()) return;
  const auto it = byName_.find(NameKey(name));
  if (it == byName_.end()) return;
  std::erase(it->second, table);
  if (it->second.empty()) byName_.erase(it);
}

void TEscherOptByNameCache::Forget(TEscherOPTRecord* table) {
  // Every index is searched by pointer and the table itself is not read, so this works while it is
  // being freed and after its id or name has changed. It must leave pending_ as well, because
  // ResolvePending calls into each table there.
  std::erase(pending_, table);
  for (auto it = byId_.begin(); it != byId_.end();) it = it->second == table ? byId_.erase(it) : std::next(it);
  for (auto it = byName_.begin(); it != byName_.end();) {
    std::erase(it->second, table);
    it = it->second.empty() ? byName_.erase(it) : std::next(it);
  }
}

void TEscherOptByNameCache::ResolvePending() {
  for (TEscherOPTRecord* table : pending_) {
    const int64_t id = table->GetShapeId();
    // A table with no shape record has no id to be found by: it stays out of the index.
    if (id >= 0) byId_[id] = table;
  }
  pending_.clear();
}

std::u16string TEscherOptByNameCache::FindPathByName(std::u16string_view name) {
  return FindByName(name) ? u"@" + std::u16string(name) : std::u16string();
}

TEscherOPTRecord* TEscherOptByNameCache::FindByName(std::u16string_view name) {
  const auto it = byName_.find(NameKey(name));
  // A name shared by several tables is ambiguous and gives null, just like an unknown one.
  return it != byName_.end() && it->second.size() == 1 ? it->second.front() : nullptr;
}

TEscherOPTRecord* TEscherOptByNameCache::FindByIdText(std::u16string_view text) {
  ResolvePending();
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // A sign alone or an empty text is no id. Eighteen digits at most keep the sum below within
  // int64_t, whose largest value has nineteen.
  if (i == text.size() || text.size() - i > 18) return nullptr;
  int64_t id = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return nullptr;
    id = id * 10 + (text[i] - u'0');
  }
  // Only ids from 0 up are entered, so "-12" finds nothing, while "+12" and "0012" both find id
  // 12.
  return FindById(negative ? -id : id);
}

TEscherOPTRecord* TEscherOptByNameCache::FindById(int64_t shapeId) {
  ResolvePending();
  const auto it = byId_.find(shapeId);
  return it == byId_.end() ? nullptr : it->second;
}

TEscherDwgCache::TEscherDwgCache()
    : AnchorCache(std::make_unique<TEscherAnchorCache>()),
      ShapeCache(std::make_unique<TEscherShapeCache>()),
      ObjCache(std::make_unique<TEscherObjCache>()),
      OPTCache(std::make_unique<TEscherOPTCache>()),
      OptByNameCache(std::make_unique<TEscherOptByNameCache>()),
      RadioCache(std::make_unique<TRadioButtonCache>()) {}

// Defined here because the header only declares TRadioButtonCache, and unique_ptr needs the
// complete type to delete it.
TEscherDwgCache::~TEscherDwgCache() = default;

}  // namespace Vexilo
