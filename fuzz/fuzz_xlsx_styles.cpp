// Fuzzes the styles reader: a styles part read alone into fresh workbook globals, then every cell
// XF turned into a cell format through the tables it indexes. Damaged input may raise the engine's
// errors, never crash.
#include <cstddef>
#include <cstdint>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/styles/XlsxStylesLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  RanOrRefused([&] {
    std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream);
    reader->NextTag();
    TWorkbookGlobals globals;
    ReadStylesPart(*reader, globals);
    globals.EnsureDefaultRecords();  // as the package's load does after its styles
    for (int32_t i = 0; i < globals.CellXFs.Count(); ++i) (void)globals.GetCellFormat(i);
  });
  return 0;
}
