#pragma once
// The abstract workbook interface of the engine. Sheets, rows and columns are numbered from 1.
// The workbook object implements it; the formula engine reads cells, sheets and linked workbooks
// only through these operations.

#include <cstdint>
#include <string>

namespace Vexilo {

struct TCellValue;
class TCalcState;

class TExcelFile {
 public:
  virtual ~TExcelFile() = default;

  // Sheets.
  virtual int32_t GetSheetCount() const = 0;
  virtual std::u16string GetSheetName(int32_t sheet) const = 0;
  // The 1-based index of the sheet with that name (ignoring case); 0 when there is none, or an
  // engine error when raiseIfMissing is set.
  virtual int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const = 0;
  // The open workbook with that file name in this workbook's workspace, or nullptr.
  virtual TExcelFile* GetLinkedFile(std::u16string_view fileName) const = 0;
  virtual bool GetOptions1904Dates() const = 0;

  // Cells as formulas read them.
  // The value of a cell; a formula cell whose result is not current is calculated first.
  virtual void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value,
                                         uint8_t options, TCalcState& calcState) = 0;
  // The number of rows of the sheet's cell list (the last used row).
  virtual int32_t GetRowCountOnSheet(int32_t sheet) const = 0;
  // The 1-based position of the column among the row's stored cells; the insert position when the
  // column has no cell; 0 for an empty row.
  virtual int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const = 0;
  // The column of the index-th stored cell of the row; 0 when there is none.
  virtual int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const = 0;

  // Appends an entry to the list of formulas the engine could not evaluate, when one is attached.
  virtual void AddUnsupportedFormula(int32_t code, std::u16string_view text) = 0;
};

}  // namespace Vexilo
