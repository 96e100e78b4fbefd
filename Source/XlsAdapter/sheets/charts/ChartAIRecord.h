#pragma once
// The linked data of a chart (AI): a series' title, values, categories or bubble sizes, or the text
// of a label. It holds nothing, a literal text (in the SERIESTEXT record after it) or a formula over
// worksheet cells. The formula follows inserted, deleted and moved cells, copied sheets and deleted
// names like a cell's. A formula read from a file is written back as it was read while its tokens
// are unchanged; one the formula reader refuses is kept as its bytes.
//
// Layout: link id (byte 0), reference type (byte 1), option word (2), number-format index (4), the
// token length cce (6), the tokens and their extra data (8).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/formula/FormulaBounds.h"
#include "XlsAdapter/sheets/KeptFormula.h"
#include "XlsAdapter/sheets/charts/ChartRecords.h"

namespace Vexilo {

class IFormulaParsingWorkbook;
class IFormulaTextGlobals;
class INameRecordList;
class TExcelFile;
class TFunctionCache;

constexpr int32_t kChartSeriesTextRecordId = 0x100D;

// A SERIESTEXT record holding the text: two zero bytes, the character count (one byte), the option
// byte 1 (16-bit characters) and the characters. XlsErr 15 for 256 characters or more.
std::unique_ptr<TChartBaseRecord> CreateSeriesTextRecord(std::u16string_view text);
// The text of a SERIESTEXT record; what the record's bytes do not hold is left out.
std::u16string GetSeriesText(const TxBaseRecord& record);

class TChartAIRecord final : public TChartBaseRecord {
 public:
  // Reads the fields and the formula from the record's bytes; a formula the reader refuses, or
  // bytes too short for the fields, are kept as read.
  TChartAIRecord(int32_t id, TBytes data, const INameRecordList* names, TFunctionCache* cache);
  TChartAIRecord(const TChartAIRecord& other);  // deep, without children and without bounds
  // A new link (id 0x1051) of the kind, given its definition (SetDefinition).
  static std::unique_ptr<TChartAIRecord> CreateNew(IFormulaParsingWorkbook* workbook, int32_t linkId,
                                                   std::u16string_view definition, const TChartCachePtr& cache);

  // The link's definition: empty, none (reference type 0); a text starting with "=", a formula
  // (type 2) whose plain references are 3-D references to the workbook's active sheet; any other
  // text, a literal in a SERIESTEXT child (type 1). Every SERIESTEXT child it had goes first. A
  // formula the parser refuses raises its error, and the link keeps no formula.
  void SetDefinition(IFormulaParsingWorkbook* workbook, std::u16string_view text, const TChartCachePtr& cache);

  // The definition as text: a literal's text (the last SERIESTEXT record of the list given, nil: the
  // link's own block), a formula's text; empty for none.
  std::u16string GetFormulaText(const IFormulaTextGlobals* globals, const TChartRecordList* list = nullptr) const;
  // The values the link gives for the 1-based sheet: a literal its text (the last SERIESTEXT record
  // of the list given), a formula what its cells hold (EvaluateChartRangeFormula, along the rows
  // first); none otherwise. formats, when given: the number format of each value's cell.
  void GetValues(TExcelFile& workbook, std::vector<TCellValue>& values, std::vector<std::u16string>* formats,
                 const TChartRecordList* list, int32_t sheet) const;

  // 0 title or text, 1 values, 2 categories, 3 bubble sizes.
  int32_t LinkId() const;
  // 0 none, 1 literal text in a SERIESTEXT record, 2 formula.
  int32_t ReferenceType() const;
  int32_t Options() const;
  int32_t NumberFormatIndex() const;
  // The formula's tokens; nil without one, or when it is kept only as bytes.
  const TParsedTokenList* Tokens() const { return formula_.Tokens.get(); }
  // The formula's bounds as last computed; nil before the first update that computed them.
  const TFormulaBounds* Bounds() const { return bounds_.get(); }

  // References in the formula follow the change (rows and columns 0-based); see ReferenceRewriting.h.
  void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset);
  // Skipped when the bounds are known and the change cannot reach the formula.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const IChangedSheetTest* sheets);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, const IChangedSheetTest* sheets);
  void ArrangeCopySheet(ISheetCopyTargets& targets);
  void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books);
  bool HasExternRefs() const;
  void AddContinue(std::unique_ptr<TContinueRecord> record) override;

 protected:
  std::unique_ptr<TChartBaseRecord> CopyRecord(const TSheetInfo* sheetInfo) const override;
  void SaveOwnToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t OwnSize() const override;
  int64_t OwnSizeNoHeaders() const override;

 private:
  // The record is written as its bytes: nothing of it was changed since it was read.
  bool WrittenAsRead() const;
  void SetByte(size_t offset, uint8_t value);
  // The bytes after the fields: cce and the tokens, as read or converted (names: nil when only the
  // size is wanted).
  TBytes FormulaBytes(const INameRecordList* names) const;

  TKeptFormula formula_;
  std::unique_ptr<TFormulaBounds> bounds_;
};

}  // namespace Vexilo
