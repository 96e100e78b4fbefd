#pragma once
// Part names of packages ("/xl/workbook.xml") and the path helpers over them, and deleting a file.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// The text of a URI (in practice a part name of a package) and its kind, 0 in every use.
struct TUri {
  std::u16string Text;
  int32_t Kind = 0;

  static TUri Create(std::u16string_view text, int32_t kind = 0) { return TUri{std::u16string(text), kind}; }
  void Clear() {
    Text.clear();
    Kind = 0;
  }
  const std::u16string& ToString() const { return Text; }
};

// Replaces each "%" and two hexadecimal digits by what they encode: runs of escapes that form
// UTF-8 become those characters, any other escape the character of its code. A "%" without two
// hexadecimal digits after it stays as it is.
std::u16string UriUnescape(std::u16string_view text);
// The target as a path relative to the folder of base: '/xl/worksheets/sheet1.xml' and
// '/xl/drawings/drawing1.xml' give '../drawings/drawing1.xml'.
std::u16string MakeRelativeUri(std::u16string_view base, std::u16string_view target);
// Deletes a file by name; true on success.
bool DeleteFileNamed(std::u16string_view fileName);

}  // namespace Vexilo
