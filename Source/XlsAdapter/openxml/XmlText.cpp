/*
 * Turns UTF-16 text into UTF-8 for the space between tags and inside attribute quotes, appending
 * to the caller's string and keeping no state between calls. The text appender copies runs of
 * plain ASCII, deals itself with markup, controls and underscores, and leaves other characters to
 * AppendCodeUnit. The attribute appender treats tabs, line ends and underscores its own way and
 * hands what remains to the text appender a piece at a time. The raw appender goes straight to
 * AppendCodeUnit.
 */
#include "XlsAdapter/openxml/XmlText.h"

#include <cstdint>
#include <cstring>

#include "Core/base/Utf.h"

namespace Vexilo {

namespace {

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Writes the unit as four digits, highest nibble first, so an escape is seven characters long
// whatever the value: 0x0001 gives "_x0001_".
void AppendOfficeEscape(std::string& out, char16_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  out += kHex[(c >> 12) & 0xF];
  out += kHex[(c >> 8) & 0xF];
  out += kHex[(c >> 4) & 0xF];
  out += kHex[c & 0xF];
  out += '_';
}

// Appends one code unit (or a surrogate pair starting at text[i]) as UTF-8; returns the units used.
size_t AppendCodeUnit(std::string& out, std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written as F0 9F 98 80.
      const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
      return 2;
    }
    // A lone surrogate has no UTF-8 form; the reader decodes the escape back to the same unit.
    AppendOfficeEscape(out, c);
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return 1;
}

// Characters below 0x80 that need attention: the markup characters, controls and the underscore.
constexpr bool NeedsCare(char16_t c) {
  return c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'_';
}

}  // namespace

// The length test comes first and covers all seven units, so the indexing after it stays in range
// and a cut-off "_x004" is no escape. The x must be lower case; the digits may be either.
bool StartsOfficeEscape(std::u16string_view text, size_t i) {
  return i + 6 < text.size() && text[i] == u'_' && text[i + 1] == u'x' && IsHexDigit(text[i + 2]) &&
         IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]) && text[i + 6] == u'_';
}

std::u16string EscapeOfficeUnderscores(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  // Only the underscore is replaced: "_x0041_" becomes "_x005F_x0041_", which decodes to an
  // underscore followed by the plain text "x0041_".
  for (size_t i = 0; i < value.size(); ++i) out += StartsOfficeEscape(value, i) ? std::u16string_view(u"_x005F_") : value.substr(i, 1);
  return out;
}

void AppendEscapedXml(std::string& out, std::u16string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Plain ASCII runs go straight through.
    size_t run = i;
    while (run < n && text[run] < 0x80 && !NeedsCare(text[run])) ++run;
    for (size_t k = i; k < run; ++k) out += static_cast<char>(text[k]);
    i = run;
    if (i >= n) break;
    const char16_t c = text[i];
    switch (c) {
      case u'&': out += "&amp;"; ++i; continue;
      case u'<': out += "&lt;"; ++i; continue;
      case u'>': out += "&gt;"; ++i; continue;
      case u'"': out += "&quot;"; ++i; continue;
      case u'\t': out += '\t'; ++i; continue;
      case u'\n': out += '\n'; ++i; continue;
      case u'_':
        out += StartsOfficeEscape(text, i) ? "_x005F_" : "_";
        ++i;
        continue;
      default: break;
    }
    // A carriage return ends up here, because the switch passes only tab and line feed literally;
    // it is written as "_x000D_".
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      AppendOfficeEscape(out, c);
      ++i;
      continue;
    }
    i += AppendCodeUnit(out, text, i);
  }
}

void AppendEscapedAttribute(std::string& out, std::u16string_view value) {
  size_t i = 0;
  const size_t n = value.size();
  while (i < n) {
    // Underscores count as plain in this run, so a value such as "_x0041_" goes out unchanged.
    size_t run = i;
    while (run < n && value[run] < 0x80 && (!NeedsCare(value[run]) || value[run] == u'_')) ++run;
    for (size_t k = i; k < run; ++k) out += static_cast<char>(value[k]);
    i = run;
    if (i >= n) break;
    switch (value[i]) {
      case u'\t': out += "&#9;"; ++i; continue;
      case u'\n': out += "&#10;"; ++i; continue;
      case u'\r': out += "&#13;"; ++i; continue;
      default: break;
    }
    // One character (or surrogate pair) through the text rules.
    const size_t width = i + 1 < n && value[i] >= 0xD800 && value[i] <= 0xDBFF ? 2 : 1;
    // The slice keeps a surrogate pair together; its halves sent separately would each come out as
    // an escape.
    AppendEscapedXml(out, value.substr(i, width));
    i += width;
  }
}

void AppendEscapedUtf8(std::string& out, std::string_view text) {
  AppendEscapedXml(out, FromUtf8(text));
}

void AppendUtf8Raw(std::string& out, std::u16string_view text) {
  size_t i = 0;
  while (i < text.size()) i += AppendCodeUnit(out, text, i);
}

}  // namespace Vexilo
