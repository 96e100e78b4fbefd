#include "XlsAdapter/biff/EncryptedPackageTemplate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Vexilo {

namespace {

constexpr size_t kSectorSize = 512;
constexpr size_t kMiniSectorSize = 64;
constexpr size_t kEntrySize = 128;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kFree = 0xFFFFFFFF;
enum : uint8_t { kStorage = 1, kStream = 2, kRoot = 5 };
enum : uint8_t { kRed = 0, kBlack = 1 };

void Append16(TBytes& out, uint16_t value) { out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)}); }
void Append32(TBytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}
// A length-prefixed UTF-16 text padded to 4 bytes.
void AppendText(TBytes& out, std::u16string_view text) {
  Append32(out, uint32_t(text.size() * 2));
  for (char16_t c : text) Append16(out, c);
  if (text.size() % 2 != 0) Append16(out, 0);
}
// Reader, updater and writer versions, all 1.0.
void AppendVersions(TBytes& out) {
  for (int i = 0; i < 3; ++i) {
    Append16(out, 1);
    Append16(out, 0);
  }
}

TBytes VersionStream() {
  TBytes out;
  AppendText(out, u"Microsoft.Container.DataSpaces");
  AppendVersions(out);
  return out;
}

TBytes DataSpaceMapStream() {
  TBytes entry;
  Append32(entry, 1);  // one reference component
  Append32(entry, 0);  // a stream
  AppendText(entry, u"EncryptedPackage");
  AppendText(entry, u"StrongEncryptionDataSpace");
  TBytes out;
  Append32(out, 8);  // header length
  Append32(out, 1);  // one entry
  Append32(out, uint32_t(entry.size() + 4));
  out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

TBytes DataSpaceDefinitionStream() {
  TBytes out;
  Append32(out, 8);  // header length
  Append32(out, 1);  // one transform
  AppendText(out, u"StrongEncryptionTransform");
  return out;
}

TBytes PrimaryTransformStream() {
  constexpr std::u16string_view kTransformId = u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}";
  TBytes out;
  Append32(out, uint32_t(12 + kTransformId.size() * 2));  // the header up to the transform's name
  Append32(out, 1);  // a password transform
  AppendText(out, kTransformId);
  AppendText(out, u"Microsoft.Container.EncryptionTransform");
  AppendVersions(out);
  Append32(out, 0);  // no encryption name
  Append32(out, 0);  // block size
  Append32(out, 0);  // cipher mode
  Append32(out, 4);  // reserved, always 4
  return out;
}

struct TEntry {
  std::u16string Name;
  uint8_t Type;
  int32_t Parent;  // -1 for the root
  TBytes Content;
  uint32_t Left = kNoStream, Right = kNoStream, Child = kNoStream;
  uint8_t Colour = kBlack;
  uint32_t Start = kEndOfChain;
};

// Compound-file names order by length, then by their upper-case code units.
bool NameBefore(const TEntry& a, const TEntry& b) {
  if (a.Name.size() != b.Name.size()) return a.Name.size() < b.Name.size();
  for (size_t i = 0; i < a.Name.size(); ++i) {
    const char16_t x = a.Name[i] >= u'a' && a.Name[i] <= u'z' ? char16_t(a.Name[i] - 32) : a.Name[i];
    const char16_t y = b.Name[i] >= u'a' && b.Name[i] <= u'z' ? char16_t(b.Name[i] - 32) : b.Name[i];
    if (x != y) return x < y;
  }
  return false;
}

// The siblings (sorted) as a balanced tree: the levels that are full are black, the last one red.
uint32_t LinkSiblings(std::vector<TEntry>& entries, const std::vector<uint32_t>& sorted, size_t from, size_t to,
                      int depth, int blackLevels) {
  if (from >= to) return kNoStream;
  const size_t middle = (from + to) / 2;
  TEntry& node = entries[sorted[middle]];
  node.Colour = depth < blackLevels ? kBlack : kRed;
  node.Left = LinkSiblings(entries, sorted, from, middle, depth + 1, blackLevels);
  node.Right = LinkSiblings(entries, sorted, middle + 1, to, depth + 1, blackLevels);
  return sorted[middle];
}

void LinkTree(std::vector<TEntry>& entries) {
  for (size_t parent = 0; parent < entries.size(); ++parent) {
    std::vector<uint32_t> children;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Parent == int32_t(parent)) children.push_back(uint32_t(i));
    std::sort(children.begin(), children.end(), [&](uint32_t a, uint32_t b) { return NameBefore(entries[a], entries[b]); });
    int blackLevels = 0;
    while ((size_t(2) << blackLevels) - 1 <= children.size()) ++blackLevels;
    entries[parent].Child = LinkSiblings(entries, children, 0, children.size(), 0, blackLevels);
  }
}

TBytes EntryBytes(const TEntry& entry) {
  TBytes out;
  for (char16_t c : entry.Name) Append16(out, c);
  out.resize(64, 0);
  Append16(out, uint16_t((entry.Name.size() + 1) * 2));
  out.push_back(entry.Type);
  out.push_back(entry.Colour);
  Append32(out, entry.Left);
  Append32(out, entry.Right);
  Append32(out, entry.Child);
  out.resize(kEntrySize - 12, 0);  // class id, state bits and times stay zero
  Append32(out, entry.Start);
  Append32(out, uint32_t(entry.Content.size()));
  Append32(out, 0);
  return out;
}

TBytes Header(uint32_t fatSector, uint32_t firstDirSector, uint32_t miniFatSector, uint32_t miniFatSectors) {
  TBytes out = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  out.resize(24, 0);
  Append16(out, 0x3E);    // minor version
  Append16(out, 3);       // major version: 512-byte sectors
  Append16(out, 0xFFFE);  // little-endian
  Append16(out, 9);       // sector shift
  Append16(out, 6);       // mini sector shift
  out.resize(44, 0);
  Append32(out, 1);  // FAT sectors
  Append32(out, firstDirSector);
  Append32(out, 0);
  Append32(out, 4096);  // mini stream cut-off
  Append32(out, miniFatSector);
  Append32(out, miniFatSectors);
  Append32(out, kEndOfChain);  // no DIFAT sectors
  Append32(out, 0);
  Append32(out, fatSector);
  while (out.size() < kSectorSize) Append32(out, kFree);
  return out;
}

}  // namespace

TBytes BuildEncryptedPackageTemplate() {
  std::vector<TEntry> entries = {
      {u"Root Entry", kRoot, -1, {}},
      {u"\x06" u"DataSpaces", kStorage, 0, {}},
      {u"Version", kStream, 1, VersionStream()},
      {u"DataSpaceMap", kStream, 1, DataSpaceMapStream()},
      {u"DataSpaceInfo", kStorage, 1, {}},
      {u"StrongEncryptionDataSpace", kStream, 4, DataSpaceDefinitionStream()},
      {u"TransformInfo", kStorage, 1, {}},
      {u"StrongEncryptionTransform", kStorage, 6, {}},
      {u"\x06" u"Primary", kStream, 7, PrimaryTransformStream()},
      {u"EncryptionInfo", kStream, 0, {}},
      {u"EncryptedPackage", kStream, 0, {}},
  };
  LinkTree(entries);
  // Every stream is small: all of them live in the mini stream, in the root's chain.
  TBytes miniStream;
  std::vector<uint32_t> miniFat;
  for (TEntry& entry : entries) {
    if (entry.Content.empty()) continue;
    entry.Start = uint32_t(miniFat.size());
    const size_t sectors = (entry.Content.size() + kMiniSectorSize - 1) / kMiniSectorSize;
    for (size_t i = 0; i < sectors; ++i) miniFat.push_back(i + 1 < sectors ? entry.Start + uint32_t(i) + 1 : kEndOfChain);
    miniStream.insert(miniStream.end(), entry.Content.begin(), entry.Content.end());
    miniStream.resize(miniFat.size() * kMiniSectorSize, 0);
  }
  const uint32_t dirSectors = uint32_t((entries.size() * kEntrySize + kSectorSize - 1) / kSectorSize);
  const uint32_t firstDir = 1, miniFatSector = firstDir + dirSectors, firstMini = miniFatSector + 1;
  const uint32_t miniSectors = uint32_t((miniStream.size() + kSectorSize - 1) / kSectorSize);
  entries[0].Start = firstMini;
  entries[0].Content.resize(miniStream.size());  // the root's size is the mini stream's

  std::vector<uint32_t> fat(kSectorSize / 4, kFree);
  fat[0] = kFatSector;
  const auto chain = [&](uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
  };
  chain(firstDir, dirSectors);
  chain(miniFatSector, 1);
  chain(firstMini, miniSectors);

  TBytes file = Header(0, firstDir, miniFatSector, 1);
  for (uint32_t value : fat) Append32(file, value);
  for (const TEntry& entry : entries) {
    const TBytes bytes = EntryBytes(entry);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  file.resize(kSectorSize * (1 + firstDir + dirSectors), 0);
  // Unused directory slots are empty entries with no siblings.
  for (size_t slot = entries.size(); slot < dirSectors * kSectorSize / kEntrySize; ++slot) {
    const size_t at = kSectorSize * (1 + firstDir) + slot * kEntrySize;
    std::fill(file.begin() + at + 68, file.begin() + at + 80, 0xFF);
  }
  for (size_t i = 0; i < kSectorSize / 4; ++i) Append32(file, i < miniFat.size() ? miniFat[i] : kFree);
  file.insert(file.end(), miniStream.begin(), miniStream.end());
  file.resize(kSectorSize * (1 + firstMini + miniSectors), 0);
  return file;
}

}  // namespace Vexilo
