// The cell list's saving: DIMENSIONS, ROW records and cells in blocks of rows, in the binary
// file's form and in Pocket Excel's.
#include "XlsAdapter/records/CellList.h"

#include <algorithm>

#include "XlsAdapter/records/CellRecords.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SST.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

constexpr uint16_t kDimensions = 0x0200;
// First row, row limit (32 bits each), first column, column limit, a reserved word.
constexpr uint16_t kDimensionsBodySize = 14;
// ROW records and cells alternate in blocks of this many rows: the ROW records of up to 32 rows,
// then the cells of the same rows.
constexpr int32_t kRowsPerBlock = 32;
constexpr int32_t kRowsPerGroup = 16;

int32_t FileXF(const ICellXFMap* xfMap, int32_t xf) { return xfMap ? xfMap->CellXFToBiff8(xf) : xf; }

// The error's values are one-based, so the zero-based column and limit both go up by one.
void CheckBiff8Col(int32_t col) {
  if (col > TCellList::MaxBiff8Col) RaiseXlsError(XlsErr::TooManyColumns, {col + 1, TCellList::MaxBiff8Col + 1});
}

// The cells of a row inside the columns of the range (all of them without one).
std::span<const TCell> CellsIn(const TCellRow& row, const TXlsCellRange* range) {
  // The span looks into the row's own vector, so it holds only while the row's cells are not
  // changed.
  std::span<const TCell> cells(row.Cells);
  if (range == nullptr) return cells;
  // Both searches rely on the row's cells being sorted by column. With cells in columns 1, 3, 4
  // and 7 and a range of columns 3 to 5, the span holds the cells of columns 3 and 4.
  const auto first = std::lower_bound(cells.begin(), cells.end(), range->Left,
                                      [](const TCell& c, int32_t col) { return c.Col < col; });
  const auto last = std::upper_bound(first, cells.end(), range->Right,
                                     [](int32_t col, const TCell& c) { return col < c.Col; });
  return cells.subspan(size_t(first - cells.begin()), size_t(last - first));
}

}  // namespace

// Rows count by HasData(), not by having cells in the range, so a row without such cells still
// widens the top and bottom but leaves the columns alone.
TXlsCellRange TCellList::CalcDimensions(const TXlsCellRange* range) const {
  // The left bound starts past the last column so that the first cell replaces it; a right bound
  // still at -1 after the loop means that no cell was met.
  int32_t top = -1, bottom = -1, left = MaxCol + 1, right = -1;
  const int32_t firstRow = range ? std::max(range->Top, 0) : 0;
  const int32_t lastRow = range ? std::min(range->Bottom, RowCount() - 1) : RowCount() - 1;
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const TCellRow* row = rows_[size_t(r)].get();
    if (!row || !row->HasData()) continue;
    if (top < 0) top = r;
    bottom = r;
    if (const std::span<const TCell> cells = CellsIn(*row, range); !cells.empty()) {
      left = std::min<int32_t>(left, cells.front().Col);
      right = std::max<int32_t>(right, cells.back().Col);
    }
  }
  if (top < 0) return TXlsCellRange::CreateEmpty();
  // There are rows with data but no cells among them: column 0 stands in, as the left bound is
  // still past the last column.
  if (right < 0) left = right = 0;
  return TXlsCellRange::Create(top, left, bottom, right);
}

// The record's limits are exclusive while the range's are inclusive: rows 2 to 9 and columns 1 to
// 3 are written as 2, 10, 1, 4. Values past the BIFF8 limits are clamped here, not reported.
void TCellList::SaveDimensions(IDataStream& stream, const TXlsCellRange& range) {
  stream.WriteHeader(kDimensions, kDimensionsBodySize);
  const bool empty = range == TXlsCellRange::CreateEmpty();  // nothing on the sheet: rows 0..0 exclusive
  stream.Write32(uint32_t(std::clamp(range.Top, 0, MaxBiff8Row)));
  stream.Write32(uint32_t(empty ? 0 : std::clamp(range.Bottom + 1, 0, MaxBiff8Row + 1)));
  stream.Write16(uint16_t(std::clamp(range.Left, 0, MaxBiff8Col)));
  stream.Write16(uint16_t(std::clamp(range.Right + 1, 0, MaxBiff8Col + 1)));
  stream.Write16(0);
}

// Writes the cells of one row and returns their size in bytes, record headers included. Without a
// stream it only adds up the sizes, along the same branches, so a change to what is written must
// change the total as well.
int64_t TCellList::WriteRowCells(IDataStream* stream, const ICellXFMap* xfMap, int32_t row,
                                 std::span<const TCell> cs, TSaveData* saveData) const {
  int64_t total = 0;
  // Raised while measuring too, so a sheet with cells too far down fails before anything is
  // written if its size is asked for first.
  if (!cs.empty() && row > MaxBiff8Row) RaiseXlsError(XlsErr::TooManyRows, {row + 1, MaxBiff8Row + 1});
  size_t i = 0;
  while (i < cs.size()) {
    // This is null for cells that hold a record of their own and for empty ones; both are dealt
    // with at the end of the loop.
    const TCellRecordClass* written = CellRecordOf(cs[i]);
    // A run of consecutive cells of a kind that has a run record (RK, blank) becomes one record.
    if (written && written->RunId != 0) {
      // Comparing pointers is enough, because each kind of record has one entry in the table. XFs
      // may differ inside a run, as each item carries its own.
      size_t j = i + 1;
      while (j < cs.size() && cs[j].Col == cs[j - 1].Col + 1 && CellRecordOf(cs[j]) == written) ++j;
      if (j - i >= 2) {
        // Columns ascend, so checking the last one covers the whole run.
        CheckBiff8Col(cs[j - 1].Col);
        // Three blanks in a row give a body of 6 + 3 * 2 = 12 bytes, 16 with the header, where
        // three single records would take 30.
        const int32_t size = written->RunBodySize(int32_t(j - i));
        if (stream) {
          stream->WriteHeader(written->RunId, uint16_t(size));
          stream->Write16(uint16_t(row));
          stream->Write16(cs[i].Col);
          for (size_t k = i; k < j; ++k) {
            stream->Write16(uint16_t(FileXF(xfMap, cs[k].XF)));
            written->WriteValue(*stream, cs[k]);
          }
          // The last column closes the record, after the items; the row and first column stand
          // before them.
          stream->Write16(cs[j - 1].Col);
        }
        total += 4 + size;
        i = j;
        continue;
      }
    }
    // A single cell, or a run of one, for which the run record would be no gain.
    const TCell& c = cs[i++];
    CheckBiff8Col(c.Col);
    const int32_t xf = FileXF(xfMap, c.XF);
    if (written) {
      const int32_t size = written->BodySize();
      if (stream) {
        stream->WriteHeader(written->Id, uint16_t(size));
        stream->Write16(uint16_t(row));
        stream->Write16(c.Col);
        stream->Write16(uint16_t(xf));
        written->WriteValue(*stream, c);
      }
      total += 4 + size;
    } else if (c.Kind == TCellKind::Record) {
      // The record gets its position and the file XF from the row, and writes its own header. An
      // empty cell matches neither branch and adds nothing.
      if (stream) c.Payload.Record->SaveCell(*stream, saveData, row, c.Col, xf);
      total += c.Payload.Record->TotalSize();
    }
  }
  return total;
}

// The one walk behind saving and measuring, for the whole sheet or a range. A null stream only
// measures, and dims is then not used; a null range takes every row and column.
int64_t TCellList::WriteRows(IDataStream* stream, const ICellXFMap* xfMap, const TXlsCellRange& dims,
                             const TXlsCellRange* range, TSaveData* saveData) const {
  int64_t total = 4 + kDimensionsBodySize;
  if (stream) SaveDimensions(*stream, dims);
  const int32_t firstRow = range ? std::max(range->Top, 0) : 0;
  const int32_t endRow = range ? std::min(range->Bottom + 1, RowCount()) : RowCount();
  // Column bounds of each group of 16 rows, carried by every ROW record of the group.
  std::vector<std::pair<int32_t, int32_t>> groups(size_t(RowCount() + kRowsPerGroup - 1) / kRowsPerGroup, {-1, 0});
  // The column bounds need a pass of their own, because the first ROW record of a group already
  // carries them and a later row may widen them. Rows with cells in columns 2 to 4 and 1 to 3 give
  // the pair 1, 5.
  for (int32_t r = firstRow; r < endRow; ++r) {
    const TCellRow* row = rows_[size_t(r)].get();
    if (!row) continue;
    const std::span<const TCell> cells = CellsIn(*row, range);
    if (cells.empty()) continue;
    auto& g = groups[size_t(r / kRowsPerGroup)];
    // A first column of -1 marks a group that has no cells yet; the second value is a limit, one
    // past the last column.
    g.first = g.first < 0 ? cells.front().Col : std::min<int32_t>(g.first, cells.front().Col);
    g.second = std::max<int32_t>(g.second, cells.back().Col + 1);
  }
  static const TRowRecord kDefaultRow;
  // Blocks count from the first row saved but groups from row 0, so a range starting at row 5 has
  // a first block of rows 5 to 36, which touches groups 0, 1 and 2.
  for (int32_t block = firstRow; block < endRow; block += kRowsPerBlock) {
    const int32_t end = std::min(endRow, block + kRowsPerBlock);
    for (int32_t r = block; r < end; ++r) {
      const TCellRow* row = rows_[size_t(r)].get();
      if (!row || !row->HasData()) continue;
      // A row with cells and no record of its own gets a default one, as files have.
      const TRowRecord& rec = row->Row ? *row->Row : kDefaultRow;
      const auto& g = groups[size_t(r / kRowsPerGroup)];
      // A group without cells still holds -1 and 0, which is written as 0 and 0. When only
      // measuring, the row limit is tested here instead, for rows that have no cells as well.
      if (stream) rec.SaveRowRecord(*stream, xfMap, r, std::max(g.first, 0), g.second);
      else if (r > MaxBiff8Row) RaiseXlsError(XlsErr::TooManyRows, {r + 1, MaxBiff8Row + 1});
      total += rec.TotalSize();
    }
    // The cells follow once all ROW records of the block are out.
    for (int32_t r = block; r < end; ++r)
      if (const TCellRow* row = rows_[size_t(r)].get()) total += WriteRowCells(stream, xfMap, r, CellsIn(*row, range), saveData);
  }
  return total;
}

// Bounds given by the caller are written as they are; otherwise they are worked out from the
// cells.
void TCellList::SaveToStream(IDataStream& stream, const ICellXFMap* xfMap, const TXlsCellRange* dims,
                             TSaveData* saveData) const {
  WriteRows(&stream, xfMap, dims ? *dims : CalcDimensions(), nullptr, saveData);
}

// Runs the saving walk without a stream. The empty range only fills the dims parameter, since
// DIMENSIONS has a fixed size.
int64_t TCellList::TotalSize(const ICellXFMap* xfMap) const {
  return WriteRows(nullptr, xfMap, TXlsCellRange::CreateEmpty(), nullptr);
}

// DIMENSIONS describes only the part of the range that is in use, not the range as asked for.
void TCellList::SaveRangeToStream(IDataStream& stream, const ICellXFMap* xfMap, const TXlsCellRange& range,
                                  TSaveData* saveData) const {
  WriteRows(&stream, xfMap, CalcDimensions(&range), &range, saveData);
}

int64_t TCellList::TotalRangeSize(const ICellXFMap* xfMap, const TXlsCellRange& range) const {
  return WriteRows(nullptr, xfMap, TXlsCellRange::CreateEmpty(), &range);
}

// Rows and columns beyond Pocket Excel's limits are left out without an error, unlike in the
// binary form. Only rows with a ROW record of their own get one here, and numbers and blanks are
// not joined into runs.
void TCellList::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  const int32_t rowCount = std::min(RowCount(), kPxlMaxRow + 1);
  for (int32_t block = 0; block < rowCount; block += kRowsPerBlock) {
    const int32_t end = std::min(rowCount, block + kRowsPerBlock);
    for (int32_t r = block; r < end; ++r)
      if (const TCellRow* row = rows_[size_t(r)].get(); row && row->Row) row->Row->SaveToPxl(stream, r, saveData);
    for (int32_t r = block; r < end; ++r) {
      const TCellRow* row = rows_[size_t(r)].get();
      if (!row) continue;
      for (const TCell& c : row->Cells) {
        // Cells are in column order, so the rest of the row is out of reach too.
        if (c.Col > kPxlMaxCol) break;
        if (c.Kind == TCellKind::Record) {
          c.Payload.Record->SaveToPxlCell(stream, saveData, r, c.Col, c.XF);
          continue;
        }
        // The kinds of Pocket Excel's BLANK, NUMBER (every number, as a double), LABEL and BOOLERR.
        uint8_t kind = 0;
        // The kind is settled before the first byte goes out, so a cell with no Pocket Excel form
        // is skipped without leaving half a record.
        switch (c.Kind) {
          case TCellKind::Blank: kind = 1; break;
          case TCellKind::Number: kind = 3; break;
          case TCellKind::String: kind = 4; break;
          case TCellKind::Boolean:
          case TCellKind::Error: kind = 5; break;
          default: continue;
        }
        stream.WriteByte(kind);
        stream.WriteWord(uint16_t(r));
        stream.WriteByte(uint8_t(c.Col));
        stream.WriteWord(uint16_t(TPxlSaveData::ValidXF(saveData, c.XF)));
        switch (c.Kind) {
          case TCellKind::Number: stream.WriteDouble(c.Payload.Number); break;
          // Pocket Excel texts hold at most 255 characters; runs and phonetic data are not kept.
          case TCellKind::String: stream.WriteWideString(std::u16string_view(c.Payload.Entry->Text()).substr(0, 255)); break;
          case TCellKind::Boolean:
          case TCellKind::Error:
            // The value comes first and then the flag that tells an error from a boolean, as in
            // BOOLERR.
            stream.WriteByte(c.Small);
            stream.WriteByte(c.Kind == TCellKind::Error ? 1 : 0);
            break;
          default: break;
        }
      }
    }
  }
}

}  // namespace Vexilo
