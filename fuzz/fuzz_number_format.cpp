// Format codes from arbitrary bytes: compiling and rendering a code must never raise, crash or hang,
// for numbers, date-times and texts in both date systems.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Core/text/FormatSettings.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first eight bytes, when there are enough, are the value; the rest is the code.
  double value = 1234.5678;
  if (size >= 8) {
    std::memcpy(&value, data, 8);
    data += 8;
    size -= 8;
  }
  const std::u16string code = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  static const TRegionalSettings settings = InitInvariantFormatSettings();
  TNumberFormatWorkbook workbook;
  workbook.Palette.assign(56, 0xFF123456u);
  for (bool dates1904 : {false, true}) {
    workbook.Dates1904 = dates1904;
    for (double x : {value, -value, 0.0, 44190.75, -1.5, 1e300}) {
      TVxlNumberFormat::FormatNumber(x, code, &workbook, &settings);
      TVxlNumberFormat::FormatDateTime(x, code, &workbook, &settings);
    }
  }
  TVxlNumberFormat::FormatText(u"text", code, &workbook, &settings);
  TVxlNumberFormat::IsDateTimeFormat(code);
  return 0;
}
