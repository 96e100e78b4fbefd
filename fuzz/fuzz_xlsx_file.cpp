// Fuzzes the .xlsx loader: a whole package (zip, relationships, workbook part, shared strings and
// sheet parts) opened into the workbook container. Damaged packages must fail with the engine's
// or the platform's own errors, never crash.
#include <cstddef>
#include <cstdint>

#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TWorkbook workbook;
  try {
    LoadXlsxWorkbook(stream, workbook, nullptr);
  } catch (const EVexiloException&) {
  } catch (const EPlatformError&) {
  }
  return 0;
}
