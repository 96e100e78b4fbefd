#pragma once
// Conditional formats: a CONDFMT block (the cells it covers, their bounding range, an option word)
// followed by its CF rules in priority order. A rule compares the cell's value with one or two
// formulas, or tests one formula, and says which parts of the cell's format it changes. A rule read
// from a file writes its format bytes back as read; a block with more than 513 ranges is written as
// several blocks that repeat the rules.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/cells/ConditionalFormatDef.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/records/RangeEntry.h"
#include "XlsAdapter/records/RangeRecord.h"
#include "XlsAdapter/sheets/KeptFormula.h"

namespace Vexilo {

class IColorContext;
class IEvaluationWorkbook;
struct TVxlFormat;

constexpr int32_t kCondFmtRecordId = 0x01B0;
constexpr int32_t kCFRecordId = 0x01B1;

// The flags and blocks of a differential format as binary records hold it (a rule's format, a filter's
// colour): what the definition changes, its colours as the nearest of the workbook's palette (the
// default palette without a workbook).
TBytes BuildFormat(const TConditionalFormatDefStandard& def, IColorContext* workbook);
// Reads the flags and blocks at the start of `bytes` into `def` (the font, border and pattern; the
// number format, alignment and protection are passed over). The count of bytes they take, 0 when
// the blocks the flags name run past the bytes.
size_t ReadFormatBlocks(std::span<const uint8_t> bytes, TConditionalFormatDefStandard& def);
// The number format the flags and blocks at the start of `bytes` set: a built-in one by its id (text
// empty), or the file's own by its text (id -1); false when they set none or its block runs past the
// bytes.
bool ReadFormatNumber(std::span<const uint8_t> bytes, int32_t& id, std::u16string& text);
// Whether the flags at the start of `bytes` set an alignment or a protection, which neither reader
// above reads.
bool FormatSetsLayout(std::span<const uint8_t> bytes);

class TCFRecord final : public TBaseRecord {
 public:
  explicit TCFRecord(int32_t id = kCFRecordId);
  // A CF body: condition type, operator, formula sizes, format blocks, formulas.
  TCFRecord(int32_t id, const TBytes& body);
  TCFRecord(const TCFRecord& other);  // deep

  int32_t Id;
  bool FormulaCondition = false;  // the first formula decides; else the cell value is compared
  int32_t Operator = 0;           // 1 between, 2 not between, 3 =, 4 <>, 5 >, 6 <, 7 >=, 8 <=
  TKeptFormula FirstFormula, SecondFormula;
  std::unique_ptr<TConditionalFormatDefStandard> Format;
  TBytes KeptFormat;  // the format flags and blocks as read

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCFRecord>(*this); }
  int32_t GetId() const override { return Id; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  // The record of the rule of a block whose first range is range (what a report of it names).
  void SaveRule(IDataStream& stream, TSaveData* saveData, std::u16string_view range) const;
  int64_t TotalSize() const override { return 4 + TotalSizeNoHeaders(); }
  int64_t TotalSizeNoHeaders() const override;

  // Whether the rule holds for the 0-based cell of the 1-based sheet; evaluation errors do not hold.
  bool Evaluate(IEvaluationWorkbook* workbook, int32_t sheet, int32_t row, int32_t col) const;
  // Changes the parts of the format the rule defines.
  void ApplyFormat(TVxlFormat& format) const;

 private:
  // report: the body goes to a file (replaced tokens are reported, naming the range).
  TBytes Body(bool report = false, std::u16string_view range = {}) const;
};

class TCondFmt final : public TRangeEntry {
 public:
  static constexpr int32_t RangesPerRecord = 513;

  TCondFmt();

  uint16_t Options = 0;
  TExcelRange Bounds;
  std::vector<std::unique_ptr<TCFRecord>> Rules;

  void Clear();
  // The smallest first and largest last row and column of the ranges.
  void RecalcBounds();
  // The ranges as A1 text separated by spaces ("A1:B4 D2"), as reports name a block's cells.
  std::u16string RangesA1() const;
  // Reads the block and the CF records of its rules that follow it. A block that cannot be read (a
  // body short of its ranges, fewer CF records than it names) is no block: the CF records after it
  // are read and dropped, what was wrong is returned (empty when the block was read), and cells
  // gets the cells it names as A1 ranges, as far as they could be read: its ranges, else its
  // bounding range, else nothing.
  std::u16string LoadFromStream(TBaseRecordLoader& loader, const TxBaseRecord& record, std::u16string& cells);

  std::unique_ptr<TRangeEntry> Clone() const override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange) const override;
  int64_t TotalSize() const override;
  int64_t TotalRangeSize(const TXlsCellRange& cellRange) const override;
  // The ranges move, the rules' formulas follow as formulas of the block's top-left cell.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                          int32_t colCount) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo,
                        int32_t destCol) override;
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                          int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                          int32_t destCol) override;

  bool Contains(int32_t row, int32_t col) const;
  // The first rule that holds changes the format; true when one did.
  bool ApplyFirstMatch(TVxlFormat& format, IEvaluationWorkbook* workbook, int32_t row, int32_t col,
                       int32_t sheet) const;
  // The change over both formulas of every rule, then the bounds again.
  void ChangeFormulas(const std::function<void(TParsedTokenList&)>& change);

 private:
  void WriteRecords(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* cellRange) const;
  int64_t Size(const TXlsCellRange* cellRange) const;
};

// CONDFMT as read: it becomes a block of the sheet and takes the CF records after it.
class TCondFmtRecord final : public TRangeRecord {
 public:
  using TRangeRecord::TRangeRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCondFmtRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
