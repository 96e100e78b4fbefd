#pragma once
// Rewrites the references of one formula when rows or columns are inserted into or deleted from a
// sheet, when a block of cells is moved, or when a formula is copied into inserted space, so that
// the formula still points at the same cells. Every owner of a formula (cells, array and shared
// formulas, names, conditional formats, data validation) runs these over its token list.
// References pushed off the sheet or swallowed by a deletion become their #REF! forms; the tokens
// are changed in place and memory-area tokens (a cache of what a sub-expression covered) are
// dropped. While rewriting, the formula's bounds can be collected (FormulaBounds.h). The two
// rewriters, TInsertTokens and TMoveTokens, share the walk of their base TInsertOrMovetokens.

#include <cstdint>
#include <vector>

#include "Core/cells/XlsCellRange.h"

namespace Vexilo {

class TParsedTokenList;
class TFormulaBounds;

// What the walk needs of the workbook: whether an EXTERNSHEET entry points to the changed sheet,
// and, for bounds, which sheets (0-based) it covers (false when it cannot say: the formula is then
// unbounded).
class IChangedSheetTest {
 public:
  virtual ~IChangedSheetTest() = default;
  virtual bool PointsToChangedSheet(int32_t externSheet) const = 0;
  virtual bool SheetsOf(int32_t /*externSheet*/, int32_t& /*first*/, int32_t& /*last*/) const { return false; }
  // The changed sheet (0-based), -1 when it cannot say: bounds of formulas reached only through 3-D
  // references are then of no use.
  virtual int32_t ChangedSheetIndex() const { return -1; }
};

// A formula copied into inserted space (or to another place) takes these offsets on top of the
// insertion. KeepAbsoluteOutside: $-coordinates of references outside the copied block keep their
// place; CopiedRange: "inside" means inside the block (without it no reference is inside).
struct TReferenceCopy {
  int32_t RowOffset = 0;
  int32_t ColOffset = 0;
  bool KeepAbsoluteOutside = false;
  bool CopiedRange = false;
};

struct TRewriteContext {
  int32_t FormulaRow = -1;  // the formula's cell (0-based), -1 for a formula without a cell (a name)
  int32_t FormulaCol = -1;
  bool OnChangedSheet = true;                // the formula's own sheet is the changed one (its 2-D references)
  const IChangedSheetTest* Sheets = nullptr;  // 3-D references ask it; none: they are left alone
  TFormulaBounds* Bounds = nullptr;           // filled with the rewritten references when given
  TReferenceCopy Copy;
};

// The context of a formula at its cell (0-based), without a copy.
TRewriteContext RewriteContextAt(int32_t row, int32_t col, bool onChangedSheet, const IChangedSheetTest* sheets,
                                 TFormulaBounds* bounds = nullptr);

// block (0-based): rows are inserted above its top (or its rows deleted), columns before its left;
// rowCopies and colCopies: how many times its height and width are inserted, negative for a
// deletion. An array formula's master cell that is deleted or pushed off the sheet raises XlsErr 69.
void InsertRowsColsInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t rowCopies,
                            int32_t colCopies, const TRewriteContext& context);
void InsertRowsColsInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t formulaRow,
                            int32_t formulaCol, int32_t rowCopies, int32_t colCopies, bool onChangedSheet,
                            const IChangedSheetTest* sheets);

// The block moves so that its top-left cell is (destRow, destCol). References into the block move
// with it; references into the cells it covers (from outside the block) become #REF!. A move that
// covers an array formula's master from outside is an internal error.
void MoveRangeInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                       const TRewriteContext& context);
void MoveRangeInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t formulaRow, int32_t formulaCol,
                       int32_t destRow, int32_t destCol, bool onChangedSheet, const IChangedSheetTest* sheets);

// A new order of the lines of a block (0-based): its rows (ByRows) or its columns. The content of
// line First() + k goes to line NewLine[k] (a sheet row or column inside the block); every line of
// the block receives one. Cells outside the block stay where they are.
struct TLinePermutation {
  TXlsCellRange Block;
  bool ByRows = true;
  std::vector<int32_t> NewLine;

  int32_t First() const { return ByRows ? Block.Top : Block.Left; }
  // How far the content at (row, col) travels along the lines; 0 outside the block.
  int32_t ShiftAt(int32_t row, int32_t col) const {
    if (!Block.ContainsRow(row) || !Block.ContainsCol(col)) return 0;
    const int32_t line = ByRows ? row : col;
    return NewLine[size_t(line - First())] - line;
  }
};

// The lines of the block are laid in their new order, as if each line had been moved on its own
// to its new place: a reference into one line of the block (a cell, or an area inside that line)
// follows the line; areas over several lines, and references outside the block, stay; offsets
// from a formula's cell are taken again when the formula's own line moves.
void PermuteLinesInTokens(TParsedTokenList& tokens, const TLinePermutation& lines, const TRewriteContext& context);

// A formula copied by (rowOffset, colOffset) out of the block (0-based, where the copied cells stood)
// with nothing inserted: every reference that moves with a copy moves by the offsets (see
// TReferenceCopy), references pushed off the sheet become #REF!.
void OffsetTokensForCopy(TParsedTokenList& tokens, const TXlsCellRange& block, const TReferenceCopy& copy,
                         const TRewriteContext& context);

// The bounds of a formula's references without changing them.
void CollectFormulaBounds(const TParsedTokenList& tokens, const TRewriteContext& context, TFormulaBounds& bounds);

// A formula copied with its sheet to another sheet: where its 3-D references (and names) point in
// the copy. The workbook implements it for one copy.
class ISheetCopyTargets {
 public:
  virtual ~ISheetCopyTargets() = default;
  // The EXTERNSHEET entry the copy uses for the entry the original used.
  virtual int32_t CopiedExternSheet(int32_t externSheet) = 0;
  // The 1-based defined name the copy uses for the one the original used.
  virtual int32_t CopiedName(int32_t nameIndex) { return nameIndex; }
  // A name reached through an EXTERNSHEET entry (a name of another book, or of this one): the entry
  // and the 1-based name the copy uses. By default the entry follows CopiedExternSheet.
  virtual void CopiedExternName(int32_t& externSheet, int32_t& nameIndex) {
    (void)nameIndex;
    externSheet = CopiedExternSheet(externSheet);
  }
};
// Re-points the 3-D references and defined names of the tokens; rows and columns stay.
void UpdateSheetRefsInTokens(TParsedTokenList& tokens, ISheetCopyTargets& targets);

// The list holds a 3-D or external-name reference (ids 0x39..0x3B), or with withNames a defined name.
bool HasSheetRefTokens(const TParsedTokenList& tokens, bool withNames);

// What the workbook's EXTERNSHEET table tells about one entry.
class IExternalBookTest {
 public:
  virtual ~IExternalBookTest() = default;
  // The entry points into another workbook file (not this workbook, not an add-in's functions).
  virtual bool IsOtherBook(int32_t externSheet) const = 0;
};
// The list holds a 3-D or external-name reference (ids 0x39..0x3B) into another workbook: the
// formula's result depends on a linked file.
bool HasExternalBookRefs(const TParsedTokenList& tokens, const IExternalBookTest& references);

}  // namespace Vexilo
