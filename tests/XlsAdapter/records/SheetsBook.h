/*
 * Stands in for a full workbook when formulas are evaluated, holding everything in memory. The
 * iteration, precision, collecting and format answers come from public fields, so a test changes
 * what the engine sees by assigning them. Callers number sheets from 1, while the vector behind
 * them starts at 0. Cell lists are built on one shared string table, and the two report vectors
 * gather what the engine passes back. Lookups of names, linked files, extern sheets and user
 * functions have a fixed answer meaning that nothing was found.
 */
#pragma once
// A workbook of plain cell lists for formula tests: sheets "Sheet1", "Sheet2", ..., cells read and
// calculated through the real cell storage, no names, no external references.

#include <memory>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/text/StringUtils.h"
#include "FormulaOnlyWorkbook.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/CellListExcelFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo::Testing {

class TSheetsBook : public TFormulaOnlyWorkbook<TCellListWorkbook<IEvaluationWorkbook>> {
 public:
  explicit TSheetsBook(int32_t sheetCount) {
    for (int32_t i = 0; i < sheetCount; ++i) Sheets.push_back(std::make_unique<TCellList>(SST));
  }

  // Declared before Sheets because each cell list is built on it: members are destroyed in reverse
  // order, so the lists go first and the table outlives them.
  TSST SST;
  std::vector<std::unique_ptr<TCellList>> Sheets;
  bool Iterate = false;
  int32_t IterateCount = 100;
  double IterateDelta = 0.001;
  bool Collecting = false;
  bool PrecisionAsDisplayed = false;
  // One code answers for every cell of every sheet; the position asked for is ignored.
  std::u16string FormatCode;
  std::vector<int32_t> Unsupported;
  std::vector<std::u16string> ReportedCells;

  // The sheet number must be between 1 and the sheet count; nothing checks it here, whereas
  // GetSheetCells answers null outside that range.
  TCellList& Cells(int32_t sheet = 1) { return *Sheets[size_t(sheet - 1)]; }
  // A formula (tokens from the caller) in the 0-based cell; it starts uncalculated.
  TFormulaRecord& SetFormula(int32_t sheet, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens) {
    auto record = std::make_unique<TFormulaRecord>(row, col, std::move(tokens));
    record->ClearCalculated();
    // Taken before the move below empties the unique_ptr; the record itself stays at the same heap
    // address.
    TFormulaRecord& placed = *record;
    Cells(sheet).SetCellRecord(row, col, std::move(record));
    return placed;
  }
  TSingleFormulaValue ResultAt(int32_t sheet, int32_t row, int32_t col) {
    return Cells(sheet).GetValue(row, col).Result;
  }

  TCellList* GetSheetCells(int32_t sheet) const override {
    return sheet >= 1 && sheet <= int32_t(Sheets.size()) ? Sheets[size_t(sheet - 1)].get() : nullptr;
  }
  int32_t GetSheetCount() const override { return int32_t(Sheets.size()); }
  std::u16string GetSheetName(int32_t sheet) const override { return u"Sheet" + IntToString(sheet); }
  int32_t FindSheetIndex(std::u16string_view name, bool) const override {
    for (int32_t i = 1; i <= GetSheetCount(); ++i)
      if (StrEquals(GetSheetName(i), name, 3)) return i;
    // Sheets count from 1, so 0 can mean that no name matched.
    return 0;
  }
  IEvaluationWorkbook* GetLinkedFile(std::u16string_view) const override { return nullptr; }
  bool GetOptions1904Dates() const override { return false; }
  // Codes are appended in the order reported, duplicates included, whether or not Collecting is
  // set.
  void AddUnsupportedFormula(int32_t code, std::u16string_view) override { Unsupported.push_back(code); }
  bool IsCollectingUnsupportedFormulas() const override { return Collecting; }
  void SetUnsupportedFormulaCell(std::u16string_view sheetName, int32_t row, int32_t col) override {
    // Row and column are written as received, so row 0, column 2 of Sheet1 gives "Sheet1!0,2".
    ReportedCells.push_back(std::u16string(sheetName) + u"!" + IntToString(row) + u"," + IntToString(col));
  }
  bool GetOptionsIterate() const override { return Iterate; }
  int32_t GetOptionsIterateCount() const override { return IterateCount; }
  double GetOptionsIterateDelta() const override { return IterateDelta; }
  bool GetOptionsPrecisionAsDisplayed() const override { return PrecisionAsDisplayed; }
  std::u16string GetCellEffectiveFormatCode(int32_t, int32_t, int32_t) const override { return FormatCode; }
  bool GetExternSheetInfo(int32_t, int32_t&, std::u16string&, bool&, int32_t&) const override { return false; }
  int32_t FindNamedRange(std::u16string_view, int32_t) const override { return -1; }
  TParsedTokenList* GetNamedRangeTokens(int32_t, std::u16string&, bool& missing, bool&) override {
    // The flag and the null result both report the absence; the other output arguments keep the
    // caller's values.
    missing = true;
    return nullptr;
  }
  TParsedTokenList* GetNamedRangeTokensByRef(int32_t, int32_t, bool& missing, bool&, int32_t&, std::u16string&,
                                             std::u16string&) override {
    missing = true;
    return nullptr;
  }
  void EvaluateNamedRange(int32_t, int32_t, TCellValue& value, uint8_t, TCalcState&, TBaseAggregate&) override {
    value = TCellValue::CreateError(kErrorNA);
  }
  bool IsUserDefinedFunction(std::u16string_view, int32_t&) const override { return false; }
};

}  // namespace Vexilo::Testing
