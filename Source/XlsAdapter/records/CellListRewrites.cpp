// The cell list's part in block operations beyond moving entries: copies into inserted space, the
// ROW records of copied rows, clearing, and the formulas that follow a change of the sheet.
#include <algorithm>

#include "Core/formula/ParsedTokenList.h"
#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/FormulaRecord.h"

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

void TFormulaRewrites::Add(TFormulaRecord& record, std::unique_ptr<TParsedTokenList> tokens) {
  rewrites_.push_back({&record, std::move(tokens)});
}

void TFormulaRewrites::Apply() {
  for (TRewrite& rewrite : rewrites_) rewrite.Record->ReplaceTokens(std::move(rewrite.Tokens));
  rewrites_.clear();
}

// Walks the sheet's formulas: place(row, col) moves a cell as the change does (false: the cell
// goes), rewrite(tokens, row, col) changes a copy of a formula's tokens.
template <class TPlace, class TRewrite>
TFormulaRewrites TCellList::CollectRewrites(bool onChangedSheet, TPlace place, TRewrite rewrite) const {
  TFormulaRewrites result;
  for (TFormulaCacheNode* node = formulas_.First(); node != nullptr; node = node->NextFormula) {
    auto* formula = dynamic_cast<TFormulaRecord*>(node);
    if (formula == nullptr || formula->Tokens() == nullptr) continue;
    int32_t row = formula->Row(), col = formula->Col();
    if (onChangedSheet && !place(row, col)) continue;  // the cell itself goes
    auto tokens = std::make_unique<TParsedTokenList>(formula->Tokens()->Clone(false, nullptr));
    rewrite(*tokens, formula->Row(), formula->Col());
    result.Add(*formula, std::move(tokens));
  }
  return result;
}

TFormulaRewrites TCellList::RewriteForInsert(const TXlsCellRange& block, int32_t rowCopies, int32_t colCopies,
                                             bool onChangedSheet, const IChangedSheetTest* sheets) const {
  return CollectRewrites(
      onChangedSheet,
      [&](int32_t& row, int32_t& col) { return PlaceAfterInsert(block, rowCopies, colCopies, row, col); },
      [&](TParsedTokenList& tokens, int32_t row, int32_t col) {
        InsertRowsColsInTokens(tokens, block, row, col, rowCopies, colCopies, onChangedSheet, sheets);
      });
}

TFormulaRewrites TCellList::RewriteForMove(const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                                           bool onChangedSheet, const IChangedSheetTest* sheets) const {
  return CollectRewrites(
      onChangedSheet,
      [&](int32_t& row, int32_t& col) { return PlaceAfterMove(block, destRow, destCol, row, col); },
      [&](TParsedTokenList& tokens, int32_t row, int32_t col) {
        MoveRangeInTokens(tokens, block, row, col, destRow, destCol, onChangedSheet, sheets);
      });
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
