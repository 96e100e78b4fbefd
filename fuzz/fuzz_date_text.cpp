// Date texts from arbitrary bytes: the flexible parse under several day-month-year orders and an
// exact parse against patterns taken from the input itself must never raise, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Core/numberformat/DateTimeParser.h"
#include "Core/text/FormatSettings.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string input = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  static const std::vector<TRegionalSettings> settings = [] {
    std::vector<TRegionalSettings> list;
    for (const char16_t* order : {u"M/d/yyyy", u"dd.MM.yyyy", u"yyyy-MM-dd", u"yyyy/dd/MM", u"yyyy"}) {
      TRegionalSettings s = InitInvariantFormatSettings();
      s.ShortDateFormat = order;
      list.push_back(s);
    }
    return list;
  }();
  double value;
  for (const TRegionalSettings& s : settings) {
    for (uint32_t styles : {8u, 15u, 0u, 104u}) TryStrToDateTimeWith(input, s, styles, value);
  }
  // "text|pattern": the part after the first "|" is tried as an exact pattern.
  const size_t bar = input.find(u'|');
  if (bar != std::u16string::npos) {
    const std::vector<std::u16string> patterns = {input.substr(bar + 1), u"dd/MM/yyyy HH:mm:ss.fff zzz"};
    TryStrToDateTimeFormatWith(std::u16string_view(input).substr(0, bar), patterns, settings[0], value, 8);
    TryStrToDateTimeFormatWith(std::u16string_view(input).substr(0, bar), patterns, settings[1], value, 4);
  }
  return 0;
}
