#pragma once
// Cached values of another workbook for the cross-format save benchmarks: a link from the first
// sheet to "Linked.xlsx" whose sheet "Data" caches the given number of cells (numbers and texts by
// turns, ten to a row), made through the engine in the form a file of either format keeps them.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxExternalCache.h"

namespace Vexilo::Bench {

// The link part's markup of the cells, as a package keeps it.
inline std::u16string CachedCellsMarkup(int32_t cells) {
  std::string xml = "<sheetDataSet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<sheetData sheetId=\"0\">";
  for (int32_t i = 0; i < cells; ++i) {
    const int32_t row = i / 10 + 1;
    const std::string ref = std::string(1, char('A' + i % 10)) + std::to_string(row);
    if (i % 10 == 0) xml += (i > 0 ? "</row><row r=\"" : "<row r=\"") + std::to_string(row) + "\">";
    xml += i % 2 == 0 ? "<cell r=\"" + ref + "\"><v>" + std::to_string(i * 1.5) + "</v></cell>"
                      : "<cell r=\"" + ref + "\" t=\"str\"><v>Linked " + std::to_string(i) + "</v></cell>";
  }
  xml += cells > 0 ? "</row></sheetData></sheetDataSet>" : "</sheetData></sheetDataSet>";
  return FromUtf8(xml);
}

// A1 of the first sheet becomes =[Linked.xlsx]Data!A1, and the book's cache holds `cells` cells:
// as XCT and CRN records (what a .xls gives) with asBinaryRecords, else as the link part's markup
// (what a .xlsx gives). A save in the other format converts them.
inline void AddCachedExternalCells(TXlsFile& file, int32_t cells, bool asBinaryRecords) {
  file.SetCellValueOnSheet(1, 1, 1, TCellValue::CreateFormula(TFormula::CreateFromText(u"=[Linked.xlsx]Data!A1")), -1);
  TSupBookRecordList& books = file.Workbook().Globals().References.SupBooks;
  for (int32_t i = 0; i < books.Count(); ++i) {
    TSupBookRecord& book = *books[i];
    if (book.GetFileName() != u"Linked.xlsx") continue;
    book.XlsxCachedValues = {CachedCellsMarkup(cells)};
    if (!asBinaryRecords) return;
    std::vector<TCachedCellsLeftOut> leftOut;
    AppendCacheOfSheetDataSet(book.XlsxCachedValues, book.CachedValues, leftOut);
    book.XlsxCachedValues.clear();
    return;
  }
}

}  // namespace Vexilo::Bench
