#pragma once
// A read-only ini file: "[section]" lines and "key=value" lines, section and key names compared
// without ASCII case, the first occurrence of a key counting. UTF-8 (with or without
// a byte-order mark) and UTF-16LE with a byte-order mark are read; a missing file reads as empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tabrovik {

class TIniFile {
 public:
  // Files larger than this are not ini files a user wrote; they are read as empty.
  static constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

  TIniFile() = default;
  // Reads the file; a missing or unreadable file gives an empty ini.
  explicit TIniFile(const std::u16string& fileName);
  static TIniFile FromBytes(std::string_view bytes);

  // The value of a key, without the blanks around it and one pair of enclosing quotes; `fallback`
  // when the section or the key is missing.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view fallback) const;

 private:
  struct TEntry {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  };
  void Parse(std::u16string_view text);
  std::vector<TEntry> entries_;
};

}  // namespace Tabrovik
