// What the save-and-reopen fuzz targets share: a workbook opened from any bytes is saved as a binary
// workbook and as a package, then edited and saved in both again; each save that succeeds (its
// read-back check included, as a save to a file runs it) must open again with the cells the
// workbook object holds (ReopenedCells.h) and every table it holds but those the save reported it
// left out, or the target stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "OpenedWorkbook.h"
#include "ReopenedCells.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

inline void SaveAndReopen(TXlsFile& workbook, TFileFormats format) {
  TMemoryStream saved;
  TReportedLosses losses;
  // A save refused with the engine's error: what the format cannot hold.
  if (!RanOrRefused([&] {
        workbook.SaveStream(saved, format);
        losses = LossesOfLastSave(workbook);
        CheckSavedWorkbook(saved, format, u"fuzz");
      }))
    return;
  TXlsFile again;
  try {
    saved.SetPosition(0);
    again.OpenStream(saved, format);
  } catch (...) {
    std::abort();  // a save that reported success does not open
  }
  CompareReopenedCells(workbook, again, format, losses);
  // Every table of the workbook is in the file, but those the save reported it left out.
  const auto tables = [](TXlsFile& book) {
    int32_t count = 0;
    for (int32_t s = 0; s < book.Workbook().SheetCount(); ++s) count += book.Workbook().Sheets[s]->Tables.Count();
    return count;
  };
  if (tables(again) + losses.TablesLeftOut != tables(workbook)) std::abort();
}

// Edits of the first sheet as a user makes them, each left out where the engine refuses it (a chart sheet, a block
// that would split an array formula or a data table): a space typed before the text of B1 (a table's header renames
// its column), a copy of row 2 inserted at row 10 (made from B2: the whole row is copied), an empty row inserted at
// row 4, a copy of column B inserted at column C. True when one of them was made.
inline bool EditFirstSheet(TXlsFile& workbook) {
  bool edited = false;
  const auto edit = [&](auto&& step) { edited |= RanOrRefused(step); };
  edit([&] {
    workbook.SetActiveSheet(1);
    int32_t xf = -1;
    const TCellValue header = workbook.GetCellValue(1, 2, xf);
    if (header.IsString()) workbook.SetCellValueKeepFormat(1, 2, TCellValue::CreateString(u" " + header.Text.Value));
  });
  edit([&] {
    workbook.InsertAndCopyRange(TXlsCellRange::Create(2, 2, 2, 2), 10, 1, 1, TVxlInsertMode::WholeRowsDown,
                                TRangeCopyMode::CopyAll);
  });
  edit([&] {
    workbook.InsertAndCopyRange(TXlsCellRange::Create(4, 1, 4, 1), 4, 1, 1, TVxlInsertMode::WholeRowsDown,
                                TRangeCopyMode::CopyNone);
  });
  edit([&] {
    workbook.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1, 2), 1, 3, 1, TVxlInsertMode::WholeColsRight,
                                TRangeCopyMode::CopyAll);
  });
  return edited;
}

inline int OpenSaveAndReopen(const uint8_t* data, size_t size) {
  TXlsFile workbook;
  if (!OpenFuzzedWorkbook(workbook, data, size)) return 0;
  SaveAndReopen(workbook, TFileFormats::Xls);
  SaveAndReopen(workbook, TFileFormats::Xlsx);
  if (!EditFirstSheet(workbook)) return 0;
  SaveAndReopen(workbook, TFileFormats::Xls);
  SaveAndReopen(workbook, TFileFormats::Xlsx);
  return 0;
}

}  // namespace Vexilo
