#pragma once
// The cached values of another workbook's cells, which formulas over that book show while it is
// not open, in the two forms a workbook keeps them: the XCT and CRN records after the book's SUPBOOK
// (a binary file) and the "sheetDataSet" of its external link part (a package). Each form is kept
// as read and written back in its own format; a save in the other format converts it here, and
// formulas read either form here through a workbook over its values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class IEvaluationWorkbook;
class TOpenXmlWriter;
class TSupBookRecord;

// The "sheetDataSet" of a link part from XCT and CRN records: one "sheetData" per sheet of the book
// (its 0-based sheet number), its rows and cells in order. Nothing without a cached cell. A record
// cut short ends what is read of it.
void WriteSheetDataSetOfCache(TOpenXmlWriter& writer, const TMiscRecordList& cache);

// The cached values of another workbook (its SUPBOOK's, in either form) as a workbook that formulas
// read while that book is not open: its sheets are the SUPBOOK's sheets, each cell its cached value,
// and a cell the cache lacks is empty, as the spreadsheet programs read it. Its names are the
// SUPBOOK's EXTERNNAMEs by position, those defined as a cell or an area of the book evaluating over
// the cached cells. It has no formats and no links of its own. nullptr when the SUPBOOK caches no
// sheet.
std::unique_ptr<IEvaluationWorkbook> CachedLinkedBook(const TSupBookRecord& book, bool dates1904);

// Cells of one sheet of the book that a binary file cannot hold: outside its 256 columns and 65,536
// rows, or a text of more than 255 characters.
struct TCachedCellsLeftOut {
  int32_t Sheet = 0;  // 0-based sheet of the book
  int32_t Count = 0;
};

// XCT and CRN records from kept "sheetDataSet" elements, appended to cache; each sheet one XCT with
// its CRNs (one per run of adjacent cells of a row), sheets and rows in ascending order. The cells
// left out are counted per sheet into leftOut. Markup that is no cache (malformed, a value that is
// none of its type) ends what is read of it.
void AppendCacheOfSheetDataSet(const std::vector<std::u16string>& sheetDataSets, TMiscRecordList& cache,
                               std::vector<TCachedCellsLeftOut>& leftOut);

}  // namespace Vexilo
