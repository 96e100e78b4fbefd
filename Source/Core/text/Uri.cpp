/*
 * Decodes percent escapes, builds relative part paths and deletes files. UriUnescape goes through
 * the text once: EscapeAt reads one escape, Utf8Length tells from its byte how many escapes belong
 * together, and only a complete run is decoded as UTF-8. The functions keep no state between
 * calls.
 */
#include "Core/text/Uri.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Core/base/Utf.h"

namespace Vexilo {

namespace {
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The byte of an escape at i, or -1 when there is none.
int EscapeAt(std::u16string_view text, size_t i) {
  // The test of i comes first: the look-ahead in UriUnescape can pass an i beyond the end, where
  // text.size() - i would wrap around.
  if (i >= text.size() || text.size() - i < 3 || text[i] != u'%') return -1;
  const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The length of a UTF-8 sequence by its first byte; 0 for a byte that cannot start one.
size_t Utf8Length(int lead) {
  // 0xC0 and 0xC1 could only begin overlong forms, so two-byte sequences start at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}
}  // namespace

std::u16string UriUnescape(std::u16string_view text) {
  if (text.find(u'%') == std::u16string_view::npos) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const int byte = EscapeAt(text, i);
    if (byte < 0) {
      out += text[i++];
      continue;
    }
    // A run of escapes that forms one UTF-8 character is that character.
    const size_t length = Utf8Length(byte);
    if (length > 0) {
      std::string bytes(1, char(byte));
      for (size_t k = 1; k < length; ++k) {
        const int next = EscapeAt(text, i + 3 * k);
        // A missing escape gives -1, which is below 0x80 and so ends the run too.
        if (next < 0x80 || next > 0xBF) break;
        bytes += char(next);
      }
      const std::u16string decoded = bytes.size() == length ? FromUtf8(bytes) : std::u16string();
      if (!decoded.empty() && decoded.find(u'\uFFFD') == std::u16string::npos) {
        out += decoded;
        i += 3 * length;
        continue;
      }
    }
    // Only this escape is consumed, so what follows is tried afresh: "%E9t" wants three bytes,
    // finds one and gives U+00E9, then "t".
    out += char16_t(byte);
    i += 3;
  }
  return out;
}

std::u16string MakeRelativeUri(std::u16string_view base, std::u16string_view target) {
  size_t afterSlash = 0;
  for (size_t i = 0; i < base.size() && i < target.size() && base[i] == target[i]; ++i) {
    // Only a shared slash moves the cut: "/xl/sheet1.xml" and "/xl/sheet2.xml" agree for 9
    // characters, but afterSlash stays 4.
    if (base[i] == u'/') afterSlash = i + 1;
  }
  std::u16string_view rest = target.substr(afterSlash);
  if (afterSlash == 0 && !rest.empty() && rest[0] == u'/') rest.remove_prefix(1);
  std::u16string result;
  for (size_t i = afterSlash; i < base.size(); ++i) {
    if (base[i] == u'/') result += u"../";
  }
  result += rest;
  return result;
}

bool DeleteFileNamed(std::u16string_view fileName) {
  std::error_code error;
  // A file that does not exist gives false as well, with error left clear.
  return std::filesystem::remove(std::filesystem::path(ToUtf8(fileName)), error) && !error;
}

}  // namespace Vexilo
