// A workbook-global record stream of any bytes after a globals BOF read into the globals, each record
// placing itself; what loads is written, its size is what the section reports, and it loads again
// with as many XFs, fonts, defined names and SUPBOOKs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "CleanRefusal.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

using namespace Vexilo;

namespace {

// The stream starts with its BOF, which the globals take from the caller, as in a workbook stream.
void LoadGlobals(TWorkbookGlobals& globals, std::span<const uint8_t> stream) {
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
  if (bof->GetId() != kBOFRecordId) std::abort();
  globals.LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes stream = {0x09, 0x08, 16, 0};
  const TBytes bof = TBOFRecord::CreateGlobals(8)->Data;
  stream.insert(stream.end(), bof.begin(), bof.end());
  stream.insert(stream.end(), data, data + size);
  TWorkbookGlobals globals;
  if (!RanOrRefused([&] {
    LoadGlobals(globals, stream);
  })) return 0;  // damaged records: the load stops with an engine error
  TBytes written;
  if (!RanOrRefused([&] {
    MemOle2 out;
    TSaveData save;
    globals.SaveToStream(out, &save);
    written = out.GetBytes();
    if (int64_t(written.size()) != globals.TotalSize(nullptr, false)) std::abort();
  })) return 0;  // what a binary file cannot hold (too many XFs, format ids)
  // Written, the stream loads again into as many XFs and fonts.
  TWorkbookGlobals again;
  if (!RanOrRefused([&] {
    LoadGlobals(again, written);
  })) std::abort();
  if (again.CellXFs.Count() != globals.CellXFs.Count() || again.Fonts.Count() != globals.Fonts.Count()) std::abort();
  if (again.Names.Count() != globals.Names.Count()) std::abort();
  if (again.References.SupBooks.Count() != globals.References.SupBooks.Count()) std::abort();
  return 0;
}
