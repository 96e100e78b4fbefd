// Any bytes as a Pocket Excel stream: the loader fails only with the engine's errors, and what
// opens saves as a Pocket Excel stream that opens again with as many sheets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream input(TBytes(data, data + size));
  TWorkbook workbook;
  bool loaded = false;
  if (!RanOrRefused([&] { loaded = LoadPxlWorkbook(input, workbook); }) || !loaded) return 0;  // damaged or password protected
  TMemoryStream saved;
  if (!RanOrRefused([&] {
    SavePxlWorkbook(workbook, saved);
  })) return 0;  // no visible sheet
  TWorkbook again;
  if (!RanOrRefused([&] {
    saved.SetPosition(0);
    if (!LoadPxlWorkbook(saved, again)) std::abort();
  })) std::abort();
  if (again.SheetCount() != workbook.SheetCount()) std::abort();
  return 0;
}
