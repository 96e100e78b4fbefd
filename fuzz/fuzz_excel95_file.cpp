// Any bytes as the "Book" stream of an Excel 95 workbook (the input is put into a compound file):
// the BIFF5 loader with its text and formula conversion fails only with the engine's errors, and
// what opens saves as a BIFF8 workbook that passes the read-back check of a save and opens again
// with as many sheets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream input;
  WriteNewOle2File(input, {{u"Book", false, TBytes(data, data + size)}});
  TWorkbook workbook;
  if (!RanOrRefused([&] {
    input.SetPosition(0);
    LoadXlsWorkbook(input, workbook);
  })) return 0;  // damaged, encrypted, or a BIFF8 stream with faults
  TMemoryStream saved;
  if (!RanOrRefused([&] {
    input.SetPosition(0);
    SaveXlsWorkbook(workbook, input, saved);
  })) return 0;  // what a binary file cannot hold, or no visible sheet
  TWorkbook again;
  if (!RanOrRefused([&] {
    CheckSavedWorkbook(saved, TFileFormats::Xls, u"fuzz");
    saved.SetPosition(0);
    LoadXlsWorkbook(saved, again);
  })) std::abort();
  if (again.SheetCount() != workbook.SheetCount()) std::abort();
  return 0;
}
