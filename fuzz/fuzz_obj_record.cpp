// An OBJ record's body of any bytes: what reads is written with the size the record reports, and
// the written body reads again into a record that writes the same bytes. A record can be copied,
// and what an embedded object's picture formula says is read from any record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>

#include "CleanRefusal.h"
#include "XlsAdapter/drawing/ObjRecord.h"

using namespace Vexilo;

namespace {

TBytes Write(const TObjRecord& record) {
  TBytes body = record.Body({});
  if (int64_t(body.size()) != record.TotalSizeNoHeaders()) std::abort();
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes written;
  if (!RanOrRefused([&] {
    const TObjRecord record(std::span<const uint8_t>(data, size), nullptr, nullptr);
    written = Write(record);
    if (Write(TObjRecord(record)) != written) std::abort();
    // What other parts ask of any record.
    (void)record.GetObjType(), (void)record.GetCheckState(), (void)record.GetShading3D();
    (void)record.IsSystemDropDown(), (void)record.HasExternRefs(), (void)record.EmbeddedObject();
  })) return 0;  // sub-records past their room: an engine error
  if (!RanOrRefused([&] {
    if (Write(TObjRecord(written, nullptr, nullptr)) != written) std::abort();
  })) std::abort();
  return 0;
}
