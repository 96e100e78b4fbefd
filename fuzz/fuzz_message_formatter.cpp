// Message patterns and number formats from arbitrary bytes: the formatter must never fail or read
// outside the pattern, whatever braces, digits and formats it meets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Core/text/FloatText.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string pattern = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const double number = size > 0 ? data[0] * 1234.5678 - 50000 : 0.5;
  const TFormatArg args[] = {static_cast<int32_t>(size) - 3, number, u"text", true, int64_t{-9000000000},
                             uint32_t{0xFFFFFFFFu}, u'{'};
  FormatWithArgs(pattern, TFormatArgs(args));
  FormatWithArgsInvariant(pattern, TFormatArgs(args).first(size % 8));
  FloatToTextWithFormat(number, pattern, u',', u' ');
  return 0;
}
