// Fuzzes one worksheet part alone: rows, cells of every type, shared and array formulas and the
// sheet's other children read into a new sheet of an empty workbook, with the font measuring a
// program has (a default row height that is not given is measured from the default font).
#include <cstddef>
#include <cstdint>

#include "CleanRefusal.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  static const bool measuring = (RegisterFreeTypeGraphicsFactory(), true);
  (void)measuring;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TWorkbook workbook;
  RanOrRefused([&] {
    LoadXlsxSheetPart(stream, workbook, nullptr);
  });
  return 0;
}
