#pragma once
// The cell reads of formula evaluation (IEvaluationCells) answered from the sheets' cell lists: the
// part every workbook over cell lists shares. It is built over the workbook interface TExcelFile
// for the workbook object (TCellListExcelFile) and over IEvaluationWorkbook alone for workbooks that
// only evaluate formulas (the record and sheet tests' workbooks). A formula cell read while formulas
// are calculated is calculated first (TCellList::GetValueRecalculating).

#include <cstdint>

#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

class TCellList;

template <class TWorkbook>
class TCellListWorkbook : public TWorkbook {
 public:
  // The cells of the 1-based sheet; nullptr for a sheet without cells or outside the workbook.
  virtual TCellList* GetSheetCells(int32_t sheet) const = 0;

  void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value, uint8_t options,
                                 TCalcState& calcState) override;
  bool ReadPlainCell(int32_t sheet, int32_t row, int32_t col, const TCalcState& calcState, TFormulaValueKind& kind,
                     double& number) override;
  bool ReadStoredCellsInRow(int32_t sheet, int32_t row, int32_t firstCol, int32_t lastCol, TCellValue& value,
                            uint8_t options, TCalcState& calcState, IStoredCellVisitor& visit) override;
  int32_t GetRowCountOnSheet(int32_t sheet) const override;
  int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const override;
  int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const override;
  bool GetRowHiddenOnSheet(int32_t sheet, int32_t row) const override;
  bool GetDataTable(int32_t sheet, int32_t row, int32_t col, TXlsCellRange& range, TOneCellRef& rowInput,
                    TOneCellRef& colInput) override;

  // Recalculates every formula of every sheet; results read from a file are kept unless
  // forgetLoadedResults (the workbook object's recalculation asks for it).
  void RecalcAll(bool forgetLoadedResults = false);
};

extern template class TCellListWorkbook<IEvaluationWorkbook>;
extern template class TCellListWorkbook<TExcelFile>;
using TCellListExcelFile = TCellListWorkbook<TExcelFile>;

}  // namespace Vexilo
