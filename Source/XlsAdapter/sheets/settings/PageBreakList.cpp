/*
 * Holds the page breaks of one direction and keeps them in step with inserted and deleted rows or
 * columns. Breaks may be appended unsorted; sorted_ records that, and methods that depend on the
 * order call Sort or Find first. One flag, horizontal_, decides which sheet limits apply and which
 * record is written. SaveToStream and TotalSize pick their breaks through the same SavedRange, so
 * that the announced size matches the bytes written.
 */
#include "XlsAdapter/sheets/settings/PageBreakList.h"

#include <algorithm>
#include <memory>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/XlsErrors.h"
#include "Core/cells/Biff8Limits.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/records/RecordReader.h"

namespace Vexilo {

namespace {
constexpr uint8_t kErrorOnTooManyPageBreaks = 0x01;

bool ByPosition(const TPageBreak& a, const TPageBreak& b) { return a.Position < b.Position; }
}  // namespace

// The reference points into breaks_, so it holds only until the list is next changed or sorted.
const TPageBreak& TPageBreakList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  Sort();
  return breaks_[index];
}

int32_t TPageBreakList::MaxPosition() const { return horizontal_ ? MaxRowIndex() : MaxColumnIndex(); }
int32_t TPageBreakList::MaxExtent() const { return horizontal_ ? MaxColumnIndex() : MaxRowIndex(); }

// Const callers can reorder the list here, which is why both fields are mutable. The sort is
// stable: breaks appended at the same position keep their order.
void TPageBreakList::Sort() const {
  if (!sorted_) std::stable_sort(breaks_.begin(), breaks_.end(), ByPosition);
  sorted_ = true;
}

// When nothing matches, index is the first break after the position, or Count() past the last one.
// Inserting there keeps the list sorted, so AddBreak and AddRecord need not clear sorted_.
bool TPageBreakList::Find(int32_t position, int32_t& index) {
  Sort();
  const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), TPageBreak{false, position, 0, 0}, ByPosition);
  index = static_cast<int32_t>(it - breaks_.begin());
  return it != breaks_.end() && it->Position == position;
}

void TPageBreakList::Add(int32_t position, int32_t first, bool pinned, int32_t last) {
  breaks_.push_back({pinned, position, first, last});
  sorted_ = false;
}

bool TPageBreakList::AddBreak(int32_t position, bool pinned) {
  int32_t index;
  if (Find(position, index)) return true;
  breaks_.insert(breaks_.begin() + index, {pinned, position, 0, MaxExtent()});
  return false;
}

void TPageBreakList::DeleteBreak(int32_t position) {
  int32_t index;
  if (Find(position, index)) breaks_.erase(breaks_.begin() + index);
}

bool TPageBreakList::HasBreak(int32_t position) {
  int32_t index;
  return Find(position, index);
}

void TPageBreakList::CopyFrom(const TPageBreakList* other) {
  if (!other) return;
  // Inserting a vector's own elements into itself would read through iterators that the insertion
  // invalidates.
  if (other == this) RaiseXlsError(XlsErr::InternalError);
  // Positions are not compared, so a break present in both lists is kept twice.
  breaks_.insert(breaks_.end(), other->breaks_.begin(), other->breaks_.end());
  sorted_ = false;
}

void TPageBreakList::AddRecord(const TxBaseRecord& record) {
  TRecordReader body(record.Data);
  const uint16_t count = body.ReadUInt16();
  TRecordReader entries(body.ReadBytes(size_t(count) * 6));  // checked before anything is inserted
  for (uint16_t i = 0; i < count; ++i) {
    const int32_t position = entries.ReadUInt16();
    const int32_t first = entries.ReadUInt16();
    int32_t last = entries.ReadUInt16();
    // 255 and 65535 are the last column and row of the older file format. Without this a
    // full-width break would end at column 255 of a wider sheet.
    if (last == (horizontal_ ? 255 : 65535)) last = MaxExtent();
    // A break past the last row or column (Excel may write a column break at 65535) starts no page.
    if (position > MaxPosition()) continue;
    int32_t index;
    // The first break at a position wins; later ones, from this record or an earlier one, are
    // skipped.
    if (!Find(position, index)) breaks_.insert(breaks_.begin() + index, {false, position, first, last});
  }
}

// Inserting 3 at 5 turns breaks 5 and 10 into 8 and 13; if the break at 5 is pinned, the result is
// 5 and 13.
void TPageBreakList::ArrangeInsert(int32_t position, int32_t count) {
  int32_t index;
  if (Find(position, index) && breaks_[index].Pinned) ++index;
  // Breaks pushed past the last row or column have no page to start: they go, before anything moves,
  // so that an insertion never fails half done.
  const int64_t limit = int64_t(MaxPosition()) - count;
  breaks_.erase(std::remove_if(breaks_.begin() + index, breaks_.end(),
                               [&](const TPageBreak& b) { return b.Position > limit || b.Position + int64_t(count) < 0; }),
                breaks_.end());
  for (size_t i = index; i < breaks_.size(); ++i) breaks_[i].Position += count;
}

// Deleting 3 at 10 drops unpinned breaks at 10 to 12 and moves one at 15 to 12.
void TPageBreakList::ArrangeDelete(int32_t position, int32_t count) {
  int32_t index;
  if (Find(position, index) && breaks_[index].Pinned) ++index;
  const int64_t end = int64_t(position) + count;
  // Going backwards keeps the indexes still to be visited valid after an erase.
  for (int32_t i = Count() - 1; i >= index; --i) {
    if (breaks_[i].Position < end) breaks_.erase(breaks_.begin() + i);
    else breaks_[i].Position -= count;
  }
}

// With breaks at 5, 10 and 20, rows 6 to 15 give first 1 and count 1. Rows 11 to 15 give a first
// index of 2 and a last of 1, which means none.
void TPageBreakList::GetRangeIndexes(const TXlsCellRange& range, int32_t& first, int32_t& count) const {
  Sort();
  const int32_t low = horizontal_ ? range.Top : range.Left;
  const int32_t high = horizontal_ ? range.Bottom : range.Right;
  const int32_t saved = SaveCount();
  int32_t firstIndex = -1, lastIndex = -1;
  for (int32_t i = 0; i < saved; ++i) {
    if (firstIndex < 0 && breaks_[i].Position >= low) firstIndex = i;
    if (breaks_[i].Position <= high) lastIndex = i;
  }
  if (firstIndex < 0 || lastIndex < 0 || lastIndex < firstIndex) {
    first = count = 0;
    return;
  }
  first = firstIndex;
  count = lastIndex - firstIndex + 1;
}

void TPageBreakList::SavedRange(const TXlsCellRange* range, int32_t& first, int32_t& count) const {
  if (range) {
    GetRangeIndexes(*range, first, count);
    return;
  }
  first = 0;
  count = Count();
}

TBytes TPageBreakList::EntryBytes(const TPageBreak& pageBreak) const {
  TBytes entry(6);
  if (horizontal_) {
    CheckBiff8Row(pageBreak.Position);
    CheckBiff8Col(pageBreak.First);
    // A last column past the format's limit is cut to 255, while a position or first column past
    // it raises.
    PutUInt16At(entry, 4, static_cast<uint16_t>(std::clamp(pageBreak.Last, 0, 255)));
  } else {
    CheckBiff8Col(pageBreak.Position);
    CheckBiff8Row(pageBreak.First);
    // The reverse of the widening in AddRecord: an extent to the sheet's end is written as 65535.
    const int32_t last = pageBreak.Last == MaxRowIndex() ? 65535 : pageBreak.Last;
    CheckBiff8Row(last);
    PutUInt16At(entry, 4, static_cast<uint16_t>(last));
  }
  PutUInt16At(entry, 0, static_cast<uint16_t>(pageBreak.Position));
  PutUInt16At(entry, 2, static_cast<uint16_t>(pageBreak.First));
  return entry;
}

void TPageBreakList::SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const {
  int32_t first, count;
  SavedRange(range, first, count);
  if (count > MaxSaved) {
    if (saveData && (saveData->ErrorActions & kErrorOnTooManyPageBreaks)) RaiseXlsError(XlsErr::TooManyPageBreaks);
    if (TraceHandlerActive())
      ReportAndFree(std::make_unique<TXlsTooManyPageBreaksError>(GetXlsErrorMessage(XlsErr::TooManyPageBreaks),
                                                                stream.FileName()));
    count = MaxSaved;
  }
  if (count <= 0) return;
  // Without a range nothing has sorted the list yet, and the cut to MaxSaved must keep the lowest
  // positions.
  Sort();
  // The whole body is built first: a break the file cannot hold fails before the record starts.
  TBytes body(2 + size_t(count) * 6);
  PutUInt16At(body, 0, static_cast<uint16_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const TBytes entry = EntryBytes(breaks_[first + i]);
    std::copy(entry.begin(), entry.end(), body.begin() + 2 + i * 6);
  }
  stream.WriteHeader(static_cast<uint16_t>(horizontal_ ? kHPageBreaksRecordId : kVPageBreaksRecordId),
                     static_cast<uint16_t>(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

int64_t TPageBreakList::TotalSize(const TXlsCellRange* range) const {
  int32_t first, count;
  SavedRange(range, first, count);
  count = std::min(count, MaxSaved);
  // Header 4 and count word 2, then 6 for each break: 3 breaks take 24 bytes.
  return count <= 0 ? 0 : 6 * int64_t(count) + 6;
}

}  // namespace Vexilo
