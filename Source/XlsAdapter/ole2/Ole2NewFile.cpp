/*
 * Builds a compound file in memory from a flat list of paths and writes it out, and reads one back
 * into such a list. Writing turns the paths into a node list, links each storage's children as a
 * search tree, then lays out sectors while the allocation table grows alongside. A sector's number
 * is its index in that table, so bytes and links must be appended together. The directory's space
 * is reserved first but filled last, once every start sector is known. Rewriting is reading,
 * filtering and writing anew.
 */
#include "XlsAdapter/ole2/Ole2NewFile.h"

#include <algorithm>
#include <cstring>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/ole2/Ole2Directory.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/ole2/Ole2Fat.h"
#include "XlsAdapter/ole2/Ole2Header.h"

namespace Vexilo {

namespace {

constexpr uint8_t kRed = 0, kBlack = 1;

// One directory entry in the making. Parent is an index into the node list, -1 for the root.
// Content points into the caller's entries, which must outlive the node, and stays null for the
// root and for storages.
struct TNode {
  std::u16string Name;
  TOle2EntryType Type;
  int32_t Parent;
  const std::vector<uint8_t>* Content = nullptr;
  TOle2Directory Entry;
  std::array<uint8_t, 16> ClassId{};
};

// The entry below `parent` with the name, made with the type when missing; only a storage may be
// met again.
int32_t FindOrAdd(std::vector<TNode>& nodes, int32_t parent, std::u16string_view name, TOle2EntryType type) {
  // The search begins at 1 because node 0 is the root, which no path names.
  for (size_t i = 1; i < nodes.size(); ++i)
    if (nodes[i].Parent == parent && CompareEntryNames(nodes[i].Name, name) == 0) {
      if (type != TOle2EntryType::Storage || nodes[i].Type != TOle2EntryType::Storage)
        RaiseFileValueError(u"the compound file names the entry \"" + std::u16string(name) + u"\" twice");
      return int32_t(i);
    }
  if (name.empty() || name.size() > 31 || (parent >= 0 && nodes[size_t(parent)].Type == TOle2EntryType::Stream))
    RaiseFileValueError(u"the compound file entry \"" + std::u16string(name) +
                        u"\" has no name of 1 to 31 characters or lies below a stream");
  nodes.push_back({std::u16string(name), type, parent, nullptr, {}, {}});
  return int32_t(nodes.size() - 1);
}

// Turns the paths into nodes, each parent standing before its children, which LinkTree relies on.
// The path "A", U+0000, "B" gives the root at 0, A at 1 with parent 0, and B at 2 with parent 1.
std::vector<TNode> Tree(const std::vector<TOle2NewEntry>& entries) {
  std::vector<TNode> nodes;
  nodes.push_back({u"Root Entry", TOle2EntryType::Root, -1, nullptr, {}, {}});
  for (const TOle2NewEntry& item : entries) {
    int32_t parent = 0;
    size_t from = 0;
    // Each name before a separator is a storage on the way down; what follows the last separator
    // is the entry's own name.
    for (size_t end; (end = item.Path.find(u'\0', from)) != std::u16string::npos; from = end + 1)
      parent = FindOrAdd(nodes, parent, std::u16string_view(item.Path).substr(from, end - from), TOle2EntryType::Storage);
    const TOle2EntryType type = item.IsStorage ? TOle2EntryType::Storage : TOle2EntryType::Stream;
    const int32_t node = FindOrAdd(nodes, parent, std::u16string_view(item.Path).substr(from), type);
    // A storage listed after a path made it is the same storage.
    if (type == TOle2EntryType::Stream) nodes[size_t(node)].Content = &item.Content;
    else nodes[size_t(node)].ClassId = item.ClassId;
  }
  return nodes;
}

// The siblings (sorted) as a balanced tree: the levels that are full are black, the last one red,
// which keeps every path equally black.
int32_t LinkSiblings(std::vector<TNode>& nodes, const std::vector<int32_t>& sorted, size_t from, size_t to, int depth,
                     int blackLevels) {
  if (from >= to) return TOle2Directory::NoEntry;
  // The middle sibling becomes the root of this range. Of four siblings, number 2 is on top, 1 and
  // 3 are below it, all black, and 0 hangs red below 1.
  const size_t middle = (from + to) / 2;
  TOle2Directory& entry = nodes[size_t(sorted[middle])].Entry;
  entry.SetColour(depth < blackLevels ? kBlack : kRed);
  entry.SetLinks(LinkSiblings(nodes, sorted, from, middle, depth + 1, blackLevels),
                 LinkSiblings(nodes, sorted, middle + 1, to, depth + 1, blackLevels), TOle2Directory::NoEntry);
  return sorted[middle];
}

void LinkTree(std::vector<TNode>& nodes) {
  // All entries are reset before any linking, since linking one storage's children writes into
  // entries further on in the list.
  for (TNode& node : nodes) {
    node.Entry.Clear();
    node.Entry.SetName(node.Name);
    node.Entry.SetType(node.Type);
    node.Entry.SetColour(kBlack);
    node.Entry.SetStartSector(node.Type == TOle2EntryType::Storage ? 0 : Ole2::EndOfChain);
    node.Entry.SetClassId(node.ClassId);
  }
  std::vector<int32_t> children(nodes.size());
  for (size_t parent = 0; parent < nodes.size(); ++parent) {
    children.clear();
    for (size_t i = 1; i < nodes.size(); ++i)
      if (nodes[i].Parent == int32_t(parent)) children.push_back(int32_t(i));
    std::sort(children.begin(), children.end(),
              [&](int32_t a, int32_t b) { return CompareEntryNames(nodes[size_t(a)].Name, nodes[size_t(b)].Name) < 0; });
    // Counts the levels that are completely filled: 1, 3 or 7 children fill 1, 2 or 3 levels,
    // while 4 children fill 2 and leave one node for the red level.
    int blackLevels = 0;
    while ((size_t(2) << blackLevels) - 1 <= children.size()) ++blackLevels;
    const int32_t child = LinkSiblings(nodes, children, 0, children.size(), 0, blackLevels);
    TOle2Directory& entry = nodes[parent].Entry;
    // This entry's own sibling links were set when its parent was handled, earlier in the list, so
    // they are kept and just the child is added. In the opposite order LinkSiblings would
    // overwrite the child with NoEntry.
    entry.SetLinks(entry.Left(), entry.Right(), child);
  }
}

// Appends bytes as a chain of whole sectors of the given size to `out`, linked in `table`; returns
// the chain's first sector, or the end-of-chain mark for no bytes.
uint32_t AppendChain(std::vector<uint8_t>& out, std::vector<uint32_t>& table, const uint8_t* bytes, size_t size,
                     size_t sectorSize, uint8_t fill) {
  if (size == 0) return Ole2::EndOfChain;
  // The next free table index is the chain's first sector number. With 3 sectors in the table,
  // 1000 bytes in 512-byte sectors become sectors 3 and 4: entry 3 holds 4, entry 4 the end mark,
  // and 24 fill bytes follow.
  const uint32_t first = uint32_t(table.size());
  const uint32_t count = Ole2CeilDiv(size, sectorSize);
  for (uint32_t i = 0; i < count; ++i) table.push_back(i + 1 < count ? first + i + 1 : Ole2::EndOfChain);
  out.insert(out.end(), bytes, bytes + size);
  out.resize(out.size() + (count * sectorSize - size), fill);
  return first;
}

}  // namespace

void WriteNewOle2File(TStream& target, const std::vector<TOle2NewEntry>& entries) {
  TOle2Header header;
  header.InitNew(target.GetPosition());
  const size_t sectorSize = size_t(header.SectorSize()), miniSize = size_t(header.MiniSectorSize());
  std::vector<TNode> nodes = Tree(entries);
  LinkTree(nodes);

  // Small streams first into the mini stream, whose chain is the root's.
  std::vector<uint8_t> miniStream;
  std::vector<uint32_t> miniFat;
  for (TNode& node : nodes) {
    if (!node.Content) continue;
    node.Entry.SetSize(int64_t(node.Content->size()));
    // An empty stream also takes this branch and gets the end-of-chain mark without using a mini
    // sector.
    if (node.Content->size() < header.MiniStreamCutoff())
      node.Entry.SetStartSector(AppendChain(miniStream, miniFat, node.Content->data(), node.Content->size(), miniSize, 0));
  }

  // The sectors after the header: directory, mini FAT, mini stream, then each large stream.
  std::vector<uint8_t> sectors;
  std::vector<uint32_t> fat;
  // Five entries take 640 bytes, rounded up to 1024 with 512-byte sectors, which leaves three
  // slots unused.
  const size_t dirBytes = Ole2CeilDiv(nodes.size() * Ole2::DirEntrySize, sectorSize) * sectorSize;
  const uint32_t firstDir = uint32_t(fat.size());
  // Zeros hold the place of the directory, because the start sectors of the mini stream and the
  // large streams are not known yet.
  header.SetFirstDirSector(AppendChain(sectors, fat, std::vector<uint8_t>(dirBytes).data(), dirBytes, sectorSize, 0));
  std::vector<uint8_t> miniFatBytes(miniFat.size() * 4);
  for (size_t i = 0; i < miniFat.size(); ++i) PutUInt32At(miniFatBytes, 4 * i, miniFat[i]);
  // Filling with 0xFF makes the unused table slots read as FreeSect.
  header.SetFirstMiniFatSector(AppendChain(sectors, fat, miniFatBytes.data(), miniFatBytes.size(), sectorSize, 0xFF));
  header.SetNumMiniFatSectors(Ole2CeilDiv(miniFatBytes.size(), sectorSize));
  nodes[0].Entry.SetStartSector(AppendChain(sectors, fat, miniStream.data(), miniStream.size(), sectorSize, 0));
  nodes[0].Entry.SetSize(int64_t(miniStream.size()));
  for (TNode& node : nodes)
    if (node.Content && node.Content->size() >= header.MiniStreamCutoff())
      node.Entry.SetStartSector(AppendChain(sectors, fat, node.Content->data(), node.Content->size(), sectorSize, 0));

  // The directory: the entries, then unused ones filling its last sector.
  TOle2Directory unused;
  unused.Clear();
  for (size_t slot = 0; slot < dirBytes / Ole2::DirEntrySize; ++slot) {
    const auto bytes = slot < nodes.size() ? nodes[slot].Entry.Bytes() : unused.Bytes();
    // By now every entry has its size and start sector, so the zeros reserved above can be
    // replaced.
    std::memcpy(sectors.data() + (firstDir * sectorSize) + slot * Ole2::DirEntrySize, bytes.data(), bytes.size());
  }

  // Sector 0 begins one whole sector after the header's start, in line with SectorPosition.
  target.SetPosition(header.Start() + int64_t(sectorSize));
  WriteStreamBuffer(target, sectors.data(), int64_t(sectors.size()));
  TOle2FAT table;
  table.Reserve(fat.size());
  for (uint32_t link : fat) table.Add(link);
  WriteOle2Tables(target, header, table);
}

std::vector<TOle2NewEntry> ReadOle2Streams(const std::vector<uint8_t>& file) {
  TMemoryStream source(file);
  TOle2File ole(source);
  std::vector<TOle2NewEntry> entries;
  for (const std::u16string& fullPath : ole.GetStreamNames()) {
    // Paths start with U+0000 and the root's name.
    const size_t rootEnd = fullPath.find(u'\0', 1);
    // A path with nothing after the root's name is skipped. What is kept loses the root's name, so
    // that the rest is a path WriteNewOle2File accepts.
    if (rootEnd == std::u16string::npos) continue;
    ole.SelectStream(fullPath);
    const int64_t size = ole.StreamSize();
    // The claimed size is checked before it is used to allocate the buffer.
    if (size < 0 || size > int64_t(file.size()))
      RaiseFileValueError(u"the compound file's stream \"" + fullPath.substr(rootEnd + 1) +
                          u"\" claims more bytes than the file holds");
    TOle2NewEntry entry{fullPath.substr(rootEnd + 1), false, std::vector<uint8_t>(size_t(size))};
    ole.Read(entry.Content.data(), size);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<uint8_t> RewriteOle2File(const std::vector<uint8_t>& file, const std::vector<TOle2NewEntry>& replaced,
                                     const std::vector<std::u16string>& dropped) {
  // Dropping "A" also drops "A", U+0000, "B", but not "AB", because the character after the prefix
  // must be the separator. Replaced paths count as dropped too, as FindOrAdd raises an error for a
  // stream named twice.
  auto isDropped = [&](const std::u16string& path) {
    for (const std::u16string& name : dropped)
      if (path == name || (path.size() > name.size() && path.starts_with(name) && path[name.size()] == u'\0'))
        return true;
    return std::any_of(replaced.begin(), replaced.end(), [&](const TOle2NewEntry& entry) { return entry.Path == path; });
  };
  std::vector<TOle2NewEntry> entries = ReadOle2Streams(file);
  std::erase_if(entries, [&](const TOle2NewEntry& entry) { return isDropped(entry.Path); });
  entries.insert(entries.end(), replaced.begin(), replaced.end());
  TMemoryStream target;
  WriteNewOle2File(target, entries);
  return target.Bytes();
}

}  // namespace Vexilo
