#pragma once
// A cell during formula evaluation: workbook (not owned), sheet name (empty for the formula's own
// workbook), sheet, row and column. The cleared state has no workbook and -1 everywhere.

#include <cstdint>
#include <string>

namespace Vexilo {

class IEvaluationWorkbook;

struct TAddress {
  IEvaluationWorkbook* Workbook = nullptr;
  std::u16string SheetName;
  int32_t Sheet = -1;
  int32_t Row = -1;
  int32_t Col = -1;

  static TAddress Create(IEvaluationWorkbook* workbook, std::u16string sheetName, int32_t sheet, int32_t row, int32_t col);
  static TAddress CreateInFile(IEvaluationWorkbook* workbook, int32_t sheet, int32_t row, int32_t col);
  static TAddress Init() { return TAddress(); }

  void Clear();
  // No workbook, no sheet name, and sheet, row and column all negative.
  bool IsNull() const;
  bool IsNotNull() const { return !IsNull(); }
  // All five fields equal; sheet names compared exactly.
  bool Equals(const TAddress& other) const;
  bool NotEquals(const TAddress& other) const { return !Equals(other); }
  bool operator==(const TAddress& other) const { return Equals(other); }
};

}  // namespace Vexilo
