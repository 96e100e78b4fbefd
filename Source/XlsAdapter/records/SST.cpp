/*
 * Keeps one pooled entry for each distinct string of a workbook, counts the references to it, and
 * reads and writes the table as SST, CONTINUE and ExtSST records. Text from cells or files is
 * hashed and looked up in an open-addressed index; if it is new, its bytes go to an arena and its
 * entry to a chunk. Loading also records the file's numbering, which GetEntry needs, so cells must
 * take their strings before RemoveUnused drops it. Saving numbers the entries in the chosen order
 * and splits their bytes over records.
 */
#include "XlsAdapter/records/SST.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <stdexcept>

#include "Core/cells/CellValue.h"
#include "Core/base/Utf.h"
#include "Core/cells/RichString.h"
#include "Core/text/Hashing.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

constexpr int32_t kSSTId = 0x00FC;
constexpr int32_t kContinueId = 0x003C;
constexpr int32_t kExtSSTId = 0x00FF;
constexpr int32_t kMaxStringLength = kMaxCellTextLength;
// One record: 4 header bytes and 8223 data bytes.
constexpr int32_t kBufferSize = 8227;
// A string header is never begun with fewer free bytes than this in the record.
constexpr int32_t kMinFreeForString = 32;

// The text cut to the cell limit, the runs that start before the cut kept.
TExcelString CutText(const TExcelString& value) {
  // A run is four bytes and begins with the 16-bit position of its first character; an incomplete
  // last piece is dropped.
  TBytes runs;
  for (size_t i = 0; value.HasRichText() && i + 4 <= value.RichRuns.size(); i += 4)
    if (GetUInt16At(value.RichRuns, i) < kMaxStringLength)
      runs.insert(runs.end(), value.RichRuns.begin() + int64_t(i), value.RichRuns.begin() + int64_t(i) + 4);
  return TExcelString::Create(value.LengthSize, std::u16string_view(value.Text).substr(0, size_t(kMaxStringLength)),
                              (value.Options & 1) != 0, std::move(runs));
}

// The record being filled while the table is written (or only measured, without a stream).
class TSSTWriter {
 public:
  // The first record carries the SST id; Flush changes it to CONTINUE for those after it.
  explicit TSSTWriter(IDataStream* stream) : stream_(stream) {
    PutUInt16At(buf_, 0, kSSTId);
    if (stream_) recordStart_ = stream_->Position();
  }

  int32_t Free() const { return kBufferSize - pos_; }

  void Put8(uint8_t b) { buf_[size_t(pos_++)] = b; }
  void Put16(uint16_t v) {
    PutUInt16At(buf_, size_t(pos_), v);
    pos_ += 2;
  }
  // The low word goes first: 0x00010002 is put as 2, then 1.
  void Put32(uint32_t v) {
    Put16(uint16_t(v));
    Put16(uint16_t(v >> 16));
  }

  // Closes the current record; the next one is a CONTINUE record.
  void Flush() {
    if (stream_) {
      // The buffer includes the header's 4 bytes, so a full one of 8227 has a data size of 8223.
      const int32_t size = pos_ - 4;
      stream_->WriteHeader(GetUInt16At(buf_, 0), uint16_t(size));
      stream_->WriteMemAt(std::span<const uint8_t>(buf_.data(), buf_.size()), 4, size);
      recordStart_ = stream_->Position();
      PutUInt16At(buf_, 0, kContinueId);
      buf_[4] = 0;
    }
    // Counted without a stream too, so that measuring and writing give the same size.
    total_ += pos_;
    pos_ = 4;
  }

  // Where the string about to be written starts: its stream position and its offset inside the
  // record (header included).
  int64_t Position() const { return stream_ ? stream_->Position() + pos_ : 0; }
  int32_t Offset() const { return pos_; }

  void WriteEntry(const TSSTEntry& entry) {
    // The cells that show the text report the cut (ReportTextsCutOnSave).
    if (entry.Length() > size_t(kMaxStringLength)) {
      const TExcelString cut = CutText(entry.ToExcelString());
      return WriteString(cut.Options, cut.Text.size(), [&](size_t i) { return cut.Text[i]; }, cut.RichRuns,
                         cut.FarEastData);
    }
    WriteString(entry.Options(), entry.Length(), [&](size_t i) { return entry.CharAt(i); }, entry.RichRuns(),
                entry.FarEastData());
  }

  // A string of length characters, charAt(i) the i-th.
  template <class TCharAt>
  void WriteString(uint8_t options, size_t length, const TCharAt& charAt, std::span<const uint8_t> runs,
                   std::span<const uint8_t> phonetic) {
    // The length, options and two counts take at most 9 bytes, so with 32 free they are not split
    // between records.
    if (Free() < kMinFreeForString) Flush();
    Put16(uint16_t(length));
    // The width flag is settled only once the characters of this record are chosen, so its place
    // is remembered.
    int32_t optionPlace = pos_;
    Put8(options);
    if (options & 0x08) Put16(uint16_t(runs.size() / 4));
    if (options & 0x04) Put32(uint32_t(phonetic.size()));

    // The width can change only at a record break, so each record takes whichever form is better
    // for it. With 100 bytes free and 200 characters left, w is 50. If the first wide character is
    // at 60, the 60 before it go out as single bytes and the rest start a new record; if it is at
    // 40, 50 characters go out as two bytes each.
    const bool wide = options & 1;
    size_t next = 0;
    for (;;) {
      const size_t n = length - next;
      const size_t r = size_t(Free());
      const size_t lim = std::min(n, r);
      size_t narrow = lim;
      if (wide) {
        for (size_t i = 0; i < lim; ++i)
          if (charAt(next + i) > 255) {
            narrow = i;
            break;
          }
      }
      // An odd last byte stays unused, as a wide character is not split between records.
      const size_t w = std::min(n, r / 2);
      if (wide && narrow < w) {
        for (size_t i = 0; i < w; ++i) Put16(uint16_t(charAt(next + i)));
        buf_[size_t(optionPlace)] |= 1;
        next += w;
      } else {
        for (size_t i = 0; i < narrow; ++i) Put8(uint8_t(charAt(next + i)));
        // Cleared even for a string marked wide, since the flag describes only the characters in
        // this record.
        buf_[size_t(optionPlace)] &= uint8_t(~1);
        next += narrow;
      }
      if (next >= length) break;
      Flush();
      optionPlace = 4;  // each CONTINUE record holding characters starts with their width flag
      buf_[4] = 0;
      pos_ = 5;
    }
    // The order is fixed: runs first, then phonetic data, as their sizes stood in the header.
    if (options & 0x08) WriteBytes(runs);
    if (options & 0x04) WriteBytes(phonetic);
  }

  // Runs and phonetic data: whole 4-byte pieces per record, no option byte after a break.
  void WriteBytes(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // With 10 bytes free, 8 are taken and the rest goes on in the next record. With fewer than 4
      // free, nothing is taken and the record is closed.
      const size_t n = std::min(bytes.size() - done, size_t(Free() / 4) * 4);
      if (n > 0) std::memcpy(buf_.data() + pos_, bytes.data() + done, n);
      pos_ += int32_t(n);
      done += n;
      // Flushing only when bytes remain avoids an empty record after data that ends just at the
      // break.
      if (done < bytes.size()) Flush();
    }
  }

  // Writes the last record; the total size with headers.
  int64_t Finish() {
    // An empty table still writes its two counts, 12 bytes with the header.
    if (stream_) {
      const int32_t size = pos_ - 4;
      stream_->WriteHeader(GetUInt16At(buf_, 0), uint16_t(size));
      stream_->WriteMemAt(std::span<const uint8_t>(buf_.data(), buf_.size()), 4, size);
    }
    return total_ + pos_;
  }

 private:

  IDataStream* stream_;
  std::array<uint8_t, kBufferSize> buf_{};
  // Data starts behind the 4 header bytes, so pos_ is also the size of the open record with its
  // header.
  int32_t pos_ = 4;
  // Bytes of the records already closed, headers included; the open record is added in Finish.
  int64_t total_ = 0;
  int64_t recordStart_ = 0;
};

// Whether a string of these options, characters, runs and phonetic data is what
// TExcelString::Create makes of its text without runs: AddText finds it by the text alone.
bool IsPlainString(uint8_t options, bool wide, size_t runBytes, size_t phoneticBytes) {
  // The options may hold no bit but the width flag, and that flag must agree with the characters.
  return runBytes == 0 && phoneticBytes == 0 && (options & ~1) == 0 && (options & 1) == (wide ? 1 : 0);
}

// An empty text counts as narrow.
bool HoldsOnlyNarrow(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 255; });
}

// Arena data has no alignment, so the value is copied out instead of being read through a pointer.
uint32_t LoadArenaUInt32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The shorter string comes first whatever its bytes: {9} is before {1, 2}. Contents are compared
// only at equal sizes.
int CompareStringBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SameStringBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) { return CompareStringBytes(a, b) == 0; }

// Arena blocks; a string longer than a quarter block gets a block of its own.
constexpr size_t kArenaBlock = 64 * 1024;

}  // namespace

TExcelString CutTextForSave(const TExcelString& value) { return CutText(value); }

// The index is not checked, so it must be below the length. Wide characters are copied out because
// they may lie at an odd address.
char16_t TSSTEntry::CharAt(size_t index) const {
  const uint8_t* chars = Chars();
  if (flags_ & kNarrow) return chars[index];
  char16_t c;
  std::memcpy(&c, chars + 2 * index, 2);
  return c;
}

std::u16string TSSTEntry::Text() const {
  // Narrow characters are widened as they are copied, into a string sized once.
  if (flags_ & kNarrow) return std::u16string(Chars(), Chars() + length_);
  std::u16string text(length_, u'\0');
  if (length_ > 0) std::memcpy(text.data(), Chars(), 2 * size_t(length_));
  return text;
}

// Narrow storage is compared character by character against the wide text; wide storage can be
// compared as memory.
bool TSSTEntry::TextEquals(std::u16string_view text) const {
  if (text.size() != length_) return false;
  if (!(flags_ & kNarrow)) return text.empty() || std::memcmp(text.data(), Chars(), 2 * text.size()) == 0;
  const uint8_t* chars = Chars();
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != chars[i]) return false;
  return true;
}

// Characters are compared by value whatever the storage, and a prefix comes first: "ab" is before
// "abc".
int TSSTEntry::CompareText(const TSSTEntry& other) const {
  const size_t common = std::min(Length(), other.Length());
  for (size_t i = 0; i < common; ++i) {
    const char16_t a = CharAt(i), b = other.CharAt(i);
    if (a != b) return a < b ? -1 : 1;
  }
  return Length() == other.Length() ? 0 : (Length() < other.Length() ? -1 : 1);
}

// An entry with extras begins with two 32-bit sizes, field 0 for the runs and field 1 for the
// phonetic data. Without extras both sizes are 0 and the spans built from them are empty.
uint32_t TSSTEntry::ExtraSize(size_t field) const {
  return (flags_ & kExtras) != 0 ? LoadArenaUInt32(data_ + 4 * field) : 0;
}

std::span<const uint8_t> TSSTEntry::RichRuns() const { return {Chars() + CharBytes(), ExtraSize(0)}; }

std::span<const uint8_t> TSSTEntry::FarEastData() const {
  return {Chars() + CharBytes() + ExtraSize(0), ExtraSize(1)};
}

TExcelString TSSTEntry::ToExcelString() const {
  TExcelString value;
  value.LengthSize = 2;
  value.Options = options_;
  value.Text = Text();
  const std::span<const uint8_t> runs = RichRuns(), phonetic = FarEastData();
  value.RichRuns.assign(runs.begin(), runs.end());
  value.FarEastData.assign(phonetic.begin(), phonetic.end());
  value.Hash = HashString(value.Text);
  return value;
}

// The options count too, so equal texts with different option bytes are separate entries.
bool TSSTEntry::SameString(const TExcelString& value) const {
  return options_ == value.Options && TextEquals(value.Text) && SameStringBytes(RichRuns(), value.RichRuns) &&
         SameStringBytes(FarEastData(), value.FarEastData);
}

TSST::TSST() : arenaBlock_(kArenaBlock) {}
TSST::~TSST() = default;

namespace {
// Lookups compare the full stored hash, so inserting and searching must both hash this way or
// equal strings would not meet.
uint32_t SSTTextHash(std::u16string_view text) { return uint32_t(HashString(text)); }
}  // namespace

// A slot holds the entry's number plus 1 in its low bits and the high bits of the hash above them.
// With 16 slots, entry 4 with hash 0x123 is stored as 0x125, searched from slot 3. The slot count
// must be a power of two for the mask to work. The walk ends because the slot count is kept at
// twice the pooled entries or more, which leaves free slots.
template <class TSame>
TSSTEntry* TSST::FindInIndex(uint32_t hash, const TSame& same) const {
  if (slotCount_ == 0) return nullptr;
  const uint32_t mask = uint32_t(slotCount_ - 1);
  const uint32_t tag = hash & ~mask;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    // A free slot proves the string absent, since single slots are not emptied: removal rebuilds
    // the whole index.
    if (slot == 0) return nullptr;
    // Only an entry whose hash has the slot's high bits is read.
    if ((slot & ~mask) != tag) continue;
    TSSTEntry& entry = Pooled((slot & mask) - 1);
    if (entry.hash_ == hash && same(entry)) return &entry;
  }
}

TSSTEntry* TSST::FindSame(const TExcelString& value, uint32_t hash) const {
  return FindInIndex(hash, [&value](const TSSTEntry& entry) { return entry.SameString(value); });
}

// Finds runless text without building a TExcelString for it; entries with runs, phonetic data or
// other options are passed over.
TSSTEntry* TSST::FindPlain(std::u16string_view text, uint32_t hash) const {
  return FindInIndex(hash, [text](const TSSTEntry& entry) {
    return (entry.flags_ & TSSTEntry::kPlain) != 0 && entry.TextEquals(text);
  });
}

// Takes the next free slot without looking for an equal string or for room, so callers must have
// done both.
void TSST::AddToIndex(uint32_t number) {
  const uint32_t mask = uint32_t(slotCount_ - 1);
  // The hash is kept in the entry, so a rebuild does not have to read the texts again.
  const uint32_t hash = Pooled(number).hash_;
  uint32_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  // The 1 added keeps entry 0 from looking like a free slot.
  slots_[i] = (hash & ~mask) | (number + 1);
}

uint32_t TSST::NumberAt(int32_t index) const {
  // A negative index becomes a huge size_t, which at() refuses, so both branches throw for a bad
  // index.
  if (!inOrder_) return order_.at(size_t(index));
  if (index < 0 || uint32_t(index) >= pooled_) throw std::out_of_range("TSST::Entry");
  return uint32_t(index);
}

template <class TVisit>
void TSST::ForEachNumber(const TVisit& f) const {
  if (inOrder_) {
    for (uint32_t number = 0; number < pooled_; ++number) f(number);
  } else {
    for (const uint32_t number : order_) f(number);
  }
}

// While no entry has been removed, an entry's place equals its number and no list is kept. This
// writes that order out before the first removal breaks the rule.
void TSST::StoreOrder() {
  if (!inOrder_) return;
  order_.resize(pooled_);
  for (uint32_t number = 0; number < pooled_; ++number) order_[number] = number;
  inOrder_ = false;
}

// The old slots are dropped, not copied: their split between number and hash bits depends on the
// old slot count. Needs a power of two.
void TSST::RebuildIndex(size_t slotCount) {
  // The index of a large table takes whole huge pages (whose memory comes zeroed); during a large
  // package load one of half a huge page or more is rounded up to one.
  const size_t bytes = slotCount * sizeof(uint32_t);
  TLargeBuffer memory(wholePages_ && bytes >= kHugePageSize / 2 ? std::max(bytes, kHugePageSize) : bytes);
  if (!memory.InHugePageMemory()) std::memset(memory.data(), 0, bytes);
  slotMemory_ = std::move(memory);
  slots_ = reinterpret_cast<uint32_t*>(slotMemory_.data());
  slotCount_ = slotCount;
  ForEachNumber([this](uint32_t number) { AddToIndex(number); });
}

// For 100 strings the count doubles from 16 to 256, the first power of two not below 200. The
// index grows here but does not shrink.
void TSST::ReserveIndex(size_t count) {
  size_t slotCount = 16;
  while (slotCount < 2 * count) slotCount *= 2;
  if (slotCount > slotCount_) RebuildIndex(slotCount);
}

// Entries stay where they are built while the pool grows, so pointers handed to cells remain good.
TSSTEntry* TSST::NewChunk() {
  static_assert(std::is_trivially_destructible_v<TSSTEntry>, "chunk memory is freed without destroying entries");
  uint8_t* memory;
  // Chunks reserved ahead are used up before one is taken from the heap.
  if (slabChunks_ > 0) {
    memory = slabNext_;
    slabNext_ += kChunkBytes;
    --slabChunks_;
  } else {
    memory = chunkMemory_.emplace_back(kChunkBytes).data();
  }
  TSSTEntry* chunk = reinterpret_cast<TSSTEntry*>(memory);
  // The memory is raw, so the entries are constructed before the pool hands them out.
  std::uninitialized_value_construct_n(chunk, size_t(1) << kChunkBits);
  return chunk;
}

void TSST::ReserveForLoad(size_t count, bool wholePages) {
  wholePages_ = wholePages && count >= kWholePagesFrom;
  // String blocks grow to the same size for the load; ClearLoaded sets the usual size back.
  if (wholePages_) arenaBlock_ = kHugePageSize;
  ReserveIndex(size_t(Count()) + count);
  // Rounded up to whole chunks; those already in use or still waiting in the slab are taken off
  // below.
  const size_t chunks = (size_t(pooled_) + count + (size_t(1) << kChunkBits) - 1) >> kChunkBits;
  if (chunks <= chunks_.size() + slabChunks_) return;
  // Whole huge pages for the chunks to come, the rest of them from the heap.
  const size_t slabBytes = (chunks - chunks_.size() - slabChunks_) * kChunkBytes / kHugePageSize * kHugePageSize;
  if (slabBytes == 0) return;
  TLargeBuffer slab(slabBytes);
  if (!slab.InHugePageMemory()) return;  // the heap serves chunk by chunk
  slabNext_ = slab.data();
  slabChunks_ = slabBytes / kChunkBytes;
  chunkMemory_.push_back(std::move(slab));
}

uint8_t* TSST::AllocateBytes(size_t size) {
  // Counts the bytes asked for, not the blocks' sizes; RepackArena compares the living strings
  // with this sum.
  arenaBytes_ += size;
  // A large string leaves the current block open, so later small ones can still fill it.
  if (size > kArenaBlock / 4) {
    blocks_.emplace_back(size);
    return blocks_.back().data();
  }
  // What remains of the old block is given up; a string lies in one piece.
  if (size > blockLeft_) {
    blocks_.emplace_back(arenaBlock_);
    blockNext_ = blocks_.back().data();
    blockLeft_ = arenaBlock_;
  }
  uint8_t* bytes = blockNext_;
  blockNext_ += size;
  blockLeft_ -= size;
  return bytes;
}

// The caller must have searched first, since no check for an equal entry is made. The new entry
// has no references yet; callers that hand it to a cell add one.
TSSTEntry* TSST::Insert(std::u16string_view text, uint8_t options, std::span<const uint8_t> runs,
                        std::span<const uint8_t> phonetic, uint32_t hash) {
  // The entry keeps its length in 16 bits.
  if (text.size() > 0xFFFF) RaiseXlsError(XlsErr::InvalidString);
  const bool narrow = HoldsOnlyNarrow(text);
  const bool extras = !runs.empty() || !phonetic.empty();
  const size_t charBytes = narrow ? text.size() : 2 * text.size();
  // The parts lie as sizes, characters, runs, phonetic data. "ab" with one 4-byte run takes 8 + 2
  // + 4 = 14 bytes.
  uint8_t* data = AllocateBytes((extras ? 8 : 0) + charBytes + runs.size() + phonetic.size());
  uint8_t* at = data;
  if (extras) {
    const uint32_t sizes[2] = {uint32_t(runs.size()), uint32_t(phonetic.size())};
    std::memcpy(at, sizes, 8);
    at += 8;
  }
  if (narrow) std::transform(text.begin(), text.end(), at, [](char16_t c) { return uint8_t(c); });
  else if (!text.empty()) std::memcpy(at, text.data(), charBytes);
  at += charBytes;
  if (!runs.empty()) std::memcpy(at, runs.data(), runs.size());
  if (!phonetic.empty()) std::memcpy(at + runs.size(), phonetic.data(), phonetic.size());

  uint32_t number;
  if (free_.empty()) {
    if (pooled_ == UINT32_MAX) RaiseXlsError(XlsErr::ErrorReadingRecords);
    // The chunks in use are full exactly when the next number would fall into a chunk that does
    // not exist yet.
    if ((pooled_ >> kChunkBits) == chunks_.size()) chunks_.push_back(NewChunk());
    number = pooled_++;
  } else {
    // Numbers of removed entries are used again before the pool grows.
    number = free_.back();
    free_.pop_back();
  }
  TSSTEntry* entry = &Pooled(number);
  *entry = TSSTEntry();
  entry->data_ = data;
  entry->hash_ = hash;
  entry->length_ = uint16_t(text.size());
  entry->options_ = options;
  entry->flags_ = uint8_t((narrow ? TSSTEntry::kNarrow : 0) | (extras ? TSSTEntry::kExtras : 0) |
                          (IsPlainString(options, !narrow, runs.size(), phonetic.size()) ? TSSTEntry::kPlain : 0));
  // The slots hold numbers below half their count (see slots_).
  if (2 * size_t(pooled_) > slotCount_) ReserveIndex(std::max<size_t>(16, 2 * size_t(pooled_)));
  // Once a list is kept, a new entry goes to its end even when it takes over a low number.
  if (!inOrder_) order_.push_back(number);
  AddToIndex(number);
  return entry;
}

// No reference is added here: strings being loaded stay at 0 until a cell asks for them.
TSSTEntry* TSST::FindOrInsert(const TExcelString& value) {
  const uint32_t hash = SSTTextHash(value.Text);
  if (TSSTEntry* found = FindSame(value, hash)) return found;
  return Insert(value.Text, value.Options, value.RichRuns, value.FarEastData, hash);
}

// The file's count field holds no more.
static void CheckLength(std::u16string_view text) {
  if (text.size() > size_t(kMaxStringLength))
    RaiseXlsError(XlsErr::StringTooLong, {TextForMessage(text), kMaxStringLength});
}

// The reference added belongs to the caller, and it keeps the entry through RemoveUnused.
TSSTEntry* TSST::AddExcelString(TExcelString value) {
  TSSTEntry* e = FindOrInsert(value);
  e->AddRef();
  return e;
}

TSSTEntry* TSST::AddText(std::u16string_view text, TBytes biffRuns) {
  CheckLength(text);
  if (!biffRuns.empty()) return AddExcelString(TExcelString::Create(2, text, false, std::move(biffRuns)));
  // Without runs the entry is plain: one equal to it would have been found by its text.
  const uint32_t hash = SSTTextHash(text);
  TSSTEntry* e = FindPlain(text, hash);
  // The option byte must match the characters' width, or the entry would not be marked plain and
  // FindPlain would miss it next time.
  if (e == nullptr) e = Insert(text, HoldsOnlyNarrow(text) ? 0 : 1, {}, {}, hash);
  e->AddRef();
  return e;
}

TSSTEntry* TSST::AddValue(const TCellValue& value, IFontList* fonts) {
  if (value.IsString()) {
    const TRichString s = value.AsStringValue();
    // Without a font list the runs cannot be converted, so only the text is kept.
    return AddText(s.ToString(), s.RunCount() > 0 && fonts ? RunsToBiffRuns(fonts, s.GetRuns()) : TBytes());
  }
  return AddText(value.ToString().ToString());
}

void TSST::LoadFromSSTRecord(const TxBaseRecord& record) {
  // A second SST in a file replaces the first one's strings for the cells that follow; strings that
  // cells already show stay alive with them.
  RemoveUnused();
  if (record.DataSize() < 8) RaiseRecordValueError(ShortBodyText(u"SST", size_t(record.DataSize()), 8));
  // The unique count comes from the file: it only hints, bounded by what the data can hold (every
  // string takes at least 3 bytes).
  int64_t bytes = 0;
  for (const TxBaseRecord* r = &record; r; r = r->Continue.get()) bytes += r->DataSize();
  // A count of 1000000 in records of 3000 bytes reserves for 1000 strings only.
  const size_t hint = std::min<size_t>(GetUInt32At(record.Data, 4), size_t(bytes / 3));
  loadHint_ = hint;
  ReserveForLoad(hint, false);

  const TxBaseRecord* current = &record;
  // The strings start behind the two 4-byte counts.
  int64_t position = 8;
  // The loop runs to the end of the data and does not rely on the count. The position may reach a
  // record's end while a CONTINUE still follows.
  while (current->Continue || position < current->DataSize()) {
    if (position >= current->DataSize() && current->Continue && current->Continue->DataSize() == 0 &&
        !current->Continue->Continue)
      break;  // an empty trailing CONTINUE holds nothing more
    // A string repeated in the file finds the same entry but still gets a place of its own, so the
    // numbers cells use stay right.
    AppendLoaded(FindOrInsert(TExcelString::LoadFromRecord(2, current, position)));
  }
}

void TSST::ReserveForXlsxLoad(int64_t count) {
  if (count <= 0) return;
  // The file's count is only a hint here too, so the memory reserved for it has an upper limit.
  const size_t hint = size_t(std::min(count, kMostReservedForLoad));
  loadHint_ += hint;
  ReserveForLoad(hint, true);
}

// While the strings read match the pool's order, a counter replaces the list. For A, B, A, C the
// counter stops at 2, and the list holds A and C as strings 2 and 3. Once the list has begun,
// later strings go to it even if they would match again.
void TSST::AppendLoaded(TSSTEntry* entry) {
  if (loadHint_ > 0) --loadHint_;
  if (loadList_.empty() && loadInOrder_ < pooled_ && entry == &Pooled(loadInOrder_)) {
    ++loadInOrder_;
    return;
  }
  // The first string out of order: room for the ones still expected, at once.
  if (loadList_.empty()) loadList_.reserve(loadHint_ + 1);
  loadList_.push_back(entry);
}

// After this, file numbers no longer lead to strings, and GetEntry fails until another load.
void TSST::ClearLoaded() {
  wholePages_ = false;
  arenaBlock_ = kArenaBlock;
  loadInOrder_ = 0;
  loadHint_ = 0;
  loadList_.clear();
  loadList_.shrink_to_fit();
}

void TSST::LoadFromXlsx(std::u16string_view text, TBytes biffRuns) {
  CheckLength(text);
  AppendLoaded(FindOrInsert(TExcelString::Create(2, text, false, std::move(biffRuns))));
}

void TSST::LoadPlainFromXlsx(std::u16string_view text) {
  const size_t end = text.size();
  LoadPlainBatchFromXlsx(text, std::span<const size_t>(&end, 1));
}

// Each end is the offset just past its text: "abcd" with ends 1 and 4 holds "a" and "bcd". At most
// kLoadBatch texts are taken, the size of the hash array.
void TSST::LoadPlainBatchFromXlsx(std::u16string_view texts, std::span<const size_t> ends) {
  uint32_t hashes[kLoadBatch];
  const size_t count = std::min(ends.size(), kLoadBatch);
  // Hashing the whole batch first gives the prefetched slots time to arrive before the second loop
  // reads them. It also checks each length before anything of the batch is inserted.
  for (size_t i = 0, from = 0; i < count; from = ends[i++]) {
    const std::u16string_view text = texts.substr(from, ends[i] - from);
    CheckLength(text);
    hashes[i] = SSTTextHash(text);
    // Only a hint: if an insert below rebuilds the index, the lookup still uses the new slots.
    if (slotCount_ > 0) __builtin_prefetch(&slots_[hashes[i] & (slotCount_ - 1)]);
  }
  for (size_t i = 0, from = 0; i < count; from = ends[i++]) {
    const std::u16string_view text = texts.substr(from, ends[i] - from);
    // A plain entry equal to the text is the one FindOrInsert would find for it (see AddText).
    TSSTEntry* entry = FindPlain(text, hashes[i]);
    if (entry == nullptr) entry = Insert(text, HoldsOnlyNarrow(text) ? 0 : 1, {}, {}, hashes[i]);
    AppendLoaded(entry);
  }
}

TSSTEntry* TSST::GetEntry(int64_t index) {
  const size_t loaded = loadInOrder_ + loadList_.size();
  if (index < 0 || uint64_t(index) >= loaded)
    RaiseFileValueError(u"the shared string " + FromUtf8(std::to_string(index)) + u" is past the " +
                        FromUtf8(std::to_string(loaded)) + u" strings of the workbook");
  // Numbers below the counter are pool numbers; the rest are offset into the list. With a counter
  // of 2, string 3 is list item 1.
  TSSTEntry* e = index < int64_t(loadInOrder_) ? &Pooled(uint32_t(index)) : loadList_[size_t(index) - loadInOrder_];
  e->AddRef();
  return e;
}

void TSST::RemoveUnused() {
  // Strings loaded but not taken by a cell have no references and go as well, so their numbering
  // must not outlive them.
  ClearLoaded();
  bool unused = false;
  ForEachNumber([this, &unused](uint32_t number) { unused = unused || Pooled(number).Refs <= 0; });
  if (!unused) return;
  // Positions and numbers part as soon as an entry goes, so the order must be listed before
  // erasing.
  StoreOrder();
  const size_t before = order_.size();
  std::erase_if(order_, [this](uint32_t number) {
    if (Pooled(number).Refs > 0) return false;
    // The entry stays in its chunk, and Insert overwrites it when its number comes up again.
    free_.push_back(number);
    return true;
  });
  if (order_.size() == before) return;
  // Clearing single slots would cut the walks that pass through them, so the index is filled anew
  // at the same size.
  RebuildIndex(slotCount_);
  RepackArena();
}

void TSST::RepackArena() {
  const auto bytesOf = [](const TSSTEntry& e) {
    return ((e.flags_ & TSSTEntry::kExtras) != 0 ? 8 : 0) + e.CharBytes() + e.RichRuns().size() + e.FarEastData().size();
  };
  size_t used = 0;
  ForEachNumber([&](uint32_t number) { used += bytesOf(Pooled(number)); });
  // Copying waits until the living strings take less than half of the bytes given out: 60 of 100
  // KB stay as they are, 40 are copied together.
  if (2 * used >= arenaBytes_) return;
  // The old blocks must live until the last string is copied out of them. Entry pointers stay
  // good, but spans into the character data do not.
  std::vector<TLargeBuffer> old = std::move(blocks_);
  blocks_.clear();
  blockNext_ = nullptr;
  blockLeft_ = arenaBytes_ = 0;
  ForEachNumber([&](uint32_t number) {
    TSSTEntry& e = Pooled(number);
    const size_t size = bytesOf(e);
    uint8_t* data = AllocateBytes(size);
    if (size > 0) std::memcpy(data, e.data_, size);
    e.data_ = data;
  });
}

// Gives how many strings share a bucket, at least 8, so that there are at most 128 buckets. 1000
// strings give 8 a bucket; 10000 give 79, in 127 buckets.
int32_t TSST::ExtSSTDsst(int32_t count) { return std::max(8, count / 128 + 1); }

int64_t TSST::ExtSSTSize() const {
  const int32_t n = Count();
  const int32_t dsst = ExtSSTDsst(n);
  const int32_t buckets = n == 0 ? 0 : (n - 1) / dsst + 1;
  // Each bucket takes 8 bytes; the 6 are the record header and the bucket size. 10000 strings need
  // 127 x 8 + 6 = 1022 bytes.
  return int64_t(buckets) * 8 + 6;
}

// Compares the same four parts as SameString, so only entries that are the same string come out
// equal.
int TSST::CompareEntries(const TSSTEntry& a, const TSSTEntry& b) {
  if (a.Options() != b.Options()) return a.Options() < b.Options() ? -1 : 1;
  if (const int c = a.CompareText(b); c != 0) return c;
  if (const int c = CompareStringBytes(a.RichRuns(), b.RichRuns()); c != 0) return c;
  return CompareStringBytes(a.FarEastData(), b.FarEastData());
}

std::vector<TSSTEntry*> TSST::SaveOrder(bool sorted) const {
  std::vector<TSSTEntry*> order;
  order.reserve(size_t(Count()));
  ForEachNumber([&](uint32_t number) { order.push_back(&Pooled(number)); });
  // Entries are unique, so the order is total and the same for every history of edits.
  if (sorted)
    std::sort(order.begin(), order.end(), [](const TSSTEntry* a, const TSSTEntry* b) { return CompareEntries(*a, *b) < 0; });
  return order;
}

// A null stream only measures: the same bytes are laid out and counted, but nothing is written and
// the entries keep their Index.
int64_t TSST::WriteSST(IDataStream* stream, const std::vector<TSSTEntry*>& order,
                       std::vector<TExtSSTBucket>* buckets) {
  TSSTWriter writer(stream);
  const size_t dsst = size_t(ExtSSTDsst(int32_t(order.size())));
  uint32_t total = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (stream) order[i]->Index = uint32_t(i);
    // The first count is the number of uses, the second the number of distinct strings; a negative
    // reference count adds nothing.
    total += uint32_t(std::max(order[i]->Refs, 0));
  }
  writer.Put32(total);
  writer.Put32(uint32_t(order.size()));
  for (size_t i = 0; i < order.size(); ++i) {
    // A string is never begun in the last bytes of a record: its place is known once that is settled.
    if (writer.Free() < kMinFreeForString) writer.Flush();
    // Taken after the possible flush, or the place would point into the record just closed.
    if (buckets != nullptr && i % dsst == 0) buckets->push_back({writer.Position(), writer.Offset()});
    writer.WriteEntry(*order[i]);
  }
  return writer.Finish();
}

// The order decides where records break, so the size holds only for a save with the same sorted
// value. Without a stream the entries are not changed, which makes the cast possible.
int64_t TSST::SSTSize(bool sorted) const {
  return const_cast<TSST*>(this)->WriteSST(nullptr, SaveOrder(sorted), nullptr);
}

void TSST::SaveToStream(IDataStream& stream, bool sorted) {
  const std::vector<TSSTEntry*> order = SaveOrder(sorted);
  std::vector<TExtSSTBucket> places;
  WriteSST(&stream, order, &places);
  const int32_t n = Count();
  const int32_t dsst = ExtSSTDsst(n);
  // Must match ExtSSTSize and the places WriteSST collects, one for each started group of dsst
  // strings.
  const int32_t buckets = n == 0 ? 0 : (n - 1) / dsst + 1;
  stream.WriteHeader(kExtSSTId, uint16_t(buckets * 8 + 2));
  stream.Write16(uint16_t(dsst));
  for (const TExtSSTBucket& place : places) {
    stream.Write32(uint32_t(place.StreamPosition));
    // The offset takes 16 bits, and the upper two bytes are written as zero.
    stream.WriteInt32(int32_t(uint16_t(place.RecordOffset)));
  }
}

}  // namespace Vexilo
