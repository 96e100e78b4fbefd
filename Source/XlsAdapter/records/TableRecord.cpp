/*
 * Reads, writes and shifts the record of a what-if data table: an interior range plus up to two
 * input cells. CreateFromData decodes the body and goes through the constructor, which brings
 * deleted inputs to a single form, and SaveToStream turns that form back into 0xFFFF words. The
 * edit methods treat the two parts differently: a range that would be cut or leave the sheet
 * raises an error, while an input cell that is lost is only marked as deleted.
 */
#include "XlsAdapter/records/TableRecord.h"

#include "Core/base/EngineLimits.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SheetIndexes.h"

namespace Vexilo {

namespace {

// Both ends count as inside.
bool Inside(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

}  // namespace

TTableRecord::TTableRecord(uint16_t options, const TXlsCellRange& range, int32_t row1, int32_t col1, int32_t row2,
                           int32_t col2)
    : Options(uint16_t(options & ~0x02)),
      FirstRow(range.Top),
      LastRow(range.Bottom),
      FirstCol(range.Left),
      LastCol(range.Right),
      Row1(row1),
      Col1(col1),
      Row2(row2),
      Col2(col2) {
  // Either sign of deletion, the bit or a negative column, is enough to set both, so later code
  // can test the bit alone.
  if ((Options & kFirstDeleted) != 0 || Col1 < 0) DeleteInput(Row1, Col1, kFirstDeleted);
  if ((Options & kSecondDeleted) != 0 || Col2 < 0) DeleteInput(Row2, Col2, kSecondDeleted);
}

std::unique_ptr<TTableRecord> TTableRecord::CreateFromData(std::span<const uint8_t> body) {
  TRecordReader reader(body);
  TXlsCellRange range;
  range.HasValue = true;
  range.Top = reader.ReadUInt16();
  range.Bottom = reader.ReadUInt16();
  range.Left = reader.ReadByte();
  range.Right = reader.ReadByte();
  const uint16_t options = reader.ReadUInt16();
  // The declarators of one declaration are evaluated in order, so the row word is read before the
  // column word; as arguments of a single call these reads would have no fixed order.
  const int32_t row1 = reader.ReadUInt16(), col1 = reader.ReadUInt16();
  const int32_t row2 = reader.ReadUInt16(), col2 = reader.ReadUInt16();
  // An input column past the format's last column is a deleted input.
  return std::make_unique<TTableRecord>(options, range, row1, col1 > 255 ? -1 : col1, row2, col2 > 255 ? -1 : col2);
}

void TTableRecord::SaveToStream(IDataStream& stream) const {
  stream.WriteHeader(kId, uint16_t(TotalSizeNoHeaders()));
  stream.WriteRow(FirstRow);
  stream.WriteRow(LastRow);
  stream.WriteColByte(FirstCol);
  stream.WriteColByte(LastCol);
  auto fits = [](int32_t row, int32_t col) { return row >= 0 && row <= 0xFFFF && col >= 0 && col <= 0xFF; };
  // A local copy takes the extra bits: an input at row 65536 does not fit a word and is saved as
  // deleted, yet stays live in memory.
  uint16_t options = Options;
  const bool first = (Options & kFirstDeleted) == 0 && fits(Row1, Col1);
  const bool second = (Options & kSecondDeleted) == 0 && fits(Row2, Col2);
  if (!first) options |= kFirstDeleted;
  if (!second) options |= kSecondDeleted;
  stream.Write16(options);
  stream.Write16(first ? uint16_t(Row1) : 0xFFFF);
  stream.Write16(first ? uint16_t(Col1) : 0xFFFF);
  stream.Write16(second ? uint16_t(Row2) : 0xFFFF);
  stream.Write16(second ? uint16_t(Col2) : 0xFFFF);
}

// The references must be the pair that the bit belongs to: Row1 and Col1 with kFirstDeleted, Row2
// and Col2 with kSecondDeleted.
void TTableRecord::DeleteInput(int32_t& row, int32_t& col, uint16_t bit) {
  row = col = -1;
  Options |= bit;
}

void TTableRecord::MoveInput(int32_t& row, int32_t& col, uint16_t bit, int32_t rows, int32_t cols) {
  if ((Options & bit) != 0) return;
  const int64_t newRow = int64_t(row) + rows, newCol = int64_t(col) + cols;
  // An input that leaves the sheet raises nothing: (0, 3) moved by -1 row becomes (-1, -1).
  if (newRow < 0 || newRow > MaxRowIndex() || newCol < 0 || newCol > MaxColumnIndex()) return DeleteInput(row, col, bit);
  row = int32_t(newRow);
  col = int32_t(newCol);
}

void TTableRecord::OffsetBy(int32_t rows, int32_t cols) {
  // All four edges are computed before one is stored, so an error here leaves the record as it
  // was.
  const int32_t firstRow = MovedRowIndex(FirstRow, rows), lastRow = MovedRowIndex(LastRow, rows);
  const int32_t firstCol = MovedColIndex(FirstCol, cols), lastCol = MovedColIndex(LastCol, cols);
  FirstRow = firstRow, LastRow = lastRow, FirstCol = firstCol, LastCol = lastCol;
  MoveInput(Row1, Col1, kFirstDeleted, rows, cols);
  MoveInput(Row2, Col2, kSecondDeleted, rows, cols);
}

void TTableRecord::RaiseCut() const {
  RaiseTableCutError(u"", TExcelRange(FirstRow, FirstCol, LastRow, LastCol).A1Text());
}

void TTableRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rows, int32_t cols) {
  // The arguments count blocks of the range's own size: a range of 3 rows with rows = -1 gives a
  // shift of -3.
  const int32_t rowShift = int32_t(int64_t(range.RowCount()) * rows);
  const int32_t colShift = int32_t(int64_t(range.ColCount()) * cols);
  // Deleting some of the table's rows or columns (not all: then its cells go with them) is refused.
  auto cutsRows = [&] {
    // The last row deleted. With Top 4 and a shift of -3 it is 6: a table in rows 5 to 8 is cut,
    // one in rows 5 to 6 is not.
    const int32_t end = range.Top - rowShift - 1;
    return rowShift < 0 && range.Left <= LastCol && range.Right >= FirstCol && range.Top <= LastRow &&
           end >= FirstRow && !(range.Top <= FirstRow && end >= LastRow);
  };
  auto cutsCols = [&] {
    const int32_t end = range.Left - colShift - 1;
    return colShift < 0 && range.Top <= LastRow && range.Bottom >= FirstRow && range.Left <= LastCol &&
           end >= FirstCol && !(range.Left <= FirstCol && end >= LastCol);
  };
  if (cutsRows() || cutsCols()) RaiseCut();
  if (rowShift != 0 && Inside(FirstCol, range.Left, range.Right) && Inside(LastCol, range.Left, range.Right)) {
    // Each edge is tested alone: 2 rows inserted at Top 5 turn a table in rows 3 to 8 into rows 3
    // to 10.
    if (FirstRow >= range.Top) FirstRow = MovedRowIndex(FirstRow, rowShift);
    if (LastRow >= range.Top) LastRow = MovedRowIndex(LastRow, rowShift);
  }
  if (colShift != 0 && Inside(FirstRow, range.Top, range.Bottom) && Inside(LastRow, range.Top, range.Bottom)) {
    if (FirstCol >= range.Left) FirstCol = MovedColIndex(FirstCol, colShift);
    if (LastCol >= range.Left) LastCol = MovedColIndex(LastCol, colShift);
  }
  auto arrange = [&](int32_t& row, int32_t& col, uint16_t bit) {
    if ((Options & bit) != 0) return;
    // Deleting the rows or columns that hold an input cell deletes the input.
    const bool rowDeleted = rowShift < 0 && range.ContainsCol(col) && row >= range.Top && row < range.Top - rowShift;
    const bool colDeleted = colShift < 0 && range.ContainsRow(row) && col >= range.Left && col < range.Left - colShift;
    if (rowDeleted || colDeleted) return DeleteInput(row, col, bit);
    // Deletion has been ruled out by now. With Top 4 and a shift of -3, an input at row 6 was
    // deleted above, while one at row 7 closes up to row 4.
    const int32_t rowsBy = rowShift != 0 && range.ContainsCol(col) && row >= range.Top ? rowShift : 0;
    const int32_t colsBy = colShift != 0 && range.ContainsRow(row) && col >= range.Left ? colShift : 0;
    MoveInput(row, col, bit, rowsBy, colsBy);
  };
  arrange(Row1, Col1, kFirstDeleted);
  arrange(Row2, Col2, kSecondDeleted);
}

void TTableRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol) {
  const int32_t rows = newRow - range.Top, cols = newCol - range.Left;
  const bool colsInside = range.ContainsCol(FirstCol) && range.ContainsCol(LastCol);
  const bool rowsInside = range.ContainsRow(FirstRow) && range.ContainsRow(LastRow);
  if (colsInside && rowsInside) {
    OffsetBy(rows, cols);
    return;
  }
  // A block that covers part of the table cannot move (the format has no half tables); a block
  // beside it, in the same rows or columns, moves freely.
  const bool overlaps = range.Left <= LastCol && range.Right >= FirstCol && range.Top <= LastRow &&
                        range.Bottom >= FirstRow;
  // RaiseCut does not return, so past this line the table lies wholly outside the block and only
  // its input cells can be affected.
  if (overlaps) RaiseCut();
  auto arrange = [&](int32_t& row, int32_t& col, uint16_t bit) {
    if ((Options & bit) == 0 && range.ContainsRow(row) && range.ContainsCol(col)) MoveInput(row, col, bit, rows, cols);
  };
  arrange(Row1, Col1, kFirstDeleted);
  arrange(Row2, Col2, kSecondDeleted);
}

}  // namespace Vexilo
