#pragma once
// ARRAY (0x0221): the formula of an array formula, written right after the FORMULA of the block's
// top-left (master) cell; every cell of the block, the master included, holds a ptgExp that points
// at the master. Body: first and last row (words), first and last column (bytes), options (bit 0
// always calculate), 4 reserved bytes, cce, the tokens and their extra data. The formula is
// evaluated once for the whole block; each cell shows its element of the result.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

class IDataStream;
class INameRecordList;
class TCalcState;
class TWorkbookInfo;

class TArrayRecord {
 public:
  static constexpr int32_t kId = 0x0221;

  TArrayRecord(TParsedTokenList tokens, int32_t rowCount, int32_t colCount, uint16_t options);
  // The body as read; bytes the converter cannot read are kept and written back unchanged (the
  // block then shows the results it was saved with).
  // names: the workbook's defined names, through which newer functions are called (may be null).
  static std::unique_ptr<TArrayRecord> CreateFromData(std::span<const uint8_t> body, int32_t masterRow,
                                                      int32_t masterCol, INameRecordList* names = nullptr);
  // The tokens, the block's size and options; the result is calculated anew.
  std::unique_ptr<TArrayRecord> Clone() const;

  // Tokens as read: nullptr when the bytes were kept.
  TParsedTokenList* Tokens() { return readable_ ? &tokens_ : nullptr; }
  const TParsedTokenList* Tokens() const { return readable_ ? &tokens_ : nullptr; }
  // The formula's tokens after a change of the sheet (the block's cached result stays).
  void ReplaceTokens(TParsedTokenList tokens) { tokens_ = std::move(tokens); }
  int32_t RowCount() const { return rowCount_; }
  int32_t ColCount() const { return colCount_; }
  uint16_t Options() const { return options_; }

  int64_t TotalSize() const { return 4 + TotalSizeNoHeaders(); }
  int64_t TotalSizeNoHeaders() const;
  // The record for the block whose master is (row, col); names resolve the "_xlfn." names.
  // generation: the master cell's calculation generation.
  void Write(IDataStream& stream, const INameRecordList* names, int32_t row, int32_t col, uint32_t generation) const;
  // Whether the record written for the block whose master is (row, col) reads back as the loader
  // reads it: kept bytes whose block no longer starts at the master, tokens the loader cannot take
  // and a block cut to nothing do not.
  bool ReadsBack(int32_t row, int32_t col) const;

  // The block's result, evaluated once per recalculation: every element a cell shows. Evaluation
  // errors give a 1 x 1 error. Nothing is kept while the recalculation is abandoned (a cell the
  // formula reads has to be calculated first). Every cell that reads the result learns through the
  // state whether the formula called a function the engine cannot evaluate. The result holds for
  // the master cell's calculation generation (TFormulaCacheNode::Generation) it was calculated in.
  const TFormulaValue& Calculate(TWorkbookInfo& info, TCalcState& calcState, uint32_t generation);
  bool IsCalculated(uint32_t generation) const { return calculated_ && calculatedGeneration_ == generation; }
  void ClearCalculated() { calculated_ = false; }

 private:
  TParsedTokenList tokens_;
  std::vector<uint8_t> body_;  // the body as read, when its tokens could not be read
  bool readable_ = true;
  int32_t rowCount_ = 1;
  int32_t colCount_ = 1;
  uint16_t options_ = 0;
  uint8_t reserved_[4] = {0, 0, 0, 0};
  bool calculated_ = false;
  uint32_t calculatedGeneration_ = 0;
  bool calledFunctionWithoutEvaluator_ = false;  // with the result: the evaluation met such a call
  TFormulaValue result_;
};

// The element of an array result a cell of the block shows: a result of one row serves every row,
// one of one column every column; outside the result, or without an array, #N/A.
TSingleFormulaValue ArrayResultElement(const TFormulaValue& result, int32_t rowOffset, int32_t colOffset);

}  // namespace Vexilo
