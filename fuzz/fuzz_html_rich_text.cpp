// HTML fragments from arbitrary bytes: parsing must never fail, the runs it builds must lie inside
// the text with sizes a font can hold, and writing the result back as HTML (tags and CSS) and
// reading it again must work too. The same bytes also go through the header colour-code reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Core/cells/HtmlRichText.h"
#include "Core/cells/RichString.h"
#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string html = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  TVxlFormat base;
  base.InitDefault();
  const bool twips = size > 0 && (data[0] & 1) != 0;
  const TRichString rich = TRichString::FromHtmlEx(html, base, twips, nullptr);
  for (const TRTFRun& run : rich.GetRuns()) {
    if (run.FirstChar < 0 || run.FirstChar >= rich.Length()) std::abort();
    if (run.Font.Size20 < 20 || run.Font.Size20 > 409 * 20) std::abort();
  }
  for (bool css : {false, true}) {
    const std::u16string written = rich.ToHtml(nullptr, base, css, THtmlVersion::XHtml);
    TRichString::FromHtml(written, base, nullptr);
  }
  HtmlEncodeEx(html, THtmlVersion::Html4, size % 4);
  for (int32_t position = 0; position < int32_t(html.size());) {
    const int32_t before = position;
    ReadHexColorAt(html, position);
    if (position <= before) std::abort();
  }
  return 0;
}
