// Inserting copies of blocks and moving blocks on the active sheet. Copies inside the active sheet
// are the container's own: one call makes the room and lays every copy, every reference of the
// workbook following. Copies from another sheet or workbook, and copies that shift nothing, are
// laid cell by cell through the source's cells once the room is made.
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/facade/FormatTranslation.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

bool LaysCopiesDown(TVxlInsertMode mode) {
  return mode == TVxlInsertMode::NoneDown || mode == TVxlInsertMode::WholeRowsDown ||
         mode == TVxlInsertMode::BlockDown;
}

bool ShiftsNothing(TVxlInsertMode mode) {
  return mode == TVxlInsertMode::NoneDown || mode == TVxlInsertMode::NoneRight;
}

bool SpansAllRows(const TXlsCellRange& block) { return block.Top <= 0 && block.Bottom >= TCellList::MaxRow; }
bool SpansAllCols(const TXlsCellRange& block) { return block.Left <= 0 && block.Right >= TCellList::MaxCol; }

// The column settings of one sheet of a workbook object, as copying columns reads and writes them.
class TSheetColumns final : public IColumnWorkbook {
 public:
  TSheetColumns(const TExcelFile& file, const TSheet& sheet) : file_(const_cast<TExcelFile&>(file)), sheet_(sheet) {}
  std::vector<TColumnBlock> GetColumnBlocks(int32_t, int32_t first, int32_t last) const override {
    return sheet_.Columns().GetColumnBlocks(first, last);
  }
  int32_t GetDefaultColWidth() const override { return sheet_.Columns().GetDefaultColWidth(); }
  TVxlFormat GetFormat(int32_t xf) const override { return file_.GetFormat(xf); }
  int32_t AddFormat(const TVxlFormat& format) override { return file_.AddFormat(format); }

 private:
  TExcelFile& file_;
  const TSheet& sheet_;
};

// A block moved by a shifting MoveRange after the room was made: where it stands now and where it goes.
struct TMovedPiece {
  TXlsCellRange Now;
  int32_t DestRow, DestCol;
};

// The pieces of a block once room of its size was inserted at (destRow, destCol): the insertion
// pushes the block, or the part of it in the inserted columns (rows for rightward modes), one block
// height (width) on. A block cut apart moves as two pieces laid side by side at the destination.
std::vector<TMovedPiece> PiecesAfterRoomMade(const TXlsCellRange& block, int32_t destRow, int32_t destCol, bool down) {
  // Along: the axis the insertion pushes; across: the other one, on which the inserted band lies.
  const int32_t alongStart = down ? block.Top : block.Left, alongDest = down ? destRow : destCol;
  const int32_t first = down ? block.Left : block.Top, last = down ? block.Right : block.Bottom;
  const int32_t bandFirst = down ? destCol : destRow, bandLast = bandFirst + (last - first);
  const int32_t push = down ? block.RowCount() : block.ColCount();
  // A piece of the block's across-span [from, to], pushed or not.
  const auto piece = [&](int32_t from, int32_t to, bool pushed) {
    TXlsCellRange part = block;
    (down ? part.Left : part.Top) = from;
    (down ? part.Right : part.Bottom) = to;
    if (pushed) part = down ? part.OffsetTo(part.Top + push, part.Left) : part.OffsetTo(part.Top, part.Left + push);
    return part;
  };
  std::vector<TXlsCellRange> parts;
  if (alongStart < alongDest || bandLast < first || bandFirst > last) parts = {block};
  else if (bandFirst < first) {
    parts.push_back(piece(first, std::min(bandLast, last), true));
    if (bandLast < last) parts.push_back(piece(bandLast + 1, last, false));
  } else if (bandFirst == first) {
    parts = {piece(first, last, true)};
  } else {
    parts = {piece(first, bandFirst - 1, false), piece(bandFirst, last, true)};
  }
  std::vector<TMovedPiece> pieces;
  int32_t offset = 0;
  for (const TXlsCellRange& part : parts) {
    pieces.push_back({part, destRow + (down ? 0 : offset), destCol + (down ? offset : 0)});
    offset += down ? part.ColCount() : part.RowCount();
  }
  return pieces;
}

// A shifting move inserts room at the destination, moves the block there and closes the place it
// left: it keeps a table whole when the block holds all of it or none, and neither the room nor the
// closing shifts part of one.
void CheckMoveKeepsTablesWhole(const TSheetTableList& tables, const TXlsCellRange& block, int32_t top, int32_t left,
                               bool down) {
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TXlsCellRange& range = tables[i].Range;
    const bool meets = range.Top <= block.Bottom && block.Top <= range.Bottom && range.Left <= block.Right &&
                       block.Left <= range.Right;
    const bool inside = block.Top <= range.Top && range.Bottom <= block.Bottom && block.Left <= range.Left &&
                        range.Right <= block.Right;
    if (meets && !inside) tables[i].RaiseCut();
  }
  const int32_t lines = down ? block.RowCount() : block.ColCount();
  const int32_t acrossFirst = down ? left : top, acrossLast = acrossFirst + (down ? block.ColCount() : block.RowCount()) - 1;
  tables.CheckShift(down, down ? top : left, lines, acrossFirst, acrossLast);
  tables.CheckShift(down, down ? block.Top : block.Left, -lines, down ? block.Left : block.Top,
                    down ? block.Right : block.Bottom);
}

}  // namespace

void TXlsFile::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                                  TVxlInsertMode mode, TRangeCopyMode copyMode, TExcelFile* sourceWorkbook,
                                  int32_t sourceSheet) {
  InsertAndCopyBlock(sourceRange, destRow, destCol, count, mode, copyMode, sourceWorkbook, sourceSheet);
  // Rows inserted empty (no cell copied into them) inside a table are new rows of its calculated
  // columns, as Excel fills them; copied rows keep what they copied.
  const bool rows = mode == TVxlInsertMode::WholeRowsDown || mode == TVxlInsertMode::BlockDown;
  if (rows && count > 0 && (copyMode == TRangeCopyMode::CopyNone || copyMode == TRangeCopyMode::CopyFormatsOnly)) {
    const TXlsCellRange block = WidenedForMode(NormalizedZeroBased(sourceRange), mode);
    const int64_t last = int64_t(destRow - 1) + int64_t(block.RowCount()) * count - 1;
    FillCalculatedColumns(activeSheet_, TXlsCellRange::Create(destRow - 1, block.Left,
                                                              int32_t(std::min<int64_t>(last, TCellList::MaxRow)),
                                                              block.Right));
  }
  FinishTableEdits(activeSheet_);
}

void TXlsFile::InsertAndCopyBlock(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                                  TVxlInsertMode mode, TRangeCopyMode copyMode, TExcelFile* sourceWorkbook,
                                  int32_t sourceSheet) {
  CheckOpen();
  CheckBlockCorners(sourceRange);
  CheckRow(destRow);
  CheckCol(destCol);
  if (sourceWorkbook != nullptr)
    CheckParameterRange(sourceSheet, 1, sourceWorkbook->GetSheetCount(), VxlParam::SourceSheet);
  SetInvalidateFormulas(true);
  const TXlsCellRange given = NormalizedZeroBased(sourceRange);
  if (sourceWorkbook == this && sourceSheet == activeSheet_) sourceWorkbook = nullptr;
  // What is copied: the block given, or the whole rows or columns of it that a whole-line mode inserts.
  TXlsCellRange block = ShiftsNothing(mode) ? given : WidenedForMode(given, mode);
  // A copy of cells takes an array formula or a data table whole or not at all: part of one would be a second block
  // over cells the first still covers. Refused before anything changes.
  if (copyMode != TRangeCopyMode::CopyNone && copyMode != TRangeCopyMode::CopyFormatsOnly) {
    const auto* from = sourceWorkbook == nullptr ? this : dynamic_cast<const TXlsFile*>(sourceWorkbook);
    if (from != nullptr) from->SheetAt(sourceWorkbook == nullptr ? activeSheet_ : sourceSheet).Cells.CheckBlockFormulasWhole(block);
  }
  const bool down = LaysCopiesDown(mode);
  const int32_t top = destRow - 1, left = destCol - 1;
  if (ShiftsNothing(mode)) {
    if (count <= 0) return;
    const int64_t height = int64_t(given.RowCount()) * (down ? count : 1);
    const int64_t width = int64_t(given.ColCount()) * (down ? 1 : count);
    if (top + height - 1 > TCellList::MaxRow) RaiseXlsError(XlsErr::TooManyRowsInserted, {TCellList::MaxRow + 1});
    if (left + width - 1 > TCellList::MaxCol) RaiseXlsError(XlsErr::TooManyColumnsInserted, {TCellList::MaxCol + 1});
    const TXlsCellRange dest =
        TXlsCellRange::Create(top, left, top + int32_t(height) - 1, left + int32_t(width) - 1);
    // The destination is emptied first: a destination over the source copies what is left of it.
    if (copyMode == TRangeCopyMode::CopyFormatsOnly) ActiveSheet().ClearRangeFormats(dest);
    else ActiveSheet().ClearRangeContents(dest);
    if (sourceWorkbook == nullptr) {
      sourceWorkbook = this;
      sourceSheet = activeSheet_;
    }
  } else {
    const int32_t copies = sourceWorkbook == nullptr ? int32_t(copyMode) : int32_t(TRangeCopyMode::CopyNone);
    workbook_->InsertAndCopyRange(activeSheet_ - 1, block, int32_t(mode), copies, down ? 0 : count, down ? count : 0,
                                  left, top);
    if (sourceWorkbook == nullptr) return;
  }
  if (copyMode == TRangeCopyMode::CopyNone) return;
  const auto* source = dynamic_cast<const TXlsFile*>(sourceWorkbook);
  if (source == nullptr) return;  // a workbook of another kind has no cells to copy from
  for (int32_t k = 0; k < count; ++k)
    CopyBlockFrom(*source, sourceSheet, block, top + (down ? k * block.RowCount() : 0),
                  left + (down ? 0 : k * block.ColCount()), mode, copyMode);
}

void TXlsFile::CopyColumnsFrom(const TXlsFile& source, int32_t sourceSheet, int32_t sourceCol, int32_t destCol,
                               int32_t count) {
  CheckOpen();
  CheckCol(sourceCol);
  CheckCol(destCol);
  TSheet& dest = ActiveSheet();
  TSheetColumns sourceColumns(source, source.SheetAt(sourceSheet)), destColumns(*this, dest);
  dest.Columns().CopyCols(sourceColumns, destColumns, sourceSheet - 1, sourceCol - 1, destCol - 1, count);
}

void TXlsFile::CopyBlockFrom(const TXlsFile& from, int32_t sourceSheet, const TXlsCellRange& block, int32_t destTop,
                             int32_t destLeft, TVxlInsertMode mode, TRangeCopyMode copyMode) {
  const TSheet& source = from.SheetAt(sourceSheet);
  TSheet& dest = ActiveSheet();
  const bool sameSheet = &source == &dest;
  const bool wholeSheet = destTop == 0 && destLeft == 0 && SpansAllRows(block) && SpansAllCols(block);
  const int32_t rowOffset = destTop - block.Top, colOffset = destLeft - block.Left;
  if (wholeSheet) {
    SetDefaultColWidth(source.Columns().GetDefaultColWidth());
    SetDefaultRowHeight(source.GetDefaultRowHeight());
  }
  TFormatTranslation formats(from, *this);
  if (SpansAllRows(block) || mode == TVxlInsertMode::WholeColsRight)
    CopyColumnsFrom(from, sourceSheet, block.Left + 1, destLeft + 1, block.ColCount());

  const bool rowSettings = mode == TVxlInsertMode::WholeRowsDown || SpansAllCols(block);
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> merged;
  for (int32_t row = block.Top; row <= std::min(block.Bottom, source.Cells.RowCount() - 1); ++row) {
    const TCellRow* cells = source.Cells.GetRow(row);
    if (cells == nullptr) continue;
    const int32_t destRow = row + rowOffset;
    if (rowSettings && cells->Row) {
      const int32_t xf = cells->Row->IsFormatted() ? formats(cells->Row->GetXF()) : -1;
      dest.Cells.CopyRowRecords(source.Cells, row, row, destRow);
      if (xf >= 0) dest.Cells.GetRowRecord(destRow)->SetXF(xf);
    }
    // The row's cells are read before any is written: a copy inside one sheet may write this row.
    std::vector<int32_t> columns;
    for (const TCell& cell : cells->Cells)
      if (block.ContainsCol(cell.Col)) columns.push_back(cell.Col);
      else if (cell.Col > block.Right) break;
    for (int32_t col : columns) {
      CopyCellFrom(from, sourceSheet, activeSheet_, row, col, destRow, col + colOffset, copyMode, formats);
      TXlsCellRange bounds;
      if (wholeSheet || !source.CellMergedBounds(row, col, bounds)) continue;
      bounds = TXlsCellRange::Create(std::max(bounds.Top, block.Top), std::max(bounds.Left, block.Left),
                                     std::min(bounds.Bottom, block.Bottom), std::min(bounds.Right, block.Right));
      if (bounds.RowCount() * int64_t(bounds.ColCount()) > 1 &&
          merged.emplace(bounds.Top, bounds.Left, bounds.Bottom, bounds.Right).second)
        dest.MergeCells(bounds.Top + rowOffset, bounds.Left + colOffset, bounds.Bottom + rowOffset,
                        bounds.Right + colOffset);
    }
  }

  if (source.SheetType() != TSheetType::Worksheet || dest.SheetType() != TSheetType::Worksheet) return;
  TSheetInfo info;
  info.SourceIndex = sourceSheet - 1;
  info.DestIndex = info.SheetIndex = activeSheet_ - 1;
  info.SourceSheet = const_cast<TSheet*>(&source);
  info.DestSheet = &dest;
  info.SourceGlobals = &from.Globals();
  info.DestGlobals = &Globals();
  info.SourceColors = &from.Globals();
  info.DestColors = &Globals();
  // Objects that name fonts and number formats by index (text box runs, charts) get this workbook's.
  info.SourceFonts = &from.Globals().Fonts;
  info.DestFonts = &Globals().Fonts;
  info.SourceFormats = &from.Globals().Formats;
  info.DestFormats = &Globals().Formats;
  info.DestKeptParts = &Globals().KeptParts;
  if (!sameSheet) dest.Hyperlinks.CopyRangeFrom(&source.Hyperlinks, block, &info, colOffset, rowOffset);
  // Objects go with their cells, but for the copies that leave them out.
  if (copyMode != TRangeCopyMode::CopyFormulasNoObjects)
    dest.CopyDrawingObjectsFrom(source, block, rowOffset, colOffset,
                                copyMode == TRangeCopyMode::CopyAllWithFixedObjects, info);
  if (!dest.HasAutoFilter()) {
    const TXlsCellRange filter = from.workbook_->GetAutoFilterRange(sourceSheet - 1);
    if (filter.HasValue && filter.Top + rowOffset <= TCellList::MaxRow && filter.Right + colOffset <= TCellList::MaxCol)
      workbook_->SetAutoFilter(*this, activeSheet_ - 1, filter.Top + rowOffset, filter.Left + colOffset,
                               filter.Right + colOffset);
  }
  if (wholeSheet && !sameSheet) {
    dest.MergedCells.ClearAll();
    dest.MergedCells.CopyFromList(source.MergedCells, &info);
    dest.ConditionalFormats.ClearAll();
    dest.ConditionalFormats.CopyFromList(source.ConditionalFormats, &info);
    dest.DataValidations.CopyFrom(source.DataValidations, &info);
    dest.DataValidations.ClearObjectId();
  } else if (sameSheet) {
    const bool copiesDown = LaysCopiesDown(mode);
    const int32_t insertMode = copiesDown ? 0 : 1;
    dest.ConditionalFormats.InsertAndCopyRange(block, destTop, &info, insertMode, int32_t(copyMode),
                                               copiesDown ? 0 : 1, copiesDown ? 1 : 0, destLeft);
    dest.DataValidations.InsertAndCopyRange(block, destTop, &info, insertMode, int32_t(copyMode), copiesDown ? 0 : 1,
                                            copiesDown ? 1 : 0, destLeft);
  }
}

bool TXlsFile::PermuteLines(const TXlsCellRange& range, bool byRows, const std::vector<int32_t>& sourceLines) {
  CheckOpen();
  CheckBlockCorners(range);
  TLinePermutation lines;
  lines.Block = NormalizedZeroBased(range);
  lines.ByRows = byRows;
  const int32_t first = lines.First(), count = byRows ? lines.Block.RowCount() : lines.Block.ColCount();
  if (int32_t(sourceLines.size()) != count) RaiseCoreError(VxlErr::InternalError);
  lines.NewLine.assign(size_t(count), -1);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t source = sourceLines[size_t(k)] - 1 - first;
    if (source < 0 || source >= count || lines.NewLine[size_t(source)] >= 0) RaiseCoreError(VxlErr::InternalError);
    lines.NewLine[size_t(source)] = first + k;
  }
  SetInvalidateFormulas(true);
  return workbook_->PermuteLines(activeSheet_ - 1, lines);
}

void TXlsFile::MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TVxlInsertMode mode) {
  MoveBlock(range, newRow, newCol, mode);
  FinishTableEdits(activeSheet_);
}

void TXlsFile::MoveBlock(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TVxlInsertMode mode) {
  CheckOpen();
  CheckBlockCorners(range);
  CheckRow(newRow);
  CheckCol(newCol);
  if (range.Top == newRow && range.Left == newCol) return;
  const TXlsCellRange given = NormalizedZeroBased(range);
  const int32_t top = newRow - 1, left = newCol - 1;
  if (int64_t(top) + given.RowCount() - 1 > TCellList::MaxRow || int64_t(left) + given.ColCount() - 1 > TCellList::MaxCol)
    RaiseXlsError(XlsErr::MoveRangeOutsideSheet);
  SetInvalidateFormulas(true);
  const TXlsCellRange block = WidenedForMode(given, mode);
  const int32_t sheet = activeSheet_ - 1;
  if (ShiftsNothing(mode)) {
    workbook_->MoveRange(sheet, block, left, top);
    return;
  }
  if (block.ContainsRow(top) && block.ContainsCol(left)) RaiseXlsError(XlsErr::InsertDestinationInsideRange);
  // The room, the move and the closing up are three steps: a table they would cut is refused before the first.
  CheckMoveKeepsTablesWhole(ActiveSheet().Tables, block, top, left, LaysCopiesDown(mode));
  InsertAndCopyBlock(range, newRow, newCol, 1, mode, TRangeCopyMode::CopyNone, nullptr, 0);
  const std::vector<TMovedPiece> pieces = PiecesAfterRoomMade(block, top, left, LaysCopiesDown(mode));
  for (const TMovedPiece& piece : pieces) workbook_->MoveRange(sheet, piece.Now, piece.DestCol, piece.DestRow);
  // The places the pieces left close up, pulling what lay beyond them (the moved block included).
  for (const TMovedPiece& piece : pieces) workbook_->DeleteRange(sheet, piece.Now, int32_t(mode));
}

}  // namespace Vexilo
