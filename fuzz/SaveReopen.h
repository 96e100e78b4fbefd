// What the save-and-reopen fuzz targets share: a workbook opened from any bytes is saved as a binary
// workbook and as a package, then its first sheet is edited and both saves are made again, then its
// first table is edited and both saves are made once more; each save that succeeds (its read-back
// check included, as a save to a file runs it) must open again with the cells the workbook object
// holds (ReopenedCells.h) and every table it holds, with its sheet, name and range, but those the
// save reported it left out, once each; else the target stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "CleanRefusal.h"
#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/workbook/ExcelFile.h"
#include "Core/streams/MemoryStream.h"
#include "OpenedWorkbook.h"
#include "ReopenedCells.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

// The tables of the workbook as TableLine gives them.
inline std::multiset<std::u16string> TablesOfWorkbook(TXlsFile& book) {
  std::multiset<std::u16string> lines;
  for (int32_t s = 0; s < book.Workbook().SheetCount(); ++s) {
    const TSheetTableList& tables = book.Workbook().Sheets[s]->Tables;
    for (int32_t i = 0; i < tables.Count(); ++i) {
      const TXlsCellRange& r = tables[i].Range;
      lines.insert(TableLine(book.GetSheetName(s + 1), tables[i].DisplayName,
                             TExcelRange(r.Top, r.Left, r.Bottom, r.Right).A1Text()));
    }
  }
  return lines;
}

[[noreturn]] inline void FailTables(const char* format, const char* what, const std::u16string& table) {
  std::fprintf(stderr, "fuzz: the %s save %s %s\n", format, what, ToUtf8(table).c_str());
  std::abort();
}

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
  const char* name = format == TFileFormats::Xls ? "binary" : "package";
  std::multiset<std::u16string> expected = TablesOfWorkbook(workbook);
  for (const std::u16string& leftOut : losses.TablesLeftOut) {
    const auto found = expected.find(leftOut);
    if (found == expected.end()) FailTables(name, "reported left out a table the workbook does not hold", leftOut);
    expected.erase(found);
  }
  const std::multiset<std::u16string> reopened = TablesOfWorkbook(again);
  for (const std::u16string& table : expected)
    if (!reopened.contains(table)) FailTables(name, "opens without the table", table);
  if (reopened != expected) FailTables(name, "opens with tables the workbook does not hold", u"");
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

// Edits of the workbook's first table as a user makes them, each left out where the engine refuses
// it: its second column's header translated as the translation wizard sets it (to its first column's
// name, which the column then takes with a suffix), a row inserted after its first data row and a
// column after its first column, its last row and last column deleted, its sheet copied (the copy's
// table takes a new name) and the original sheet deleted (the one left of the table is the renamed
// copy). True when one of them was made.
inline bool EditFirstTable(TXlsFile& workbook) {
  int32_t sheet = 0;
  while (sheet < workbook.Workbook().SheetCount() && workbook.Workbook().Sheets[sheet]->Tables.Count() == 0) ++sheet;
  if (sheet == workbook.Workbook().SheetCount()) return false;
  const TSheetTable& table = workbook.Workbook().Sheets[sheet]->Tables[0];
  // 1-based: the header row, the last row and the columns of the table.
  const int32_t top = table.Range.Top + 1, bottom = table.Range.Bottom + 1;
  const int32_t left = table.Range.Left + 1, right = table.Range.Right + 1;
  const std::u16string firstName = table.Columns.empty() ? u"Tõlge" : table.Columns[0].Name;
  ++sheet;
  bool edited = false;
  const auto edit = [&](auto&& step) {
    edited |= RanOrRefused([&] {
      workbook.SetActiveSheet(sheet);
      step();
    });
  };
  using enum TVxlInsertMode;
  edit([&] { workbook.SetCellValueKeepFormat(top, left + 1, TCellValue::CreateString(firstName)); });
  edit([&] {
    workbook.InsertAndCopyRange(TXlsCellRange::Create(top + 2, 1, top + 2, 1), top + 2, 1, 1, WholeRowsDown,
                                TRangeCopyMode::CopyNone);
  });
  edit([&] {
    workbook.InsertAndCopyRange(TXlsCellRange::Create(1, left + 1, 1, left + 1), 1, left + 1, 1, WholeColsRight,
                                TRangeCopyMode::CopyNone);
  });
  // The row and column inserted moved the last ones.
  edit([&] { workbook.DeleteRange(TXlsCellRange::Create(bottom + 1, 1, bottom + 1, 1), WholeRowsDown); });
  edit([&] { workbook.DeleteRange(TXlsCellRange::Create(1, right + 1, 1, right + 1), WholeColsRight); });
  edit([&] { workbook.InsertAndCopySheets(sheet, sheet + 1, 1); });
  edit([&] { workbook.DeleteSheet(1); });
  return edited;
}

inline int OpenSaveAndReopen(const uint8_t* data, size_t size) {
  TXlsFile workbook;
  if (!OpenFuzzedWorkbook(workbook, data, size)) return 0;
  SaveAndReopen(workbook, TFileFormats::Xls);
  SaveAndReopen(workbook, TFileFormats::Xlsx);
  if (EditFirstSheet(workbook)) {
    SaveAndReopen(workbook, TFileFormats::Xls);
    SaveAndReopen(workbook, TFileFormats::Xlsx);
  }
  if (!EditFirstTable(workbook)) return 0;
  SaveAndReopen(workbook, TFileFormats::Xls);
  SaveAndReopen(workbook, TFileFormats::Xlsx);
  return 0;
}

}  // namespace Vexilo
