// Any bytes read as a data file of the data module: either refused with a message, or every record
// of the datasets comes back with one text per field.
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
  TDataSet first{u"a", {u"Nimi", u"Kood"}, {}};
  TDataSet second{u"b", {u"X"}, {}};
  std::vector<std::u16string> values;
  std::u16string message;
  bool read = false;
  if (!Vexilo::RanOrRefused([&] {
    read = ReadDataXml(xml, u"f", u"Isikud", {u"linn"}, values, message, {u"A", u"B"}, {&first, &second}, u"1");
  })) return 0;  // not XML the reader takes
  if (!read) return message.empty() ? (std::abort(), 0) : 0;
  for (const TDataSet* set : {&first, &second})
    for (const auto& record : set->Records)
      if (record.size() != set->Fields.size()) std::abort();
  return 0;
}
