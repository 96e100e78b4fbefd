#pragma once
// The built-in empty workbooks that new workbooks and new sheets start from, one per file version
// (0 Excel 97-2003, 1 Excel 2007, 2 Excel 2010, 3 Excel 2013). They are made in the build by
// tools/make_empty_workbooks.cpp and compiled into the program.

#include <cstdint>
#include <memory>
#include <vector>

namespace Vexilo {

class TMemoryStream;
class TSheet;
class TWorkbookGlobals;

// A new stream, at position 0, holding the whole compound file of the version's empty workbook;
// any version other than 1, 2 or 3 gives the Excel 97-2003 one.
std::unique_ptr<TMemoryStream> GetEmptyWorkbookStream(int32_t version);
// The record stream of that file ("Workbook").
std::vector<uint8_t> GetEmptyWorkbookRecords(int32_t version);

// A new worksheet of the workbook loaded from the empty workbook's sheet: the template's globals
// are skipped, so the sheet refers to this workbook's formats and strings. Not selected.
std::unique_ptr<TSheet> CreateWorksheetFromEmptyWorkbook(TWorkbookGlobals& globals, int32_t version);

}  // namespace Vexilo
