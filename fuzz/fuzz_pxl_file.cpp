// Any bytes as a Pocket Excel stream: the loader fails only with the engine's errors, and what
// opens saves as a Pocket Excel stream that opens again with as many sheets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream input(TBytes(data, data + size));
  TWorkbook workbook;
  try {
    if (!LoadPxlWorkbook(input, workbook)) return 0;
  } catch (const EVexiloException&) {  // damaged or password protected
    return 0;
  }
  TMemoryStream saved;
  try {
    SavePxlWorkbook(workbook, saved);
  } catch (const EVexiloException&) {  // no visible sheet
    return 0;
  }
  TWorkbook again;
  try {
    saved.SetPosition(0);
    if (!LoadPxlWorkbook(saved, again)) std::abort();
  } catch (const EVexiloException&) {
    std::abort();
  }
  if (again.SheetCount() != workbook.SheetCount()) std::abort();
  return 0;
}
