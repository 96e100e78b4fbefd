#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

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

// The cell before `start` (an amount <= 0 back from its start) and the offset inside it.
void LocateBack(int32_t start, int64_t amount, int32_t unit, const TCellSize& size, int32_t& cell, int32_t& offset) {
  int64_t begin = 0;
  cell = start;
  while (begin > amount && cell > 0) begin -= size(--cell);
  const int64_t cellSize = size(cell) / unit;
  offset = cellSize == 0 ? 0 : int32_t(std::clamp<int64_t>(std::llround(double(amount - begin) / double(cellSize)), 0, unit));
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
  // Without sizes every row and column counts the same.
  const TCellSize rowSize = [&](int32_t row) -> int64_t {
    return int64_t(sizes ? sizes->GetRowHeightOrZero(row + 1, true) : 1) * kMaxDy;
  };
  const TCellSize colSize = [&](int32_t col) -> int64_t {
    return int64_t(sizes ? sizes->GetColWidthOrZero(col + 1, true) : 1) * kMaxDx;
  };
  if (row2 > kLastRow) {
    // Pulled up to end where the grid ends, as high as it was.
    const int64_t height = Position(row1, row2, dy2, kMaxDy, rowSize) - Position(row1, row1, dy1, kMaxDy, rowSize);
    LocateBack(kLastRow + 1, -height, kMaxDy, rowSize, row1, dy1);
    row2 = kLastRow, dy2 = kMaxDy;
  }
  if (col2 > kLastCol) {
    const int64_t width = Position(col1, col2, dx2, kMaxDx, colSize) - Position(col1, col1, dx1, kMaxDx, colSize);
    LocateBack(kLastCol + 1, -width, kMaxDx, colSize, col1, dx1);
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

void TEscherImageAnchorRecord::SaveToStream(IDataStream& stream, TSaveData*, TBreakList& breaks) const {
  SaveHeader(stream, breaks);
  // The sheet's row heights and column widths do not reach the drawing's records yet: an object
  // pulled into the grid keeps its height in rows and its width in columns.
  const TBytes body = AnchorData(nullptr);
  if (int64_t(body.size()) != TotalSize) RaiseXlsError(XlsErr::InternalError);
  WriteSplitBytes(stream, breaks, body);
}

}  // namespace Vexilo
