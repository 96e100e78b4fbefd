/*
 * Keeps a sheet's columns as three separate run lists (settings, autofit requests, keep-together
 * levels) over 0-based column numbers, and reads, edits, copies and saves them. The setters pass
 * two callbacks to ApplyRange: one makes a run for columns that have none, or returns null to
 * leave them bare, and the other edits a run already there. Inserting, deleting, moving and
 * copying columns must touch all three lists, or their entries would no longer describe the same
 * columns. The default width comes from two fields that are read together, and new runs take it as
 * their starting width.
 */
#include "XlsAdapter/sheets/settings/ColInfoList.h"

#include <algorithm>
#include <cmath>

#include "Core/base/EngineLimits.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoRecord.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"

namespace Vexilo {

namespace {

// Columns the BIFF8 writer walks when no range is given: a run reaching the end is written to 256.
constexpr int32_t kBiff8LastSavedCol = 256;
// The width SaveToPxl writes for columns without a run; it does not follow the sheet's default
// width.
constexpr int32_t kPxlGapWidth = 2304;

// Column edits reach this list only when the operation's source sheet is the sheet itself; no
// sheet info counts as a yes.
bool AppliesHere(const TSheetInfo* sheetInfo) { return !sheetInfo || sheetInfo->SourceIndex == sheetInfo->SheetIndex; }

}  // namespace

TColInfoList::TColInfoList(bool standardWidthFlag) : standardWidthFlag_(standardWidthFlag) {}

// In both width fields -1 means not set. The flags that govern how the default width is chosen are
// left as they are.
void TColInfoList::Clear() {
  defaultWidth_ = -1;
  standardWidth_ = -1;
  runs_.Clear();
  autofit_.Clear();
  keepTogether_.Clear();
}

// The XF is changed in place, so neighbouring runs that end up equal stay separate here.
void TColInfoList::MapXFs(const std::function<int32_t(int32_t)>& map) {
  for (int32_t i = 0; i < runs_.Count(); ++i) runs_.GetItem(i)->XF = map(runs_.GetItem(i)->XF);
}

void TColInfoList::CopyFrom(const TColInfoList& other) {
  // Copying onto itself would append to the lists being read.
  if (&other == this) RaiseXlsError(XlsErr::InternalError);
  defaultWidth_ = other.defaultWidth_;
  standardWidth_ = other.standardWidth_;
  // Runs are appended to those already here while the two widths are overwritten, so an exact copy
  // needs an empty list to start with.
  runs_.AppendCopies(other.runs_);
  autofit_.AppendCopies(other.autofit_);
  keepTogether_.AppendCopies(other.keepTogether_);
}

void TColInfoList::AddFromRecord(const TColInfoRecord& record) {
  const int32_t first = record.FirstCol();
  int32_t last = record.LastCol();
  // A run that reaches column 255, the last of a BIFF8 sheet, is taken to go on to the end of the
  // grid; one ending at 254 keeps its end.
  if (last > 254) last = kColumnRunLimit;
  // Negative or reversed bounds drop the record without an error.
  if (first < 0 || last > kColumnRunLimit || last < first) return;
  runs_.Add(std::make_unique<TColInfo>(first, last, record.Width(), record.XF(), record.Options(), true));
}

void TColInfoList::GetColXF(int32_t col, int32_t& xf) const {
  // Without a run xf keeps the caller's value, so it must be set beforehand.
  if (const TColInfo* info = GetColInfo(col)) xf = info->XF;
}

int32_t TColInfoList::GetColXFOrZero(int32_t col) const {
  const TColInfo* info = GetColInfo(col);
  return info ? info->XF : 0;
}

int32_t TColInfoList::GetColOptions(int32_t col) const {
  const TColInfo* info = GetColInfo(col);
  return info ? info->Options : 0;
}

int32_t TColInfoList::GetKeepColsTogether(int32_t col) const {
  const TKeepTogetherInfo* info = keepTogether_.GetItemAt(col);
  return info ? info->Level : 0;
}

bool TColInfoList::HasAutofitInfo(int32_t col) const {
  const TColAutofitInfo* info = autofit_.GetItemAt(col);
  return info && (info->Flag != 0 || info->SecondFlag != 0);
}

bool TColInfoList::GetAutofitFlag(int32_t col) const {
  const TColAutofitInfo* info = autofit_.GetItemAt(col);
  // A column with no entry answers true here but false in HasAutofitInfo, so the two are not
  // interchangeable.
  return !info || info->Flag != 0;
}

TColAutofitRequest TColInfoList::GetAutofitInfo(int32_t col) const {
  const TColAutofitInfo* info = autofit_.GetItemAt(col);
  if (!info) return {};
  return {info->Factor, info->Value1, info->Value2, info->Value3};
}

int32_t TColInfoList::LastColumn() const { return Count() == 0 ? 0 : GetItem(Count() - 1).Last; }

int32_t TColInfoList::ColCount() const {
  if (Count() == 0) return 0;
  const TColInfo& last = GetItem(Count() - 1);
  if (last.Last + 1 < kColumnRunLimit) return last.Last + 1;
  // A last run reaching the end of the grid is not counted: runs 0-3 and 4 to the end give 4, and
  // such a run alone gives 0.
  return Count() > 1 ? GetItem(Count() - 2).Last + 1 : 0;
}

std::vector<TColumnBlock> TColInfoList::GetColumnBlocks(int32_t first, int32_t last) const {
  std::vector<TColumnBlock> blocks;
  last = std::min(last, MaxColumnIndex());
  int32_t position;
  const TColInfo* covering = runs_.Find(first, position);
  // If no run covers first, the walk starts one past the position Find reports, which the loop
  // raises to 0 when it is negative.
  int32_t i = covering ? position : position + 1;
  for (i = std::max(i, 0); i < Count() && GetItem(i).First <= last; ++i) {
    const TColInfo& run = GetItem(i);
    // Blocks are 1-based and are not cut to the range asked for: a run that starts before first or
    // ends after last comes back with its own bounds, so callers must clip.
    blocks.push_back({run.First + 1, std::min(run.Last + 1, kColumnRunLimit), run.Width, run.XF, run.Options});
  }
  return blocks;
}

int32_t TColInfoList::TrailingXF() const {
  if (Count() == 0) return 0;
  const TColInfo& last = GetItem(Count() - 1);
  // Columns at the far end have a common XF only if the last run reaches the last column;
  // otherwise they count as XF 0.
  return last.Last >= MaxColumnIndex() ? last.XF : 0;
}

// A column counts as formatted when its XF differs from the trailing one, so a format applied to
// the whole width does not count.
int32_t TColInfoList::FirstFormattedCol() const {
  const int32_t trailing = TrailingXF();
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItem(i).XF != trailing) return GetItem(i).First;
  if (trailing == 0) return -1;
  // All runs share the trailing XF, so only a gap can differ. Runs 0-2 and 6 to the end, both with
  // XF 7, give 3. A non-zero trailing XF guarantees that there is a first run.
  int32_t end = GetItem(0).Last;
  for (int32_t i = 1; i < Count() && GetItem(i).First == end + 1; ++i) end = GetItem(i).Last;
  return end + 1;
}

int32_t TColInfoList::LastFormattedCol() const {
  const int32_t trailing = TrailingXF();
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (GetItem(i).XF != trailing) return GetItem(i).Last;
  if (trailing == 0) return -1;
  // The same search from the right: the runs of that example give 5, and an unbroken chain back to
  // column 0 gives -1.
  int32_t start = GetItem(Count() - 1).First;
  for (int32_t i = Count() - 2; i >= 0 && GetItem(i).Last == start - 1; --i) start = GetItem(i).First;
  return start == 0 ? -1 : start - 1;
}

void TColInfoList::SetColWidth(int32_t first, int32_t last, int32_t width) {
  const int32_t defaultWidth = GetDefaultColWidth();
  runs_.ApplyRange(
      first, last,
      [&](int32_t f, int32_t l) -> std::unique_ptr<TColInfo> {
        // Bare columns already show the default width. An existing run is still marked as custom
        // below, even when the width equals the default.
        if (width == defaultWidth) return nullptr;
        return std::make_unique<TColInfo>(f, l, width, 0, ColInfoOptions::CustomWidth, true);
      },
      [&](TColInfo& info) {
        info.Width = width;
        info.Options |= ColInfoOptions::CustomWidth;
      });
}

void TColInfoList::SetColHidden(int32_t first, int32_t last, bool hidden) {
  const int32_t defaultWidth = GetDefaultColWidth();
  runs_.ApplyRange(
      first, last,
      [&](int32_t f, int32_t l) -> std::unique_ptr<TColInfo> {
        if (!hidden) return nullptr;
        // The hidden run keeps a real width, ready for when the column is shown again.
        return std::make_unique<TColInfo>(f, l, defaultWidth, 0, ColInfoOptions::Hidden, true);
      },
      [&](TColInfo& info) {
        // Leaving early also keeps the width repair below to runs that really change from hidden
        // to shown.
        if (info.IsHidden() == hidden) return;
        info.Options = hidden ? (info.Options | ColInfoOptions::Hidden) : (info.Options & ~ColInfoOptions::Hidden);
        // A column shown again with no width of its own takes the default width.
        if (!hidden && info.Width == 0) info.Width = defaultWidth;
      });
}

// The options are replaced as a whole, so hidden, custom width and outline bits missing from the
// argument are lost.
void TColInfoList::SetColOptions(int32_t col, int32_t options) {
  const int32_t defaultWidth = GetDefaultColWidth();
  runs_.ApplyRange(
      col, col,
      [&](int32_t f, int32_t l) -> std::unique_ptr<TColInfo> {
        if (options == 0) return nullptr;
        return std::make_unique<TColInfo>(f, l, defaultWidth, 0, options, true);
      },
      [&](TColInfo& info) { info.Options = options; });
}

void TColInfoList::SetStandardWidthRuns(std::span<const uint8_t, 32> flags) {
  for (int32_t i = 0; i < runs_.Count(); ++i) {
    TColInfo& run = *runs_.GetItem(i);
    // Flags hold one bit per column, lowest bit first: column 10 is bit 2 of byte 1. The run's
    // first column decides for the whole run.
    if (run.First >= 0 && run.First < 256 && (flags[size_t(run.First) / 8] >> (run.First % 8)) & 1)
      run.Options &= ~ColInfoOptions::CustomWidth;
  }
}

void TColInfoList::SetColFormat(int32_t first, int32_t last, int32_t xf) {
  const int32_t defaultWidth = GetDefaultColWidth();
  runs_.ApplyRange(
      first, last,
      [&](int32_t f, int32_t l) -> std::unique_ptr<TColInfo> {
        // A negative xf makes no run and resets existing ones to 0, whereas an xf of 0 does make a
        // run on bare columns.
        if (xf < 0) return nullptr;
        return std::make_unique<TColInfo>(f, l, defaultWidth, xf, 0, true);
      },
      [&](TColInfo& info) { info.XF = std::max(xf, 0); });
}

void TColInfoList::SetColOutlineLevel(int32_t first, int32_t last, int32_t level) {
  const int32_t defaultWidth = GetDefaultColWidth();
  runs_.ApplyRange(
      first, last,
      [&](int32_t f, int32_t l) -> std::unique_ptr<TColInfo> {
        if (level <= 0) return nullptr;
        return std::make_unique<TColInfo>(f, l, defaultWidth, 0, 0, true);
      },
      [&](TColInfo& info) { info.SetOutlineLevel(level); });
}

void TColInfoList::KeepColsTogether(int32_t first, int32_t last, int32_t level, bool replace) {
  if (replace) {
    // Replacing stores the level as given, even 0; the merging path below never lowers one, so
    // level 2 over an existing 3 stays 3.
    keepTogether_.Add(std::make_unique<TKeepTogetherInfo>(first, last, level));
    return;
  }
  keepTogether_.ApplyRange(
      first, last,
      [&](int32_t f, int32_t l) -> std::unique_ptr<TKeepTogetherInfo> {
        if (level <= 0) return nullptr;
        return std::make_unique<TKeepTogetherInfo>(f, l, level);
      },
      [&](TKeepTogetherInfo& info) { info.Level = std::max(info.Level, level); });
}

void TColInfoList::AddAutofitInfo(int32_t col, uint8_t flag, double factor, int32_t value1, int32_t value2,
                                  int32_t value3, bool selector) {
  // The new entry carries just the flag the selector picks; the other stays 0.
  auto info = std::make_unique<TColAutofitInfo>(col, col);
  (selector ? info->SecondFlag : info->Flag) = flag;
  info->Factor = factor;
  info->Value1 = value1;
  info->Value2 = value2;
  info->Value3 = value3;
  autofit_.Add(std::move(info));
}

bool TColInfoList::HasStandardWidth() const {
  // The standard width counts only while the character width is unset or 8; any other character
  // width overrules it.
  return standardWidthFlag_ && standardWidth_ >= 0 && (defaultWidth_ < 0 || defaultWidth_ == 8);
}

int32_t TColInfoList::GetDefaultColWidth() const {
  // The fixed default overrules both stored widths.
  if (fixedDefault_) return 256;
  if (HasStandardWidth()) return standardWidth_;
  return CharsToColumnWidth(defaultWidth_ < 0 ? 8 : defaultWidth_);
}

void TColInfoList::SetDefaultColWidth(int32_t width) {
  // Without the flag the width is kept only as a character count, so reading it back gives the
  // width of that count rather than the exact value passed in.
  if (!standardWidthFlag_) {
    standardWidth_ = -1;
    defaultWidth_ = ColumnWidthToChars(width);
    return;
  }
  // This must be asked before the next line: with a character width of 12 and an old standard
  // width, setting 8 first would make the old standard width seem to have been in force.
  const bool standardApplied = HasStandardWidth();
  defaultWidth_ = 8;
  // Runs without a width of their own follow the new default only if the old standard width was in
  // force; otherwise they keep the width they have.
  for (int32_t i = 0; i < Count(); ++i) runs_.GetItem(i)->FollowDefaultWidth(width, standardApplied);
  standardWidth_ = width;
}

void TColInfoList::CheckInsertOrDeleteCols(const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo) const {
  if (!AppliesHere(sheetInfo)) return;
  // The shift is count times the range's width, so 2 insertions of a 3-column range move by 6. The
  // product is taken in 64 bits so that it cannot overflow.
  const int64_t n = int64_t(count) * range.ColCount();
  // Deletions are not tested, and the error reports the column 1-based.
  if (n >= 0 && range.Left + n > MaxColumnIndex())
    RaiseXlsError(XlsErr::TooManyColumns, {range.Left + n + 1, int64_t(kColumnRunLimit)});
}

void TColInfoList::InsertOrDeleteCols(const TXlsCellRange& range, int32_t count, const TSheetInfo* sheetInfo) {
  // Checking first means a refused insertion leaves all three lists untouched.
  CheckInsertOrDeleteCols(range, count, sheetInfo);
  if (!AppliesHere(sheetInfo)) return;
  const int64_t n = int64_t(count) * range.ColCount();
  if (n >= 0) {
    InsertCols(range.Left, static_cast<int32_t>(n));
  } else {
    // The cap is applied before narrowing to 32 bits and is still large enough to cover every
    // column.
    DeleteCols(range.Left, static_cast<int32_t>(std::min<int64_t>(-n, kColumnRunLimit + 1)));
  }
}

void TColInfoList::MoveCols(const TXlsCellRange& range, int32_t destCol, const TSheetInfo* sheetInfo) {
  if (!AppliesHere(sheetInfo) || destCol == range.Left) return;
  // The direction protects overlapping moves. Moving 2-4 to 3 goes from the right: 4 to 5, 3 to 4,
  // 2 to 3; starting at 2 would overwrite column 3 before it had moved.
  if (destCol < range.Left) {
    for (int32_t c = range.Left; c <= range.Right; ++c) MoveCol(c, destCol + c - range.Left);
  } else {
    for (int32_t c = range.Right; c >= range.Left; --c) MoveCol(c, destCol + c - range.Left);
  }
}

void TColInfoList::CopyColsInSheet(const TXlsCellRange& range, int32_t destCol, int32_t times) {
  // Copies are laid side by side: two columns copied 3 times to column 10 fill 10-15.
  for (int32_t k = 0; k < times; ++k)
    for (int32_t c = range.Left; c <= range.Right; ++c) CopyCol(c, destCol + c - range.Left + k * range.ColCount());
}

void TColInfoList::CopyCols(const IColumnWorkbook& source, IColumnWorkbook& destination, int32_t sourceSheet,
                            int32_t sourceFirst, int32_t destFirst, int32_t count) {
  if (count <= 0 || sourceFirst < 0 || destFirst < 0) return;
  const int32_t sourceEnd = std::min(sourceFirst + count - 1, kColumnRunLimit);
  const int32_t destEnd = std::min(destFirst + count - 1, kColumnRunLimit);
  if (sourceFirst > sourceEnd || destFirst > destEnd) return;
  const int32_t offset = destFirst - sourceFirst;
  const bool otherWorkbook = &source != &destination;
  const int32_t sourceDefault = source.GetDefaultColWidth(), destDefault = destination.GetDefaultColWidth();
  // Destination columns whose source has no run lose theirs.
  const auto clear = [&](int32_t from, int32_t to) { runs_.ClearRange(std::max(from, 0), std::min(to, destEnd)); };
  int32_t previous = sourceFirst - 1;
  for (const TColumnBlock& block : source.GetColumnBlocks(sourceSheet, sourceFirst, sourceEnd)) {
    const int32_t first = block.First - 1, last = block.Last - 1;
    // Clears the destination of a gap between source runs: copying from 0 to 10 with a first run
    // at 2 clears 10-11.
    if (previous + 1 < first) clear(offset + previous + 1, offset + first - 1);
    previous = std::min(last, sourceEnd);
    // XF numbers belong to one workbook, so another workbook must first be given the format
    // itself.
    const int32_t xf = otherWorkbook ? destination.AddFormat(source.GetFormat(block.XF)) : block.XF;
    int32_t options = block.Options;
    // A width that is not the default on both sides is pinned. With defaults of 2340 and 2560, an
    // unpinned 2340 would count as a default-width run in the destination.
    if (block.Width != sourceDefault || block.Width != destDefault) options |= ColInfoOptions::CustomWidth;
    // The block may start before the copied columns, hence the clipping at both ends.
    runs_.Add(std::make_unique<TColInfo>(offset + std::max(first, sourceFirst), std::min(offset + previous, destEnd),
                                         block.Width, xf, options, true));
    if (offset + previous >= destEnd) return;
  }
  // Columns after the last source run are cleared too; if the source had no runs at all, this
  // clears the whole destination.
  clear(offset + previous + 1, destEnd);
}

void TColInfoList::InsertCols(int32_t at, int32_t count) {
  runs_.InsertIndexes(at, count);
  autofit_.InsertIndexes(at, count);
  keepTogether_.InsertIndexes(at, count);
}

void TColInfoList::DeleteCols(int32_t first, int32_t count) {
  runs_.RemoveIndexes(first, count);
  autofit_.RemoveIndexes(first, count);
  keepTogether_.RemoveIndexes(first, count);
}

void TColInfoList::MoveCol(int32_t from, int32_t to) {
  runs_.MoveIndex(from, to);
  autofit_.MoveIndex(from, to);
  keepTogether_.MoveIndex(from, to);
}

void TColInfoList::CopyCol(int32_t from, int32_t to) {
  runs_.CopyIndex(from, to);
  autofit_.CopyIndex(from, to);
  keepTogether_.CopyIndex(from, to);
}

void TColInfoList::CalcGuts(TGutsRecord& guts) const {
  int32_t level = 0;
  for (int32_t i = 0; i < Count(); ++i) level = std::max(level, GetItem(i).GetOutlineLevel());
  // With no runs the level is 0, which also resets an older value in the record.
  guts.SetColLevel(level);
}

template <class TWrite>
void TColInfoList::ForEachSavedRun(const TXlsCellRange* range, TWrite write) const {
  // SaveToStream and TotalSize both walk through here, so the size announced and the records
  // written rest on the same choice of runs.
  const int32_t first = range ? range->Left : 0;
  const int32_t last = range ? range->Right : kBiff8LastSavedCol;
  for (int32_t i = 0; i < Count(); ++i) {
    const TColInfo& run = GetItem(i);
    // Runs are in column order, so the first one past the end stops the walk.
    if (run.First > last || run.First >= kBiff8LastSavedCol) break;
    if (run.Last < first) continue;
    write(std::max(first, run.First), std::min(last, run.Last), run);
  }
}

void TColInfoList::SaveDefColWidth(IDataStream& stream) const {
  // An unset character width (-1) is written as 0.
  WriteWordRecord(stream, kDefColWidthRecordId, static_cast<uint16_t>(std::clamp(defaultWidth_, 0, 255)));
}

void TColInfoList::SaveToStream(IDataStream& stream, const TSaveData* saveData, const TXlsCellRange* range) const {
  SaveDefColWidth(stream);
  ForEachSavedRun(range, [&](int32_t first, int32_t last, const TColInfo& run) {
    stream.WriteHeader(kColInfoRecordId, 12);
    stream.Write16(static_cast<uint16_t>(first));
    stream.Write16(static_cast<uint16_t>(last));
    stream.Write16(static_cast<uint16_t>(std::clamp(run.Width, 0, 65535)));
    // Without save data the XF number goes out unmapped, with negatives raised to 0.
    stream.Write16(static_cast<uint16_t>(saveData ? saveData->CellXFToBiff8(run.XF) : std::max(run.XF, 0)));
    stream.Write16(static_cast<uint16_t>(run.Options));
    stream.Write16(0);
  });
}

int64_t TColInfoList::TotalSize(const TXlsCellRange* range) const {
  int64_t size = TWordRecord::StandardSize;
  // Twelve bytes of data and a 4-byte header per run.
  ForEachSavedRun(range, [&](int32_t, int32_t, const TColInfo&) { size += 16; });
  return size;
}

void TColInfoList::SaveStandardWidth(IDataStream& stream) const {
  // TotalSize does not include this record, so a caller adding up sizes must count it separately.
  if (WritesStandardWidth()) WriteWordRecord(stream, kStandardWidthRecordId, static_cast<uint16_t>(standardWidth_));
}

void TColInfoList::SaveToPxl(TPxlStream& stream, const TPxlSaveData* saveData) const {
  stream.WriteByte(kDefColWidthRecordId);
  stream.WriteWord(0);
  // The character count goes into the high byte: 10 is written as 0x0A00.
  stream.WriteWord(static_cast<uint16_t>(std::clamp(defaultWidth_, 0, 255) << 8));
  stream.WriteWord(0);
  const auto writeColInfo = [&](int32_t first, int32_t last, int32_t width, int32_t xf, bool hidden) {
    stream.WriteByte(kColInfoRecordId);
    stream.WriteWord(static_cast<uint16_t>(first));
    stream.WriteWord(static_cast<uint16_t>(last));
    stream.WriteWord(static_cast<uint16_t>(std::clamp(width, 0, 65535)));
    stream.WriteWord(static_cast<uint16_t>(TPxlSaveData::ValidXF(saveData, xf)));
    stream.WriteByte(hidden ? 1 : 0);
  };
  // Together the entries cover columns 0-255 without holes: a single run 3-5 is written as 0-2,
  // 3-5 and 6-255.
  int32_t next = 0;  // the first column not written yet
  for (int32_t i = 0; i < Count() && GetItem(i).First < 256; ++i) {
    const TColInfo& run = GetItem(i);
    if (run.First > next) writeColInfo(next, run.First - 1, kPxlGapWidth, 0, false);
    // Cutting at 255 leaves next at 256 for a run that goes further, so no closing gap is written.
    const int32_t last = std::min(run.Last, 255);
    writeColInfo(run.First, last, run.Width, run.XF, run.IsHidden());
    next = last + 1;
  }
  if (next <= 255) writeColInfo(next, 255, kPxlGapWidth, 0, false);
}

}  // namespace Vexilo
