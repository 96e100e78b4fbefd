#pragma once
// The cells of a workbook's sheets as formulas read them: values (calculating a formula cell whose
// result is not current), plain cells read without a value, the stored cells of a row and their
// rows, hidden rows and what-if data tables. The workbook object and workbook objects over cell
// lists answer it; so does every workbook a formula evaluates in. Sheets, rows and columns are
// 1-based.

#include <cstdint>

namespace Vexilo {

struct TCellValue;
enum class TFormulaValueKind : int32_t;
class TCalcState;
struct TXlsCellRange;
struct TOneCellRef;

// What a walk over the stored cells of a row hands each cell to (ReadStoredCellsInRow): its
// 1-based column; false ends the walk. The visitors read no more than the kind and number of a
// number, boolean, error or empty value.
class IStoredCellVisitor {
 public:
  virtual bool VisitStoredCell(int32_t col) = 0;

 protected:
  ~IStoredCellVisitor() = default;
};

class IEvaluationCells {
 public:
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
  // The rows (1-based, first to last) of the sheet's auto filter while it has criteria set: its hidden
  // rows there are the rows the filter hides; a row hidden outside them is hidden by hand. False when
  // the sheet's filter has no criteria.
  virtual bool GetAutoFilterCriteriaRows(int32_t /*sheet*/, int32_t& /*firstRow*/, int32_t& /*lastRow*/) const {
    return false;
  }
  // The what-if data table whose first interior cell is (row, col) on the sheet (all 1-based): its
  // interior and its row and column input cells (empty when it has none or one was deleted); false
  // when no table starts there.
  virtual bool GetDataTable(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col*/, TXlsCellRange& /*range*/,
                            TOneCellRef& /*rowInput*/, TOneCellRef& /*colInput*/) {
    return false;
  }

 protected:
  ~IEvaluationCells() = default;
};

// Visits the stored cells of a row (1-based) between two columns, right to left; visit(col) answers
// false to stop the walk, and then so does this.
template <class TVisit>
bool ForEachStoredCellInRow(const IEvaluationCells& cells, int32_t sheet, int32_t row, int32_t firstCol,
                            int32_t lastCol, TVisit&& visit) {
  for (int32_t index = cells.GetIndexFromColOnSheet(sheet, row, lastCol); index >= 1; --index) {
    const int32_t col = cells.GetColFromIndexOnSheet(sheet, row, index);
    if (col == 0 || col > lastCol) continue;
    if (col < firstCol) break;
    if (!visit(col)) return false;
  }
  return true;
}

}  // namespace Vexilo
