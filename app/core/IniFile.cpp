#include "core/IniFile.h"

#include <fstream>
#include <iterator>

#include "Core/base/Utf.h"
#include "core/PathText.h"

namespace Tabrovik {

namespace {

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && text.front() <= 32) text.remove_prefix(1);
  while (!text.empty() && text.back() <= 32) text.remove_suffix(1);
  return text;
}

char16_t AsciiUpper(char16_t ch) { return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch; }

bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::u16string Decode(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    std::u16string text;
    text.reserve((bytes.size() - 2) / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return Vexilo::FromUtf8(bytes);
}

}  // namespace

TIniFile::TIniFile(const std::u16string& fileName) {
  std::ifstream in(PathFromText(fileName), std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxFileSize) return;
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) return;
  Parse(Decode(bytes));
}

TIniFile TIniFile::FromBytes(std::string_view bytes) {
  TIniFile ini;
  if (bytes.size() <= kMaxFileSize) ini.Parse(Decode(bytes));
  return ini;
}

void TIniFile::Parse(std::u16string_view text) {
  std::u16string section;
  bool inSection = false;
  while (!text.empty()) {
    const size_t end = text.find_first_of(u"\r\n");
    std::u16string_view line = Trim(text.substr(0, end));
    text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      if (close == std::u16string_view::npos) continue;
      section = std::u16string(Trim(line.substr(1, close - 1)));
      inSection = true;
      continue;
    }
    const size_t eq = line.find(u'=');
    if (!inSection || eq == std::u16string_view::npos) continue;
    std::u16string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    entries_.push_back({section, std::u16string(Trim(line.substr(0, eq))), std::u16string(value)});
  }
}

std::u16string TIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) const {
  for (const TEntry& entry : entries_)
    if (SameAsciiText(entry.section, section) && SameAsciiText(entry.key, key)) return entry.value;
  return std::u16string(fallback);
}

}  // namespace Tabrovik
