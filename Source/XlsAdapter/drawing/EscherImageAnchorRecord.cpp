#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "Core/base/EngineLimits.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/errors/XlsErrors.h"
#include "Core/graphics/RowColSize.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

namespace {

constexpr size_t kAnchorSize = 18;
constexpr int32_t kLastRow = 65535, kLastCol = 255;  // of the binary grid, 0-based
constexpr int32_t kMaxDx = 1024, kMaxDy = 255;
constexpr int32_t kChartArea = 4000;  // a chart's area measures 4000 each way

// A row or column as the anchor measures it: its size times the offset unit, so that an offset
// inside it is its size times the offset.
using TCellSize = std::function<int64_t(int32_t)>;

// Where (cell, offset) lies from the start of cell `start`, in size units.
int64_t Position(int32_t start, int32_t cell, int32_t offset, int32_t unit, const TCellSize& size) {
  int64_t position = 0;
  for (int32_t i = start; i < cell; ++i) position += size(i);
  for (int32_t i = cell; i < start; ++i) position -= size(i);
  return position + size(cell) / unit * offset;
}

// The cell an amount (size units, negative: back) from the start of cell `start`, no further than
// cell `last`, and the offset inside it (rounded half to even; 0 in a cell without size). With
// keepStart the cell is start itself.
void Locate(int32_t start, int64_t amount, bool keepStart, int32_t unit, int32_t last, const TCellSize& size,
            int32_t& cell, int32_t& offset) {
  int64_t begin = 0;
  cell = start;
  if (!keepStart && amount < 0) {
    while (begin > amount && cell > 0) begin -= size(--cell);
  } else if (!keepStart) {
    while (cell < last && begin + size(cell) <= amount) begin += size(cell++);
  }
  const int64_t cellSize = size(cell) / unit;
  offset = cellSize == 0 ? 0 : int32_t(std::clamp<int64_t>(int64_t(std::nearbyint(double(amount - begin) / double(cellSize))), 0, unit));
}

// Rows and columns as the anchor measures them; without sizes each the same.
TCellSize RowSizes(const IRowColSize* sizes) {
  return [sizes](int32_t row) -> int64_t { return int64_t(sizes ? sizes->GetRowHeightOrZero(row + 1, true) : 1) * kMaxDy; };
}
TCellSize ColSizes(const IRowColSize* sizes) {
  return [sizes](int32_t col) -> int64_t { return int64_t(sizes ? sizes->GetColWidthOrZero(col + 1, true) : 1) * kMaxDx; };
}

// A corner's cell moved by delta: kept within first..last; whether it would have left them upwards.
int32_t Moved(int32_t value, int32_t delta, int32_t first, int32_t last, bool& before) {
  const int64_t moved = int64_t(value) + delta;
  before = moved < first;
  return int32_t(std::clamp<int64_t>(moved, first, last));
}

int32_t Limited(int32_t value, int32_t most) { return std::clamp(value, 0, most); }

}  // namespace

std::unique_ptr<TEscherImageAnchorRecord> TEscherImageAnchorRecord::CreateFromAnchor(const TClientAnchor& anchor,
                                                                                     TEscherContainerRecord* parent,
                                                                                     TEscherDwgCache* dwgCache,
                                                                                     TEscherDwgGroupCache* groupCache) {
  TEscherRecordHeader header;
  header.Pre = 0;
  header.Id = 0xF010;
  header.Size = int32_t(kAnchorSize);
  auto record = std::make_unique<TEscherImageAnchorRecord>(header, parent, dwgCache, groupCache);
  record->SetData(TBytes(kAnchorSize, 0));
  record->SetAnchor(anchor);
  return record;
}

std::unique_ptr<TEscherRecord> TEscherImageAnchorRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherImageAnchorRecord(*this));
}

void TEscherImageAnchorRecord::Load(TEscherLoadState& state) {
  TEscherBaseClientAnchorRecord::Load(state);
  Absolute = state.Chart;
  // Each field that the bytes read so far hold; an anchor split over two records comes whole in two calls.
  const auto field = [&](size_t at, int32_t& value, int32_t most) {
    if (Data.size() >= at + 2) value = std::min<int32_t>(GetUInt16At(Data, at), most);
  };
  field(0, Flags, 0xFFFF);
  field(2, Col1, 0xFFFF);
  field(4, Dx1, kMaxDx);
  field(6, Row1, 0xFFFF);
  field(8, Dy1, kMaxDy);
  field(10, Col2, 0xFFFF);
  field(12, Dx2, kMaxDx);
  field(14, Row2, 0xFFFF);
  field(16, Dy2, kMaxDy);
}

bool TEscherImageAnchorRecord::GetAnchor(TClientAnchor& anchor) const {
  if (Data.size() < kAnchorSize) return false;
  anchor = TClientAnchor::InitDefault();
  anchor.ChartCoords = Absolute;
  anchor.AnchorType = Flags & 3;
  anchor.Col1 = Col1 + 1, anchor.Dx1 = Dx1, anchor.Row1 = Row1 + 1, anchor.Dy1 = Dy1;
  anchor.Col2 = Col2 + 1, anchor.Dx2 = Dx2, anchor.Row2 = Row2 + 1, anchor.Dy2 = Dy2;
  return true;
}

void TEscherImageAnchorRecord::SetAnchor(const TClientAnchor& anchor) {
  if (Data.size() < kAnchorSize) SetData(TBytes(kAnchorSize, 0));
  Flags = (Flags & ~3) | (anchor.AnchorType & 3);
  Col1 = anchor.Col1 - 1, Dx1 = anchor.GetDx1(), Row1 = anchor.Row1 - 1, Dy1 = anchor.GetDy1();
  Col2 = anchor.Col2 - 1, Dx2 = anchor.GetDx2(), Row2 = anchor.Row2 - 1, Dy2 = anchor.GetDy2();
}

int32_t TEscherImageAnchorRecord::GetMoveKind() const {
  if (!(Flags & 2)) return 0;
  return (Flags & 1) ? 3 : 2;
}

TBytes TEscherImageAnchorRecord::AnchorData(const IRowColSize* sizes) const {
  int32_t row1 = Row1, dy1 = Dy1, col1 = Col1, dx1 = Dx1, row2 = Row2, dy2 = Dy2, col2 = Col2, dx2 = Dx2;
  if (Absolute) return WithFields({Flags, Limited(col1, kChartArea), dx1, Limited(row1, kChartArea), dy1,
                                   Limited(col2, kChartArea), dx2, Limited(row2, kChartArea), dy2});
  const auto check = [](int32_t row, int32_t col) {
    if (row < 0 || row > kLastRow) RaiseXlsError(XlsErr::TooManyRows, {int64_t(row) + 1, int64_t(kLastRow) + 1});
    // A first column just past the grid is written as it is.
    if (col < 0 || col > kLastCol + 1) RaiseXlsError(XlsErr::TooManyColumns, {int64_t(col) + 1, int64_t(kLastCol) + 1});
  };
  check(row1, col1);
  const TCellSize rowSize = RowSizes(sizes), colSize = ColSizes(sizes);
  if (row2 > kLastRow) {
    // Pulled up to end where the grid ends, as high as it was.
    const int64_t height = Position(row1, row2, dy2, kMaxDy, rowSize) - Position(row1, row1, dy1, kMaxDy, rowSize);
    Locate(kLastRow + 1, -height, false, kMaxDy, kLastRow, rowSize, row1, dy1);
    row2 = kLastRow, dy2 = kMaxDy;
  }
  if (col2 > kLastCol) {
    const int64_t width = Position(col1, col2, dx2, kMaxDx, colSize) - Position(col1, col1, dx1, kMaxDx, colSize);
    Locate(kLastCol + 1, -width, false, kMaxDx, kLastCol, colSize, col1, dx1);
    col2 = kLastCol, dx2 = kMaxDx;
  }
  check(row2, col2);
  return WithFields({Flags, col1, Limited(dx1, kMaxDx), row1, Limited(dy1, kMaxDy), col2, Limited(dx2, kMaxDx), row2,
                     Limited(dy2, kMaxDy)});
}

TBytes TEscherImageAnchorRecord::WithFields(const std::array<int32_t, 9>& fields) const {
  TBytes data = Data;
  if (data.size() < kAnchorSize) {
    // A shorter stored anchor keeps its length: the fields it holds.
    TBytes full(kAnchorSize, 0);
    std::copy(data.begin(), data.end(), full.begin());
    data.swap(full);
  }
  for (size_t i = 0; i < fields.size(); ++i) PutUInt16At(data, 2 * i, uint16_t(fields[i]));
  data.resize(Data.size());
  return data;
}

void TEscherImageAnchorRecord::SaveObjectCoords(const IRowColSize* sizes) {
  if (!sizes || Absolute) return;
  const int32_t kind = GetMoveKind();
  if (kind == 0) {
    SavedCoords.reset();
    return;
  }
  const TCellSize rows = RowSizes(sizes), cols = ColSizes(sizes);
  // Measured from the top-left cell; kind 3 from the sheet's first cell.
  const int64_t x = kind == 3 ? Position(0, Col1, 0, kMaxDx, cols) : 0;
  const int64_t y = kind == 3 ? Position(0, Row1, 0, kMaxDy, rows) : 0;
  TAbsoluteAnchorRect rect;
  rect.Kind = kind;
  rect.Left = x + Position(Col1, Col1, Dx1, kMaxDx, cols);
  rect.Right = x + Position(Col1, Col2, Dx2, kMaxDx, cols);
  rect.Top = y + Position(Row1, Row1, Dy1, kMaxDy, rows);
  rect.Bottom = y + Position(Row1, Row2, Dy2, kMaxDy, rows);
  SavedCoords = rect;
}

void TEscherImageAnchorRecord::RestoreObjectCoords(const IRowColSize* sizes) {
  if (!sizes || Absolute || !SavedCoords) return;
  const TAbsoluteAnchorRect rect = *SavedCoords;
  const TCellSize rows = RowSizes(sizes), cols = ColSizes(sizes);
  const int32_t lastRow = MaxRowIndex(), lastCol = MaxColumnIndex();
  switch (GetMoveKind()) {
    case 2: {
      // The top-left cell stays; the other corner lies the object's size away.
      if (cols(Col1) != 0) Locate(Col1, rect.Left, true, kMaxDx, lastCol, cols, Col1, Dx1);
      if (rows(Row1) != 0) Locate(Row1, rect.Top, true, kMaxDy, lastRow, rows, Row1, Dy1);
      const int64_t right = rect.Right - rect.Left + Position(Col1, Col1, Dx1, kMaxDx, cols);
      const int64_t bottom = rect.Bottom - rect.Top + Position(Row1, Row1, Dy1, kMaxDy, rows);
      Locate(Col1, right, false, kMaxDx, lastCol, cols, Col2, Dx2);
      Locate(Row1, bottom, false, kMaxDy, lastRow, rows, Row2, Dy2);
      SaveObjectCoords(sizes);
      break;
    }
    case 3:
      Locate(0, rect.Left, false, kMaxDx, lastCol, cols, Col1, Dx1);
      Locate(Col1, rect.Right - Position(0, Col1, 0, kMaxDx, cols), false, kMaxDx, lastCol, cols, Col2, Dx2);
      Locate(0, rect.Top, false, kMaxDy, lastRow, rows, Row1, Dy1);
      Locate(Row1, rect.Bottom - Position(0, Row1, 0, kMaxDy, rows), false, kMaxDy, lastRow, rows, Row2, Dy2);
      break;
    default: break;
  }
}

void TEscherImageAnchorRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                                  bool forcedMove, const IRowColSize* sizes) {
  if (Absolute || range.Top > Row2 || range.Left > Col2) return;
  const int32_t lastRow = MaxRowIndex(), lastCol = MaxColumnIndex();
  const int32_t rows = rowCopies * range.RowCount(), cols = colCopies * range.ColCount();
  const bool colInRange = range.Left <= Col1 && Col1 <= range.Right;
  const bool rowInRange = range.Top <= Row1 && Row1 <= range.Bottom;
  bool before = false;
  const int32_t mode = forcedMove ? 2 : Flags & 3;
  if (mode == 0) {
    // Each corner on its own: the object grows or shrinks with the rows and columns inside it.
    if (range.Top <= Row1 && colInRange) {
      Row1 = Moved(Row1, rows, range.Top, lastRow, before);
      if (before) Dy1 = 0;
    }
    if (colInRange) {
      Row2 = Moved(Row2, rows, range.Top, lastRow, before);
      if (before) Dy2 = 0;
    }
    if (range.Left <= Col1 && rowInRange) {
      Col1 = Moved(Col1, cols, range.Left, lastCol, before);
      if (before) Dx1 = 0;
    }
    if (rowInRange) {
      Col2 = Moved(Col2, cols, range.Left, lastCol, before);
      if (before) Dx2 = 0;
    }
    return;
  }
  if (mode == 3) {
    RestoreObjectCoords(sizes);
    return;
  }
  // Moves without sizing: the second corner goes as far as the first.
  if ((range.Top <= Row1 && colInRange) || forcedMove) {
    const int32_t row1 = Moved(Row1, rows, range.Top, lastRow, before);
    Row2 = Moved(Row2, row1 - Row1, row1, lastRow, before);
    Row1 = row1;
  }
  if ((range.Left <= Col1 && rowInRange) || forcedMove) {
    const int32_t col1 = Moved(Col1, cols, range.Left, lastCol, before);
    Col2 = Moved(Col2, col1 - Col1, col1, lastCol, before);
    Col1 = col1;
  }
  // Whole rows or columns moving past the object take their sizes along: nothing to restore.
  const bool wholeRows = range.Left <= 0 && range.Right >= lastCol, wholeCols = range.Top <= 0 && range.Bottom >= lastRow;
  const bool inside = range.Top <= Row1 && Row2 <= range.Bottom && range.Left <= Col1 && Col2 <= range.Right;
  const bool rightOf = Col1 > range.Right && Col2 < lastCol, below = Row1 > range.Bottom && Row2 < lastRow;
  const bool keep = ((wholeRows || wholeCols) && (inside || rightOf || below)) ||
                    (!wholeRows && !wholeCols && rowCopies != 0 && rightOf) || (rowCopies == 0 && below);
  if (!keep) RestoreObjectCoords(sizes);
}

bool TEscherImageAnchorRecord::AllowDelete(int32_t top, int32_t bottom, int32_t right, int32_t left) const {
  return !Absolute && !NoteOwned && GetMoveKind() != 3 && top <= Row1 && Row2 <= bottom && left <= Col1 &&
         Col2 <= right;
}

void TEscherImageAnchorRecord::SaveToStream(IDataStream& stream, TSaveData*, TBreakList& breaks) const {
  SaveHeader(stream, breaks);
  // The sheet's row heights and column widths do not reach the drawing's records yet: an object
  // pulled into the grid keeps its height in rows and its width in columns.
  const TBytes body = AnchorData(nullptr);
  if (int64_t(body.size()) != TotalSize) RaiseXlsError(XlsErr::InternalError);
  WriteSplitBytes(stream, breaks, body);
}

}  // namespace Vexilo
