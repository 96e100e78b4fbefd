#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Core/base/EngineLimits.h"
#include "Core/base/SaveReport.h"
#include "Core/base/Utf.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/errors/XlsErrors.h"
#include "Core/graphics/RowColSize.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/SheetMeasure.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

namespace {

constexpr size_t kAnchorSize = 18;
constexpr int32_t kLastRow = 65535, kLastCol = 255;  // of the binary grid, 0-based
constexpr int32_t kMaxDx = 1024, kMaxDy = 255;
// The offsets a file holds: a column's width counts 1024 units, a row's height 256, so an offset of
// 1024 or 256 is already the start of the next column or row.
constexpr int32_t kLastDx = 1023, kLastDy = 255;
constexpr int32_t kChartArea = 4000;  // a chart's area measures 4000 each way

// A corner's cell moved by delta: kept within first..last; whether it would have left them upwards.
int32_t Moved(int32_t value, int32_t delta, int32_t first, int32_t last, bool& before) {
  const int64_t moved = int64_t(value) + delta;
  before = moved < first;
  return int32_t(std::clamp<int64_t>(moved, first, last));
}

int32_t Limited(int32_t value, int32_t most) { return std::clamp(value, 0, most); }

// An offset at or past its cell's end is the start of the next column or row (the cell's end in
// the grid's last one).
void IntoCell(int32_t& cell, int32_t& offset, int32_t lastOffset, int32_t lastCell) {
  offset = std::max(offset, 0);
  if (offset <= lastOffset) return;
  if (cell < lastCell) ++cell, offset = 0;
  else offset = lastOffset;
}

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
  // Offsets past the end of their cell (Excel has written comment boxes with dx 1473) are read at
  // the cell's end and remembered, so that a save says it moved them.
  bool pastCell = false;
  const auto field = [&](size_t at, int32_t& value, int32_t most, int32_t last) {
    if (Data.size() < at + 2) return;
    const int32_t stored = GetUInt16At(Data, at);
    pastCell = pastCell || stored > last;
    value = std::min<int32_t>(stored, most);
  };
  field(0, Flags, 0xFFFF, 0xFFFF);
  field(2, Col1, 0xFFFF, 0xFFFF);
  field(4, Dx1, kMaxDx, kLastDx);
  field(6, Row1, 0xFFFF, 0xFFFF);
  field(8, Dy1, kMaxDy, kLastDy);
  field(10, Col2, 0xFFFF, 0xFFFF);
  field(12, Dx2, kMaxDx, kLastDx);
  field(14, Row2, 0xFFFF, 0xFFFF);
  field(16, Dy2, kMaxDy, kLastDy);
  if (pastCell && !Absolute) offsetsPastCell_ = Fields();
  else offsetsPastCell_.reset();
}

bool TEscherImageAnchorRecord::GetAnchor(TClientAnchor& anchor) const {
  if (Data.size() < kAnchorSize) return false;
  anchor = TClientAnchor::InitDefault();
  anchor.ChartCoords = Absolute;
  anchor.AnchorType = Flags & 3;
  anchor.Col1 = Col1 + 1, anchor.Dx1 = Dx1, anchor.Row1 = Row1 + 1, anchor.Dy1 = Dy1;
  anchor.Col2 = Col2 + 1, anchor.Dx2 = Dx2, anchor.Row2 = Row2 + 1, anchor.Dy2 = Dy2;
  anchor.DrawingAnchorKind = DrawingAnchorKind;
  return true;
}

void TEscherImageAnchorRecord::SetAnchor(const TClientAnchor& anchor) {
  if (Data.size() < kAnchorSize) SetData(TBytes(kAnchorSize, 0));
  Flags = (Flags & ~3) | (anchor.AnchorType & 3);
  // An object placed in a chart's own units (one added to a chart's drawing) is anchored as the
  // objects read from a chart are: never checked against the sheet's grid.
  if (anchor.ChartCoords) Absolute = true;
  Col1 = anchor.Col1 - 1, Dx1 = anchor.GetDx1(), Row1 = anchor.Row1 - 1, Dy1 = anchor.GetDy1();
  Col2 = anchor.Col2 - 1, Dx2 = anchor.GetDx2(), Row2 = anchor.Row2 - 1, Dy2 = anchor.GetDy2();
  DrawingAnchorKind = anchor.DrawingAnchorKind;
}

void TEscherImageAnchorRecord::SetVmlPlace(const int32_t (&pixels)[8]) {
  TVmlPlace place;
  std::copy(std::begin(pixels), std::end(pixels), place.Pixels.begin());
  place.Fields = Fields();
  vmlPlace_ = place;
}

bool TEscherImageAnchorRecord::VmlPlaceAsRead(int32_t (&pixels)[8]) const {
  if (!vmlPlace_ || vmlPlace_->Fields != Fields()) return false;
  std::copy(vmlPlace_->Pixels.begin(), vmlPlace_->Pixels.end(), pixels);
  return true;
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
  TSheetMeasure measure(sizes, kLastRow, kLastCol);
  if (row2 > kLastRow) {
    // Pulled up to end where the grid ends, as high as it was.
    const int64_t height = measure.Rows.Position(row1, row2, dy2) - measure.Rows.Position(row1, row1, dy1);
    measure.Rows.Locate(kLastRow + 1, -height, false, row1, dy1);
    row2 = kLastRow, dy2 = kMaxDy;
  }
  if (col2 > kLastCol) {
    const int64_t width = measure.Cols.Position(col1, col2, dx2) - measure.Cols.Position(col1, col1, dx1);
    measure.Cols.Locate(kLastCol + 1, -width, false, col1, dx1);
    col2 = kLastCol, dx2 = kMaxDx;
  }
  check(row2, col2);
  IntoCell(col1, dx1, kLastDx, kLastCol);
  IntoCell(row1, dy1, kLastDy, kLastRow);
  IntoCell(col2, dx2, kLastDx, kLastCol);
  IntoCell(row2, dy2, kLastDy, kLastRow);
  return WithFields({Flags, col1, dx1, row1, dy1, col2, dx2, row2, dy2});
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

TSheetMeasure TEscherImageAnchorRecord::MeasureOf(const IRowColSize* sizes) {
  return TSheetMeasure(sizes, MaxRowIndex(), MaxColumnIndex());
}

void TEscherImageAnchorRecord::SaveObjectCoords(const IRowColSize* sizes) {
  if (!sizes) return;
  TSheetMeasure measure = MeasureOf(sizes);
  SaveObjectCoords(measure);
}

void TEscherImageAnchorRecord::RestoreObjectCoords(const IRowColSize* sizes) {
  if (!sizes) return;
  TSheetMeasure measure = MeasureOf(sizes);
  RestoreObjectCoords(measure);
}

void TEscherImageAnchorRecord::SaveObjectCoords(TSheetMeasure& measure) {
  if (!measure.Sizes || Absolute) return;
  const int32_t kind = GetMoveKind();
  if (kind == 0) {
    SavedCoords.reset();
    return;
  }
  TLineMeasure& rows = measure.Rows;
  TLineMeasure& cols = measure.Cols;
  // Measured from the top-left cell; kind 3 from the sheet's first cell.
  const int64_t x = kind == 3 ? cols.Begin(Col1) : 0;
  const int64_t y = kind == 3 ? rows.Begin(Row1) : 0;
  TAbsoluteAnchorRect rect;
  rect.Kind = kind;
  rect.Left = x + cols.Position(Col1, Col1, Dx1);
  rect.Right = x + cols.Position(Col1, Col2, Dx2);
  rect.Top = y + rows.Position(Row1, Row1, Dy1);
  rect.Bottom = y + rows.Position(Row1, Row2, Dy2);
  SavedCoords = rect;
}

void TEscherImageAnchorRecord::KeepSizeFromTopLeft(TSheetMeasure& measure, int64_t width, int64_t height) {
  TLineMeasure& rows = measure.Rows;
  TLineMeasure& cols = measure.Cols;
  cols.Locate(Col1, width + cols.Position(Col1, Col1, Dx1), false, Col2, Dx2);
  rows.Locate(Row1, height + rows.Position(Row1, Row1, Dy1), false, Row2, Dy2);
}

void TEscherImageAnchorRecord::RestoreObjectCoords(TSheetMeasure& measure) {
  if (!measure.Sizes || Absolute || !SavedCoords) return;
  const TAbsoluteAnchorRect rect = *SavedCoords;
  TLineMeasure& rows = measure.Rows;
  TLineMeasure& cols = measure.Cols;
  switch (GetMoveKind()) {
    case 2:
      // The top-left cell stays; the other corner lies the object's size away.
      if (cols.Size(Col1) != 0) cols.Locate(Col1, rect.Left, true, Col1, Dx1);
      if (rows.Size(Row1) != 0) rows.Locate(Row1, rect.Top, true, Row1, Dy1);
      KeepSizeFromTopLeft(measure, rect.Right - rect.Left, rect.Bottom - rect.Top);
      SaveObjectCoords(measure);
      break;
    case 3:
      cols.Locate(0, rect.Left, false, Col1, Dx1);
      cols.Locate(Col1, rect.Right - cols.Begin(Col1), false, Col2, Dx2);
      rows.Locate(0, rect.Top, false, Row1, Dy1);
      rows.Locate(Row1, rect.Bottom - rows.Begin(Row1), false, Row2, Dy2);
      break;
    default: break;
  }
}

void TEscherImageAnchorRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                                  bool forcedMove, const IRowColSize* sizes) {
  TSheetMeasure measure = MeasureOf(sizes);
  ArrangeInsertRange(range, rowCopies, colCopies, forcedMove, measure);
}

void TEscherImageAnchorRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                                  bool forcedMove, TSheetMeasure& measure) {
  if (Absolute || range.Top > Row2 || range.Left > Col2) return;
  const int32_t lastRow = MaxRowIndex(), lastCol = MaxColumnIndex();
  const int32_t rows = rowCopies * range.RowCount(), cols = colCopies * range.ColCount();
  const bool colInRange = range.Left <= Col1 && Col1 <= range.Right;
  // Asked after the rows moved: each step sees the corners the steps before it left.
  const auto rowInRange = [&] { return range.Top <= Row1 && Row1 <= range.Bottom; };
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
    if (range.Left <= Col1 && rowInRange()) {
      Col1 = Moved(Col1, cols, range.Left, lastCol, before);
      if (before) Dx1 = 0;
    }
    if (rowInRange()) {
      Col2 = Moved(Col2, cols, range.Left, lastCol, before);
      if (before) Dx2 = 0;
    }
    return;
  }
  if (mode == 3) {
    RestoreObjectCoords(measure);
    return;
  }
  // Moves without sizing: the second corner goes as far as the first.
  if ((range.Top <= Row1 && colInRange) || forcedMove) {
    const int32_t row1 = Moved(Row1, rows, range.Top, lastRow, before);
    Row2 = Moved(Row2, row1 - Row1, row1, lastRow, before);
    Row1 = row1;
  }
  if ((range.Left <= Col1 && rowInRange()) || forcedMove) {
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
  if (!keep) RestoreObjectCoords(measure);
}

bool TEscherImageAnchorRecord::AllowCopy(bool copyFixed, const TXlsCellRange& range, bool& inside) const {
  if (Absolute) {
    inside = true;
    return false;
  }
  inside = range.Top <= Row1 && Row2 <= range.Bottom && range.Left <= Col1 && Col2 <= range.Right;
  if (NoteOwned || !inside) return false;
  const int32_t flags = Flags & 3;
  return flags == 0 || flags == 2 || (flags == 3 && copyFixed);
}

void TEscherImageAnchorRecord::ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) {
  if (Absolute || GetMoveKind() == 3) return;
  const int32_t lastRow = MaxRowIndex(), lastCol = MaxColumnIndex();
  Row1 = std::clamp(Row1 + rowOffset, 0, lastRow), Row2 = std::clamp(Row2 + rowOffset, 0, lastRow);
  Col1 = std::clamp(Col1 + colOffset, 0, lastCol), Col2 = std::clamp(Col2 + colOffset, 0, lastCol);
}

std::unique_ptr<TEscherRecord> TEscherImageAnchorRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> record = TEscherBaseClientAnchorRecord::DoCopyTo(target);
  auto& copy = static_cast<TEscherImageAnchorRecord&>(*record);
  copy.vmlPlace_.reset();
  copy.cutFields_.reset();
  if (copy.Absolute) return record;
  copy.Row1 += target.RowOffset, copy.Row2 += target.RowOffset;
  copy.Col1 += target.ColOffset, copy.Col2 += target.ColOffset;
  if (!target.Sizes || !copy.SavedCoords) return record;
  TSheetMeasure measure = MeasureOf(target.Sizes);
  if (copy.GetMoveKind() == 3 && (target.RowOffset != 0 || target.ColOffset != 0)) {
    // A copy laid elsewhere on the sheet stands at its own place, as large as the original.
    copy.KeepSizeFromTopLeft(measure, SavedCoords->Right - SavedCoords->Left, SavedCoords->Bottom - SavedCoords->Top);
    copy.SaveObjectCoords(measure);
  } else {
    copy.RestoreObjectCoords(measure);
  }
  return record;
}

// Named by its shape: its name, else its id.
void TEscherImageAnchorRecord::ReportPlaceChanged(const TSaveData* saveData, std::u16string message) const {
  const auto* shape = dynamic_cast<const TEscherSpContainerRecord*>(Parent);
  std::u16string object = shape && shape->OPT ? shape->OPT->GetShapeName() : std::u16string();
  if (object.empty() && shape && shape->OPT) object = u"shape " + FromUtf8(std::to_string(shape->OPT->GetShapeId()));
  ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::ObjectPlacesCut, std::move(message),
                                                  saveData ? saveData->SheetName : std::u16string(), 1,
                                                  std::move(object)));
}

bool TEscherImageAnchorRecord::AllowDelete(int32_t top, int32_t bottom, int32_t right, int32_t left) const {
  return !Absolute && !NoteOwned && GetMoveKind() != 3 && top <= Row1 && Row2 <= bottom && left <= Col1 &&
         Col2 <= right;
}

void TEscherImageAnchorRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const {
  if (CutToGrid())
    ReportPlaceChanged(saveData,
                       u"An object reaching past the last column or row the file format holds was saved cut to the grid.");
  if (offsetsPastCell_ && *offsetsPastCell_ == Fields())
    ReportPlaceChanged(saveData, u"An object whose corner lay past the end of its cell, which the file format cannot "
                                 u"hold, was saved with the corner at the cell's end.");
  SaveHeader(stream, breaks);
  // The sheet's row heights and column widths do not reach the drawing's records yet: an object
  // pulled into the grid keeps its height in rows and its width in columns.
  const TBytes body = AnchorData(nullptr);
  if (int64_t(body.size()) != TotalSize) RaiseXlsError(XlsErr::InternalError);
  WriteSplitBytes(stream, breaks, body);
}

}  // namespace Vexilo
