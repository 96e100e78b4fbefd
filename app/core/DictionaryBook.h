#pragma once
// The wizard's view of the dictionary workbook: the calls it makes on the engine's older reading
// component. Sheets, rows and columns are numbered from 1; cell accessors address the active sheet.

#include <cstdint>
#include <string>

namespace Tabrovik {

class IDictionaryBook {
 public:
  virtual ~IDictionaryBook() = default;

  virtual void OpenFile(const std::u16string& fileName) = 0;
  virtual int32_t SheetCount() = 0;
  virtual int32_t ActiveSheet() = 0;
  virtual void SetActiveSheet(int32_t sheet) = 0;
  virtual std::u16string ActiveSheetName() = 0;
  virtual int32_t MaxRow() = 0;
  virtual int32_t MaxCol() = 0;
  // The cell's value as text; empty for an empty cell.
  virtual std::u16string CellText(int32_t row, int32_t col) = 0;
  // An edit of the preview grid: the cell holds `text` from now on (in memory only).
  virtual void SetCellText(int32_t row, int32_t col, const std::u16string& text) = 0;
};

}  // namespace Tabrovik
