// Typed cell text from arbitrary bytes through the number-text parser and the error-text lookup,
// with the invariant settings and with settings whose currency string and separators differ.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Core/errors/ErrorCodes.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/NumberText.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TRegionalSettings euro = [] {
    TRegionalSettings s = InitInvariantFormatSettings();
    s.CurrencyString = u"kr.";
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    return s;
  }();
  const std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int32_t mode : {0, 1}) {
    TScopedSystemFormatSettings scoped(euro);
    double value = 0;
    TNumberTextInfo info;
    if (TryParseNumberEx(text, mode, value, info) && std::isnan(value)) __builtin_trap();
  }
  ErrorCodeFromText(text, false);
  if (size >= 4) ErrorCodeText(static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24));
  return 0;
}
