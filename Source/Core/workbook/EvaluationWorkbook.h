#pragma once
// What evaluating a formula asks of the workbook it belongs to: cell values and plain-cell reads,
// defined names, sheets by index, EXTERNSHEET entries and linked workbooks, the state of the
// recalculation in progress and the calls of user-defined functions. Formula tokens and worksheet
// functions see the workbook only through this (and, for the formula texts they parse, through
// IFormulaParsingWorkbook under it); the workbook interface TExcelFile is one, and test workbooks
// implement it alone. Sheets, rows and columns are 1-based, cell formats (XF) 0-based.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/workbook/FormulaParsingWorkbook.h"

namespace Vexilo {

struct TCellValue;
enum class TFormulaValueKind : int32_t;
class TFormulaValue;
class TCalcState;
struct TCalcStateAndStack;
class TBaseAggregate;
class TParsedTokenList;
class TLookupCache;
struct TUdfEventArgs;
struct TXlsCellRange;
struct TOneCellRef;
struct TVxlFormat;

// What a walk over the stored cells of a row hands each cell to (ReadStoredCellsInRow): its
// 1-based column; false ends the walk. The visitors read no more than the kind and number of a
// number, boolean, error or empty value.
class IStoredCellVisitor {
 public:
  virtual bool VisitStoredCell(int32_t col) = 0;

 protected:
  ~IStoredCellVisitor() = default;
};

class IEvaluationWorkbook : public IFormulaParsingWorkbook {
 public:
  virtual ~IEvaluationWorkbook() = default;

  // Sheets.
  virtual int32_t GetSheetCount() const = 0;
  // The 1-based index of the sheet with that name (ignoring case); -1 when there is none, or
  // VxlErr 9 when raiseIfMissing is set.
  virtual int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const = 0;
  virtual void SetActiveSheet(int32_t /*sheet*/) {}
  // The open workbook with that file name in this workbook's workspace, or nullptr.
  virtual IEvaluationWorkbook* GetLinkedFile(std::u16string_view fileName) const = 0;
  virtual bool GetOptions1904Dates() const = 0;

  // Cells as formulas read them.
  // The value of a cell; a formula cell whose result is not current is calculated first.
  virtual void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value,
                                         uint8_t options, TCalcState& calcState) = 0;
  // A cell as formulas read it without a cell value, when it reads as a number, boolean, error or
  // nothing and no calculation is needed for it: kind and number set, true (an empty cell reads as
  // Empty). False otherwise, and always in this default: GetCellValueRecalculating reads the cell.
  virtual bool ReadPlainCell(int32_t sheet, int32_t row, int32_t col, const TCalcState& calcState,
                             TFormulaValueKind& kind, double& number);
  // Reads the stored cells of a 1-based row between two columns, right to left, each into value as
  // GetCellValueRecalculating reads it, and hands visit its column; answers false when visit stopped
  // the walk. A number, boolean, error or blank cell may be read into the kind and number of value
  // alone, its other fields left as they were. This default finds each cell by its column; a
  // workbook over cell lists reads the row's cells in place, as a sum over a million cells wants.
  virtual bool ReadStoredCellsInRow(int32_t sheet, int32_t row, int32_t firstCol, int32_t lastCol, TCellValue& value,
                                    uint8_t options, TCalcState& calcState, IStoredCellVisitor& visit);
  // The stored value of a cell, not calculated; xf is the cell's format, -1 when there is no cell.
  virtual TCellValue GetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const = 0;
  // The number of rows of the sheet's cell list (the last used row).
  virtual int32_t GetRowCountOnSheet(int32_t sheet) const = 0;
  // The 1-based position of the column among the row's stored cells; the insert position when the
  // column has no cell; 0 for an empty row.
  virtual int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const = 0;
  // The column of the index-th stored cell of the row; 0 when there is none.
  virtual int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const = 0;
  // The row is hidden (range folds that skip hidden rows pass it over).
  virtual bool GetRowHiddenOnSheet(int32_t /*sheet*/, int32_t /*row*/) const { return false; }
  // The sheet's auto filter has criteria set: its hidden rows are the rows the filter hides.
  virtual bool HasAutoFilterCriteriaOnSheet(int32_t /*sheet*/) const { return false; }
  // The what-if data table whose first interior cell is (row, col) on the sheet (all 1-based): its
  // interior and its row and column input cells (empty when it has none or one was deleted); false
  // when no table starts there.
  virtual bool GetDataTable(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col*/, TXlsCellRange& /*range*/,
                            TOneCellRef& /*rowInput*/, TOneCellRef& /*colInput*/) {
    return false;
  }
  // What CELL and INFO tell of a cell: the XF it shows (its own, else its row's, else its
  // column's, else XF 0), that format, and its column's width (1/256 of a character).
  virtual int32_t GetCellFormatOnSheet(int32_t sheet, int32_t row, int32_t col) const = 0;
  virtual TVxlFormat GetFormat(int32_t xf) const = 0;
  virtual int32_t GetColWidthOnSheet(int32_t sheet, int32_t col, bool hiddenAsZero) const = 0;

  // EXTERNSHEET entries and defined names.
  // The sheets of an EXTERNSHEET entry (0-based; negative for a sheet that was deleted) and, for an
  // entry into another workbook, isExternal and that workbook's file name; false when the workbook
  // has no entry with that index.
  virtual bool GetExternSheetInfo(int32_t externSheet, int32_t& firstSheet, std::u16string& fileName,
                                  bool& isExternal, int32_t& lastSheet) const = 0;
  // The 1-based index of the defined name visible with that name in the scope (a 1-based sheet, or
  // 0 for the workbook's own names); -1 when there is none.
  virtual int32_t FindNamedRange(std::u16string_view name, int32_t sheetScope) const = 0;
  // The parsed formula of the defined name with that 1-based index, owned by the workbook (nullptr
  // when it has none). An index outside the names sets missing; a function or macro name gives its
  // text, sets isFunction and no formula.
  virtual TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                                bool& isFunction) = 0;
  // A name through an EXTERNSHEET entry. For an entry of this workbook the same as
  // GetNamedRangeTokens with fileName left empty; for another workbook no formula but the name's
  // text, the file name of that workbook and the name's sheet scope there (-1 when none); for an
  // add-in entry the function's name with isFunction set. A name or entry that does not exist sets
  // missing.
  virtual TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing,
                                                     bool& isFunction, int32_t& sheetScope, std::u16string& nameText,
                                                     std::u16string& fileName) = 0;
  // Evaluates a defined name of this workbook (1-based index) as a formula of the scope sheet and
  // gives its single value; #N/A when the name does not exist or has no formula. Implementations
  // evaluate through EvaluateNameFormula (Core/formula/tokens/NameToken.h), which stops names that refer
  // to themselves across workbooks.
  virtual void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                                  TCalcState& calcState, TBaseAggregate& aggregate) = 0;

  // The recalculation in progress.
  // Iterative calculation of circular references, its maximum number of passes and its maximum
  // change.
  virtual bool GetOptionsIterate() const { return false; }
  virtual int32_t GetOptionsIterateCount() const { return 100; }
  virtual double GetOptionsIterateDelta() const { return 0.001; }
  // Results rounded as the cells show them, by the number format code of the cell's effective
  // format (1-based).
  virtual bool GetOptionsPrecisionAsDisplayed() const { return false; }
  virtual std::u16string GetCellEffectiveFormatCode(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col*/) const {
    return {};
  }
  // What exact VLOOKUPs have read of the workbook's tables during the recalculation pass in
  // progress (not owned; set by the pass through TLookupCacheScope); nullptr outside a pass.
  TLookupCache* GetLookupCache() const { return lookupCache_; }
  void SetLookupCache(TLookupCache* cache) { lookupCache_ = cache; }
  // The calculation in progress, kept while a user-defined function runs. Popping an empty stack
  // is "Index out of bounds"; with an empty stack GetCalcState gives no state and no options.
  virtual void PushCalcState(TCalcState& /*calcState*/, uint8_t /*options*/) {}
  virtual void PopCalcState() {}
  virtual void GetCalcState(TCalcStateAndStack& state) const;

  // Formulas the engine could not evaluate.
  // Appends an entry to the list of formulas the engine could not evaluate, when one is attached.
  virtual void AddUnsupportedFormula(int32_t code, std::u16string_view text) = 0;
  // A list of unsupported formulas is attached.
  virtual bool IsCollectingUnsupportedFormulas() const { return false; }
  // The cell (sheet name, 1-based row and column) whose formula is being calculated, for the
  // entries of that list.
  virtual void SetUnsupportedFormulaCell(std::u16string_view /*sheetName*/, int32_t /*row*/, int32_t /*col*/) {}
  // Damaged parts of a file are skipped and reported instead of failing the whole load.
  virtual bool GetRecoveryMode() const { return false; }
  // The name of the file the workbook was read from, for reports; empty when it has none.
  virtual std::u16string GetActiveFileName() const { return {}; }

  // User-defined functions.
  // A user-defined function of that internal name is registered (add-ins, the workbook, the
  // process); location tells where.
  virtual bool IsUserDefinedFunction(std::u16string_view name, int32_t& location) const = 0;
  // Runs the registered user-defined function of that internal name; #NAME? when there is none.
  virtual void EvaluateUserDefinedFunction(std::u16string_view name, const TUdfEventArgs& args, TFormulaValue& result,
                                           std::vector<TFormulaValue>& arguments);

 private:
  TLookupCache* lookupCache_ = nullptr;
};

// Visits the stored cells of a row (1-based) between two columns, right to left; visit(col) answers
// false to stop the walk, and then so does this.
template <class TVisit>
bool ForEachStoredCellInRow(const IEvaluationWorkbook& book, int32_t sheet, int32_t row, int32_t firstCol,
                            int32_t lastCol, TVisit&& visit) {
  for (int32_t index = book.GetIndexFromColOnSheet(sheet, row, lastCol); index >= 1; --index) {
    const int32_t col = book.GetColFromIndexOnSheet(sheet, row, index);
    if (col == 0 || col > lastCol) continue;
    if (col < firstCol) break;
    if (!visit(col)) return false;
  }
  return true;
}

}  // namespace Vexilo
