// Reads any bytes as a BIFF8 record stream: as raw records, which must write back byte for byte up to
// the point where the stream turned out damaged, and as typed records.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

void ReadAll(std::span<const uint8_t> bytes, bool raw) {
  TRecordStreamLoader loader(bytes, raw);
  TMiscRecordList records;
  int64_t consumed = 0;
  RanOrRefused([&] {
    loader.ReadHeader();
    while (!loader.Eof()) {
      records.Add(loader.LoadRecord(true));
      // The loader has read the next header already.
      consumed = loader.Eof() ? loader.StreamPosition() : loader.StreamPosition() - 4;
    }
  });
  if (!raw) return;
  MemOle2 out;
  records.SaveToStream(out, nullptr, 0);
  const std::vector<uint8_t> written = out.GetBytes();
  if (int64_t(written.size()) != consumed || !std::equal(written.begin(), written.end(), bytes.begin())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  ReadAll(bytes, true);
  ReadAll(bytes, false);
  return 0;
}
