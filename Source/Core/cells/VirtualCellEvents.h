#pragma once
// The arguments of the three events of virtual mode, in which a workbook is read cell by cell
// without the engine keeping the cells: the start of the reading (which sheet first, or none), each
// cell read (with the sheet to go on with, and a stop mark), and the end of every open.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"

namespace Vexilo {

class TExcelFile;

// One cell as read: 1-based sheet, row and column, its value and its cell format.
struct TVirtualCellValue {
  int32_t Sheet = 0;
  int32_t Row = 0;
  int32_t Col = 0;
  TCellValue Value;
  int32_t XF = 0;

  static TVirtualCellValue Create(int32_t sheet, int32_t row, int32_t col, TCellValue value, int32_t xf) {
    return {sheet, row, col, std::move(value), xf};
  }
};

// The names of every sheet, and the sheet to read first (the first sheet's name at creation). A
// handler that empties NextSheet reads no cells at all.
class TVirtualCellStartReadingEventArgs {
 public:
  explicit TVirtualCellStartReadingEventArgs(const TExcelFile& workbook);
  explicit TVirtualCellStartReadingEventArgs(std::vector<std::u16string> sheetNames);
  std::vector<std::u16string> SheetNames;
  std::u16string NextSheet;
};

// One cell, reused for every cell of a read. NextSheet is the sheet to continue with: the reader
// sets it to the sheet being read at the first cell of each sheet, and to the next sheet's name at
// the last cell of a sheet. A handler that sets Stop leaves the rest of the current sheet and goes
// on with NextSheet (a later sheet); Stop with an empty NextSheet ends the reading.
class TVirtualCellReadEventArgs {
 public:
  TVirtualCellReadEventArgs() = default;
  TVirtualCellReadEventArgs(TVirtualCellValue cell, std::vector<std::u16string> sheetNames, std::u16string sheetName)
      : Cell(std::move(cell)), NextSheet(std::move(sheetName)), SheetNames(std::move(sheetNames)) {}
  static TVirtualCellReadEventArgs CreateEmpty() { return TVirtualCellReadEventArgs(); }

  TVirtualCellValue Cell;
  std::u16string NextSheet;
  std::vector<std::u16string> SheetNames;
  bool Stop = false;

  void SetSheetNames(std::vector<std::u16string> names) { SheetNames = std::move(names); }
  // Takes the next cell and clears Stop; when sheetIndex + 1 is not the previous cell's sheet,
  // NextSheet becomes the name at sheetIndex (0-based; empty beyond the names).
  void SetCell(int32_t sheet, int32_t row, int32_t col, TCellValue value, int32_t xf, int32_t sheetIndex);
  // NextSheet becomes the name at the 0-based index, empty beyond the names.
  void SetSheetName(int32_t sheetIndex);
};

// Fired once at the end of every open.
class TVirtualCellEndReadingEventArgs {};

}  // namespace Vexilo
