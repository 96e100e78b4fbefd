#pragma once
// The workbook's shared string table. Entries are unique (options, text, runs and phonetic data),
// counted by the cells that show them, and kept in the order they were first added, which is the
// order they are written in. A sorted save (for output that must not depend on the order of editing)
// writes them ordered by options, text, runs and phonetic data instead.
//
// Loading: LoadFromSSTRecord, then GetEntry for each LABELSST cell, then EndLoading.
// Saving: RemoveUnused, then TotalSize while the globals are measured and SaveToStream before any
// sheet is written, so every entry has its index when a cell writes it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/base/HugePageMemory.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/SSTEntry.h"

namespace Vexilo {

class IDataStream;
class IFontList;
class TCellValue;
class TxBaseRecord;

// The most characters a cell's text holds in both file formats.
inline constexpr int32_t kMaxCellTextLength = 32767;
// A text longer than that (a file can hold one) cut to the limit for a save: the runs that start
// past the cut go, and so does the phonetic data. The save reports the cut by the cells that show the
// text (ReportTextsCutOnSave).
TExcelString CutTextForSave(const TExcelString& value);

class TSST {
 public:
  TSST();
  ~TSST();
  TSST(const TSST&) = delete;
  TSST& operator=(const TSST&) = delete;

  int32_t Count() const { return int32_t(inOrder_ ? pooled_ : order_.size()); }
  const TSSTEntry& Entry(int32_t index) const { return Pooled(NumberAt(index)); }
  TSSTEntry& Entry(int32_t index) { return Pooled(NumberAt(index)); }

  // The entry of the text with these runs (4 bytes each, in file form), with one more reference.
  TSSTEntry* AddText(std::u16string_view text, TBytes biffRuns = {});
  // The same for a string as read or built elsewhere (keeps its width and phonetic data).
  TSSTEntry* AddExcelString(TExcelString value);
  // A string value with runs keeps them (fonts turns them into font indexes); any other value
  // (number, date, boolean, error, plain text) becomes the entry of its plain text.
  TSSTEntry* AddValue(const TCellValue& value, IFontList* fonts);

  // Replaces the table by the strings of an SST record and its CONTINUE records. XlsErr 14 when a
  // string runs past the data.
  void LoadFromSSTRecord(const TxBaseRecord& record);
  // The entry that a cell of the loaded file names by index, with one more reference; XlsErr 4 for an
  // index beyond the strings read.
  TSSTEntry* GetEntry(int64_t index);
  // Appends one string of an Open XML shared-strings part to the strings cells name by index;
  // an item equal to an earlier one shares its entry. XlsErr 60 for a text above 32767 characters.
  void LoadFromXlsx(std::u16string_view text, TBytes biffRuns);
  // The same for an item without runs, and for a few of them in a row: texts holds them one after
  // another, ends where each ends (at most kLoadBatch of them). The batch looks for all of them in
  // the index at once, rather than waiting on memory for each in turn.
  void LoadPlainFromXlsx(std::u16string_view text);
  static constexpr size_t kLoadBatch = 16;
  void LoadPlainBatchFromXlsx(std::u16string_view texts, std::span<const size_t> ends);
  // Room for count more strings of a part about to be read (its uniqueCount, which only hints: no
  // more than kMostReservedForLoad are reserved, whatever a file claims).
  void ReserveForXlsxLoad(int64_t count);
  static constexpr int64_t kMostReservedForLoad = int64_t(1) << 18;
  void EndLoading() { ClearLoaded(); }
  void RemoveUnused();

  // SST with its CONTINUE records, then EXTSST, in insertion order or sorted (CompareEntries). XlsErr
  // 60 for a string above 32767 characters.
  void SaveToStream(IDataStream& stream, bool sorted = false);
  int64_t SSTSize(bool sorted = false) const;
  int64_t ExtSSTSize() const;
  int64_t TotalSize(bool sorted = false) const { return SSTSize(sorted) + ExtSSTSize(); }
  // The order of a sorted save: the first difference of option byte, text (by code unit), run bytes
  // and phonetic bytes decides; byte arrays compare shorter first, then byte by byte.
  static int CompareEntries(const TSSTEntry& a, const TSSTEntry& b);
  // Entries between two EXTSST buckets: n / 128 + 1, at least 8.
  static int32_t ExtSSTDsst(int32_t count);

 private:
  // Entries live in chunks of a fixed size that never move (cells point at them), numbered in the
  // order they were made.
  static constexpr uint32_t kChunkBits = 10;
  static constexpr size_t kChunkBytes = sizeof(TSSTEntry) << kChunkBits;
  TSSTEntry& Pooled(uint32_t number) const {
    return chunks_[number >> kChunkBits][number & ((uint32_t(1) << kChunkBits) - 1)];
  }
  // A new entry (its characters, runs and phonetic data copied into the arena), at the end of the
  // table and in the index. XlsErr 15 for a text above 65535 characters.
  TSSTEntry* Insert(std::u16string_view text, uint8_t options, std::span<const uint8_t> runs,
                    std::span<const uint8_t> phonetic, uint32_t hash);
  TSSTEntry* FindOrInsert(const TExcelString& value);
  // The entry of the next string read (see loadInOrder_).
  void AppendLoaded(TSSTEntry* entry);
  void ClearLoaded();
  // The entry of the hash for which same(entry) holds, or nullptr.
  template <class TSame>
  TSSTEntry* FindInIndex(uint32_t hash, const TSame& same) const;
  TSSTEntry* FindSame(const TExcelString& value, uint32_t hash) const;
  TSSTEntry* FindPlain(std::u16string_view text, uint32_t hash) const;
  void AddToIndex(uint32_t number);
  // A chunk of new entries, from the slab while it lasts, else from the heap.
  TSSTEntry* NewChunk();
  // Room for count more entries and their texts, for a load that announces them: a large one
  // takes whole huge pages, where every fresh 4 KiB page would cost a fault. With wholePages (a
  // package's part) the index and the texts of a large load take them too, at the cost of the
  // part of the last one the load does not fill (a binary file's table, whose open is held to
  // its memory, leaves them to the heap).
  void ReserveForLoad(size_t count, bool wholePages);
  static constexpr size_t kWholePagesFrom = 65536;
  bool wholePages_ = false;
  // Makes room for count entries without growing again; RebuildIndex indexes the table anew.
  void ReserveIndex(size_t count);
  void RebuildIndex(size_t slotCount);
  // Bytes of the arena, which live as long as the table (or until a repack).
  uint8_t* AllocateBytes(size_t size);
  // Copies the strings of the entries still used into a new arena when most of the old one is
  // garbage.
  void RepackArena();
  // The entries in the order a save writes them.
  std::vector<TSSTEntry*> SaveOrder(bool sorted) const;
  struct TExtSSTBucket {
    int64_t StreamPosition = 0;
    int32_t RecordOffset = 0;
  };
  // Writes (or with no stream only measures) the SST and its CONTINUE records; every dsst-th
  // entry's place goes to buckets, for EXTSST.
  int64_t WriteSST(IDataStream* stream, const std::vector<TSSTEntry*>& order, std::vector<TExtSSTBucket>* buckets);

  // The number of the entry at the index (the range error outside), and f(number) for every entry
  // in order.
  uint32_t NumberAt(int32_t index) const;
  template <class TVisit>
  void ForEachNumber(const TVisit& f) const;
  // Makes order_ hold the numbers while they are still 0, 1, 2 ... (before an entry is removed).
  void StoreOrder();

  // The numbers of the entries in the order they were first added; those removed wait in free_
  // for reuse. Until the first removal the order is that of the numbers and is not stored
  // (inOrder_): a table of a million texts saves their 4 bytes each.
  std::vector<TSSTEntry*> chunks_;
  std::vector<TLargeBuffer> chunkMemory_;  // a chunk each, or a slab of several
  uint8_t* slabNext_ = nullptr;
  size_t slabChunks_ = 0;
  uint32_t pooled_ = 0;
  bool inOrder_ = true;
  std::vector<uint32_t> order_;
  std::vector<uint32_t> free_;
  // The entries of the strings read, by index: the first loadInOrder_ are the entries numbered as
  // their index (all of them when the table was empty and no string repeated, as in the files Excel
  // writes), loadList_ the ones after. loadHint_ is the count of strings still expected.
  uint32_t loadInOrder_ = 0;
  size_t loadHint_ = 0;
  std::vector<TSSTEntry*> loadList_;
  // The entries by text: open addressing with linear probing over a power-of-two number of slots,
  // at most half of them used. A slot holds an entry's number plus one in the bits of the slot
  // index (0 free; numbers stay below half the slots) and the high bits of the entry's hash above
  // them, so that a probe passes other entries without reading them. Entries are removed only in
  // bulk (RemoveUnused), which rebuilds it.
  TLargeBuffer slotMemory_;
  uint32_t* slots_ = nullptr;
  size_t slotCount_ = 0;
  // The arena: blocks that strings are copied into one after another; a long string has a block
  // of its own.
  std::vector<TLargeBuffer> blocks_;
  size_t arenaBlock_;  // the size of a new block: larger during a large load
  uint8_t* blockNext_ = nullptr;
  size_t blockLeft_ = 0;
  size_t arenaBytes_ = 0;  // allocated to strings since the last repack
};

}  // namespace Vexilo
