// The cell list's part in block operations beyond moving entries: copies into inserted space, the
// ROW records of copied rows, clearing, and the formulas that follow a change of the sheet.
#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "Core/formula/FormulaBounds.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/TableRecord.h"

namespace Vexilo {

namespace {

// Where the cell at (row, col) lands when rowCopies or colCopies of the block's height or width are
// inserted at its top or left (negative: deleted); false when the deletion takes the cell.
bool PlaceAfterInsert(const TXlsCellRange& block, int32_t rowCopies, int32_t colCopies, int32_t& row, int32_t& col) {
  if (rowCopies != 0 && col >= block.Left && col <= block.Right && row >= block.Top) {
    const int64_t shift = int64_t(rowCopies) * block.RowCount();
    if (shift < 0 && row < block.Top - shift) return false;
    row = int32_t(row + shift);
  }
  if (colCopies != 0 && row >= block.Top && row <= block.Bottom && col >= block.Left) {
    const int64_t shift = int64_t(colCopies) * block.ColCount();
    if (shift < 0 && col < block.Left - shift) return false;
    col = int32_t(col + shift);
  }
  return true;
}

// ... when the block moves to (destRow, destCol); false for a cell the block lands on.
bool PlaceAfterMove(const TXlsCellRange& block, int32_t destRow, int32_t destCol, int32_t& row, int32_t& col) {
  if (block.ContainsRow(row) && block.ContainsCol(col)) {
    row += destRow - block.Top;
    col += destCol - block.Left;
    return true;
  }
  const TXlsCellRange destination = block.OffsetTo(destRow, destCol);
  return !(destination.ContainsRow(row) && destination.ContainsCol(col));
}

}  // namespace

TFormulaRewrites::TFormulaRewrites() = default;
TFormulaRewrites::TFormulaRewrites(TFormulaRewrites&&) noexcept = default;
TFormulaRewrites& TFormulaRewrites::operator=(TFormulaRewrites&&) noexcept = default;
TFormulaRewrites::~TFormulaRewrites() = default;

TFormulaRewrite::TFormulaRewrite() = default;
TFormulaRewrite::TFormulaRewrite(TFormulaRewrite&&) noexcept = default;
TFormulaRewrite& TFormulaRewrite::operator=(TFormulaRewrite&&) noexcept = default;
TFormulaRewrite::~TFormulaRewrite() = default;

void TFormulaRewrites::Add(TFormulaRewrite rewrite) { rewrites_.push_back(std::move(rewrite)); }

void TFormulaRewrites::Apply() {
  for (TFormulaRewrite& rewrite : rewrites_) {
    TFormulaRecord& record = *rewrite.Record;
    record.ReplaceTokens(std::move(rewrite.Tokens));
    if (rewrite.ArrayTokens && record.ArrayRecord()) record.ArrayRecord()->ReplaceTokens(std::move(*rewrite.ArrayTokens));
    if (rewrite.Table) record.SetTableRecord(std::move(rewrite.Table));
    record.SetBounds(std::move(rewrite.Bounds));
  }
  rewrites_.clear();
}

// Walks the sheet's formulas: place(row, col) moves a cell as the change does (false: the cell
// goes), rewrite(tokens, row, col, bounds) changes a copy of a formula's tokens (and of its array
// formula's), arrangeTable a copy of its data table; skip(formula, moves) tells that the formula's
// bounds show the change cannot reach it. A formula kept as bytes cannot follow and stays.
template <class TPlace, class TRewrite, class TArrangeTable, class TSkip>
TFormulaRewrites TCellList::CollectRewrites(bool onChangedSheet, TPlace place, TRewrite rewrite,
                                            TArrangeTable arrangeTable, TSkip skip) const {
  TFormulaRewrites result;
  for (TFormulaCacheNode* node = formulas_.First(); node != nullptr; node = node->NextFormula) {
    auto* formula = TFormulaRecord::OfNode(node);
    if (formula == nullptr || formula->Tokens() == nullptr) continue;
    int32_t row = formula->Row(), col = formula->Col();
    if (onChangedSheet && !place(row, col)) continue;  // the cell itself goes
    const bool moves = row != formula->Row() || col != formula->Col();
    if (skip(*formula, moves)) continue;
    TFormulaRewrite change;
    change.Record = formula;
    change.Bounds = std::make_unique<TFormulaBounds>();
    change.Tokens = std::make_unique<TParsedTokenList>(formula->Tokens()->Clone(false, nullptr));
    rewrite(*change.Tokens, formula->Row(), formula->Col(), change.Bounds.get());
    if (const TArrayRecord* array = formula->ArrayRecord(); array && array->Tokens()) {
      change.ArrayTokens = std::make_unique<TParsedTokenList>(array->Tokens()->Clone(false, nullptr));
      rewrite(*change.ArrayTokens, formula->Row(), formula->Col(), change.Bounds.get());
    }
    if (const TTableRecord* table = formula->TableRecord(); table && onChangedSheet) {
      change.Table = table->Clone();
      arrangeTable(*change.Table);
    }
    result.Add(std::move(change));
  }
  return result;
}

TFormulaRewrites TCellList::RewriteForInsert(const TXlsCellRange& block, int32_t rowCopies, int32_t colCopies,
                                             bool onChangedSheet, const IChangedSheetTest* sheets) const {
  return CollectRewrites(
      onChangedSheet,
      [&](int32_t& row, int32_t& col) { return PlaceAfterInsert(block, rowCopies, colCopies, row, col); },
      [&](TParsedTokenList& tokens, int32_t row, int32_t col, TFormulaBounds* bounds) {
        InsertRowsColsInTokens(tokens, block, rowCopies, colCopies,
                               RewriteContextAt(row, col, onChangedSheet, sheets, bounds));
      },
      [&](TTableRecord& table) { table.ArrangeInsertRange(block, rowCopies, colCopies); },
      [&](const TFormulaRecord& formula, bool moves) {
        const TFormulaBounds* bounds = formula.Bounds();
        if (bounds == nullptr || moves) return false;
        // A formula on another sheet is reached only through 3-D references.
        if (!onChangedSheet) return !bounds->IsUnbounded() && !bounds->Sheets().IsSet;
        return bounds->IsUnaffectedBy(block, 0, 0, rowCopies == 0, colCopies == 0);
      });
}

TFormulaRewrites TCellList::RewriteForMove(const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                                           bool onChangedSheet, const IChangedSheetTest* sheets) const {
  return CollectRewrites(
      onChangedSheet,
      [&](int32_t& row, int32_t& col) { return PlaceAfterMove(block, destRow, destCol, row, col); },
      [&](TParsedTokenList& tokens, int32_t row, int32_t col, TFormulaBounds* bounds) {
        MoveRangeInTokens(tokens, block, destRow, destCol, RewriteContextAt(row, col, onChangedSheet, sheets, bounds));
      },
      [&](TTableRecord& table) { table.ArrangeMoveRange(block, destRow, destCol); },
      [](const TFormulaRecord&, bool) { return false; });
}

namespace {

bool Meets(const TXlsCellRange& a, const TXlsCellRange& b) {
  return a.Top <= b.Bottom && b.Top <= a.Bottom && a.Left <= b.Right && b.Left <= a.Right;
}

// Whether the references a formula's bounds hold can reach the block.
bool BoundsMeet(const TFormulaBounds& bounds, const TXlsCellRange& block) {
  const TFormulaBounds::TSpan& rows = bounds.Rows();
  const TFormulaBounds::TSpan& cols = bounds.Cols();
  if (!rows.IsSet || !cols.IsSet) return false;
  return rows.First <= block.Bottom && block.Top <= rows.Last && cols.First <= block.Right && block.Left <= cols.Last;
}

}  // namespace

TFormulaRewrites TCellList::RewriteForPermute(const TLinePermutation& lines, bool onChangedSheet,
                                              const IChangedSheetTest* sheets) const {
  return CollectRewrites(
      onChangedSheet,
      [&](int32_t& row, int32_t& col) {
        (lines.ByRows ? row : col) += lines.ShiftAt(row, col);
        return true;
      },
      [&](TParsedTokenList& tokens, int32_t row, int32_t col, TFormulaBounds* bounds) {
        PermuteLinesInTokens(tokens, lines, RewriteContextAt(row, col, onChangedSheet, sheets, bounds));
      },
      // Blocks with data tables are laid anew line by line (HasBlockFormulasMeeting).
      [](TTableRecord&) {},
      [&](const TFormulaRecord& formula, bool moves) {
        const TFormulaBounds* bounds = formula.Bounds();
        if (bounds == nullptr || moves || bounds->IsUnbounded()) return false;
        return !BoundsMeet(*bounds, lines.Block);
      });
}

bool TCellList::HasBlockFormulasMeeting(const TXlsCellRange& block) const {
  for (TFormulaCacheNode* node = formulas_.First(); node != nullptr; node = node->NextFormula) {
    const auto* formula = TFormulaRecord::OfNode(node);
    if (formula == nullptr) continue;
    if (const TArrayRecord* array = formula->ArrayRecord()) {
      const TXlsCellRange cells = TXlsCellRange::Create(formula->Row(), formula->Col(),
                                                        formula->Row() + array->RowCount() - 1,
                                                        formula->Col() + array->ColCount() - 1);
      if (Meets(cells, block)) return true;
    }
    if (!block.ContainsRow(formula->Row()) || !block.ContainsCol(formula->Col())) continue;
    int32_t masterRow = 0, masterCol = 0;
    // A formula kept as bytes may be a member of a block as well.
    if (formula->Tokens() == nullptr || formula->PointsToMaster(masterRow, masterCol) || formula->TableRecord())
      return true;
    const TParsedTokenList& tokens = *formula->Tokens();
    if (tokens.Count() == 1 && tokens.GetToken(0).GetBaseTokenId() == 0x02) return true;
  }
  return false;
}

namespace {

bool Inside(const TXlsCellRange& inner, const TXlsCellRange& outer) {
  return outer.Top <= inner.Top && inner.Bottom <= outer.Bottom && outer.Left <= inner.Left &&
         inner.Right <= outer.Right;
}

}  // namespace

void TCellList::CheckBlockFormulasWhole(const TXlsCellRange& region, const TXlsCellRange* alsoWhole,
                                        bool withTableFrame) const {
  for (TFormulaCacheNode* node = formulas_.First(); node != nullptr; node = node->NextFormula) {
    const auto* formula = TFormulaRecord::OfNode(node);
    if (formula == nullptr) continue;
    TXlsCellRange block;
    const TTableRecord* table = formula->TableRecord();
    if (const TArrayRecord* array = formula->ArrayRecord()) {
      block = TXlsCellRange::Create(formula->Row(), formula->Col(), formula->Row() + array->RowCount() - 1,
                                    formula->Col() + array->ColCount() - 1);
    } else if (table != nullptr) {
      // A data table's cells all read its first one, which holds the table: its interior goes whole.
      block = table->Range();
      if (withTableFrame) {
        block.Top = std::max(0, block.Top - 1);
        block.Left = std::max(0, block.Left - 1);
      }
    } else {
      continue;
    }
    if (!Meets(block, region) || Inside(block, region) || (alsoWhole != nullptr && Inside(block, *alsoWhole))) continue;
    if (formula->ArrayRecord() == nullptr) table->RaiseCut();
    RaiseXlsError(XlsErr::CannotChangePartOfArrayFormula);
  }
}

bool TCellList::SplitsBlock(int32_t row, int32_t col, int32_t rows, int32_t cols, int32_t& error) const {
  const TCell& cell = GetCell(row, col);
  const auto* formula = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord()
                                                        : nullptr;
  if (formula == nullptr) return false;
  // Every cell of a data table reads the table's first cell; none of them can be typed over.
  if (formula->TableRecord() != nullptr || formula->IsTableMember()) {
    error = int32_t(XlsErr::CannotChangePartOfTable);
    return true;
  }
  int32_t masterRow = row, masterCol = col;
  const TFormulaRecord* master = formula;
  if (formula->ArrayRecord() == nullptr) {
    // Another cell of a block points at its first cell; a shared formula's cells point at theirs too, but that cell
    // holds no array.
    if (!formula->PointsToMaster(masterRow, masterCol)) return false;
    const TCell& first = GetCell(masterRow, masterCol);
    master = first.Kind == TCellKind::Record ? first.Payload.Record->AsFormulaRecord() : nullptr;
  }
  const TArrayRecord* array = master != nullptr ? master->ArrayRecord() : nullptr;
  if (array == nullptr || (array->RowCount() <= 1 && array->ColCount() <= 1)) return false;
  if (row == masterRow && col == masterCol && rows >= array->RowCount() && cols >= array->ColCount()) return false;
  error = int32_t(XlsErr::CannotChangePartOfArrayFormula);
  return true;
}

void TCellList::CheckCellChangesWholeBlock(int32_t row, int32_t col, int32_t rows, int32_t cols) const {
  int32_t error = 0;
  if (!SplitsBlock(row, col, rows, cols, error)) return;
  // A cell of a data table: the table's interior is not at hand, the cell names it.
  if (error == int32_t(XlsErr::CannotChangePartOfTable)) RaiseTableCutError(u"", TExcelRange(row, col, row, col).A1Text());
  RaiseXlsError(XlsErr(error));
}

void TCellList::CopyRangeForInsert(const TCellList& source, const TXlsCellRange& range, int32_t destRow,
                                   int32_t destCol, int32_t copyMode, bool withRows, const TSheetInfo* sheetInfo) {
  if (copyMode == 2) return;
  CopyCells(source, range, destRow, destCol, sheetInfo, copyMode);
  if (withRows) CopyRowRecords(source, range.Top, range.Bottom, destRow);
}

void TCellList::CopyRowRecords(const TCellList& source, int32_t firstRow, int32_t lastRow, int32_t destRow) {
  // Records first: the source may be this list, with rows that the copy overwrites.
  std::vector<std::pair<int32_t, std::unique_ptr<TBaseRecord>>> copies;
  for (int32_t row = firstRow; row <= std::min(lastRow, source.RowCount() - 1); ++row)
    if (const TRowRecord* from = source.GetRowRecord(row)) copies.emplace_back(destRow + row - firstRow, from->Clone());
  for (auto& [row, record] : copies)
    if (row <= MaxRow) EnsureRow(row).Row.reset(static_cast<TRowRecord*>(record.release()));
}

void TCellList::ClearRange(const TXlsCellRange& block) {
  ClearBlock(block);
  TrimRows();
}

void TCellList::ClearRangeFormats(const TXlsCellRange& block) {
  for (int32_t r = block.Top; r <= std::min(block.Bottom, RowCount() - 1); ++r) {
    TCellRow* row = rows_[size_t(r)].get();
    if (!row) continue;
    for (size_t i = row->Cells.size(); i-- > 0;) {
      TCell& cell = row->Cells[i];
      if (!block.ContainsCol(cell.Col)) continue;
      if (cell.Kind == TCellKind::Blank) row->Cells.erase(row->Cells.begin() + int64_t(i));
      else cell.XF = 0;
    }
  }
  TrimRows();
}

}  // namespace Vexilo
