/*
 * Keeps the custom formats in a map ordered by id and answers lookups in both directions. From id
 * to text, a stored record goes before the built-in text; from text to id, a text index of the
 * stored records goes before an index of the built-in texts that is built on first use. AddRecord
 * and MoveRecord are where the map changes, and both also bring the text index and the version up
 * to date, so a new way to change the map must do the same.
 */
#include "XlsAdapter/formats/FormatRecordList.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {
constexpr int32_t kFirstPxlCustomFormat = 233;
}

std::u16string TFormatRecordList::GetFormat(int32_t id) const {
  std::u16string builtIn;
  return std::u16string(GetFormatView(id, builtIn));
}

std::u16string_view TFormatRecordList::GetFormatView(int32_t id, std::u16string& builtIn) const {
  if (const TFormatRecord* r = GetItem(id)) return r->Text;
  if (id >= 0 && id <= kLastBuiltInFormat) return GetBuiltInFormatView(id, builtIn);
  return {};
}

const TFormatRecord* TFormatRecordList::GetItem(int32_t id) const {
  const auto it = formats_.find(id);
  return it == formats_.end() ? nullptr : it->second.get();
}

const TuDictionary<std::u16string, int32_t>& TFormatRecordList::BuiltInIndex() const {
  if (!builtInIndex_) {
    builtInIndex_.emplace(kLastBuiltInFormat + 1);
    // Downwards, so that of equal texts the lowest id wins.
    for (int32_t id = kLastBuiltInFormat; id >= 0; --id) builtInIndex_->SetItem(GetBuiltInFormat(id), id);
  }
  return *builtInIndex_;
}

// New ids start at 164 and otherwise follow the highest stored id: a list ending at 200 gives 201,
// while one holding only id 5 still gives 164. An empty text never reaches CreateNew, as the
// built-in index finds it at id 0.
int32_t TFormatRecordList::AddFormat(const std::u16string& text) {
  int32_t id = 0;
  if (textIndex_.TryGetValue(text, id) || BuiltInIndex().TryGetValue(text, id)) return id;
  // The id count is bounded by the stored ids; ids beyond the binary limit fail when written.
  id = std::max(kFirstCustomFormat, Count());
  AddRecord(TFormatRecord::CreateNew(text, id));
  return id;
}

void TFormatRecordList::AddRecord(std::unique_ptr<TFormatRecord> record) {
  const int32_t id = record->FormatId;
  // INT32_MAX would leave no next id for AddFormat.
  if (id < 0 || id == INT32_MAX) RaiseXlsError(XlsErr::TooManyNumberFormats);
  // This creates an empty slot for a new id, so the id must be checked first; a refused one would
  // leave a null record behind for the loops over the map.
  auto& slot = formats_[id];
  ++version_;
  // The replaced record is kept alive to the end of the method because its text is still needed to
  // repair the index.
  std::unique_ptr<TFormatRecord> old = std::move(slot);
  slot = std::move(record);
  textIndex_.SetItem(slot->Text, id);
  int32_t mapped = 0;
  // The old text is dropped from the index only if it still led to this id. With an unchanged text
  // this would remove the entry just set.
  if (old && old->Text != slot->Text && textIndex_.TryGetValue(old->Text, mapped) && mapped == id) {
    // Another stored format with the old text keeps it findable, so adding it again reuses it.
    textIndex_.Remove(old->Text);
    // Goes from the highest id down. If 164 and 165 both held 0.0 and 165 gets another text, 0.0
    // now leads to 164.
    for (auto it = formats_.rbegin(); it != formats_.rend(); ++it) {
      if (it->second->Text == old->Text) {
        textIndex_.SetItem(old->Text, it->first);
        break;
      }
    }
  }
}

bool TFormatRecordList::MoveRecord(int32_t from, int32_t to) {
  const auto it = formats_.find(from);
  if (it == formats_.end() || to < 0 || to == INT32_MAX || formats_.contains(to)) return false;
  std::unique_ptr<TFormatRecord> record = std::move(it->second);
  formats_.erase(it);
  record->FormatId = to;
  int32_t mapped = 0;
  // When another id with the same text owns the index entry, that entry stays as it is.
  if (textIndex_.TryGetValue(record->Text, mapped) && mapped == from) textIndex_.SetItem(record->Text, to);
  formats_[to] = std::move(record);
  ++version_;
  return true;
}

std::u16string TFormatRecordList::GetFormatForCopy(int32_t pxlIndex) const {
  if (const TFormatRecord* r = GetItem(pxlIndex)) return r->Text;
  return std::u16string(PxlBuiltInFormat(pxlIndex));
}

int32_t TFormatRecordList::FindFormatForCopy(const std::u16string& text) const {
  // Built-in texts win over stored ones, and the lowest index wins among equal texts.
  for (int32_t i = 0; i < kPxlBuiltInFormatCount; ++i)
    if (PxlBuiltInFormat(i) == text) return i;
  int32_t id = 0;
  if (!textIndex_.TryGetValue(text, id)) return 0;
  // Counts the position in the map, not the id: with ids 164 and 170 stored, the text of 170 gives
  // 233 + 1 = 234. SaveToPxl writes in the same order.
  return kFirstPxlCustomFormat + int32_t(std::distance(formats_.begin(), formats_.find(id)));
}

void TFormatRecordList::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  for (const auto& [id, record] : formats_) record->SaveToStream(stream, saveData, 0);
}

void TFormatRecordList::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  for (const auto& [id, record] : formats_) record->SaveToPxl(stream, saveData);
}

int64_t TFormatRecordList::TotalSize() const {
  int64_t size = 0;
  for (const auto& [id, record] : formats_) size += record->TotalSize();
  return size;
}

}  // namespace Vexilo
