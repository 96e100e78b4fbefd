#pragma once
// Tokens that name cells of the formula's own sheet: one cell (ptgRef) or a rectangle (ptgArea), with
// absolute or relative rows and columns, and the wrapping rules of relative coordinates.

#include <cstdint>
#include <string>

#include "Core/formula/FormulaParser.h"
#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

class IEvaluationWorkbook;

class TBaseRefToken : public TBaseParsedToken {
 public:
  explicit TBaseRefToken(int32_t tokenId) : TokenId(int16_t(tokenId)) {}
  // A ptg number (below 0x80); two bytes, so that the flags of the derived classes fill the word.
  int16_t TokenId;

  int32_t GetTokenId() const override { return TokenId; }
  TBaseParsedToken* ChangeTokenId(int32_t newId, TFunctionCache* cache) override;
  const TBaseRefToken* AsReference() const override { return this; }
  virtual bool IsRelative() const { return false; }
  // The stored coordinate when absolute, else moved by the offset of the evaluation.
  virtual int32_t GetRowFor(int32_t row, bool absolute, int32_t formulaRow, int32_t rowOffset) const;
  virtual int32_t GetColFor(int32_t col, bool absolute, int32_t formulaCol, int32_t colOffset) const;
  // The plain token for the given cell that replaces a relative reference (mode: the sheet size the
  // relative parts wrap in, as in RowLimitForMode). Only the relative cell and area forms have one;
  // any other reference raises an internal error.
  virtual TTokenPtr ToAbsoluteToken(int32_t row, int32_t col, int32_t mode) const;
  // Keeps the coordinates and turns the id into its invalid form (#REF!): 0x24 to 0x2A, 0x25 to 0x2B.
  virtual void MarkInvalid();
  // The block through the aggregate; #REF! when invalid or a corner is off the sheet.
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // A CellAddress value: the cell, or the first and the last corner of an area.
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;
  // The corners (0-based) for a formula cell, rowOffset and colOffset added to relative parts.
  virtual void CornersFor(int32_t formulaRow, int32_t formulaCol, int32_t rowOffset, int32_t colOffset,
                          int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) const = 0;
  // The corners (0-based) for the evaluation on the formula's sheet; false when invalid or off the sheet.
  bool ResolveCorners(const TWorkbookInfo& info, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) const;
  virtual bool IsSingleCell() const { return true; }
  // The sheets (1-based) of the token's EXTERNSHEET entry and, for another workbook, its file name
  // and (when linkedFile is given) that open workbook.
  // Answers kNoError (255) when the entry can be used (another workbook open, else the values this
  // one keeps of its cells); 42 (#N/A) for a workbook that is not open and whose values are not kept,
  // which is also reported to the unsupported-formula list (code 4); 23 (#REF!) when there is no
  // such entry.
  int32_t GetExternSheetInfo(const TWorkbookInfo& info, std::u16string& fileName, int32_t& lastSheet,
                             int32_t& firstSheet, IEvaluationWorkbook** linkedFile = nullptr) const;
  // The base id is one of the invalid forms 0x2A, 0x2B, 0x3C, 0x3D.
  bool IsInvalid() const;
  int32_t GetEvalRow(int32_t row, bool absolute, const TWorkbookInfo& info) const;
  int32_t GetEvalCol(int32_t col, bool absolute, const TWorkbookInfo& info) const;
};

class TRefToken : public TBaseRefToken {
 public:
  TRefToken(int32_t tokenId, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute)
      : TBaseRefToken(tokenId), RowAbsolute(rowAbsolute), ColAbsolute(colAbsolute), Row(row), Col(col) {}
  // The flags first: they lie beside the token id, and a reference takes 24 bytes.
  bool RowAbsolute, ColAbsolute;
  int32_t Row, Col;  // 0-based

  TTokenPtr Clone() const override { return TTokenPtr(new TRefToken(TokenId, Row, Col, RowAbsolute, ColAbsolute)); }
  bool SameToken(const TBaseParsedToken* other) const override;
  // The cell's row and column (0-based) for a formula in the given row or column, without offsets:
  // the stored values here, resolved for that cell by the relative forms.
  int32_t RowForCell(int32_t formulaRow) const { return GetRowFor(Row, RowAbsolute, formulaRow, 0); }
  int32_t ColForCell(int32_t formulaCol) const { return GetColFor(Col, ColAbsolute, formulaCol, 0); }
  void CornersFor(int32_t formulaRow, int32_t formulaCol, int32_t rowOffset, int32_t colOffset, int32_t& row1,
                  int32_t& col1, int32_t& row2, int32_t& col2) const override;
};

class TAreaToken : public TBaseRefToken {
 public:
  TAreaToken(int32_t tokenId, const TAreaBounds& bounds)
      : TBaseRefToken(tokenId), FirstRow(bounds.FirstRow), FirstCol(bounds.FirstCol), LastRow(bounds.LastRow),
        LastCol(bounds.LastCol), FirstRowAbsolute(bounds.FirstRowAbsolute), FirstColAbsolute(bounds.FirstColAbsolute),
        LastRowAbsolute(bounds.LastRowAbsolute), LastColAbsolute(bounds.LastColAbsolute) {}
  int32_t FirstRow, FirstCol, LastRow, LastCol;  // 0-based, in the order stored
  bool FirstRowAbsolute, FirstColAbsolute, LastRowAbsolute, LastColAbsolute;
  // The bounds as stored.
  TAreaBounds Bounds() const {
    return {FirstRow, FirstCol, LastRow, LastCol, FirstRowAbsolute, FirstColAbsolute, LastRowAbsolute, LastColAbsolute};
  }

  TTokenPtr Clone() const override { return TTokenPtr(new TAreaToken(TokenId, Bounds())); }
  bool SameToken(const TBaseParsedToken* other) const override;
  void CornersFor(int32_t formulaRow, int32_t formulaCol, int32_t rowOffset, int32_t colOffset, int32_t& row1,
                  int32_t& col1, int32_t& row2, int32_t& col2) const override;
  bool IsSingleCell() const override { return false; }
  // The corners (0-based) for a formula in the given row or column, as RowForCell of a cell.
  int32_t FirstRowForCell(int32_t formulaRow) const { return GetRowFor(FirstRow, FirstRowAbsolute, formulaRow, 0); }
  int32_t FirstColForCell(int32_t formulaCol) const { return GetColFor(FirstCol, FirstColAbsolute, formulaCol, 0); }
  int32_t LastRowForCell(int32_t formulaRow) const { return GetRowFor(LastRow, LastRowAbsolute, formulaRow, 0); }
  int32_t LastColForCell(int32_t formulaCol) const { return GetColFor(LastCol, LastColAbsolute, formulaCol, 0); }

  // Moves a coordinate by delta; a result outside 0..maximum, or (with the deletion check, a
  // negative delta and position 0 or more) a coordinate inside the deleted block, marks the token
  // invalid and leaves the coordinate.
  void OffsetCoordinate(int32_t& coordinate, int32_t position, int32_t delta, int32_t maximum, bool deletionCheck);
  void OffsetFirstRow(int32_t position, int32_t delta, int32_t maximum, bool deletionCheck) {
    OffsetCoordinate(FirstRow, position, delta, maximum, deletionCheck);
  }
  void OffsetFirstCol(int32_t position, int32_t delta, int32_t maximum, bool deletionCheck) {
    OffsetCoordinate(FirstCol, position, delta, maximum, deletionCheck);
  }
  void OffsetLastRow(int32_t position, int32_t delta, int32_t maximum, bool deletionCheck) {
    OffsetCoordinate(LastRow, position, delta, maximum, deletionCheck);
  }
  void OffsetLastCol(int32_t position, int32_t delta, int32_t maximum, bool deletionCheck) {
    OffsetCoordinate(LastCol, position, delta, maximum, deletionCheck);
  }
  // After count (negative) deletions of the rows top .. top + rowCount - 1: the area shrinks or moves
  // up, becomes invalid when all its rows went, and an area ending at the sheet's last row keeps
  // ending there. Relative areas of shared formulas with a relative row are left alone.
  void DeleteRowsFromArea(int32_t formulaRow, int32_t count, int32_t top, int32_t rowCount);
  // The same for columns (relative areas included).
  void DeleteColsFromArea(int32_t formulaCol, int32_t count, int32_t left, int32_t colCount);
};

// Sheet sizes of the relative coordinates: mode 0 the BIFF5 limits, 1 the BIFF8 limits, 2 the current ones.
int32_t RowLimitForMode(int32_t mode);
int32_t WrapRow(int32_t row, int32_t mode);
int32_t WrapRelativeRow(int32_t offset, bool absolute, int32_t mode);
int32_t WrapCol(int32_t col, int32_t mode);
int32_t WrapRelativeCol(int32_t offset, bool absolute, int32_t mode);
// The bounds with their relative parts wrapped as WrapRelativeRow and WrapRelativeCol do.
TAreaBounds WrapRelativeBounds(const TAreaBounds& bounds, int32_t mode);
// Into -((n + 1) div 2) .. (n + 1) div 2 - 1.
int32_t WrapSigned(int32_t value, int32_t lastIndex);
// A sheet of the info's workbook (1-based) and a row and column inside the sheet's limits.
bool IsValidCellOnSheet(const TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col);

}  // namespace Vexilo
