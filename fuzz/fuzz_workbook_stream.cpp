// A workbook stream of any bytes loads into globals and sheet sections; what loads is saved, the
// BOUNDSHEETs point at the sheets, and the saved stream loads again into as many sheets and cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "CleanRefusal.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

namespace {

void LoadWorkbookStream(TWorkbook& workbook, std::span<const uint8_t> stream) {
  TRecordStreamLoader loader(stream, false);
  workbook.LoadFromStream(loader);
}

int64_t CellCount(const TWorkbook& workbook) {
  int64_t cells = 0;
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) cells += workbook.Sheets[i]->Cells.CellTotal();
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWorkbook workbook;
  if (!RanOrRefused([&] {
    LoadWorkbookStream(workbook, std::span<const uint8_t>(data, size));
  })) return 0;  // a damaged stream: the load stops with an error
  TBytes written;
  if (!RanOrRefused([&] {
    MemOle2 out;
    TSaveData save;
    workbook.SaveToStream(out, save);
    written = out.GetBytes();
  })) return 0;  // what a binary file cannot hold, or no visible sheet
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
    const uint32_t offset = workbook.Globals().BoundSheets.Record(i).GetStreamOffset();
    if (offset + 2 > written.size() || GetUInt16At(written, offset) != 0x0809) std::abort();
  }
  TWorkbook again;
  if (!RanOrRefused([&] {
    LoadWorkbookStream(again, written);
  })) std::abort();
  if (again.SheetCount() != workbook.SheetCount() || CellCount(again) != CellCount(workbook)) std::abort();
  return 0;
}
