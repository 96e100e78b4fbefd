/*
 * Builds, resets and compares the cell addresses used while formulas are evaluated.
 */
#include "Core/cells/Address.h"

namespace Vexilo {

TAddress TAddress::Create(IEvaluationWorkbook* workbook, std::u16string sheetName, int32_t sheet, int32_t row, int32_t col) {
  TAddress a;
  a.Workbook = workbook;
  a.SheetName = std::move(sheetName);
  a.Sheet = sheet;
  a.Row = row;
  a.Col = col;
  return a;
}

TAddress TAddress::CreateInFile(IEvaluationWorkbook* workbook, int32_t sheet, int32_t row, int32_t col) {
  // The empty sheet name is what marks the cell as lying in the formula's own workbook.
  return Create(workbook, std::u16string(), sheet, row, col);
}

// Zeroes every field, as the cleared record of the formula engine is.
void TAddress::Clear() {
  Workbook = nullptr;
  SheetName.clear();
  Sheet = 0;
  Row = 0;
  Col = 0;
}

bool TAddress::IsNull() const {
  // One set field is enough to make the address non-null, even a row of 0 without a workbook.
  return Workbook == nullptr && SheetName.empty() && Sheet < 0 && Row < 0 && Col < 0;
}

bool TAddress::Equals(const TAddress& other) const {
  // Workbooks are compared by pointer, so two objects for the same file give different addresses.
  return Workbook == other.Workbook && SheetName == other.SheetName && Sheet == other.Sheet && Row == other.Row &&
         Col == other.Col;
}

}  // namespace Vexilo
