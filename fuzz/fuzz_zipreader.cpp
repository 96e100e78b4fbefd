// Fuzzes the zip reader: the directory, every entry's local header and its data, read in pieces and
// with a seek back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CleanRefusal.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/ZippyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vexilo::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  Vexilo::TZippyReader zip;
  bool opened = false;
  if (!Vexilo::RanOrRefused([&] { opened = zip.TryOpen(stream); }) || !opened) return 0;
  std::vector<uint8_t> buffer(4096);
  for (int32_t i = 0; i < zip.Entries().Count() && i < 64; ++i) {
    Vexilo::RanOrRefused([&] {
      auto entry = zip.OpenEntryStream(zip.Entries().GetItem(i));
      int64_t total = 0;
      // Up to 1 MiB of each entry: enough to reach every path without spending the run on one bomb.
      for (int64_t n; total < (1 << 20) && (n = entry->Read(buffer.data(), 1 + (total % 4096))) > 0;) total += n;
      if (total > 0) {
        entry->Seek(total / 2, Vexilo::TSeekOrigin::Begin);
        entry->Read(buffer.data(), 100);
      }
    });
  }
  return 0;
}
