#include "XlsAdapter/records/SST.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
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
  void Put32(uint32_t v) {
    Put16(uint16_t(v));
    Put16(uint16_t(v >> 16));
  }

  // Closes the current record; the next one is a CONTINUE record.
  void Flush() {
    if (stream_) {
      const int32_t size = pos_ - 4;
      stream_->WriteHeader(GetUInt16At(buf_, 0), uint16_t(size));
      stream_->WriteMemAt(std::span<const uint8_t>(buf_.data(), buf_.size()), 4, size);
      recordStart_ = stream_->Position();
      PutUInt16At(buf_, 0, kContinueId);
      buf_[4] = 0;
    }
    total_ += pos_;
    pos_ = 4;
  }

  void WriteEntry(TSSTEntry& entry) {
    // The table is measured first and then written: the cut is reported once, when it is written.
    if (entry.Value.Text.size() > size_t(kMaxStringLength)) {
      const TExcelString cut = stream_ ? CutTextForSave(entry.Value) : CutText(entry.Value);
      return WriteString(entry, cut);
    }
    WriteString(entry, entry.Value);
  }

  void WriteString(TSSTEntry& entry, const TExcelString& s) {
    if (Free() < kMinFreeForString) Flush();
    if (stream_) {
      entry.StreamPosition = stream_->Position() + pos_;
      entry.RecordOffset = pos_;
    }
    Put16(uint16_t(s.Text.size()));
    int32_t optionPlace = pos_;
    Put8(s.Options);
    if (s.HasRichText()) Put16(uint16_t(s.RichRuns.size() / 4));
    if (s.HasFarInfo()) Put32(uint32_t(s.FarEastData.size()));

    const bool wide = s.Options & 1;
    size_t next = 0;
    for (;;) {
      const size_t n = s.Text.size() - next;
      const size_t r = size_t(Free());
      const size_t lim = std::min(n, r);
      size_t narrow = lim;
      if (wide) {
        for (size_t i = 0; i < lim; ++i)
          if (s.Text[next + i] > 255) {
            narrow = i;
            break;
          }
      }
      const size_t w = std::min(n, r / 2);
      if (wide && narrow < w) {
        for (size_t i = 0; i < w; ++i) Put16(uint16_t(s.Text[next + i]));
        buf_[size_t(optionPlace)] |= 1;
        next += w;
      } else {
        for (size_t i = 0; i < narrow; ++i) Put8(uint8_t(s.Text[next + i]));
        buf_[size_t(optionPlace)] &= uint8_t(~1);
        next += narrow;
      }
      if (next >= s.Text.size()) break;
      Flush();
      optionPlace = 4;  // each CONTINUE record holding characters starts with their width flag
      buf_[4] = 0;
      pos_ = 5;
    }
    if (s.HasRichText()) WriteBytes(s.RichRuns);
    if (s.HasFarInfo()) WriteBytes(s.FarEastData);
  }

  // Runs and phonetic data: whole 4-byte pieces per record, no option byte after a break.
  void WriteBytes(const TBytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const size_t n = std::min(bytes.size() - done, size_t(Free() / 4) * 4);
      if (n > 0) std::memcpy(buf_.data() + pos_, bytes.data() + done, n);
      pos_ += int32_t(n);
      done += n;
      if (done < bytes.size()) Flush();
    }
  }

  // Writes the last record; the total size with headers.
  int64_t Finish() {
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
  int32_t pos_ = 4;
  int64_t total_ = 0;
  int64_t recordStart_ = 0;
};

// Whether the string is what TExcelString::Create makes of its text without runs.
bool IsPlain(const TExcelString& s) {
  if (!s.RichRuns.empty() || !s.FarEastData.empty() || (s.Options & ~1) != 0) return false;
  const bool wide = std::any_of(s.Text.begin(), s.Text.end(), [](char16_t c) { return c > 255; });
  return (s.Options & 1) == (wide ? 1 : 0);
}

}  // namespace

TExcelString CutTextForSave(const TExcelString& value) {
  if (TraceHandlerActive())
    ReportAndFree(std::make_unique<TStringCutOnSave>(
        GetXlsErrorMessage(XlsErr::StringTooLong, {TextForMessage(value.Text), kMaxStringLength}),
        int32_t(value.Text.size())));
  return CutText(value);
}

TSST::TSST() = default;
TSST::~TSST() = default;

namespace {
uint32_t SSTTextHash(std::u16string_view text) { return uint32_t(HashString(text)); }
}  // namespace

TSSTEntry* TSST::FindSame(const TSSTEntry& entry, uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TIndexSlot& slot = slots_[i];
    if (slot.Entry == nullptr) return nullptr;
    if (slot.Hash == hash && slot.Entry->SameString(entry)) return slot.Entry;
  }
}

TSSTEntry* TSST::FindPlain(std::u16string_view text, uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TIndexSlot& slot = slots_[i];
    if (slot.Entry == nullptr) return nullptr;
    if (slot.Hash == hash && slot.Plain && slot.Entry->Value.Text == text) return slot.Entry;
  }
}

void TSST::RebuildIndex(size_t slotCount) {
  slots_.assign(slotCount, TIndexSlot());
  const size_t mask = slotCount - 1;
  for (const auto& e : entries_) {
    const uint32_t hash = SSTTextHash(e->Value.Text);
    size_t i = hash & mask;
    while (slots_[i].Entry != nullptr) i = (i + 1) & mask;
    slots_[i] = TIndexSlot{e.get(), hash, IsPlain(e->Value)};
  }
}

void TSST::ReserveIndex(size_t count) {
  size_t slotCount = 16;
  while (slotCount < 2 * count) slotCount *= 2;
  if (slotCount > slots_.size()) RebuildIndex(slotCount);
}

TSSTEntry* TSST::Insert(std::unique_ptr<TSSTEntry> entry, uint32_t hash) {
  if (2 * (entries_.size() + 1) > slots_.size()) ReserveIndex(std::max<size_t>(16, 2 * entries_.size()));
  TSSTEntry* e = entry.get();
  entries_.push_back(std::move(entry));
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].Entry != nullptr) i = (i + 1) & mask;
  slots_[i] = TIndexSlot{e, hash, IsPlain(e->Value)};
  return e;
}

TSSTEntry* TSST::FindOrInsert(std::unique_ptr<TSSTEntry> entry, bool& inserted) {
  const uint32_t hash = SSTTextHash(entry->Value.Text);
  TSSTEntry* found = FindSame(*entry, hash);
  inserted = found == nullptr;
  return inserted ? Insert(std::move(entry), hash) : found;
}

// The file's count field holds no more.
static void CheckLength(std::u16string_view text) {
  if (text.size() > size_t(kMaxStringLength))
    RaiseXlsError(XlsErr::StringTooLong, {TextForMessage(text), kMaxStringLength});
}

TSSTEntry* TSST::AddExcelString(TExcelString value) {
  bool inserted;
  TSSTEntry* e = FindOrInsert(std::make_unique<TSSTEntry>(std::move(value)), inserted);
  e->AddRef();
  return e;
}

TSSTEntry* TSST::AddText(std::u16string_view text, TBytes biffRuns) {
  CheckLength(text);
  if (!biffRuns.empty()) return AddExcelString(TExcelString::Create(2, text, false, std::move(biffRuns)));
  // Without runs the entry is plain: one equal to it would have been found by its text.
  const uint32_t hash = SSTTextHash(text);
  TSSTEntry* e = FindPlain(text, hash);
  if (e == nullptr) e = Insert(std::make_unique<TSSTEntry>(TExcelString::Create(2, text)), hash);
  e->AddRef();
  return e;
}

TSSTEntry* TSST::AddValue(const TCellValue& value, IFontList* fonts) {
  if (value.IsString()) {
    const TRichString s = value.AsStringValue();
    return AddText(s.ToString(), s.RunCount() > 0 && fonts ? RunsToBiffRuns(fonts, s.GetRuns()) : TBytes());
  }
  return AddText(value.ToString().ToString());
}

void TSST::LoadFromSSTRecord(const TxBaseRecord& record) {
  // A second SST in a file replaces the first one's strings for the cells that follow; strings that
  // cells already show stay alive with them.
  RemoveUnused();
  if (record.DataSize() < 8) RaiseXlsError(XlsErr::ErrorReadingRecord);
  // The unique count comes from the file: it only hints, bounded by what the data can hold (every
  // string takes at least 3 bytes).
  int64_t bytes = 0;
  for (const TxBaseRecord* r = &record; r; r = r->Continue.get()) bytes += r->DataSize();
  const size_t hint = std::min<size_t>(GetUInt32At(record.Data, 4), size_t(bytes / 3));
  loadList_.reserve(hint);
  ReserveIndex(entries_.size() + hint);

  const TxBaseRecord* current = &record;
  int64_t position = 8;
  while (current->Continue || position < current->DataSize()) {
    if (position >= current->DataSize() && current->Continue && current->Continue->DataSize() == 0 &&
        !current->Continue->Continue)
      break;  // an empty trailing CONTINUE holds nothing more
    TExcelString s = TExcelString::LoadFromRecord(2, current, position);
    bool inserted;
    loadList_.push_back(FindOrInsert(std::make_unique<TSSTEntry>(std::move(s)), inserted));
  }
}

void TSST::LoadFromXlsx(std::u16string_view text, TBytes biffRuns) {
  CheckLength(text);
  bool inserted;
  loadList_.push_back(FindOrInsert(std::make_unique<TSSTEntry>(TExcelString::Create(2, text, false, std::move(biffRuns))), inserted));
}

TSSTEntry* TSST::GetEntry(int64_t index) {
  if (index < 0 || index >= int64_t(loadList_.size())) RaiseXlsError(XlsErr::ErrorReadingRecords);
  TSSTEntry* e = loadList_[size_t(index)];
  e->AddRef();
  return e;
}

void TSST::RemoveUnused() {
  loadList_.clear();
  const size_t before = entries_.size();
  std::erase_if(entries_, [](const std::unique_ptr<TSSTEntry>& e) { return e->Refs <= 0; });
  if (entries_.size() != before) RebuildIndex(slots_.size());
}

int32_t TSST::ExtSSTDsst(int32_t count) { return std::max(8, count / 128 + 1); }

int64_t TSST::ExtSSTSize() const {
  const int32_t n = Count();
  const int32_t dsst = ExtSSTDsst(n);
  const int32_t buckets = n == 0 ? 0 : (n - 1) / dsst + 1;
  return int64_t(buckets) * 8 + 6;
}

int TSST::CompareEntries(const TSSTEntry& a, const TSSTEntry& b) {
  const TExcelString& x = a.Value;
  const TExcelString& y = b.Value;
  if (x.Options != y.Options) return x.Options < y.Options ? -1 : 1;
  if (const int c = x.Text.compare(y.Text); c != 0) return c < 0 ? -1 : 1;
  if (const int c = CompareBytes(x.RichRuns, y.RichRuns); c != 0) return c;
  return CompareBytes(x.FarEastData, y.FarEastData);
}

std::vector<TSSTEntry*> TSST::SaveOrder(bool sorted) const {
  std::vector<TSSTEntry*> order;
  order.reserve(entries_.size());
  for (const auto& e : entries_) order.push_back(e.get());
  // Entries are unique, so the order is total and the same for every history of edits.
  if (sorted)
    std::sort(order.begin(), order.end(), [](const TSSTEntry* a, const TSSTEntry* b) { return CompareEntries(*a, *b) < 0; });
  return order;
}

int64_t TSST::WriteSST(IDataStream* stream, const std::vector<TSSTEntry*>& order) {
  TSSTWriter writer(stream);
  uint32_t total = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (stream) order[i]->Index = uint32_t(i);
    total += uint32_t(std::max(order[i]->Refs, 0));
  }
  writer.Put32(total);
  writer.Put32(uint32_t(order.size()));
  for (TSSTEntry* e : order) writer.WriteEntry(*e);
  return writer.Finish();
}

int64_t TSST::SSTSize(bool sorted) const { return const_cast<TSST*>(this)->WriteSST(nullptr, SaveOrder(sorted)); }

void TSST::SaveToStream(IDataStream& stream, bool sorted) {
  const std::vector<TSSTEntry*> order = SaveOrder(sorted);
  WriteSST(&stream, order);
  const int32_t n = Count();
  const int32_t dsst = ExtSSTDsst(n);
  const int32_t buckets = n == 0 ? 0 : (n - 1) / dsst + 1;
  stream.WriteHeader(kExtSSTId, uint16_t(buckets * 8 + 2));
  stream.Write16(uint16_t(dsst));
  for (int32_t i = 0; i < n; i += dsst) {
    const TSSTEntry& e = *order[size_t(i)];
    stream.Write32(uint32_t(e.StreamPosition));
    stream.WriteInt32(int32_t(uint16_t(e.RecordOffset)));
  }
}

}  // namespace Vexilo
