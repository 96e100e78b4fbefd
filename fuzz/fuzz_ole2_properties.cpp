// Reads any bytes as a property-set stream, as the summary and as the document-summary set, and
// writes what was read back, which must read again; the user-defined set that follows a
// document-summary set, and the bytes as one set alone, are read and written likewise.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/Ole2Properties.h"

using namespace Vexilo;

namespace {

// A set read alone: written back, it reads again with the same names.
void ReadOneSet(std::span<const uint8_t> bytes) {
  TOle2Properties set;
  if (!RanOrRefused([&] {
    set.LoadSet(bytes);
  })) return;
  for (uint32_t id : set.Ids()) set.ValueText(id);
  TOle2Properties again;
  again.LoadSet(set.SaveSet());
  if (again.Values(0).size() != set.Values(0).size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadOneSet(std::span<const uint8_t>(data, size));
  for (const bool documentSummary : {false, true}) {
    TOle2Properties set;
    if (!RanOrRefused([&] {
      set.Load(std::span<const uint8_t>(data, size), documentSummary);
    })) continue;
    for (uint32_t id : set.Ids()) set.ValueText(id);
    if (const std::vector<uint8_t>* user = set.OtherSet(TOle2Properties::kUserDefinedFormatId)) ReadOneSet(*user);
    TOle2Properties again;
    again.Load(set.Save(documentSummary), documentSummary);
    // Every id but the dictionary, the code page (written as 1200) and those without a value is
    // written with as many values.
    for (uint32_t id : set.Ids()) {
      const auto& values = set.Values(id);
      const bool written = !values.empty() && !(values.size() == 1 && values[0].Kind == TOlePropertyKind::Empty);
      if (id > 1 && written && again.Values(id).size() != values.size()) std::abort();
    }
  }
  return 0;
}
