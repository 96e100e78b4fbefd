#pragma once
// Helpers over range bounds and address lists shared by the aggregates and the worksheet functions.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Core/cells/Address.h"

namespace Vexilo {

class TFormulaValue;
class TWorkbookInfo;
class TCalcState;
class IEvaluationWorkbook;

// Swaps each pair so that its first value is not greater than its last.
void OrderThreeBoundPairs(int32_t& firstSheet, int32_t& lastSheet, int32_t& firstRow, int32_t& firstCol,
                          int32_t& lastRow, int32_t& lastCol);
inline void NormalizeRangeBounds(int32_t& firstSheet, int32_t& lastSheet, int32_t& firstRow, int32_t& firstCol,
                                 int32_t& lastRow, int32_t& lastCol) {
  OrderThreeBoundPairs(firstSheet, lastSheet, firstRow, firstCol, lastRow, lastCol);
}

// A block of cells over one or more sheets (sheets, rows and columns 1-based), as a reference hands
// it to an aggregate: corners in the order written until Ordered() is asked.
struct TCellBlock {
  int32_t FirstSheet = 0, LastSheet = 0, FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
  // The same block with each first bound not greater than its last.
  TCellBlock Ordered() const {
    TCellBlock block = *this;
    NormalizeRangeBounds(block.FirstSheet, block.LastSheet, block.FirstRow, block.FirstCol, block.LastRow,
                         block.LastCol);
    return block;
  }
  // The number of cells of an ordered block.
  int64_t CellCount() const {
    return int64_t(LastCol - FirstCol + 1) * int64_t(LastRow - FirstRow + 1) * int64_t(LastSheet - FirstSheet + 1);
  }
};
// The block between two corners: sheets, rows and columns from the first corner's to the last one's.
inline TCellBlock BlockBetween(const TAddress& first, const TAddress& last) {
  return {.FirstSheet = first.Sheet,
          .LastSheet = last.Sheet,
          .FirstRow = first.Row,
          .FirstCol = first.Col,
          .LastRow = last.Row,
          .LastCol = last.Col};
}
// A block of cells on one sheet of a workbook (rows and columns 1-based).
struct TSheetRange {
  IEvaluationWorkbook* Workbook = nullptr;
  int32_t Sheet = 0;
  int32_t FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
  // The same range with each first bound not greater than its last.
  TSheetRange Ordered() const {
    return {.Workbook = Workbook, .Sheet = Sheet, .FirstRow = std::min(FirstRow, LastRow),
            .FirstCol = std::min(FirstCol, LastCol), .LastRow = std::max(FirstRow, LastRow),
            .LastCol = std::max(FirstCol, LastCol)};
  }
};
// The range between two corners, on the first corner's workbook and sheet, corners as given.
inline TSheetRange SheetRangeBetween(const TAddress& first, const TAddress& last) {
  return {.Workbook = first.Workbook, .Sheet = first.Sheet, .FirstRow = first.Row, .FirstCol = first.Col,
          .LastRow = last.Row, .LastCol = last.Col};
}
// Lowers the rows of both addresses to the used row count of their sheets (the larger of the two
// when they lie on different sheets or workbooks), so whole-column ranges stop at the last used row.
void ClampRangesToUsedRows(TAddress& first, TAddress& second);
// The number of corner pairs.
inline int32_t AddressPairCount(const std::vector<TAddress>& addresses) { return int32_t(addresses.size() / 2); }
// Some pair's corners differ in workbook or sheet.
bool HasMultiCellRange(const std::vector<TAddress>& addresses);
void ConcatAddressArrays(const std::vector<TAddress>& a, const std::vector<TAddress>& b, std::vector<TAddress>& result);
// FormulaValueDateToSerial with an explicit date system.
void FormulaValueDateToSerialEx(const TFormulaValue& value, bool dates1904, TFormulaValue& result);

// Both corners lie in one workbook (not none) and on one sheet.
bool CornersOnOneSheet(const TAddress& first, const TAddress& last);
// The rows and columns of two corners in ascending order.
void OrderCornerBounds(const TAddress& first, const TAddress& last, int32_t& firstRow, int32_t& firstCol,
                       int32_t& lastRow, int32_t& lastCol);
// The value of one cell (1-based) of the workbook as it is stored (no date conversion), a formula
// calculated first.
void ReadWorkbookCell(IEvaluationWorkbook& workbook, int32_t sheet, int32_t row, int32_t col, TCalcState& calcState,
                      uint8_t options, TFormulaValue& value);

// The value of one cell (1-based) through the workbook, calculating its formula first when needed;
// #REF! without a workbook. With datesAsSerials a date-time cell gives its serial number.
void ReadCellFormulaValue(TWorkbookInfo& info, int32_t sheet, int32_t row, int32_t col, TCalcState& calcState,
                          uint8_t options, bool datesAsSerials, TFormulaValue& result);

}  // namespace Vexilo
