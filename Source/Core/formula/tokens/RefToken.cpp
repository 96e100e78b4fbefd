/*
 * Resolves references to cells and areas of the formula's own sheet, and adjusts them when rows or
 * columns are deleted. Evaluation goes through ResolveCorners, which asks the virtual CornersFor
 * for 0-based corners and checks them against the sheet; the corners then become a 1-based block
 * for the aggregate or 1-based addresses. Relative parts are moved by GetRowFor and GetColFor,
 * which derived forms can override. A reference whose cells are gone is marked through its token
 * id and keeps its coordinates. The free functions at the end wrap coordinates into the sheet size
 * of a given mode.
 */
#include "Core/formula/tokens/RefToken.h"

#include <algorithm>
#include <typeinfo>

#include "Core/cells/Address.h"
#include "Core/errors/CoreErrors.h"
#include "Core/base/EngineLimits.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// Adds or subtracts size until value lies in low .. low + size - 1 (in 64 bits: no overflow).
int32_t WrapInto(int64_t value, int64_t low, int64_t size) {
  // The remainder takes the sign of the dividend in C++, so a negative one needs size added once.
  // With low 0 and size 65536, -1 leaves -1 and becomes 65535.
  int64_t v = (value - low) % size;
  if (v < 0) v += size;
  return int32_t(v + low);
}

int32_t ColLimitForMode(int32_t mode) { return mode == 2 ? MaxColumnIndex() : 255; }

bool IsCellInSheetLimits(int32_t row, int32_t col) {
  return row >= 0 && row <= MaxRowIndex() && col >= 0 && col <= MaxColumnIndex();
}

}  // namespace

TBaseParsedToken* TBaseRefToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  // The token is changed in place and returned itself; no new token is made and the function cache
  // is not used.
  TokenId = newId;
  return this;
}

int32_t TBaseRefToken::GetRowFor(int32_t row, bool absolute, int32_t, int32_t rowOffset) const {
  // The formula's row is ignored here and matters only to overrides. A stored row 5 with offset 2
  // gives 7 when relative and 5 when absolute; the sum is not limited here, ResolveCorners checks
  // it.
  return absolute ? row : row + rowOffset;
}

int32_t TBaseRefToken::GetColFor(int32_t col, bool absolute, int32_t, int32_t colOffset) const {
  return absolute ? col : col + colOffset;
}

bool TBaseRefToken::IsInvalid() const {
  const int32_t id = GetBaseTokenId();
  return id == 0x2A || id == 0x2B || id == 0x3C || id == 0x3D;
}

int32_t TBaseRefToken::GetEvalRow(int32_t row, bool absolute, const TWorkbookInfo& info) const {
  return GetRowFor(row, absolute, info.Row, info.RowOffset);
}

int32_t TBaseRefToken::GetEvalCol(int32_t col, bool absolute, const TWorkbookInfo& info) const {
  return GetColFor(col, absolute, info.Col, info.ColOffset);
}

bool TBaseRefToken::ResolveCorners(const TWorkbookInfo& info, int32_t& row1, int32_t& col1, int32_t& row2,
                                   int32_t& col2) const {
  // This test has to come first: an invalid token keeps its old coordinates, which may well lie on
  // the sheet. The corner outputs are left untouched in this case.
  if (IsInvalid()) return false;
  CornersFor(info.Row, info.Col, info.RowOffset, info.ColOffset, row1, col1, row2, col2);
  // Both corners lie on the formula's sheet: the sheet is checked once.
  return IsValidCellOnSheet(info, info.Sheet, row1, col1) && IsCellInSheetLimits(row2, col2);
}

int32_t TBaseRefToken::GetExternSheetInfo(const TWorkbookInfo& info, std::u16string& fileName, int32_t& lastSheet,
                                          int32_t& firstSheet, IEvaluationWorkbook** linkedFile) const {
  IEvaluationWorkbook* const workbook = info.Workbook;
  fileName.clear();
  bool isExternal = false;
  if (workbook == nullptr || !workbook->GetExternSheetInfo(GetExternSheet(), firstSheet, fileName, isExternal, lastSheet)) {
    return kErrorRef;
  }
  // The workbook answers 0-based sheet indexes and callers get 1-based ones. Both are raised only
  // after a successful lookup, before the internal and external cases part.
  ++firstSheet;
  ++lastSheet;
  // For an entry of the same workbook linkedFile is not written, so a caller that reads it must
  // set it beforehand.
  if (!isExternal) {
    fileName.clear();
    return kNoError;
  }
  IEvaluationWorkbook* linked = workbook->GetLinkedFile(fileName);
  // A workbook that is not open is read from the values this one keeps of its cells, as the
  // spreadsheet programs show them while the link is not updated; an open one wins.
  if (linked == nullptr) linked = workbook->GetCachedLinkedFile(GetExternSheet());
  // Written even when null, so a caller that gets #N/A also sees that no workbook was found.
  if (linkedFile != nullptr) *linkedFile = linked;
  if (linked != nullptr) return kNoError;
  info.ReportUnsupportedFormula(kUnresolvedReference, fileName);
  return kErrorNA;
}

TTokenPtr TBaseRefToken::ToAbsoluteToken(int32_t, int32_t, int32_t) const { RaiseCoreError(VxlErr::InternalError); }

void TBaseRefToken::MarkInvalid() {
  // The test makes repeated calls harmless: a second addition would turn 0x2A into 0x30, which
  // IsInvalid does not recognise.
  if (!IsInvalid()) TokenId += 6;
}

void TBaseRefToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate& aggregate,
                             TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  // The corners are resolved 0-based into the block, which is 1-based.
  TCellBlock block{.FirstSheet = info.Sheet, .LastSheet = info.Sheet};
  if (!ResolveCorners(info, block.FirstRow, block.FirstCol, block.LastRow, block.LastCol)) {
    return result.SetError(kErrorRef);
  }
  ++block.FirstRow, ++block.FirstCol, ++block.LastRow, ++block.LastCol;
  aggregate.AggregateRange(info, block, calcState, options, result);
}

void TBaseRefToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo& info, TCalcState&, uint8_t, TFormulaValue& result) {
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  if (!ResolveCorners(info, row1, col1, row2, col2)) return result.SetError(kErrorRef);
  const TAddress first = TAddress::CreateInFile(info.Workbook, info.Sheet, row1 + 1, col1 + 1);
  // The kind of token decides, not its size: an area whose corners coincide still gives a pair,
  // while a cell token gives one address.
  if (IsSingleCell()) return result.SetCellAddress(first);
  result.SetAddressPair(first, TAddress::CreateInFile(info.Workbook, info.Sheet, row2 + 1, col2 + 1), false);
}

bool TRefToken::SameToken(const TBaseParsedToken* other) const {
  // The base comparison has to pass before the cast, which itself checks nothing.
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TRefToken*>(other);
  return o->TokenId == TokenId && o->Row == Row && o->Col == Col && o->RowAbsolute == RowAbsolute &&
         o->ColAbsolute == ColAbsolute;
}

void TRefToken::CornersFor(int32_t formulaRow, int32_t formulaCol, int32_t rowOffset, int32_t colOffset,
                           int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) const {
  // A cell is an area with equal corners, so the base class can evaluate both kinds alike.
  row1 = row2 = GetRowFor(Row, RowAbsolute, formulaRow, rowOffset);
  col1 = col2 = GetColFor(Col, ColAbsolute, formulaCol, colOffset);
}

bool TAreaToken::SameToken(const TBaseParsedToken* other) const {
  if (!TBaseParsedToken::SameToken(other)) return false;
  const auto* o = static_cast<const TAreaToken*>(other);
  return o->TokenId == TokenId && o->FirstRow == FirstRow && o->FirstCol == FirstCol && o->LastRow == LastRow &&
         o->LastCol == LastCol && o->FirstRowAbsolute == FirstRowAbsolute && o->FirstColAbsolute == FirstColAbsolute &&
         o->LastRowAbsolute == LastRowAbsolute && o->LastColAbsolute == LastColAbsolute;
}

void TAreaToken::CornersFor(int32_t formulaRow, int32_t formulaCol, int32_t rowOffset, int32_t colOffset,
                            int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) const {
  // Each corner moves by its own flags and the result is not sorted. With first row 5 absolute,
  // last row 7 relative and an offset of -4, the corners come out as 5 and 3.
  row1 = GetRowFor(FirstRow, FirstRowAbsolute, formulaRow, rowOffset);
  col1 = GetColFor(FirstCol, FirstColAbsolute, formulaCol, colOffset);
  row2 = GetRowFor(LastRow, LastRowAbsolute, formulaRow, rowOffset);
  col2 = GetColFor(LastCol, LastColAbsolute, formulaCol, colOffset);
}

void TAreaToken::OffsetCoordinate(int32_t& coordinate, int32_t position, int32_t delta, int32_t maximum,
                                  bool deletionCheck) {
  // The deleted block runs from position to position - delta - 1. With position 10 and delta -3,
  // coordinates 10 to 12 make the token invalid, while 13 moves to 10.
  if (deletionCheck && delta < 0 && position >= 0 && position <= coordinate &&
      int64_t(coordinate) < int64_t(position) - delta) {
    return MarkInvalid();
  }
  // The sum is taken in 64 bits, so that an extreme delta cannot overflow before the range test.
  const int64_t moved = int64_t(coordinate) + delta;
  if (moved < 0 || moved > maximum) return MarkInvalid();
  coordinate = int32_t(moved);
}

namespace {

// The shared rule of deleting rows or columns from an area: first and last are the coordinates
// resolved for the formula's cell, top the first deleted one, deleted their number.
template <class Move>
void DeleteFromArea(TAreaToken& area, int64_t first, int64_t last, int64_t top, int64_t deleted, int32_t maximum,
                    Move move) {
  // The area starts at or below the first deleted row. Deleting 8 to 12 from the area 10 to 20
  // moves the start by max(8 - 10, -5) = -2 to 8 and the end by -5 to 15: three of eleven rows are
  // gone and eight remain.
  if (first >= top) {
    if (last < top + deleted) return area.MarkInvalid();
    move(true, int32_t(std::max(top - first, -deleted)));
    // An end at the sheet's last index stays put, so a whole column or row remains whole.
    if (last < maximum) move(false, int32_t(-deleted));
    return;
  }
  if (last >= maximum || last < top) return;
  // The area starts above the block, so only its end moves, at most to the row before top. For the
  // area 2 to 10, deleting 8 to 12 gives max(8 - 10 - 1, -5) = -3 and an end of 7; deleting 4 and
  // 5 gives -2 and an end of 8.
  move(false, int32_t(std::max(top - last - 1, -deleted)));
}

}  // namespace

void TAreaToken::DeleteRowsFromArea(int32_t formulaRow, int32_t count, int32_t top, int32_t rowCount) {
  if (IsRelative() && (!FirstRowAbsolute || !LastRowAbsolute)) return;
  // The count is negative, so the sign is turned: -2 deletions of 3 rows are 6 rows. The product
  // is formed in 64 bits.
  DeleteFromArea(*this, FirstRowForCell(formulaRow), LastRowForCell(formulaRow), top, -int64_t(count) * rowCount,
                 MaxRowIndex(), [&](bool firstCorner, int32_t delta) {
                   // The deletion check is off because DeleteFromArea has already settled which
                   // coordinates survive; with it on, a start inside the deleted block would make
                   // the token invalid instead of moving to top.
                   if (firstCorner) OffsetFirstRow(top, delta, MaxRowIndex(), false);
                   else OffsetLastRow(top, delta, MaxRowIndex(), false);
                 });
}

void TAreaToken::DeleteColsFromArea(int32_t formulaCol, int32_t count, int32_t left, int32_t colCount) {
  DeleteFromArea(*this, FirstColForCell(formulaCol), LastColForCell(formulaCol), left, -int64_t(count) * colCount,
                 MaxColumnIndex(), [&](bool firstCorner, int32_t delta) {
                   if (firstCorner) OffsetFirstCol(left, delta, MaxColumnIndex(), false);
                   else OffsetLastCol(left, delta, MaxColumnIndex(), false);
                 });
}

int32_t RowLimitForMode(int32_t mode) {
  // These are last 0-based indexes, not counts, so the wrapping functions add 1 to get the size.
  if (mode == 0) return 0x3FFF;
  if (mode == 1) return 0xFFFF;
  return MaxRowIndex();
}

int32_t WrapRow(int32_t row, int32_t mode) { return WrapInto(row, 0, int64_t(RowLimitForMode(mode)) + 1); }

int32_t WrapRelativeRow(int32_t offset, bool absolute, int32_t mode) {
  if (absolute) return offset;
  const int64_t n = int64_t(RowLimitForMode(mode)) + 1;
  // Relative offsets lie around zero, half the sheet to each side. In mode 1 the range is -32768
  // to 32767, and an offset of 40000 becomes -25536, which reaches the same row once wrapped.
  return WrapInto(offset, -(n / 2), n);
}

int32_t WrapCol(int32_t col, int32_t mode) { return WrapInto(col, 0, int64_t(ColLimitForMode(mode)) + 1); }

int32_t WrapRelativeCol(int32_t offset, bool absolute, int32_t mode) {
  if (absolute) return offset;
  const int64_t n = int64_t(ColLimitForMode(mode)) + 1;
  // In modes 0 and 1 the range is -128 to 127, so an offset of 200 becomes -56.
  return WrapInto(offset, -(n / 2), n);
}

TAreaBounds WrapRelativeBounds(const TAreaBounds& bounds, int32_t mode) {
  // The copy carries over the absolute flags; absolute coordinates come back unchanged from the
  // calls below.
  TAreaBounds wrapped = bounds;
  wrapped.FirstRow = WrapRelativeRow(bounds.FirstRow, bounds.FirstRowAbsolute, mode);
  wrapped.FirstCol = WrapRelativeCol(bounds.FirstCol, bounds.FirstColAbsolute, mode);
  wrapped.LastRow = WrapRelativeRow(bounds.LastRow, bounds.LastRowAbsolute, mode);
  wrapped.LastCol = WrapRelativeCol(bounds.LastCol, bounds.LastColAbsolute, mode);
  return wrapped;
}

int32_t WrapSigned(int32_t value, int32_t lastIndex) {
  // lastIndex must not be -1, as the size would then be zero and the remainder undefined. For 255,
  // a value of 128 wraps to -128.
  const int64_t n = int64_t(lastIndex) + 1;
  return WrapInto(value, -(n / 2), n);
}

bool IsValidCellOnSheet(const TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col) {
  // The null test must precede the sheet count. Sheets are 1-based here while row and column are
  // 0-based, so sheet 0 is refused but row 0 is accepted.
  if (info.Workbook == nullptr || sheet <= 0 || sheet > info.Workbook->GetSheetCount()) return false;
  return IsCellInSheetLimits(row, col);
}

}  // namespace Vexilo
