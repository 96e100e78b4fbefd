#pragma once
// A formula cell (FORMULA 0x0006): the formula's tokens, its last result and the FORMULA option
// word. The result field of the record is 8 bytes: a double, or, when its last word is 0xFFFF, a
// type byte (0 text in a STRING record that follows, 1 boolean, 2 error, 3 empty text). The token
// bytes of a file are read into tokens, which are written back as BIFF8 bytes. Bytes kept as read
// (cce, tokens, extra data) and written back unchanged: a formula the converter cannot read (its
// cached result stays), and the member cells of array formulas, data tables and shared formulas
// that are not expanded (a single ptgExp or ptgTbl, which points at the block's first cell).
//
// Every formula record of a sheet is linked in its cell list's formula cache and calculates itself
// through the cache's workbook and sheet.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Core/formula/FormulaCache.h"
#include "XlsAdapter/records/CellRecord.h"

namespace Vexilo {

class TParsedTokenList;
class TxBaseRecord;

class TFormulaRecord : public TCellRecord, public TFormulaCacheNode {
 public:
  static constexpr int32_t kId = 0x0006;
  static constexpr int32_t kStringId = 0x0207;
  static constexpr uint16_t kAlwaysCalc = 0x0001;

  // A formula from values: the tokens are taken over, the result stored; it counts as calculated.
  TFormulaRecord(int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                 const TSingleFormulaValue& result = {}, uint16_t options = 0);
  ~TFormulaRecord() override;
  // A FORMULA body as read (row, column, XF, result, options, reserved bytes, cce and tokens).
  static std::unique_ptr<TFormulaRecord> CreateFromData(std::span<const uint8_t> body);
  // The tokens of a SHRFMLA body (relative references), or nullptr when they cannot be given to
  // their cells: unreadable, or with relative 3-D references (those stay shared, as read).
  static std::unique_ptr<TParsedTokenList> ReadSharedFormula(std::span<const uint8_t> body);

  // New tokens for the formula: a copy of its tokens whose references were rewritten for a change
  // of the sheet (the cached result stays: it is the result of the same cells).
  void ReplaceTokens(std::unique_ptr<TParsedTokenList> tokens);

  // TBaseRecord
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override { return DoCopyTo(nullptr); }
  int32_t GetId() const override { return kId; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  bool IsFormulaRecord() const override { return true; }
  int32_t GetPxlId() const override { return 6; }
  // TCellRecord: a formula value whose text is left empty here (the text writer needs the
  // workbook); the result and the extent are the record's.
  TCellValue GetValue() const override;
  void SaveCell(IDataStream& stream, TSaveData* saveData, int32_t row, int32_t col, int32_t biffXF) const override;
  TFormulaCacheNode* AsFormulaNode() override { return this; }
  void SetPosition(int32_t row, int32_t col) override {
    row_ = row;
    col_ = col;
  }

  int32_t Row() const { return row_; }
  int32_t Col() const { return col_; }
  uint16_t Options() const { return options_; }
  const TParsedTokenList* Tokens() const { return tokens_.get(); }
  std::span<const uint8_t> TokenBytes() const { return tokenBytes_; }
  // Kept as read: a single ptgExp, whose master cell this gives (0-based).
  bool PointsToMaster(int32_t& row, int32_t& col) const;
  // This cell's copy of a shared formula: relative references made absolute for the cell, the
  // shared option bit cleared.
  void SetSharedTokens(const TParsedTokenList& shared);
  // ARRAY, SHRFMLA and TABLE records that followed the FORMULA in the file: kept as read (their
  // token bytes, like the formula's, are not converted yet) and written right after it.
  static bool IsFollowingRecord(int32_t id) { return id == 0x0221 || id == 0x04BC || id == 0x0236; }
  void AddFollowingRecord(const TxBaseRecord& record);
  // Replaces the cached result: number, date-time, text, boolean and
  // error are kept; empty and missing become 0; any other kind #N/A.
  void SetCachedValue(const TSingleFormulaValue& value);
  // The text of a STRING record that follows the FORMULA becomes the result.
  void SetStringResult(std::u16string text);
  bool HasStringResult() const;

  // Calculation flags and the cache's operations.
  bool IsCalculated() const { return (flags_ & kCalculated) != 0; }
  bool InCalculation() const override { return (flags_ & kInCalculation) != 0; }
  void ClearCalculated() override { flags_ &= uint8_t(~kCalculated); }
  void ClearInCalculation() override { flags_ &= uint8_t(~kInCalculation); }
  TSingleFormulaValue GetResult() const override { return result_; }
  void ReportCell(TExcelFile& workbook) const override;
  // A formula read from a file keeps its cached result: recalculating loaded formulas is the
  // workbook's decision (functions without an evaluation would turn stored results into #N/A).
  bool NeedsCalc() const override { return tokens_ != nullptr && !keepsLoadedResult_ && !IsCalculated(); }
  void CalculateFormula(TCalcState& calcState) override;
  // The formula was read again while it is calculated (or waits for cells it needs): without
  // iterative calculation its result becomes #REF! and it is reported; the state learns of the
  // circular reference when the workbook iterates or collects unsupported formulas.
  void MeetAgain(TCalcState& calcState) override;

 private:
  static constexpr uint8_t kInCalculation = 0x01;
  static constexpr uint8_t kCalculated = 0x02;

  TFormulaRecord() = default;
  void StoreResult(const TFormulaValue& value);
  int32_t StringRecordsSize() const;

  std::unique_ptr<TParsedTokenList> tokens_;
  std::vector<uint8_t> tokenBytes_;  // cce, the tokens and their extra data, as read
  std::vector<std::unique_ptr<TxBaseRecord>> following_;
  uint8_t reserved_[4] = {0, 0, 0, 0};
  uint8_t flags_ = 0;
  bool keepsLoadedResult_ = false;
  uint16_t options_ = 0;
  int32_t row_ = 0;
  int32_t col_ = 0;
  TSingleFormulaValue result_;
};

// The result of an evaluation as one value: the top-left element of an array (#N/A for an array
// without elements).
TSingleFormulaValue FormulaResultToSingle(const TFormulaValue& value);
// A number rounded as the format code shows it (precision as displayed): to the digits after the
// last decimal point of the section for the value, or to a whole number when the section has
// digits but no point; unchanged without a code, without an applicable section or without digits.
double RoundToDisplayedPrecision(double value, std::u16string_view formatCode);

}  // namespace Vexilo
