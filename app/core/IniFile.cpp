/*
 * Reads a whole ini text into a flat list of entries, each carrying its section name, and answers
 * lookups by scanning that list in file order. A file and a byte string take the same path: size
 * limit, Decode, then Parse. A section without keys leaves no trace.
 */
#include "core/IniFile.h"

#include <fstream>
#include <iterator>

#include "Core/base/Utf.h"
#include "core/PathText.h"
#include "core/TextHelpers.h"

namespace Tabrovik {

namespace {

std::u16string Decode(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    std::u16string text;
    text.reserve((bytes.size() - 2) / 2);
    // The low byte comes first: 0x41 0x00 gives 0x0041. An odd byte at the end is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
  }
  // If the mark stayed, a section header on the first line would not begin with "[" and would be
  // missed.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return Vexilo::FromUtf8(bytes);
}

}  // namespace

TIniFile::TIniFile(const std::u16string& fileName) {
  std::ifstream in(PathFromText(fileName), std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1, so this covers failure as well as an empty file, and the cast sees
  // only positive sizes.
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
    std::u16string_view line = TrimBlanks(text.substr(0, end));
    // One character is consumed, so "\r\n" leaves an empty line that is skipped below.
    text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      // A header without "]" is ignored and the previous section stays in force.
      if (close == std::u16string_view::npos) continue;
      section = std::u16string(TrimBlanks(line.substr(1, close - 1)));
      inSection = true;
      continue;
    }
    // The first "=" divides the line: "a=b=c" gives key "a" and value "b=c".
    const size_t eq = line.find(u'=');
    if (!inSection || eq == std::u16string_view::npos) continue;
    std::u16string_view value = TrimBlanks(line.substr(eq + 1));
    // A lone quote is too short to be a pair and stays. Blanks inside the quotes survive, as
    // trimming came earlier.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    entries_.push_back({section, std::u16string(TrimBlanks(line.substr(0, eq))), std::u16string(value)});
  }
}

std::u16string TIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) const {
  for (const TEntry& entry : entries_)
    if (Vexilo::StrEquals(entry.section, section, 1) && Vexilo::StrEquals(entry.key, key, 1)) return entry.value;
  return std::u16string(fallback);
}

}  // namespace Tabrovik
