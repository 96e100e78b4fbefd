#pragma once
// The formats and widths cells show, as CELL and INFO tell them of a cell and as results rounded as
// displayed read them. Sheets, rows and columns are 1-based, cell formats (XF) 0-based.

#include <cstdint>
#include <string>

namespace Vexilo {

struct TVxlFormat;

class IEvaluationCellFormats {
 public:
  // The XF a cell shows (its own, else its row's, else its column's, else XF 0).
  virtual int32_t GetCellFormatOnSheet(int32_t sheet, int32_t row, int32_t col) const = 0;
  virtual TVxlFormat GetFormat(int32_t xf) const = 0;
  // The column's width (1/256 of a character).
  virtual int32_t GetColWidthOnSheet(int32_t sheet, int32_t col, bool hiddenAsZero) const = 0;
  // The number format code of the cell's effective format, by which a result is rounded as
  // displayed.
  virtual std::u16string GetCellEffectiveFormatCode(int32_t /*sheet*/, int32_t /*row*/, int32_t /*col*/) const {
    return {};
  }
  // The code of a number format id as the workbook shows it: the file's own text, or the built-in
  // text of an id the file does not spell out; empty when the workbook has no such format.
  virtual std::u16string GetNumberFormatText(int32_t /*formatId*/) const { return {}; }

 protected:
  ~IEvaluationCellFormats() = default;
};

}  // namespace Vexilo
