/*
 * Plans and then carries out the cutting of one drawing into BIFF records. In the split pass
 * AddSplitSize counts bytes and adds a point to the list for each full record. In the write pass
 * the same list is walked once, and a header and prefix are written whenever the stream stands
 * exactly on the current point. The two passes must agree on every byte, because a stream that has
 * run past a point raises an error.
 */
#include "XlsAdapter/drawing/BreakList.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

namespace {
// HFPicture prefixes: byte 12 holds the flags, 6 in every record that continues a drawing.
constexpr size_t kPrefixFlagsOffset = 12;
constexpr uint8_t kContinuedFlags = 6;
}  // namespace

TBreakList::TBreakList(TBytes prefix, int64_t streamPosition)
    : startPos_(streamPosition), prefix_(std::move(prefix)), continuePrefix_(prefix_) {
  // A prefix of 12 bytes or fewer has no flags byte and is repeated unchanged.
  if (continuePrefix_.size() > kPrefixFlagsOffset) continuePrefix_[kPrefixFlagsOffset] = kContinuedFlags;
}

void TBreakList::Add(int32_t id, int64_t size) {
  // The first point keeps its size as given; later ones close a record that also holds the prefix.
  if (!breaks_.empty()) size += GetPrefixLength();
  const int64_t before = breaks_.empty() ? 0 : breaks_.back().AccumSize;
  breaks_.push_back({id, size, before + size});
}

int64_t TBreakList::GetNextBreakPosition() const {
  if (current_ < 0 || current_ >= Count()) RaiseXlsError(XlsErr::InternalError);
  // Adds 4 header bytes for each record already opened. With no prefix and sizes 0, 8224 and 100,
  // the points lie at 0, 8228 and 8332 from the start.
  return startPos_ + breaks_[size_t(current_)].AccumSize + 4 * int64_t(current_);
}

int32_t TBreakList::GetCurrentId() const {
  if (current_ < 0 || current_ >= Count()) RaiseXlsError(XlsErr::InternalError);
  return breaks_[size_t(current_)].Id;
}

int64_t TBreakList::GetNextSize() const {
  if (current_ < 0 || current_ + 1 >= Count()) RaiseXlsError(XlsErr::InternalError);
  return breaks_[size_t(current_) + 1].Size;
}

void AddSplitSize(TEscherSplitState& split, int64_t count) {
  const int64_t room = kMaxBiffRecordData - split.PrefixLength;
  if (split.RecordSize > room) RaiseXlsError(XlsErr::InternalError);
  split.RecordSize += count;
  split.Total += count;
  // An exactly full record stays open until more data comes. Without a prefix, 8000 + 500 bytes
  // close one record of 8224 and leave 276, and Total grows by 504.
  while (split.RecordSize > room) {
    split.RecordSize -= room;
    split.Total += split.PrefixLength + 4;
    if (split.List) split.List->Add(split.ContinueId, room);
  }
}

void WriteContinueHeader(IDataStream& stream, TBreakList& breaks) {
  // The size comes from the following point, so the list needs a closing point after the last
  // record.
  const int64_t size = breaks.GetNextSize();
  if (size < 0 || size > kMaxBiffRecordData) RaiseXlsError(XlsErr::InternalError);
  stream.WriteHeader(uint16_t(breaks.GetCurrentId()), uint16_t(size));
  stream.WriteMem(breaks.GetPrefix(), breaks.GetPrefixLength());
}

void WriteBreakIfNeeded(IDataStream& stream, TBreakList& breaks) {
  const int64_t next = breaks.GetNextBreakPosition();
  if (stream.Position() > next) RaiseXlsError(XlsErr::InternalError);
  if (stream.Position() < next) return;
  WriteContinueHeader(stream, breaks);
  // Advancing comes last, since the header and prefix are taken from the current point.
  breaks.Advance();
}

void WriteSplitBytes(IDataStream& stream, TBreakList& breaks, std::span<const uint8_t> bytes) {
  int64_t offset = 0;
  int64_t left = int64_t(bytes.size());
  while (left > 0) {
    // Checked before each piece, so bytes that end on a split point leave the next record to the
    // next write.
    WriteBreakIfNeeded(stream, breaks);
    const int64_t room = breaks.GetNextBreakPosition() - stream.Position();
    const int64_t n = std::min(room, left);
    if (n <= 0) RaiseXlsError(XlsErr::InternalError);
    stream.WriteMemAt(bytes, offset, n);
    offset += n;
    left -= n;
  }
}

}  // namespace Vexilo
