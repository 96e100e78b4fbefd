#pragma once
// The encoding of the byte texts of Excel 95 and Pocket Excel files: a Windows code page (1200 is
// UTF-16LE), or an ICU converter named by the caller, which then wins over the file's CODEPAGE.

#include <cstdint>
#include <span>
#include <string>

namespace Vexilo {

struct TTextEncoding {
  int32_t CodePage = 1252;
  std::string Name;  // the caller's converter name; empty: the code page

  static TTextEncoding FromCodePage(int32_t codePage) { return TTextEncoding{codePage, {}}; }
  bool operator==(const TTextEncoding&) const = default;
  // The bytes as text; bytes the encoding cannot map become U+FFFD, an unknown name or code page
  // reads as Windows-1252.
  std::u16string Decode(std::span<const uint8_t> bytes) const;
};

}  // namespace Vexilo
