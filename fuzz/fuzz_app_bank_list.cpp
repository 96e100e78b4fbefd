// Any bytes read as the bank list: refused by the XML reader, or banks that all have a code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "core/DataFiles.h"

using namespace Tabrovik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  Vexilo::RanOrRefused([&] {
    for (const TBank& bank : ReadBanks(xml))
      if (bank.Kood2.empty() || !bank.Veebileht.empty()) std::abort();
  });  // not XML the reader takes
  return 0;
}
