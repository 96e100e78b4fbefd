#pragma once
// Texts escaped to one line, as the results snapshot writes them and the tests that compare texts
// line by line read them: backslash, tab, newline and carriage return as \\, \t, \n, \r, other
// control characters as \u00XX.

#include <cstdio>
#include <string>

#include "Core/base/Utf.h"

namespace Vexilo::Testing {

// A text as one line.
inline std::string EscapeText(const std::u16string& text) {
  std::string out;
  for (const char c : ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04X", unsigned(c));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

inline std::u16string UnescapeText(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[++i];
    if (next == 'u' && i + 4 < line.size()) {
      out += char(std::stoi(line.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
  }
  return FromUtf8(out);
}

}  // namespace Vexilo::Testing
