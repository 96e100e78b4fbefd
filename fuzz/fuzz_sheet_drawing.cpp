// A sheet's drawing of any bytes: MSODRAWING (or HFPicture) records with the OBJ, TXO and CONTINUE
// records between them, and the sub-streams of chart objects, read as chart sections of a worksheet.
// What loads is written, its size is what the drawing reports, and the written records load again
// into a drawing that writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "CleanRefusal.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

// sheet: the worksheet whose drawing is read, which makes the sections of chart objects.
bool LoadSheetDrawing(TDrawing& drawing, TDrawingGroup& group, TSheet& sheet, std::span<const uint8_t> stream, int32_t id) {
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  if (loader.Eof() || loader.Header.Id() != id) return false;
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(false);
  auto* raw = dynamic_cast<TxBaseRecord*>(first.get());
  if (!raw) return false;
  first.release();
  drawing.LoadFromStream(loader, std::unique_ptr<TxBaseRecord>(raw), &group, &sheet);
  return true;
}

TBytes SaveSheetDrawing(const TDrawing& drawing) {
  MemOle2 out;
  drawing.SaveToStream(out, nullptr);
  TBytes written = out.GetBytes();
  if (int64_t(written.size()) != drawing.TotalSize()) std::abort();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t id = data[0] | data[1] << 8;
  if (id != kDrawingRecordId && id != kHeaderImageRecordId) return 0;
  const bool header = id == kHeaderImageRecordId;
  TDrawingGroup group(header ? kHeaderImageRecordId : kDrawingGroupRecordId);
  group.EnsureDwgGroup();
  TWorkbookGlobals globals;
  TWorkSheet sheet(globals);
  TBytes written;
  {
    TDrawing drawing(header);
    bool loaded = false;
    if (!RanOrRefused([&] { loaded = LoadSheetDrawing(drawing, group, sheet, {data, size}, id); }) || !loaded) return 0;  // damaged records: the load stops with an engine error
    if (!RanOrRefused([&] {
      written = SaveSheetDrawing(drawing);
    })) return 0;  // a tree the records cannot hold
  }
  TDrawing again(header);
  if (!RanOrRefused([&] {
    if (!LoadSheetDrawing(again, group, sheet, written, id)) std::abort();
    if (SaveSheetDrawing(again) != written) std::abort();
  })) std::abort();
  return 0;
}
