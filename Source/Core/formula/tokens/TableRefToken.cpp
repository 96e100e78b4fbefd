/*
 * Evaluates references to tables by turning them into a block of cells at evaluation time.
 * Evaluate and EvaluateRef both go through Resolve, which looks up the table and its columns with
 * Find, keeps what was found in the token, and works out the rows anew on each call. The kept
 * lookup is tied to the workbook's table version and, for a reference without a table name, to the
 * formula's cell. Evaluation therefore writes to the token, and a new reference has to go through
 * SetReference so that the old lookup is dropped.
 */
#include "Core/formula/tokens/TableRefToken.h"

#include "Core/cells/Address.h"
#include "Core/cells/FormulaValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/formula/EvaluationTable.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

const TTableRefToken* AsTableRefToken(const TBaseParsedToken& token) {
  // Every token of every formula may be asked: only those of the id go further.
  return token.GetBaseTokenId() == BaseTokenIdOf(TTableRefToken::kTokenId) ? dynamic_cast<const TTableRefToken*>(&token)
                                                                           : nullptr;
}

TTableRefToken* AsTableRefToken(TBaseParsedToken& token) {
  // The const overload does the test; removing const is valid because the token came in as
  // non-const.
  return const_cast<TTableRefToken*>(AsTableRefToken(static_cast<const TBaseParsedToken&>(token)));
}

bool HoldsTableReference(const TParsedTokenList& tokens) {
  for (int32_t i = 0; i < tokens.Count(); ++i)
    if (AsTableRefToken(tokens.GetToken(i)) != nullptr) return true;
  return false;
}

void TTableRefToken::SetReference(TTableReference reference) {
  reference_ = std::move(reference);
  // Version 0 never counts as current in Resolve, so the next evaluation searches again and the
  // old table pointer is not used.
  version_ = 0;
  table_ = nullptr;
}

TBaseParsedToken* TTableRefToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  tokenId_ = int16_t(newId);
  return this;
}

bool TTableRefToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TTableRefToken*>(other);
  // Only the reference and its placement are compared. The kept lookup is left out, so a token
  // already evaluated still equals a fresh copy.
  return o->tokenId_ == tokenId_ && o->inCell_ == inCell_ && o->reference_.Table == reference_.Table &&
         o->reference_.Rows == reference_.Rows && o->reference_.FirstColumn == reference_.FirstColumn &&
         o->reference_.LastColumn == reference_.LastColumn && o->reference_.ThisRowAt == reference_.ThisRowAt &&
         o->reference_.NameAlone == reference_.NameAlone;
}

void TTableRefToken::Find(TWorkbookInfo& info, int32_t row, int32_t col) {
  // The workbook is used without a test; Resolve has already turned a null one into #REF!.
  IEvaluationWorkbook& book = *info.Workbook;
  table_ = nullptr;
  // A name finds its table from anywhere. Without one the reference means the table around the
  // formula's cell, so a formula outside a cell finds none.
  if (!reference_.Table.empty()) table_ = book.FindEvaluationTable(reference_.Table);
  else if (inCell_) table_ = book.EvaluationTableAt(info.Sheet, row, col);
  firstColumn_ = lastColumn_ = -1;
  // Set only when a table was found but its columns were not; Resolve answers #REF! in either
  // case.
  columnMissing_ = table_ != nullptr && !TableReferenceColumns(reference_, *table_, firstColumn_, lastColumn_);
}

int32_t TTableRefToken::Resolve(TWorkbookInfo& info, TCells& cells) {
  if (info.Workbook == nullptr) return kErrorRef;
  // The formula's own cell: tokens read for another cell of an array formula lead to it by the offsets.
  const int32_t row = info.OffsetsToOwnCell ? info.Row + info.RowOffset : info.Row;
  const int32_t col = info.OffsetsToOwnCell ? info.Col + info.ColOffset : info.Col;
  const uint64_t version = info.Workbook->EvaluationTablesVersion();
  // A named table is the same for every cell, so only an unnamed reference has to be looked up
  // again when the formula's cell changes.
  const bool sameCell = reference_.Table.empty() ? foundSheet_ == info.Sheet && foundRow_ == row && foundCol_ == col : true;
  // The table pointer is trusted only while the version stays the same. A failed search is kept
  // too and not repeated until the version changes; version 0 turns the keeping off.
  if (version != version_ || version == 0 || !sameCell) {
    Find(info, row, col);
    version_ = version;
    foundSheet_ = info.Sheet;
    foundRow_ = row;
    foundCol_ = col;
  }
  if (table_ == nullptr || columnMissing_) return kErrorRef;
  cells.Sheet = table_->Sheet;
  // "#This Row" is the formula's row in a cell of the table's sheet.
  const int32_t formulaRow = inCell_ && table_->Sheet == info.Sheet ? row : -1;
  return TableReferenceCells(reference_, *table_, firstColumn_, lastColumn_, formulaRow, cells);
}

void TTableRefToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                              uint8_t options, TFormulaValue& result) {
  TCells cells;
  if (const int32_t error = Resolve(info, cells); error != kNoError) return result.SetError(error);
  // Resolve gives 0-based cells while the aggregate's block is 1-based, so each row and column is
  // raised by one; the sheet is passed on as it is.
  const TCellBlock block{.FirstSheet = cells.Sheet,
                         .LastSheet = cells.Sheet,
                         .FirstRow = cells.FirstRow + 1,
                         .FirstCol = cells.FirstCol + 1,
                         .LastRow = cells.LastRow + 1,
                         .LastCol = cells.LastCol + 1};
  aggregate.AggregateRange(info, block, calcState, options, result);
}

void TTableRefToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState&, uint8_t,
                                 TFormulaValue& result) {
  TCells cells;
  if (const int32_t error = Resolve(info, cells); error != kNoError) return result.SetError(error);
  const TAddress first = TAddress::CreateInFile(info.Workbook, cells.Sheet, cells.FirstRow + 1, cells.FirstCol + 1);
  // The resolved size decides here: a reference that comes down to one cell gives a single
  // address, a larger one its two corners.
  if (cells.FirstRow == cells.LastRow && cells.FirstCol == cells.LastCol) return result.SetCellAddress(first);
  result.SetAddressPair(first, TAddress::CreateInFile(info.Workbook, cells.Sheet, cells.LastRow + 1, cells.LastCol + 1),
                        false);
}

}  // namespace Vexilo
