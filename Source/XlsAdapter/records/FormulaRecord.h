#pragma once
// A formula cell (FORMULA 0x0006): the formula's tokens, its last result and the FORMULA option
// word. The result field of the record is 8 bytes: a double, or, when its last word is 0xFFFF, a
// type byte (0 text in a STRING record that follows, 1 boolean, 2 error, 3 empty text). The token
// bytes of a file are read into tokens, which are written back as BIFF8 bytes. Bytes kept as read
// (cce, tokens, extra data) and written back unchanged: a formula the converter cannot read (its
// cached result stays).
//
// The cells of an array formula hold one ptgExp pointing at the block's top-left (master) cell,
// whose record also owns the ARRAY record with the formula; the cells of a data table hold one
// ptgTbl, the master owning the TABLE record. Both are written right after the master's FORMULA.
//
// Every formula record of a sheet is linked in its cell list's formula cache and calculates itself
// through the cache's workbook and sheet.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/formula/FormulaCache.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/records/CellRecord.h"

namespace Vexilo {

class INameRecordList;
class TRepeatedFormulas;
class TWorkbookInfo;
class TxBaseRecord;
class TArrayRecord;
class TTableRecord;
class TFormulaBounds;
class IChangedSheetTest;
class ISheetCopyTargets;
struct TXlsCellRange;

class TFormulaRecord : public TCellRecord, public TFormulaCacheNode {
 public:
  static constexpr int32_t kId = 0x0006;
  static constexpr int32_t kStringId = 0x0207;
  static constexpr uint16_t kAlwaysCalc = 0x0001;

  // A formula from values: the tokens are taken over, the result stored; it counts as calculated.
  // A result given (not empty) is one the formula keeps while it calls what the engine cannot
  // evaluate, as a result read from a file is (SetCachedValue).
  TFormulaRecord(int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                 const TSingleFormulaValue& result = {}, uint16_t options = 0);
  ~TFormulaRecord() override;
  // Nothing in a formula record needs more than 8-byte alignment: laid without the padding to 16.
  static void* operator new(size_t size) { return SheetArenaNew(size, 8); }
  static void operator delete(void* record, size_t size) noexcept { SheetArenaDelete(record, size); }
  // A FORMULA body as read (row, column, XF, result, options, reserved bytes, cce and tokens).
  // names: the workbook's defined names, through which newer functions are called (may be null).
  // repeats: the formulas read before in the sheet, which the tokens may be copied from (may be null).
  static std::unique_ptr<TFormulaRecord> CreateFromData(std::span<const uint8_t> body,
                                                        INameRecordList* names = nullptr,
                                                        TRepeatedFormulas* repeats = nullptr);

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
  // The converted formula (FORMULA, then STRING for a text result), or its value when Pocket Excel
  // cannot hold the formula.
  void SaveToPxlCell(TPxlStream& stream, TPxlSaveData* saveData, int32_t row, int32_t col, int32_t xf) const override;
  // TCellRecord: a formula value whose text is left empty here (the text writer needs the
  // workbook); the result and the extent are the record's.
  TCellValue GetValue() const override;
  void SaveCell(IDataStream& stream, TSaveData* saveData, int32_t row, int32_t col, int32_t biffXF) const override;
  TFormulaCacheNode* AsFormulaNode() override { return this; }
  TFormulaRecord* AsFormulaRecord() override { return this; }
  // The formula record a node of a sheet's formula cache is; nullptr for a node of another kind
  // (and for nullptr).
  static TFormulaRecord* OfNode(TFormulaCacheNode* node) {
    return node != nullptr && node->NodeKind() == TNodeKind::CellFormula ? static_cast<TFormulaRecord*>(node) : nullptr;
  }
  static const TFormulaRecord* OfNode(const TFormulaCacheNode* node) {
    return OfNode(const_cast<TFormulaCacheNode*>(node));
  }
  void SetPosition(int32_t row, int32_t col) override;

  int32_t Row() const { return row_; }
  int32_t Col() const { return col_; }
  uint16_t Options() const { return options_; }
  // The tokens as they stand for this cell (nullptr for a formula kept as bytes). A record that
  // shares its tokens takes a copy of its own for good: for a change, or a pointer kept.
  const TParsedTokenList* Tokens() const { return hasTokens_ ? &OwnTokens() : nullptr; }
  // The tokens as they stand for this cell, to read them once (a formula's text, a save): a record
  // that shares its tokens goes on sharing them, and the copy for its cell lives as long as the
  // returned object (a shared formula's thousand cells would otherwise each keep one). Not const:
  // a walk over the tokens moves their list's position, as a save's does over the record's own.
  class TCellTokens {
   public:
    TCellTokens() = default;
    explicit TCellTokens(TParsedTokenList* own) : tokens_(own) {}
    explicit TCellTokens(std::unique_ptr<TParsedTokenList> copy) : copy_(std::move(copy)), tokens_(copy_.get()) {}
    TParsedTokenList* get() const { return tokens_; }
    explicit operator bool() const { return tokens_ != nullptr; }
    TParsedTokenList& operator*() const { return *tokens_; }
    TParsedTokenList* operator->() const { return tokens_; }

   private:
    std::unique_ptr<TParsedTokenList> copy_;
    TParsedTokenList* tokens_ = nullptr;
  };
  TCellTokens CellTokens() const;
  std::span<const uint8_t> TokenBytes() const;
  // The tokens are shared with other formulas of the same shape (read for another cell).
  bool SharesTokens() const { return hasTokens_ && tokens_.SharesTokens(); }
  // The tokens as held, without the copy of their own that Tokens makes of shared ones: those stand
  // for a cell rowOffset and colOffset away from this one's (the text options' offsets); nullptr
  // for a formula kept as bytes.
  const TParsedTokenList* HeldTokens(int32_t& rowOffset, int32_t& colOffset) const;
  // The formula is a single ptgExp (a cell of an array or shared formula), whose master cell this
  // gives (0-based).
  bool PointsToMaster(int32_t& row, int32_t& col) const;
  // A single ptgExp, resp. ptgTbl.
  bool IsArrayMember() const;
  bool IsTableMember() const;
  TArrayRecord* ArrayRecord() const { return extras_ ? ExtraArray() : nullptr; }
  // An array formula whose ARRAY record would not read back at (row, col) (TArrayRecord::ReadsBack),
  // and a formula whose tokens were damaged in the file (Damage), are written as their value alone,
  // reported as a formula saved as its value.
  bool SavesAsValue(int32_t row, int32_t col) const;
  // Why the tokens the file stored for this formula could not be read (its token count runs past
  // the record, or the record ends before them); empty for a formula read whole. Such a formula
  // keeps its stored result only.
  std::u16string_view Damage() const;
  // Leaves the formula out for a damage found around the record (a shared formula whose master
  // lost its own): the cell keeps its stored result, reported as Damage is.
  void LeaveOutFormula(std::u16string damage);
  TTableRecord* TableRecord() const;
  void SetArrayRecord(std::unique_ptr<TArrayRecord> array);
  void SetTableRecord(std::unique_ptr<TTableRecord> table);
  // The tokens the cell's formula reads as: the block's formula for an array formula's master, the
  // record's own tokens otherwise (nullptr for a formula kept as bytes).
  const TParsedTokenList* FormulaTokens() const;
  // The formula's tokens for the owner's updates; nullptr for a formula kept as bytes.
  TParsedTokenList* MutableTokens() { return hasTokens_ ? &OwnTokens() : nullptr; }

  // This record is a copy placed (rowOffset, colOffset) away from its original, inside the copied
  // range (0-based, before the copy): references move as a copied formula's do.
  void ArrangeCopyRowsAndCols(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset);
  // This record was copied with its sheet: 3-D references (its own and its array's) follow targets.
  void UpdateSheetReferences(ISheetCopyTargets& targets);
  // The bounds of the last rewrite, nullptr before the first (the sheet's block operations skip a
  // formula whose bounds show that a change cannot reach it).
  const TFormulaBounds* Bounds() const;
  void SetBounds(std::unique_ptr<TFormulaBounds> bounds);
  // This cell's tokens of a shared formula (TSharedFormula::TokensAt), the shared option bit cleared.
  void SetSharedTokens(TParsedTokenList tokens);
  // ARRAY, SHRFMLA and TABLE records that followed the FORMULA in the file: the ARRAY and TABLE of
  // an array formula or data table become the record's; a SHRFMLA whose formula cannot be given to
  // its cells (and an ARRAY continued in CONTINUE records) is kept as read and written after it.
  static bool IsFollowingRecord(int32_t id) { return id == 0x0221 || id == 0x04BC || id == 0x0236; }
  void AddFollowingRecord(const TxBaseRecord& record, INameRecordList* names = nullptr);
  // Replaces the cached result with one a file stored: number, date-time, text, boolean and error
  // are kept; empty and missing become 0; any other kind #N/A. The formula keeps a value through
  // recalculations while its evaluation calls a function the engine cannot evaluate (a workbook's
  // macro function, an add-in), until the engine calculates a result of its own; an empty one (no
  // result saved) is not kept.
  void SetCachedValue(TSingleFormulaValue value);
  // The same for a number result, without a single value made for it (a load gives millions).
  void SetCachedNumber(double number) {
    result_.SetNumber(TFormulaValueKind::Number, number);
    storedResult_ = true;
    noResult_ = false;
  }
  // No result was read or calculated: the file's writer did not calculate the formula.
  bool LacksResult() const { return noResult_; }
  // The text of a STRING record that follows the FORMULA becomes the result.
  void SetStringResult(std::u16string text);
  bool HasStringResult() const;

  // The cache's operations (the calculation flags are the cache node's).
  void ClearCalculated() override;
  bool CallsSubtotal() const override { return callsSubtotal_; }
  TSingleFormulaValue GetResult() const override { return result_.Get(); }
  // The cached result when it is a number (read for the display text of every formula cell).
  bool NumberResult(double& number) const {
    if (result_.Kind() != TFormulaValueKind::Number) return false;
    number = result_.Number();
    return true;
  }
  void ReportCell(IEvaluationWorkbook& workbook) const override;
  // A formula read from a file keeps its cached result: recalculating loaded formulas is the
  // workbook's decision (functions without an evaluation would turn stored results into #N/A).
  bool NeedsCalc() const override { return hasTokens_ && !KeepsLoadedResult() && !IsCalculated(); }
  void CalculateFormula(TCalcState& calcState) override;
  // The result for the data-table cell the state names, with the table's input cells standing for
  // their values: evaluated anew, nothing kept (the formula's own result stays). Formulas nested
  // deeper than a fixed limit give #N/A rather than deep recursion.
  TSingleFormulaValue EvaluateWhatIf(TCalcState& calcState);
  // The formula was read again while it is calculated (or waits for cells it needs): without
  // iterative calculation its result becomes #REF! and it is reported; the state learns of the
  // circular reference when the workbook iterates or collects unsupported formulas.
  void MeetAgain(TCalcState& calcState) override;

 private:
  // What a formula holds beside its tokens only now and then (token bytes kept as read, the records
  // that followed it, its array formula or data table, the bounds of its last rewrite): apart, so
  // that the many plain formulas of a sheet do not carry it.
  struct TExtras;
  // The cached result as a cell keeps it (number, date-time, text, boolean, error or empty) in 16
  // bytes: the number, or for a text result its text apart, and the kind in one byte.
  class TCellResult {
   public:
    TCellResult() = default;
    TCellResult(const TCellResult& other) { *this = other; }
    TCellResult& operator=(const TCellResult& other);
    // A text result's text is moved into the cell, not copied: opening a sheet of long text results
    // passes each one here once.
    TCellResult& operator=(TSingleFormulaValue&& value);
    ~TCellResult() { ReleaseText(); }
    // A number or date-time result, set without a single value made for it.
    void SetNumber(TFormulaValueKind kind, double number) {
      ReleaseText();
      kind_ = uint8_t(kind);
      number_ = number;
    }
    TSingleFormulaValue Get() const;
    TFormulaValueKind Kind() const { return TFormulaValueKind(kind_); }
    double Number() const { return HoldsText() ? 0 : number_; }
    std::u16string_view Text() const {
      return HoldsText() && text_ != nullptr ? std::u16string_view(*text_) : std::u16string_view();
    }

   private:
    bool HoldsText() const { return Kind() == TFormulaValueKind::StringValue; }
    // Frees the text of a text result (the kind stays: the caller sets the new one).
    void ReleaseText() {
      if (HoldsText()) {
        delete text_;
        text_ = nullptr;
      }
    }

    union {
      double number_ = 0;
      std::u16string* text_;  // a text result's text (owned); nullptr for an empty text
    };
    uint8_t kind_ = uint8_t(TFormulaValueKind::Empty);
  };

  TFormulaRecord();
  // The record's tokens, its own from now on when it shared them with other formulas.
  TParsedTokenList& OwnTokens() const;
  // Where the tokens are evaluated (the info names this cell): shared tokens at their base cell,
  // with the offsets to this one.
  void PlaceEvaluation(TWorkbookInfo& info) const;
  TArrayRecord* ExtraArray() const;
  // The extras, made when first needed.
  TExtras& Extras();
  // Keeps the bytes of tokens that cannot be read (their count runs past the record, or the record
  // ends before them) and the reason, reported with the value stored for it.
  void KeepDamagedTokens(std::span<const uint8_t> tokenBytes, std::u16string damage, const std::u16string& stored);
  void StoreResult(const TFormulaValue& value);
  // The result of a cell of an array formula: its element of the master's array result.
  bool EvaluateArrayMember(TCalcState& calcState, TFormulaValue& result);
  bool EvaluateWhatIfArrayMember(TCalcState& calcState, TFormulaValue& result);
  // The ARRAY record of the block this cell points into (its own for the master), or nullptr.
  TArrayRecord* FindArrayMaster(int32_t& masterRow, int32_t& masterCol) const;
  // Rewrites the tokens of the formula and of its array for a change; bounds collected anew.
  void RewriteTokens(const std::function<void(TParsedTokenList&, int32_t row, int32_t col, TFormulaBounds*)>& rewrite);
  int32_t StringRecordsSize() const;
  // Takes new tokens (nullptr: kept as bytes) and notes whether they call SUBTOTAL or AGGREGATE.
  void SetTokens(std::unique_ptr<TParsedTokenList> tokens);
  void SetTokens(TParsedTokenList tokens);

  // The order of the fields packs a record of a million-formula sheet, its token list included,
  // into 88 bytes: options_ lies in the padding at the end of the cache node, and the flags, the
  // column and the row in the result's.
  uint16_t options_ = 0;
  // Empty unless hasTokens_; mutable, as the walk position moves while a save reads the list.
  mutable TParsedTokenList tokens_;
  std::unique_ptr<TExtras> extras_;
  [[no_unique_address]] TCellResult result_;
  bool storedResult_ : 1 = false;  // result_ is the one a file (or the caller) gave, not a calculated one
  bool callsSubtotal_ : 1 = false;
  bool hasTokens_ : 1 = false;  // false for a formula kept as bytes
  // No result was given (a file's formula without a cached value, a new formula) nor calculated
  // since: result_ stands as 0 for the engine, but a binary file gets no made-up value.
  bool noResult_ : 1 = false;
  uint16_t col_ = 0;            // a sheet has at most 16384 columns
  int32_t row_ = 0;
};

// The result of an evaluation as one value: the top-left element of an array (#N/A for an array
// without elements).
TSingleFormulaValue FormulaResultToSingle(const TFormulaValue& value);
// A number rounded as the format code shows it (precision as displayed), half away from zero on
// its 15 significant digits: to the decimals of the section for the value, two more for each
// percent sign and three fewer for each comma after its last digit; a scientific section with one
// digit before the point to the significant digits of its mantissa. Unchanged without a code,
// without an applicable section, without digits, and for dates, times, fractions and texts (and
// scientific sections with more digits before the point), which show the value otherwise.
double RoundToDisplayedPrecision(double value, std::u16string_view formatCode);

}  // namespace Vexilo
