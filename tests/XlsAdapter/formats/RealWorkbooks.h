#pragma once
// The real workbooks (tests/data/real) as test input, and the part of an XF body that shows.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo::testing {

using Bytes = std::vector<uint8_t>;

// The "Workbook" streams of the real workbooks (the unencrypted ones), with their file names.
inline std::vector<std::pair<std::string, Bytes>> RealWorkbookStreams() {
  std::vector<std::pair<std::string, Bytes>> streams;
  for (const char* folder : {"/real/xlrd", "/real/msoffcrypto"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VEXILO_FIXTURES_DIR) + folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".xls") continue;
      if (std::string(folder) == "/real/msoffcrypto" && name.find("plain") == std::string::npos) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      TMemoryStream file(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      if (TOle2File(file, true).IsNotCompoundFile()) continue;
      file.SetPosition(0);
      TOle2File ole(file);
      if (!ole.SelectStreamEx(u"Workbook", true)) continue;
      Bytes stream(static_cast<size_t>(ole.StreamSize()));
      ole.Read(stream.data(), int64_t(stream.size()));
      streams.emplace_back(name, std::move(stream));
    }
  }
  return streams;
}

// The colours of undrawn border sides, of an empty fill and behind a solid fill show nowhere: equal border and fill
// definitions share one entry whatever those colours are, so they are left out of the comparison.
inline Bytes VisiblePart(Bytes body) {
  const uint16_t styles = GetUInt16At(body, 10);
  uint16_t sides = GetUInt16At(body, 12);
  uint32_t colors = GetUInt32At(body, 14);
  if ((styles & 0x000F) == 0) sides &= ~0x007F;
  if ((styles & 0x00F0) == 0) sides &= ~0x3F80;
  if ((styles & 0x0F00) == 0) colors &= ~0x0000007Fu;
  if ((styles & 0xF000) == 0) colors &= ~0x00003F80u;
  if (((colors >> 21) & 0xF) == 0) colors &= ~0x001FC000u;
  PutUInt16At(body, 12, sides);
  PutUInt32At(body, 14, colors);
  if ((colors >> 26) == 0) PutUInt16At(body, 18, GetUInt16At(body, 18) & 0xC000);
  if ((colors >> 26) == 1) PutUInt16At(body, 18, GetUInt16At(body, 18) & 0xC07F);  // behind a solid fill
  return body;
}

}  // namespace Vexilo::testing
