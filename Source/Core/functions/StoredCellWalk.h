#pragma once
// What the folds over references share: one stored cell as they see it, and the walk over the stored
// cells of one row. A row is walked by index (TExcelFile::GetIndexFromColOnSheet and
// GetColFromIndexOnSheet; right to left by ForEachStoredCellInRow beside the workbook interface), so
// the cells that are not stored cost nothing.

#include <algorithm>
#include <cstdint>
#include <string>

#include "Core/cells/SingleFormulaValue.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

struct TCellValue;
class TFormulaValue;

// One cell as the folds see it: a formula cell is its cached result, a date-time its serial. A text
// points into the cell value it was read from, which must outlive it.
struct TVisitedValue {
  TFormulaValueKind Kind = TFormulaValueKind::Empty;
  double Number = 0;
  const std::u16string* Text = nullptr;

  bool IsEmpty() const { return Kind == TFormulaValueKind::Empty; }
  bool IsNumber() const { return Kind == TFormulaValueKind::Number; }
  bool IsText() const { return Kind == TFormulaValueKind::StringValue; }
  bool IsEmptyText() const { return IsText() && Text->empty(); }
  TFormulaValue ToFormulaValue() const;
};

TVisitedValue ClassifyCell(const TCellValue& cell, bool dates1904);

// A callable as the visitor of TExcelFile::ReadStoredCellsInRow.
template <class TVisit>
class TStoredCellVisitor final : public IStoredCellVisitor {
 public:
  explicit TStoredCellVisitor(TVisit& visit) : visit_(visit) {}
  bool VisitStoredCell(int32_t col) override { return visit_(col); }

 private:
  TVisit& visit_;
};

// The same walk left to right, for searches that want the first cell in reading order.
template <class TVisit>
bool ForEachStoredCellInRowLeftToRight(const TExcelFile& book, int32_t sheet, int32_t row, int32_t firstCol,
                                       int32_t lastCol, TVisit&& visit) {
  const int32_t last = book.GetIndexFromColOnSheet(sheet, row, lastCol);
  for (int32_t index = std::max(book.GetIndexFromColOnSheet(sheet, row, firstCol), 1); index <= last; ++index) {
    const int32_t col = book.GetColFromIndexOnSheet(sheet, row, index);
    if (col == 0 || col < firstCol) continue;
    if (col > lastCol) break;
    if (!visit(col)) return false;
  }
  return true;
}

}  // namespace Vexilo
