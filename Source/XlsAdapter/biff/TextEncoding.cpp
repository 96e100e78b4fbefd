/*
 * Picks the decoder for stored bytes: UTF-16LE is assembled here, other code pages and named
 * converters go to helpers.
 */
#include "XlsAdapter/biff/TextEncoding.h"

#include "XlsAdapter/records/Biff8Strings.h"

namespace Vexilo {

namespace {

constexpr int32_t kUtf16CodePage = 1200;

std::u16string DecodeUtf16(std::span<const uint8_t> bytes) {
  // An odd last byte is dropped: 5 bytes give 2 code units.
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return text;
}

}  // namespace

std::u16string TTextEncoding::Decode(std::span<const uint8_t> bytes) const {
  if (Name.empty()) return CodePage == kUtf16CodePage ? DecodeUtf16(bytes) : DecodeCodePage(bytes, CodePage);
  std::u16string text;
  if (bytes.empty() || TryDecodeBytes(bytes, Name, text)) return text;
  // Reached when the named conversion fails; CodePage is not consulted, even if set.
  return DecodeCodePage(bytes, 1252);
}

}  // namespace Vexilo
