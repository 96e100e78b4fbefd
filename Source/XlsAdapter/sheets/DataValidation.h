#pragma once
// Data validation: a rule (type, operator, flags, prompt and error texts, two formulas) and the
// ranges it applies to. On file each rule is DV records after one DVAL; a DV body is the rule
// followed by at most 432 of its ranges, so a rule with more ranges repeats itself in more records.
// A formula keeps the bytes it was read with (tokens and extra data) and writes them back until its
// tokens change.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/drawing/DataValidationInfo.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/records/RangeEntry.h"
#include "XlsAdapter/records/RangeRecord.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/sheets/KeptFormula.h"

namespace Vexilo {

class IFormulaParsingWorkbook;
struct TFormulaTextOptions;

constexpr int32_t kDValRecordId = 0x01B2;
constexpr int32_t kDVRecordId = 0x01BE;

class TDataValidation final : public TRangeEntry {
 public:
  static constexpr int32_t RangesPerRecord = 432;

  TDataValidation();

  int32_t DataType = 0;   // 0 any value, 1 whole, 2 decimal, 3 list, 4 date, 5 time, 6 text length, 7 custom
  int32_t Condition = 0;  // 0 between, 1 not between, 2 equal, 3 not equal, 4 >, 5 <, 6 >=, 7 <=
  TKeptFormula FirstFormula, SecondFormula;
  bool AllowBlank = false, InCellDropDown = false, ExplicitList = false, ShowErrorBox = false;
  std::u16string ErrorTitle, ErrorText;
  bool ShowInputBox = false;
  std::u16string InputTitle, InputText;
  int32_t ErrorIcon = 2;  // 0 stop, 1 warning, 2 information
  int32_t ImeMode = 0;    // as Open XML numbers it: 0 no control, 1 off, 2 on, 3 disabled, ... 10 half hangul
  // Why a .xls save leaves the rule out: a package's rule may have a formula text of 256 characters
  // or more, which a binary file cannot hold (the message of XlsErr 73 or 74); empty when it fits.
  std::u16string TooLongForBinary;

  // Every field to its default, no ranges.
  void Clear();
  // A DV body: the rule, then its ranges.
  void LoadFromStream(const TxBaseRecord& record);

  std::unique_ptr<TRangeEntry> Clone() const override;
  // Nothing without ranges or when TooLongForBinary; XlsErr 75 or 76 for a formula the type and
  // operator need.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange) const override;
  int64_t TotalSize() const override;
  int64_t TotalRangeSize(const TXlsCellRange& cellRange) const override;
  int32_t RecordCount(const TXlsCellRange* cellRange) const;
  // The ranges move, then the formulas follow the inserted or deleted cells.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                          int32_t colCount) override;
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                          int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                          int32_t destCol) override;
  void MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo, int32_t destCol) override;

  // Joined with a range it touches along a whole side.
  void AddRange(const TXlsCellRange& range);
  // The last range holding the 0-based cell, one-based.
  bool FindRange(int32_t row, int32_t col, TXlsCellRange& range) const;
  std::vector<TXlsCellRange> GetRanges(bool oneBased) const;
  bool IsEmpty() const { return RangeValuesList->Count() == 0; }
  // The same rule (ranges and kept words aside).
  bool SameRule(const TDataValidation& other) const;
  // The rule with its formulas as text, relative to the ranges' top-left corner when relative.
  void GetInfo(const TFormulaTextOptions& textOptions, bool relative, TDataValidationInfo& info) const;

 private:
  // The rule without its ranges.
  // report: the body goes to a file (replaced tokens are reported).
  TBytes Body(bool report = false) const;
  // The DV records (of the ranges inside cellRange when given); a rule too long for a binary file
  // writes none and is reported as left out.
  void WriteRecords(IDataStream& stream, const TXlsCellRange* cellRange) const;
};

// A rule from the interface's form: formula texts parsed for the workbook's active sheet (relative:
// from the base cell, names taken as a file gives them). Without relative, XlsErr 73/74 for a formula
// text of 256 characters or more and XlsErr 75/76 as when writing; a relative rule is one read from a
// package, which has no such limit: a long formula only marks it as one a .xls save leaves out.
// A rule formula (validation, conditional format) from its text with "=": relative to the 0-based base
// cell in relative mode (names the workbook lacks are kept as external names, a formula with a
// table reference is kept as its text); none for an empty text. Parse errors pass on.
std::unique_ptr<TParsedTokenList> ParseRuleFormula(const std::u16string& text, IFormulaParsingWorkbook* workbook,
                                                   bool relative, int32_t baseRow, int32_t baseCol);

std::unique_ptr<TDataValidation> CreateDataValidation(const TDataValidationInfo& info,
                                                      IFormulaParsingWorkbook* workbook, bool relative,
                                                      int32_t baseRow = -1, int32_t baseCol = -1);

// The sheet's rules and the DVAL settings of their prompt window.
class TDataValidationList {
 public:
  static constexpr int32_t DValDataSize = 14;

  std::optional<std::array<uint8_t, DValDataSize>> DValData;

  int32_t Count() const { return static_cast<int32_t>(rules_.size()); }
  TDataValidation& GetItem(int32_t index) const;
  TDataValidation& operator[](int32_t index) const { return GetItem(index); }
  int32_t Add(std::unique_ptr<TDataValidation> rule);
  // Takes away the rules from the 0-based first on.
  void RemoveFrom(int32_t first);
  void Clear();
  void ClearObjectId();
  // XlsErr 0 onto itself.
  void CopyFrom(const TDataValidationList& other, const TSheetInfo* sheetInfo);
  void RemoveEmpty();

  // DVAL, with the count of the DV records that follow, then the rules; nothing without records
  // (rules left without ranges write none). With a cell range, only the ranges inside it.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* cellRange) const;
  int64_t TotalSize(const TXlsCellRange* cellRange) const;

  // Cuts the block out of every rule; empty rules go, and with dropHeader the DVAL data when none is left.
  void ClearRange(const TXlsCellRange& block, bool dropHeader);
  // The block gets the rule: cut out of other rules, joined to an equal rule when there is one.
  void SetValidation(const TXlsCellRange& block, const TDataValidationInfo& info,
                     IFormulaParsingWorkbook* workbook, int32_t baseRow, int32_t baseCol, bool relative,
                     bool dropHeader);
  // The first rule holding the cell: its info and the range (one-based); false, an empty info and
  // a null range without one.
  bool GetValidationAt(int32_t row, int32_t col, const TFormulaTextOptions& textOptions, bool relative,
                       TDataValidationInfo& info, TXlsCellRange& range) const;

  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                          int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount, int32_t destCol);
  void DeleteRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo, int32_t colCount);
  void MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo, int32_t destCol);

  int32_t GetWindowLeft() const;
  int32_t GetWindowTop() const;
  // VxlErr 5 outside 0..65535.
  void SetWindowLeft(int64_t value);
  void SetWindowTop(int64_t value);
  bool PromptBoxesClosed() const;
  void SetPromptBoxesClosed(bool value);

 private:
  void EnsureDValData();
  std::vector<std::unique_ptr<TDataValidation>> rules_;
};

// DVAL as read: its settings go to the sheet's rules.
class TDValRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDValRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

// DV as read: it becomes a rule of the sheet.
class TDVRecord final : public TRangeRecord {
 public:
  using TRangeRecord::TRangeRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDVRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
