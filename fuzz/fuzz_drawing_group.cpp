// MSODRAWINGGROUP (or HFPicture) records of any bytes read into a drawing group: what loads is
// written, its size is what the group reports, and the written records load again into a tree that
// writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "CleanRefusal.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

// The group of the first record's id reads the stream; false when the stream holds no such group.
bool Load(TDrawingGroup& group, std::span<const uint8_t> stream) {
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  if (loader.Eof() || loader.Header.Id() != group.RecordId()) return false;
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(true);
  group.LoadFromStream(&loader, static_cast<TxBaseRecord&>(*first));
  return true;
}

TBytes Save(const TDrawingGroup& group) {
  MemOle2 out;
  group.SaveToStream(out, nullptr);
  TBytes written = out.GetBytes();
  if (int64_t(written.size()) != group.TotalSize()) std::abort();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t id = data[0] | data[1] << 8;
  if (id != kDrawingGroupRecordId && id != kHeaderImageRecordId) return 0;
  TDrawingGroup group(id);
  bool loaded = false;
  if (!RanOrRefused([&] { loaded = Load(group, {data, size}); }) || !loaded) return 0;  // damaged records: the load stops with an engine error
  TBytes written;
  if (!RanOrRefused([&] {
    written = Save(group);
  })) return 0;  // a tree a record cannot hold
  TDrawingGroup again(id);
  if (!RanOrRefused([&] {
    if (!Load(again, written)) std::abort();
    if (Save(again) != written) std::abort();
  })) std::abort();
  return 0;
}
