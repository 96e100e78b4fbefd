// Any bytes opened through the workbook object with format detection, then walked as the viewer
// walks a workbook (stored cells, display texts, values with formula texts, row heights, column
// widths), changed and saved as a binary workbook that must open again with as many sheets and the
// changed cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/streams/MemoryStream.h"
#include "OpenedWorkbook.h"
#include "XlsAdapter/facade/XlsFile.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TXlsFile workbook;
  if (!OpenFuzzedWorkbook(workbook, data, size)) return 0;
  // Every engine error from here to the save is a refusal of what the workbook cannot do (a cell
  // set on a chart sheet, a sheet a binary file cannot hold, no visible sheet); only a crash, a
  // broken walk or a saved file that does not open again is a fault.
  TMemoryStream saved;
  const bool saveRan = RanOrRefused([&] {
    for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
      workbook.SetActiveSheet(sheet);
      for (int32_t row = 1; row <= workbook.GetRowCount(); ++row) {
        workbook.GetRowHeight(row);
        for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index) {
          const int32_t col = workbook.GetColFromIndex(row, index);
          if (workbook.GetIndexFromCol(row, col) != index) std::abort();
          workbook.GetCellDisplayText(row, col);
          int32_t xf = -1;
          workbook.GetCellValue(row, col, xf);  // a formula's text too, damaged tokens included
          workbook.GetColWidth(col);
        }
      }
    }
    workbook.SetActiveSheet(1);
    workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(42));
    workbook.SaveStream(saved, TFileFormats::Xls);
  });
  if (!saveRan) return 0;
  TXlsFile again;
  try {
    saved.SetPosition(0);
    again.OpenStream(saved, TFileFormats::Xls);
  } catch (const EVexiloException&) {
    std::abort();
  }
  if (again.GetSheetCount() != workbook.GetSheetCount()) std::abort();
  // The cell set before the save reads back as the workbook holds it (a table's header cell holds the column's
  // name, the text "42").
  int32_t xf = -1;
  if (again.GetCellValueOnSheet(1, 1, 1, xf) != workbook.GetCellValueOnSheet(1, 1, 1, xf)) std::abort();
  return 0;
}
