#pragma once
// Rewrites the references of one formula when rows or columns are inserted into or deleted from a
// sheet, or when a block of cells is moved, so that the formula still points at the same cells.
// Every owner of a formula (cells, array and shared formulas, names, conditional formats, data
// validation) runs these over its token list. References pushed off the sheet or swallowed by a
// deletion become their #REF! forms; the tokens are changed in place and memory-area tokens (a
// cache of what a sub-expression covered) are dropped.

#include <cstdint>

#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

class TParsedTokenList;

// What the walk needs of the workbook: whether an EXTERNSHEET entry points to the changed sheet.
class IChangedSheetTest {
 public:
  virtual ~IChangedSheetTest() = default;
  virtual bool PointsToChangedSheet(int32_t externSheet) const = 0;
};

// block (0-based): rows are inserted above its top (or its rows deleted), columns before its left;
// rowCopies and colCopies: how many times its height and width are inserted, negative for a
// deletion. formulaRow and formulaCol: the formula's cell, -1 for a formula without a cell (a name).
// onChangedSheet: the formula's own sheet is the changed one (for its 2-D references); 3-D
// references ask sheets (none: they are left alone). An array formula's master cell that is
// deleted or pushed off the sheet raises XlsErr 69.
void InsertRowsColsInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t formulaRow,
                            int32_t formulaCol, int32_t rowCopies, int32_t colCopies, bool onChangedSheet,
                            const IChangedSheetTest* sheets);

// The block moves so that its top-left cell is (destRow, destCol). References into the block move
// with it; references into the cells it covers (from outside the block) become #REF!.
void MoveRangeInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t formulaRow, int32_t formulaCol,
                       int32_t destRow, int32_t destCol, bool onChangedSheet, const IChangedSheetTest* sheets);

}  // namespace Vexilo
