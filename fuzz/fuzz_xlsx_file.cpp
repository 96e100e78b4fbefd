// Fuzzes the .xlsx loader: a whole package (zip, relationships, workbook part, shared strings,
// sheet parts, document properties and the parts kept as read) opened into the workbook container,
// then saved again, so the kept parts' relationships (cycles, shared parts, names the writer needs)
// go through the writer too. Damaged packages must fail with the engine's own error (CleanRefusal.h),
// never crash.
#include <cstddef>
#include <cstdint>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  // A sheet without a default column width measures the default font's digits.
  static const bool initialized = (RegisterFreeTypeGraphicsFactory(), true);
  (void)initialized;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TWorkbook workbook;
  if (!RanOrRefused([&] { LoadXlsxWorkbook(stream, workbook, nullptr); })) return 0;
  RanOrRefused([&] {
    TMemoryStream saved;
    SaveXlsxWorkbook(workbook, saved, true);
  });
  return 0;
}
