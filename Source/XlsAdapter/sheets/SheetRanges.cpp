// Block operations of a sheet: inserting copies of a block, deleting and moving one. The cells go
// first, then every part that is kept by ranges (merged cells, conditional formats, validations,
// comments, the drawing's objects, hyperlinks), the frozen panes and the page breaks. Whatever could refuse the change is
// asked before anything moves: the cells pushed off the sheet, the column information, the
// hyperlinks and the formulas (rewritten on copies that are put in place only once all checks
// passed).
#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "Core/formula/ReferenceRewriting.h"

#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {

bool WholeWidth(const TXlsCellRange& range) { return range.Left <= 0 && range.Right >= TCellList::MaxCol; }
bool WholeHeight(const TXlsCellRange& range) { return range.Top <= 0 && range.Bottom >= TCellList::MaxRow; }
bool Shifts(int32_t insertMode) { return insertMode != 0 && insertMode != 1; }

// Where the block copied by an insertion stands once the room is made: pushed with the cells after
// the insertion point when it lies wholly in the band that moves, else in place; cut is set when the
// band takes only part of it.
TXlsCellRange SourceAfterInsertion(const TXlsCellRange& source, const TXlsCellRange& dest, int32_t rows, int32_t cols,
                                   bool& cut) {
  const auto place = [&](int32_t first, int32_t last, int32_t bandFirst, int32_t bandLast, int32_t along,
                         int32_t alongLast, int32_t at) {
    // 1: moves, 0: stays, -1: cut apart
    if (alongLast < at || last < bandFirst || first > bandLast) return 0;
    return along >= at && first >= bandFirst && last <= bandLast ? 1 : -1;
  };
  cut = false;
  if (rows > 0) {
    const int32_t moves = place(source.Left, source.Right, dest.Left, dest.Right, source.Top, source.Bottom, dest.Top);
    cut = moves < 0;
    if (moves > 0) return source.OffsetTo(source.Top + rows, source.Left);
  } else if (cols > 0) {
    const int32_t moves = place(source.Top, source.Bottom, dest.Top, dest.Bottom, source.Left, source.Right, dest.Left);
    cut = moves < 0;
    if (moves > 0) return source.OffsetTo(source.Top, source.Left + cols);
  }
  return source;
}

// The cells that move when rows (or columns) are inserted or deleted at the block: its columns from
// its first row to the last row of the sheet (its rows from its first column on). An array formula
// moves whole or not at all; a data table moves with its formula row and its column of values.
void CheckArraysMoveWhole(const TCellList& cells, const TXlsCellRange& block, bool rows, bool cols) {
  if (rows)
    cells.CheckBlockFormulasWhole(TXlsCellRange::Create(block.Top, block.Left, TCellList::MaxRow, block.Right),
                                  nullptr, true);
  if (cols)
    cells.CheckBlockFormulasWhole(TXlsCellRange::Create(block.Top, block.Left, block.Bottom, TCellList::MaxCol),
                                  nullptr, true);
}

}  // namespace

void TSheet::InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo& info,
                                int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                                int32_t destCol, const IChangedSheetTest* sheets) {
  if (rowCount != 0 && colCount != 0) throw EAssertionFailed(u"Assertion failure");
  const bool shifts = Shifts(insertMode);
  const TXlsCellRange dest = sourceRange.OffsetToForInsertMode(destRow, destCol, insertMode);
  const int32_t rows = rowCount > 0 ? rowCount * sourceRange.RowCount() : 0;
  const int32_t cols = colCount > 0 ? colCount * sourceRange.ColCount() : 0;
  const bool columnRuns = cols > 0 && WholeHeight(dest);

  // Checks: nothing has changed when one of them refuses.
  TFormulaRewrites formulas;
  if (shifts) {
    if (rows > 0) Cells.CheckInsertRows(dest.Top, rows, dest.Left, dest.Right);
    if (cols > 0) Cells.CheckInsertCols(dest.Left, cols, dest.Top, dest.Bottom);
    CheckArraysMoveWhole(Cells, dest, rows > 0, cols > 0);
    if (columnRuns) Columns().CheckInsertOrDeleteCols(dest, colCount, &info);
    Hyperlinks.CheckInsert(dest, std::max(rowCount, 0), std::max(colCount, 0));
    formulas = Cells.RewriteForInsert(dest, std::max(rowCount, 0), std::max(colCount, 0), true, sheets);
  }

  formulas.Apply();
  // The drawing's objects that keep their size or place are measured before the rows move.
  RowColSize sizes(*this);
  if (shifts) {
    ForEachDrawing([&](TDrawing& drawing) { drawing.SaveObjectCoords(&sizes); });
    KeptPlaces.SaveObjectCoords(&sizes);
  }
  // The copies are made from the block where the insertion leaves it, so that their references are
  // those of copies made from there. A block the insertion cuts apart is copied as it stood before
  // (its formulas already rewritten).
  const bool copies = copyMode != 2 && (rows > 0 || cols > 0);
  bool cut = false;
  const TXlsCellRange source = shifts ? SourceAfterInsertion(sourceRange, dest, rows, cols, cut) : sourceRange;
  TCellList before(Cells.SST());
  if (copies && cut) {
    before.CopyRange(Cells, sourceRange, sourceRange.Top, sourceRange.Left, &info);
    if (WholeWidth(sourceRange)) before.CopyRowRecords(Cells, sourceRange.Top, sourceRange.Bottom, sourceRange.Top);
  }
  if (shifts) {
    if (rows > 0) Cells.InsertRows(dest.Top, rows, dest.Left, dest.Right);
    if (cols > 0) Cells.InsertCols(dest.Left, cols, dest.Top, dest.Bottom);
    if (columnRuns) Columns().InsertOrDeleteCols(dest, colCount, &info);
    for (TVxlChart* chart : ChartObjects())
      chart->ArrangeInsertRange(dest, std::max(rowCount, 0), std::max(colCount, 0), sheets);
  }
  if (copies) {
    const int32_t times = rows > 0 ? rowCount : colCount;
    for (int32_t k = 0; k < times; ++k) {
      const int32_t top = dest.Top + (rows > 0 ? k * sourceRange.RowCount() : 0);
      const int32_t left = dest.Left + (cols > 0 ? k * sourceRange.ColCount() : 0);
      Cells.CopyRangeForInsert(cut ? before : Cells, cut ? sourceRange : source, top, left, copyMode,
                               WholeWidth(sourceRange), &info);
    }
  }

  MergedCells.InsertAndCopyRange(sourceRange, destRow, &info, insertMode, copyMode, colCount, rowCount, destCol);
  ConditionalFormats.InsertAndCopyRange(sourceRange, destRow, &info, insertMode, copyMode, colCount, rowCount, destCol);
  DataValidations.InsertAndCopyRange(sourceRange, destRow, &info, insertMode, copyMode, colCount, rowCount, destCol);
  TSheetInfo copyInfo = info;
  const std::vector<TNoteRecord*> copiedNotes =
      Notes.InsertRange(sourceRange, destRow, destCol, insertMode, rowCount, colCount, copyMode, &CommentShapes, &copyInfo);
  ForEachDrawing([&](TDrawing& drawing) {
    drawing.MoveObjects(sourceRange,
                        {.DestRow = destRow,
                         .DestCol = destCol,
                         .InsertMode = insertMode,
                         .CopyMode = copyMode,
                         .RowCopies = rowCount,
                         .ColCopies = colCount},
                        copyInfo, &sizes, sheets);
  });
  // The objects kept as markup make room as the drawing's do; nothing copies them.
  if (shifts) {
    KeptPlaces.ArrangeInsertRange(dest, std::max(rowCount, 0), std::max(colCount, 0), &sizes);
    KeptPlaces.ArrangeLinksInsert(dest, std::max(rowCount, 0), std::max(colCount, 0), true, sheets);
  }
  // The boxes of the copied comments stand by their cells once the objects have made room.
  for (TNoteRecord* note : copiedNotes) note->GetAnchor();
  Hyperlinks.InsertAndCopyRange(sourceRange, insertMode, &info, copyMode, rowCount, colCount, destRow, destCol);
  if (!shifts) return;
  if (Window().Pane) Window().Pane->ArrangeInsert(dest, rowCount, Window().Window2 && Window().Window2->GetFrozen(), colCount);
  if (rows > 0 && WholeWidth(sourceRange)) SheetGlobals().HPageBreaks.ArrangeInsertRows(destRow, rows);
  if (cols > 0 && WholeHeight(sourceRange)) SheetGlobals().VPageBreaks.ArrangeInsertCols(destCol, cols);
}

void TSheet::DeleteRange(const TXlsCellRange& range, int32_t rowShift, const TSheetInfo& info, int32_t colShift,
                         const IChangedSheetTest* sheets) {
  const bool columnRuns = colShift > 0 && WholeHeight(range);
  Cells.CheckBlockFormulasWhole(range, nullptr, rowShift > 0 || colShift > 0);
  CheckArraysMoveWhole(Cells, range, rowShift > 0, colShift > 0);
  TFormulaRewrites formulas = Cells.RewriteForInsert(range, -rowShift, -colShift, true, sheets);

  formulas.Apply();
  RowColSize sizes(*this);
  ForEachDrawing([&](TDrawing& drawing) { drawing.SaveObjectCoords(&sizes); });
  KeptPlaces.SaveObjectCoords(&sizes);
  if (rowShift > 0) Cells.DeleteRows(range.Top, rowShift * range.RowCount(), range.Left, range.Right);
  if (colShift > 0) Cells.DeleteCols(range.Left, colShift * range.ColCount(), range.Top, range.Bottom);
  if (columnRuns) Columns().InsertOrDeleteCols(range, -colShift, &info);
  ForEachDrawing([&](TDrawing& drawing) { drawing.DeleteRange(range, rowShift, colShift, &sizes, sheets); });
  KeptPlaces.ArrangeInsertRange(range, -rowShift, -colShift, &sizes);
  KeptPlaces.ArrangeLinksInsert(range, -rowShift, -colShift, true, sheets);
  for (TVxlChart* chart : ChartObjects()) chart->ArrangeInsertRange(range, -rowShift, -colShift, sheets);
  MergedCells.DeleteRange(range, rowShift, &info, colShift);
  ConditionalFormats.DeleteRange(range, rowShift, &info, colShift);
  DataValidations.DeleteRange(range, rowShift, &info, colShift);
  Notes.DeleteRange(range, rowShift, colShift);
  Hyperlinks.DeleteRange(range, rowShift, &info, colShift);
  if (Window().Pane)
    Window().Pane->ArrangeInsert(range, -rowShift, Window().Window2 && Window().Window2->GetFrozen(), -colShift);
  if (rowShift > 0 && WholeWidth(range)) SheetGlobals().HPageBreaks.ArrangeDeleteRows(range.Top, rowShift * range.RowCount());
  if (colShift > 0 && WholeHeight(range)) SheetGlobals().VPageBreaks.ArrangeDeleteCols(range.Left, colShift * range.ColCount());
}

void TSheet::MoveRange(const TXlsCellRange& range, int32_t newRow, const TSheetInfo& info, int32_t newCol,
                       const IChangedSheetTest* sheets) {
  // The block takes its arrays whole, and lands on none but whole ones.
  Cells.CheckBlockFormulasWhole(range);
  const TXlsCellRange dest = range.OffsetTo(newRow, newCol);
  Cells.CheckBlockFormulasWhole(dest, &range);
  TFormulaRewrites formulas = Cells.RewriteForMove(range, newRow, newCol, true, sheets);

  formulas.Apply();
  // Moved rows and columns take their sizes along: objects that keep their size or place are
  // measured before and laid out again after.
  RowColSize sizes(*this);
  ForEachDrawing([&](TDrawing& drawing) { drawing.SaveObjectCoords(&sizes); });
  KeptPlaces.SaveObjectCoords(&sizes);
  Cells.MoveRange(range, newRow, newCol);
  if (WholeHeight(range)) Columns().MoveCols(range, newCol, &info);
  ForEachDrawing([&](TDrawing& drawing) {
    drawing.MoveRange(range, newRow, newCol, sheets);
    drawing.RestoreObjectCoords(&sizes);
  });
  KeptPlaces.MoveRange(range, newRow, newCol, &sizes);
  KeptPlaces.ArrangeLinksMove(range, newRow, newCol, true, sheets);
  MergedCells.MoveRange(range, newRow, info, newCol);
  ConditionalFormats.MoveRange(range, newRow, info, newCol);
  DataValidations.MoveRange(range, newRow, info, newCol);
  Notes.MoveRange(range, newRow, newCol);
  Hyperlinks.MoveRange(range, newRow, &info, newCol);
  for (TVxlChart* chart : ChartObjects()) chart->ArrangeMoveRange(range, newRow, newCol, sheets);
}

bool TSheet::CanPermuteLines(const TLinePermutation& lines) const {
  const TXlsCellRange& block = lines.Block;
  if (!lines.ByRows && WholeHeight(block)) return false;
  if (ConditionalFormats.Count() > 0 || DataValidations.Count() > 0 || Notes.Count() > 0 || Hyperlinks.Count() > 0)
    return false;
  for (int32_t i = 0; i < MergedCells.Count(); ++i)
    for (int32_t k = 0; k < MergedCells[i].MergedCount(); ++k) {
      const TXlsCellRange merged = MergedCells[i].MergedCell(k);
      if (merged.Top <= block.Bottom && block.Top <= merged.Bottom && merged.Left <= block.Right &&
          block.Left <= merged.Right)
        return false;
    }
  return !Cells.HasBlockFormulasMeeting(block);
}

void TSheet::PermuteLines(const TLinePermutation& lines, const IChangedSheetTest* sheets) {
  Cells.RewriteForPermute(lines, true, sheets).Apply();
  Cells.PermuteLines(lines);
}

void TSheet::ArrangePermuteLines(const TLinePermutation& lines, const IChangedSheetTest* sheets) {
  Cells.RewriteForPermute(lines, false, sheets).Apply();
}

void TSheet::ClearRangeContents(const TXlsCellRange& range) {
  Cells.CheckBlockFormulasWhole(range);
  Cells.ClearRange(range);
  ForEachDrawing([&](TDrawing& drawing) { drawing.ClearRange(range); });
  Notes.ClearRange(range);
  Hyperlinks.ClearRange(range);
}

void TSheet::ClearRangeFormats(const TXlsCellRange& range) { Cells.ClearRangeFormats(range); }

void TSheet::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                const IChangedSheetTest* sheets) {
  Cells.RewriteForInsert(range, rowCount, colCount, false, sheets).Apply();
  ForEachDrawing([&](TDrawing& drawing) { drawing.ArrangeOtherSheetInsert(range, rowCount, colCount, sheets); });
  KeptPlaces.ArrangeLinksInsert(range, rowCount, colCount, false, sheets);
  for (TVxlChart* chart : ChartObjects()) chart->ArrangeInsertRange(range, rowCount, colCount, sheets);
}

void TSheet::ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                              const IChangedSheetTest* sheets) {
  Cells.RewriteForMove(range, newRow, newCol, false, sheets).Apply();
  ForEachDrawing([&](TDrawing& drawing) { drawing.ArrangeOtherSheetMove(range, newRow, newCol, sheets); });
  KeptPlaces.ArrangeLinksMove(range, newRow, newCol, false, sheets);
  for (TVxlChart* chart : ChartObjects()) chart->ArrangeMoveRange(range, newRow, newCol, sheets);
}

void TSheet::ArrangeCopySheet(ISheetCopyTargets& targets) {
  for (TVxlChart* chart : ChartObjects()) chart->ArrangeCopySheet(targets);
}

namespace {

// A sheet whose drawing holds names in bytes the engine does not rewrite: a chart object's
// sub-stream kept as records (among the drawing records, or after its OBJ when it was read without
// a chart section), whose series and labels may use any name, sheets kept as records (a chart
// sheet reads its series formulas, as do the charts of chart objects), and controls whose macros
// are defined names.
bool UsesNamesInKeptRecords(const TSheet& sheet) {
  if (sheet.KeptAsRecords() && !sheet.IsChart()) return true;
  for (int32_t i = 0; i < sheet.DrawingRecords.Count(); ++i) {
    const auto* obj = dynamic_cast<const TxBaseRecord*>(sheet.DrawingRecords[i]);
    if (sheet.DrawingRecords[i]->GetId() == kBOFRecordId || (obj && obj->Id == kObjRecordId && ObjRecordHasMacroLink(*obj)))
      return true;
  }
  const auto keptNames = [](const TBaseClientData& data) {
    const auto* obj = dynamic_cast<const TMsObj*>(&data);
    return (data.HasChartDef() && !(obj && (obj->GetChart() || obj->GetPackageChart()))) || (obj && obj->HasMacroLink());
  };
  for (const std::unique_ptr<TDrawing>& drawing : sheet.ExtraDrawings)
    if (drawing->AnyClientData(keptNames)) return true;
  return sheet.Drawing.AnyClientData(keptNames);
}

void MarkEveryName(TDeletedRanges& deleted) {
  for (int32_t i = 0; i < deleted.Count(); ++i) deleted.MarkDeleted(i);
}

}  // namespace

void TSheet::ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) {
  // Names such a sheet may use must keep their places: every name counts as used.
  if (!deleted.Applied && UsesNamesInKeptRecords(*this)) MarkEveryName(deleted);
  const auto update = [&](TParsedTokenList& tokens) { UpdateNameRefsForDeletedRanges(tokens, deleted, books); };
  for (TFormulaCacheNode* node = Cells.Formulas().First(); node != nullptr; node = node->NextFormula) {
    auto* formula = TFormulaRecord::OfNode(node);
    if (formula == nullptr) continue;
    int32_t rowOffset = 0, colOffset = 0;
    if (formula->SharesTokens()) {
      // Tokens shared by the formulas of one shape hold no names, so the shifting pass has nothing to
      // change in them: they are read where they are, not copied for each cell.
      MarkNamesOfTokens(*formula->HeldTokens(rowOffset, colOffset), deleted, books);
    } else if (TParsedTokenList* tokens = formula->MutableTokens()) {
      update(*tokens);
    } else if (!deleted.Applied) {
      MarkEveryName(deleted);
    }
    if (TArrayRecord* array = formula->ArrayRecord(); array && array->Tokens()) update(*array->Tokens());
  }
  for (int32_t i = 0; i < ConditionalFormats.Count(); ++i) ConditionalFormats[i].ChangeFormulas(update);
  for (int32_t i = 0; i < DataValidations.Count(); ++i) {
    TDataValidation& rule = DataValidations[i];
    rule.FirstFormula.Change(update);
    rule.SecondFormula.Change(update);
  }
  for (TVxlChart* chart : ChartObjects()) chart->ArrangeDeletedNames(deleted, books);
}

bool TSheet::HasAutoFilter() const { return SortAndFilter().AutoFilter.ColumnCount >= 0; }

void TSheet::RemoveAutoFilter() {
  TAutoFilter& filter = SortAndFilter().AutoFilter;
  filter.ColumnCount = -1;
  filter.Records.Clear();
  filter.FutureStorage.clear();
  SortAndFilter().FilterMode = false;
  Drawing.RemoveAutoFilter();
  // The sheet's own AUTOFILTER12 records are kept with the other newer table features.
  for (int32_t i = Features12.Count() - 1; i >= 0; --i)
    if (Features12[i]->GetId() == kAutoFilter12RecordId) Features12.Delete(i);
}

void TSheet::ArrangeAutoFilterColumns(int32_t at, int32_t count) {
  SortAndFilter().AutoFilter.ArrangeColumns(at, count);
  // AUTOFILTER12 of the sheet's own filter: its column follows the 12-byte future-record header.
  constexpr size_t kEntry = 12;
  for (int32_t i = Features12.Count() - 1; i >= 0; --i) {
    auto* record = dynamic_cast<TxBaseRecord*>(Features12[i]);
    if (record == nullptr || record->GetId() != kAutoFilter12RecordId || record->Data.size() < kEntry + 2) continue;
    const int32_t entry = TAutoFilter::PlaceColumn(GetUInt16At(record->Data, kEntry), at, count);
    if (entry < 0) Features12.Delete(i);
    else PutUInt16At(record->Data, kEntry, uint16_t(entry));
  }
}

}  // namespace Vexilo
