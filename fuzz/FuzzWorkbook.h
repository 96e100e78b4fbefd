// The workbook the fuzz targets of sheet parts read into: made once per process with its default
// records, and with the font measuring that column widths of the default font need.
#pragma once

#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

inline TWorkbook& FuzzWorkbook() {
  static TWorkbook* workbook = [] {
    RegisterFreeTypeGraphicsFactory();
    auto* book = new TWorkbook();
    book->Globals().EnsureDefaultRecords();
    return book;
  }();
  return *workbook;
}

}  // namespace Vexilo
