#include "Core/formula/ReferenceRewriting.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FormulaBounds.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"

namespace Vexilo {

namespace {

bool InSpan(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

// One stored coordinate and how it reads.
struct TStoredCoordinate {
  int32_t& Stored;
  bool Absolute;
  int32_t Real;
};

TStoredCoordinate RowOf(TBaseRefToken& token, int32_t& stored, bool absolute, int32_t formulaRow) {
  return {stored, absolute, token.GetRowFor(stored, absolute, formulaRow, 0)};
}

TStoredCoordinate ColOf(TBaseRefToken& token, int32_t& stored, bool absolute, int32_t formulaCol) {
  return {stored, absolute, token.GetColFor(stored, absolute, formulaCol, 0)};
}

// Moves one row or column of a reference by shift when its target moves (blockStart: the first
// coordinate the change starts at). A relative coordinate (an offset from the formula's cell)
// changes only when just one of formula and target moves. With deleteCheck a coordinate inside
// the deleted block, and any result off the sheet, make the reference #REF!.
void ShiftCoordinate(TBaseRefToken& token, const TStoredCoordinate& c, bool deleteCheck, int32_t maximum,
                     bool formulaMoves, bool targetMoves, int32_t formulaCoordinate, int32_t shift,
                     int32_t blockStart) {
  const bool swallowed = deleteCheck && shift < 0 && blockStart >= 0 && c.Real >= blockStart &&
                         int64_t(c.Real) < int64_t(blockStart) - shift;
  if (token.IsRelative() && !c.Absolute) {
    if (formulaCoordinate < 0) return;
    // A target deleted from under the formula is gone also when the formula moves with the rows.
    if (swallowed) return token.MarkInvalid();
    if (formulaMoves == targetMoves) return;
    const int64_t real = int64_t(c.Real) + (targetMoves ? shift : 0);
    if (real < 0 || real > maximum) return token.MarkInvalid();
    c.Stored = WrapSigned(int32_t(c.Stored + (targetMoves ? shift : -shift)), maximum);
    return;
  }
  if (!targetMoves) return;
  if (swallowed) return token.MarkInvalid();
  const int64_t moved = int64_t(c.Stored) + shift;
  if (moved < 0 || moved > maximum) return token.MarkInvalid();
  c.Stored = int32_t(moved);
}

// The walk shared by both rewriters (TInsertTokens, TMoveTokens): each reference with whether it
// lies on the changed sheet.
class TInsertOrMovetokens {
 public:
  TInsertOrMovetokens(const TXlsCellRange& block, const TRewriteContext& context)
      : block_(block),
        formulaRow_(context.FormulaRow),
        formulaCol_(context.FormulaCol),
        newFormulaRow_(context.FormulaRow),
        newFormulaCol_(context.FormulaCol),
        context_(context),
        formulaOnChangedSheet_(context.OnChangedSheet) {}
  virtual ~TInsertOrMovetokens() = default;

  void Process(TParsedTokenList& tokens) {
    const bool onChangedSheet = context_.OnChangedSheet;
    for (int32_t i = 0; i < tokens.Count(); ++i) {
      TBaseParsedToken& token = tokens.GetToken(i);
      const int32_t baseId = token.GetBaseTokenId();
      switch (baseId) {
        case 0x01:
        case 0x02:
          // A block formula's cells follow its master: the formula cannot be bounded by its tokens.
          if (context_.Bounds != nullptr) context_.Bounds->MarkUnbounded();
          if (onChangedSheet) ArrangeMaster(static_cast<TCellPointerToken&>(token));
          break;
        case 0x24: case 0x2A: case 0x2C:
          ArrangeRef(static_cast<TRefToken&>(token), onChangedSheet);
          AddRefBounds(static_cast<TRefToken&>(token));
          break;
        case 0x25: case 0x2B: case 0x2D:
          ArrangeArea(static_cast<TAreaToken&>(token), onChangedSheet);
          AddAreaBounds(static_cast<TAreaToken&>(token));
          break;
        case 0x3A: case 0x3C:
          ArrangeRef(static_cast<TRefToken&>(token), On3dSheet(token));
          AddRefBounds(static_cast<TRefToken&>(token));
          break;
        case 0x3B: case 0x3D:
          ArrangeArea(static_cast<TAreaToken&>(token), On3dSheet(token));
          AddAreaBounds(static_cast<TAreaToken&>(token));
          break;
        case 0x26:
          if (!DropsMemoryAreas()) break;
          // The areas a sub-expression covered are stale now: the cache goes.
          tokens.SetPosition(i);
          tokens.DeleteCurrentToken();
          --i;
          break;
        default:
          break;
      }
    }
  }

 protected:
  virtual void ArrangeRef(TRefToken& token, bool onChangedSheet) = 0;
  virtual void ArrangeArea(TAreaToken& token, bool onChangedSheet) = 0;
  virtual void ArrangeMaster(TCellPointerToken& token) = 0;
  virtual bool DropsMemoryAreas() const { return true; }
  bool On3dSheet(const TBaseParsedToken& token) const {
    const int32_t externSheet = token.GetExternSheet();
    if (context_.Bounds != nullptr) {
      int32_t first = 0, last = 0;
      if (context_.Sheets != nullptr && context_.Sheets->SheetsOf(externSheet, first, last))
        context_.Bounds->AddSheetRange(std::min(first, last), std::max(first, last));
      else
        context_.Bounds->MarkUnbounded();
    }
    return context_.Sheets != nullptr && context_.Sheets->PointsToChangedSheet(externSheet);
  }
  struct TCorners {
    TStoredCoordinate R1, R2, C1, C2;
  };
  TCorners CornersOf(TAreaToken& token) const {
    return {RowOf(token, token.FirstRow, token.FirstRowAbsolute, formulaRow_),
            RowOf(token, token.LastRow, token.LastRowAbsolute, formulaRow_),
            ColOf(token, token.FirstCol, token.FirstColAbsolute, formulaCol_),
            ColOf(token, token.LastCol, token.LastColAbsolute, formulaCol_)};
  }
  bool InBlockRows(int32_t row) const { return InSpan(row, block_.Top, block_.Bottom); }
  bool InBlockCols(int32_t col) const { return InSpan(col, block_.Left, block_.Right); }

  // A reference that points off the sheet or at nothing reaches no cell; a relative coordinate of a
  // formula without a cell cannot be placed.
  void AddCoordinate(const TBaseRefToken& token, bool absolute, int32_t stored, bool isRow) {
    TFormulaBounds& bounds = *context_.Bounds;
    const int32_t formulaCoordinate = isRow ? newFormulaRow_ : newFormulaCol_;
    if (token.IsRelative() && !absolute && formulaCoordinate < 0) return bounds.MarkUnbounded();
    // Relative coordinates resolve for the cell the formula stands in after the change.
    const int32_t real = isRow ? token.GetRowFor(stored, absolute, newFormulaRow_, 0)
                               : token.GetColFor(stored, absolute, newFormulaCol_, 0);
    if (isRow) bounds.AddRow(real);
    else bounds.AddCol(real);
  }
  void AddRefBounds(const TRefToken& token) {
    if (context_.Bounds == nullptr || token.IsInvalid()) return;
    AddCoordinate(token, token.RowAbsolute, token.Row, true);
    AddCoordinate(token, token.ColAbsolute, token.Col, false);
  }
  void AddAreaBounds(const TAreaToken& token) {
    if (context_.Bounds == nullptr || token.IsInvalid()) return;
    AddCoordinate(token, token.FirstRowAbsolute, token.FirstRow, true);
    AddCoordinate(token, token.LastRowAbsolute, token.LastRow, true);
    AddCoordinate(token, token.FirstColAbsolute, token.FirstCol, false);
    AddCoordinate(token, token.LastColAbsolute, token.LastCol, false);
  }

  // The copy offsets on one stored coordinate: a coordinate kept as a real one (any of a plain
  // token, an absolute one of a relative token) moves, except an absolute one outside the copied
  // block when such coordinates keep their place.
  void CopyCoordinate(TBaseRefToken& token, int32_t& stored, bool absolute, bool inside, int32_t offset,
                      int32_t maximum) {
    if (offset == 0 || token.IsInvalid()) return;
    if (token.IsRelative() && !absolute) return;
    if (absolute && context_.Copy.KeepAbsoluteOutside && !inside) return;
    const int64_t moved = int64_t(stored) + offset;
    if (moved < 0 || moved > maximum) return token.MarkInvalid();
    stored = int32_t(moved);
  }
  bool InsideCopiedBlock(int32_t row, int32_t col) const {
    return context_.Copy.CopiedRange && InBlockRows(row) && InBlockCols(col);
  }
  void CopyRef(TRefToken& token) {
    const TReferenceCopy& copy = context_.Copy;
    if (copy.RowOffset == 0 && copy.ColOffset == 0) return;
    const bool inside = InsideCopiedBlock(token.RowForCell(formulaRow_), token.ColForCell(formulaCol_));
    CopyCoordinate(token, token.Row, token.RowAbsolute, inside, copy.RowOffset, MaxRowIndex());
    CopyCoordinate(token, token.Col, token.ColAbsolute, inside, copy.ColOffset, MaxColumnIndex());
  }
  void CopyArea(TAreaToken& token) {
    const TReferenceCopy& copy = context_.Copy;
    if (copy.RowOffset == 0 && copy.ColOffset == 0) return;
    const bool firstInside = InsideCopiedBlock(token.FirstRowForCell(formulaRow_), token.FirstColForCell(formulaCol_));
    const bool lastInside = InsideCopiedBlock(token.LastRowForCell(formulaRow_), token.LastColForCell(formulaCol_));
    CopyCoordinate(token, token.FirstRow, token.FirstRowAbsolute, firstInside, copy.RowOffset, MaxRowIndex());
    CopyCoordinate(token, token.FirstCol, token.FirstColAbsolute, firstInside, copy.ColOffset, MaxColumnIndex());
    CopyCoordinate(token, token.LastRow, token.LastRowAbsolute, lastInside, copy.RowOffset, MaxRowIndex());
    CopyCoordinate(token, token.LastCol, token.LastColAbsolute, lastInside, copy.ColOffset, MaxColumnIndex());
  }

  TXlsCellRange block_;
  int32_t formulaRow_;
  int32_t formulaCol_;
  int32_t newFormulaRow_;
  int32_t newFormulaCol_;
  const TRewriteContext& context_;
  // A formula on another sheet stays where it is, whatever its cell.
  bool formulaOnChangedSheet_;
};

class TInsertTokens : public TInsertOrMovetokens {
 public:
  TInsertTokens(const TXlsCellRange& block, int32_t rowCopies, int32_t colCopies, const TRewriteContext& context)
      : TInsertOrMovetokens(block, context),
        rowCopies_(rowCopies),
        colCopies_(colCopies),
        rowShift_(int32_t(int64_t(block.RowCount()) * rowCopies)),
        colShift_(int32_t(int64_t(block.Right - block.Left + 1) * colCopies)) {
    if (formulaRow_ < 0 || formulaCol_ < 0) return;
    if (formulaOnChangedSheet_ && MovesDown(formulaRow_, formulaCol_)) newFormulaRow_ += rowShift_;
    if (formulaOnChangedSheet_ && MovesRight(formulaRow_, formulaCol_)) newFormulaCol_ += colShift_;
    newFormulaRow_ += context.Copy.RowOffset;
    newFormulaCol_ += context.Copy.ColOffset;
  }

 protected:
  // The formula's cell moves down when it lies at or below the block's top within its columns,
  // right when it lies at or after its left within its rows; a target by the same tests.
  bool MovesDown(int32_t row, int32_t col) const { return row >= block_.Top && InBlockCols(col); }
  bool MovesRight(int32_t row, int32_t col) const { return col >= block_.Left && InBlockRows(row); }

  void ShiftRow(TBaseRefToken& token, const TStoredCoordinate& row, bool targetMoves) {
    if (rowShift_ == 0) return;
    ShiftCoordinate(token, row, true, MaxRowIndex(), formulaOnChangedSheet_ && MovesDown(formulaRow_, formulaCol_),
                    targetMoves, formulaRow_,
                    rowShift_, block_.Top);
  }
  void ShiftCol(TBaseRefToken& token, const TStoredCoordinate& col, bool targetMoves) {
    if (colShift_ == 0) return;
    ShiftCoordinate(token, col, true, MaxColumnIndex(), formulaOnChangedSheet_ && MovesRight(formulaRow_, formulaCol_),
                    targetMoves, formulaCol_,
                    colShift_, block_.Left);
  }

  void ArrangeRef(TRefToken& token, bool onChangedSheet) override {
    if (onChangedSheet) ShiftRef(token);
    CopyRef(token);
  }
  void ShiftRef(TRefToken& token) {
    if (token.IsInvalid()) return;
    const TStoredCoordinate row = RowOf(token, token.Row, token.RowAbsolute, formulaRow_);
    const TStoredCoordinate col = ColOf(token, token.Col, token.ColAbsolute, formulaCol_);
    ShiftRow(token, row, MovesDown(row.Real, col.Real));
    if (token.IsInvalid()) return;
    ShiftCol(token, col, MovesRight(row.Real, col.Real));
  }

  void ArrangeArea(TAreaToken& token, bool onChangedSheet) override {
    if (onChangedSheet) ShiftArea(token);
    CopyArea(token);
  }
  void ShiftArea(TAreaToken& token) {
    if (token.IsInvalid()) return;
    const auto [r1, r2, c1, c2] = CornersOf(token);
    const bool colsInBlock = c1.Real >= block_.Left && c2.Real <= block_.Right;
    const bool rowsInBlock = r1.Real >= block_.Top && r2.Real <= block_.Bottom;
    // Offsets from the formula's cell are taken again also when only the formula moves.
    if (rowCopies_ < 0 && HasOffsets(token, r1, r2, formulaRow_)) {
      const bool moves = formulaOnChangedSheet_ && MovesDown(formulaRow_, formulaCol_);
      DeleteFromOffsetArea(token, r1, r2, block_.Top, colsInBlock ? -rowShift_ : 0, MaxRowIndex(),
                           moves ? formulaRow_ + rowShift_ : formulaRow_);
    } else if (rowCopies_ < 0 && colsInBlock) {
      token.DeleteRowsFromArea(formulaRow_, rowCopies_, block_.Top, block_.RowCount());
    } else if (rowCopies_ > 0 && colsInBlock) {
      // An area that ends on the sheet's last row stays whole.
      ShiftRow(token, r1, r1.Real >= block_.Top);
      if (!token.IsInvalid()) ShiftRow(token, r2, r2.Real >= block_.Top && r2.Real < MaxRowIndex());
    } else if (rowCopies_ > 0) {
      // The area stays where it is; offsets from a formula that moves are taken again.
      ShiftRow(token, r1, false);
      ShiftRow(token, r2, false);
    }
    if (token.IsInvalid()) return;
    if (colCopies_ < 0 && HasOffsets(token, c1, c2, formulaCol_)) {
      const bool moves = formulaOnChangedSheet_ && MovesRight(formulaRow_, formulaCol_);
      DeleteFromOffsetArea(token, c1, c2, block_.Left, rowsInBlock ? -colShift_ : 0, MaxColumnIndex(),
                           moves ? formulaCol_ + colShift_ : formulaCol_);
    } else if (colCopies_ < 0 && rowsInBlock) {
      token.DeleteColsFromArea(formulaCol_, colCopies_, block_.Left, block_.Right - block_.Left + 1);
    } else if (colCopies_ > 0 && rowsInBlock) {
      ShiftCol(token, c1, c1.Real >= block_.Left);
      if (!token.IsInvalid()) ShiftCol(token, c2, c2.Real >= block_.Left && c2.Real < MaxColumnIndex());
    } else if (colCopies_ > 0) {
      ShiftCol(token, c1, false);
      ShiftCol(token, c2, false);
    }
  }

  // Whether an area of a formula with a cell keeps a corner as an offset from that cell.
  static bool HasOffsets(const TAreaToken& token, const TStoredCoordinate& first, const TStoredCoordinate& last,
                         int32_t formulaCoordinate) {
    return token.IsRelative() && formulaCoordinate >= 0 && (!first.Absolute || !last.Absolute);
  }

  // Deleting `deleted` rows (or columns) from `top` on under an area whose corners may be offsets
  // from the formula's cell: the area's real span shrinks or moves up as an absolute one's does
  // (gone when all of it was deleted; one ending at the sheet's last row keeps ending there), and an
  // offset is taken again from where the formula's cell ends up (formulaAfter).
  static void DeleteFromOffsetArea(TAreaToken& token, const TStoredCoordinate& first, const TStoredCoordinate& last,
                                   int32_t top, int32_t deleted, int32_t maximum, int32_t formulaAfter) {
    int64_t newFirst = first.Real;
    int64_t newLast = last.Real;
    if (first.Real >= top) {
      if (int64_t(last.Real) < int64_t(top) + deleted) return token.MarkInvalid();
      newFirst = std::max<int64_t>(top, int64_t(first.Real) - deleted);
      if (last.Real < maximum) newLast = int64_t(last.Real) - deleted;
    } else if (last.Real >= top && last.Real < maximum) {
      newLast = std::max<int64_t>(int64_t(top) - 1, int64_t(last.Real) - deleted);
    }
    const auto store = [&](const TStoredCoordinate& c, int64_t real) {
      c.Stored = c.Absolute ? int32_t(real) : WrapSigned(int32_t(real - formulaAfter), maximum);
    };
    store(first, newFirst);
    store(last, newLast);
  }

  // The master cell of an array formula or data table moves with its cells; deleting it, or
  // pushing it off the sheet, is refused.
  static void ShiftMaster(int32_t& coordinate, int32_t start, int32_t shift, int32_t maximum) {
    if (shift < 0 && start >= 0 && coordinate >= start && int64_t(coordinate) < int64_t(start) - shift)
      RaiseXlsError(XlsErr::CannotChangePartOfArrayFormula);
    const int64_t moved = int64_t(coordinate) + shift;
    if (moved < 0 || moved > maximum) RaiseXlsError(XlsErr::CannotChangePartOfArrayFormula);
    coordinate = int32_t(moved);
  }

  void ArrangeMaster(TCellPointerToken& token) override {
    if (rowShift_ != 0 && MovesDown(token.Row, token.Col)) ShiftMaster(token.Row, block_.Top, rowShift_, MaxRowIndex());
    if (context_.Copy.RowOffset != 0) ShiftMaster(token.Row, -1, context_.Copy.RowOffset, MaxRowIndex());
    if (colShift_ != 0 && MovesRight(token.Row, token.Col))
      ShiftMaster(token.Col, block_.Left, colShift_, MaxColumnIndex());
    if (context_.Copy.ColOffset != 0) ShiftMaster(token.Col, -1, context_.Copy.ColOffset, MaxColumnIndex());
  }

 private:
  int32_t rowCopies_;
  int32_t colCopies_;
  int32_t rowShift_;
  int32_t colShift_;
};

class TMoveTokens : public TInsertOrMovetokens {
 public:
  TMoveTokens(const TXlsCellRange& block, int32_t destRow, int32_t destCol, const TRewriteContext& context)
      : TInsertOrMovetokens(block, context),
        rowShift_(destRow - block.Top),
        colShift_(destCol - block.Left),
        formulaMoves_(InBlock(context.FormulaRow, context.FormulaCol)) {
    if (formulaOnChangedSheet_ && formulaMoves_) newFormulaRow_ += rowShift_, newFormulaCol_ += colShift_;
  }

 protected:
  bool InBlock(int32_t row, int32_t col) const { return InBlockRows(row) && InBlockCols(col); }
  bool InDestination(int32_t row, int32_t col) const {
    return InSpan(row, block_.Top + rowShift_, block_.Bottom + rowShift_) &&
           InSpan(col, block_.Left + colShift_, block_.Right + colShift_);
  }
  void Shift(TBaseRefToken& token, const TStoredCoordinate& row, const TStoredCoordinate& col, bool targetMoves) {
    const bool formulaMoves = formulaOnChangedSheet_ && formulaMoves_;
    ShiftCoordinate(token, row, false, MaxRowIndex(), formulaMoves, targetMoves, formulaRow_, rowShift_, block_.Top);
    if (!token.IsInvalid())
      ShiftCoordinate(token, col, false, MaxColumnIndex(), formulaMoves, targetMoves, formulaCol_, colShift_,
                      block_.Left);
  }

  void ArrangeRef(TRefToken& token, bool onChangedSheet) override {
    if (!onChangedSheet || token.IsInvalid()) return;
    const TStoredCoordinate row = RowOf(token, token.Row, token.RowAbsolute, formulaRow_);
    const TStoredCoordinate col = ColOf(token, token.Col, token.ColAbsolute, formulaCol_);
    const bool inside = InBlock(row.Real, col.Real);
    // The moved cells overwrite what stood at the destination.
    if (!inside && InDestination(row.Real, col.Real)) return token.MarkInvalid();
    Shift(token, row, col, inside);
  }

  void ArrangeArea(TAreaToken& token, bool onChangedSheet) override {
    if (!onChangedSheet || token.IsInvalid()) return;
    const auto [r1, r2, c1, c2] = CornersOf(token);
    // An area moves only when it lies wholly inside the block.
    const bool inside = InBlock(r1.Real, c1.Real) && InBlock(r2.Real, c2.Real);
    if (!inside && InDestination(r1.Real, c1.Real) && InDestination(r2.Real, c2.Real)) return token.MarkInvalid();
    Shift(token, r1, c1, inside);
    if (!token.IsInvalid()) Shift(token, r2, c2, inside);
  }

  void ArrangeMaster(TCellPointerToken& token) override {
    if (InBlock(token.Row, token.Col)) {
      token.Row += rowShift_;
      token.Col += colShift_;
    } else if (InDestination(token.Row, token.Col)) {
      RaiseCoreError(VxlErr::InternalError);
    }
  }

 private:
  int32_t rowShift_;
  int32_t colShift_;
  bool formulaMoves_;
};

class TPermuteTokens : public TInsertOrMovetokens {
 public:
  TPermuteTokens(const TLinePermutation& lines, const TRewriteContext& context)
      : TInsertOrMovetokens(lines.Block, context), lines_(lines) {
    if (formulaOnChangedSheet_ && formulaRow_ >= 0 && formulaCol_ >= 0)
      formulaShift_ = lines.ShiftAt(formulaRow_, formulaCol_);
    (lines.ByRows ? newFormulaRow_ : newFormulaCol_) += formulaShift_;
  }

 protected:
  // A line coordinate of a reference whose target travels targetShift: a stored position moves
  // with the target, an offset from the formula's cell by what separates the two journeys.
  void ShiftAlong(TBaseRefToken& token, const TStoredCoordinate& c, int32_t targetShift) {
    if (token.IsRelative() && !c.Absolute) {
      if ((lines_.ByRows ? formulaRow_ : formulaCol_) < 0 || targetShift == formulaShift_) return;
      c.Stored = WrapSigned(c.Stored + targetShift - formulaShift_, lines_.ByRows ? MaxRowIndex() : MaxColumnIndex());
      return;
    }
    c.Stored += targetShift;  // stays inside the block
  }

  void ArrangeRef(TRefToken& token, bool onChangedSheet) override {
    if (!onChangedSheet || token.IsInvalid()) return;
    const TStoredCoordinate row = RowOf(token, token.Row, token.RowAbsolute, formulaRow_);
    const TStoredCoordinate col = ColOf(token, token.Col, token.ColAbsolute, formulaCol_);
    ShiftAlong(token, lines_.ByRows ? row : col, lines_.ShiftAt(row.Real, col.Real));
  }

  void ArrangeArea(TAreaToken& token, bool onChangedSheet) override {
    if (!onChangedSheet || token.IsInvalid()) return;
    const auto [r1, r2, c1, c2] = CornersOf(token);
    // An area travels only when it lies inside one line of the block.
    const bool oneLine = lines_.ByRows ? r1.Real == r2.Real : c1.Real == c2.Real;
    const bool inside = oneLine && InBlockRows(r1.Real) && InBlockRows(r2.Real) && InBlockCols(c1.Real) &&
                        InBlockCols(c2.Real);
    const int32_t shift = inside ? lines_.ShiftAt(r1.Real, c1.Real) : 0;
    ShiftAlong(token, lines_.ByRows ? r1 : c1, shift);
    ShiftAlong(token, lines_.ByRows ? r2 : c2, shift);
  }

  void ArrangeMaster(TCellPointerToken& token) override {
    const int32_t shift = lines_.ShiftAt(token.Row, token.Col);
    (lines_.ByRows ? token.Row : token.Col) += shift;
  }

 private:
  const TLinePermutation& lines_;
  int32_t formulaShift_ = 0;
};

// Changes nothing: only the bounds are collected.
class TBoundsCollector : public TInsertOrMovetokens {
 public:
  using TInsertOrMovetokens::TInsertOrMovetokens;

 protected:
  void ArrangeRef(TRefToken&, bool) override {}
  void ArrangeArea(TAreaToken&, bool) override {}
  void ArrangeMaster(TCellPointerToken&) override {}
  bool DropsMemoryAreas() const override { return false; }
};

}  // namespace

TRewriteContext RewriteContextAt(int32_t row, int32_t col, bool onChangedSheet, const IChangedSheetTest* sheets,
                                 TFormulaBounds* bounds) {
  TRewriteContext context;
  context.FormulaRow = row;
  context.FormulaCol = col;
  context.OnChangedSheet = onChangedSheet;
  context.Sheets = sheets;
  context.Bounds = bounds;
  return context;
}

void InsertRowsColsInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t rowCopies,
                            int32_t colCopies, const TRewriteContext& context) {
  TInsertTokens rewriter(block, rowCopies, colCopies, context);
  rewriter.Process(tokens);
}

void InsertRowsColsInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t formulaRow,
                            int32_t formulaCol, int32_t rowCopies, int32_t colCopies, bool onChangedSheet,
                            const IChangedSheetTest* sheets) {
  InsertRowsColsInTokens(tokens, block, rowCopies, colCopies,
                         RewriteContextAt(formulaRow, formulaCol, onChangedSheet, sheets));
}

void MoveRangeInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                       const TRewriteContext& context) {
  TMoveTokens rewriter(block, destRow, destCol, context);
  rewriter.Process(tokens);
}

void PermuteLinesInTokens(TParsedTokenList& tokens, const TLinePermutation& lines, const TRewriteContext& context) {
  TPermuteTokens rewriter(lines, context);
  rewriter.Process(tokens);
}

void MoveRangeInTokens(TParsedTokenList& tokens, const TXlsCellRange& block, int32_t formulaRow, int32_t formulaCol,
                       int32_t destRow, int32_t destCol, bool onChangedSheet, const IChangedSheetTest* sheets) {
  MoveRangeInTokens(tokens, block, destRow, destCol,
                    RewriteContextAt(formulaRow, formulaCol, onChangedSheet, sheets));
}

void OffsetTokensForCopy(TParsedTokenList& tokens, const TXlsCellRange& block, const TReferenceCopy& copy,
                         const TRewriteContext& context) {
  TRewriteContext withCopy = context;
  withCopy.Copy = copy;
  // No copies of the block are inserted: only the copy offsets apply.
  InsertRowsColsInTokens(tokens, block, 0, 0, withCopy);
}

void CollectFormulaBounds(const TParsedTokenList& tokens, const TRewriteContext& context, TFormulaBounds& bounds) {
  TRewriteContext collecting = context;
  collecting.Bounds = &bounds;
  TBoundsCollector collector(TXlsCellRange::Create(0, 0, -1, -1), collecting);
  // The collector changes no token.
  collector.Process(const_cast<TParsedTokenList&>(tokens));
}

void UpdateSheetRefsInTokens(TParsedTokenList& tokens, ISheetCopyTargets& targets) {
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    TBaseParsedToken& token = tokens.GetToken(i);
    const int32_t baseId = token.GetBaseTokenId();
    if (baseId >= 0x3A && baseId <= 0x3D) {
      token.SetExternSheet(targets.CopiedExternSheet(token.GetExternSheet()));
    } else if (baseId == 0x23) {
      auto& name = static_cast<TNameToken&>(token);
      name.NameIndex = targets.CopiedName(name.NameIndex);
    } else if (baseId == 0x39) {
      auto& name = static_cast<TNameXToken&>(token);
      targets.CopiedExternName(name.ExternSheet, name.NameIndex);
    }
  }
}

bool HasSheetRefTokens(const TParsedTokenList& tokens, bool withNames) {
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const int32_t baseId = tokens.GetToken(i).GetBaseTokenId();
    if ((baseId >= 0x39 && baseId <= 0x3B) || (withNames && baseId == 0x23)) return true;
  }
  return false;
}

bool HasExternalBookRefs(const TParsedTokenList& tokens, const IExternalBookTest& references) {
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    const TBaseParsedToken& token = tokens.GetToken(i);
    const int32_t baseId = token.GetBaseTokenId();
    if (baseId >= 0x39 && baseId <= 0x3B && references.IsOtherBook(token.GetExternSheet())) return true;
  }
  return false;
}

}  // namespace Vexilo
