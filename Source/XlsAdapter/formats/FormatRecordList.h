#pragma once
// The workbook's number formats by format id: answers the text of an id, finds or adds the id of a
// text and writes the custom formats in id order. Formats are stored sparsely, so an id far out
// (Open XML allows ids up to 2^31) costs one entry, not a slot for every id below it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Core/collections/UDictionary.h"
#include "XlsAdapter/formats/FormatRecord.h"

namespace Vexilo {

class IDataStream;
class TPxlStream;
class TPxlSaveData;
class TSaveData;

class TFormatRecordList {
 public:
  TFormatRecordList() = default;
  TFormatRecordList(const TFormatRecordList&) = delete;
  TFormatRecordList& operator=(const TFormatRecordList&) = delete;

  // The stored text, else the built-in text for 0..49, else the empty text.
  std::u16string GetFormat(int32_t id) const;
  // The same text without a copy of a stored one: a view of the stored text, or of the built-in
  // text put in builtIn (valid while the list and builtIn are unchanged).
  std::u16string_view GetFormatView(int32_t id, std::u16string& builtIn) const;
  // The id of the text, adding a custom format when needed.
  int32_t AddFormat(const std::u16string& text);
  // Stores a format at its id, replacing one stored there; XlsErr 79 for a negative id.
  void AddRecord(std::unique_ptr<TFormatRecord> record);
  // Moves the format stored at from to the free id to (a binary save renumbers ids beyond its range
  // and moves them back afterwards); false when from holds nothing or to holds a format.
  bool MoveRecord(int32_t from, int32_t to);
  // Pocket Excel numbering: the stored text, else the Pocket Excel built-in table, else empty.
  std::u16string GetFormatForCopy(int32_t pxlIndex) const;
  // The Pocket Excel index of a text (custom formats count from 233 in id order), 0 when unknown.
  int32_t FindFormatForCopy(const std::u16string& text) const;

  // Slots up to the highest stored id, empty ones included.
  int32_t Count() const { return formats_.empty() ? 0 : formats_.rbegin()->first + 1; }
  bool IsEmpty() const { return formats_.empty(); }
  int32_t StoredCount() const { return int32_t(formats_.size()); }
  // The record stored at the id, or nullptr. Stored records are not changed in place: a new text
  // for an id is a new record (AddRecord), which moves Version.
  const TFormatRecord* GetItem(int32_t id) const;
  // The id names a format a package knows: a built-in one (below the first custom id) or a record.
  bool NamesFormat(int32_t id) const { return (id >= 0 && id < kFirstCustomFormat) || GetItem(id) != nullptr; }
  // Changes with every record stored, so that a caller keeping something made from the texts
  // (the compiled formats of the display texts) knows when to look at them again.
  uint32_t Version() const { return version_; }

  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const;
  int64_t TotalSize() const;

 private:
  const TuDictionary<std::u16string, int32_t>& BuiltInIndex() const;

  std::map<int32_t, std::unique_ptr<TFormatRecord>> formats_;  // by id
  TuDictionary<std::u16string, int32_t> textIndex_;            // text to the id stored last with it
  mutable std::optional<TuDictionary<std::u16string, int32_t>> builtInIndex_;
  uint32_t version_ = 1;
};

}  // namespace Vexilo
