/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, putting U+FFFD where the input
 * is ill-formed. Towards UTF-8, surrogate pairs are joined first and the code point is then
 * encoded in one to four bytes. Towards UTF-16, the output is enlarged up front, filled through a
 * raw pointer and trimmed at the end; FromUtf8 is the same conversion started from an empty
 * string.
 */
#include "Core/base/Utf.h"

#include <cstdint>
#include <cstring>

namespace Vexilo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // increment keeps the low half from being read again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  AppendFromUtf8(out, text);
  return out;
}

void AppendFromUtf8(std::u16string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + text.size();
  const size_t base = out.size();
  out.resize(base + text.size());  // never more units than bytes
  char16_t* w = out.data() + base;
  while (p < end) {
    // Eight ASCII bytes at a time while they last.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      // A set top bit in any of the eight bytes ends the fast path, whatever the byte order; the
      // loop below then decodes from the same position.
      if (word & 0x8080808080808080ull) break;
      for (int k = 0; k < 8; ++k) w[k] = p[k];
      w += 8;
      p += 8;
    }
    if (p >= end) break;
    const uint8_t b0 = *p;
    if (b0 < 0x80) {
      *w++ = b0;
      ++p;
      continue;
    }
    int extra;
    char32_t cp;
    // The smallest code point that needs this length; a lower result is an overlong form, such as
    // C0 80 for zero, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      *w++ = static_cast<char16_t>(kReplacement);
      ++p;
      continue;
    }
    int k = 1;
    // Stops at the end of the text or at the first byte that is no continuation, so k counts the
    // lead byte and the continuations accepted.
    for (; k <= extra && p + k < end && (p[k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    if (k <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *w++ = static_cast<char16_t>(kReplacement);
      // Skips only the bytes that were accepted, so the one that broke the sequence is decoded
      // afresh: E2 82 41 becomes one U+FFFD followed by A.
      p += k;
      continue;
    }
    p += k;
    if (cp < 0x10000) {
      *w++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  // Cuts off the units reserved but not written, since multi-byte sequences yield fewer units than
  // bytes.
  out.resize(static_cast<size_t>(w - out.data()));
}

}  // namespace Vexilo
