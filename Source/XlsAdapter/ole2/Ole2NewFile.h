#pragma once
// A new compound file made from nothing but its storages and streams, for writers that have no file
// to copy from. Small streams go into the mini stream, the others into sectors of their own; the
// siblings of each storage are linked as a balanced red-black tree in the directory's sort order.

#include <cstdint>
#include <array>
#include <string>
#include <vector>

namespace Vexilo {

class TStream;

struct TOle2NewEntry {
  // The names from below the root down to the entry, separated by U+0000 (a storage a path passes
  // through need not be listed). At most 31 characters a name.
  std::u16string Path;
  bool IsStorage = false;
  std::vector<uint8_t> Content;  // of a stream
  std::array<uint8_t, 16> ClassId{};  // of a storage
};

// Writes the file at the target's position: header, directory (the root, then the entries in the
// order given, storages a path passes through where they are first met), mini FAT, mini stream,
// the large streams, then the allocation tables. XlsErr 4 for a path that names an entry twice or
// passes through a stream.
void WriteNewOle2File(TStream& target, const std::vector<TOle2NewEntry>& entries);

// Every stream of a compound file in memory with its content, paths as WriteNewOle2File takes
// them. XlsErr 4 for a stream that claims more bytes than the file holds.
std::vector<TOle2NewEntry> ReadOle2Streams(const std::vector<uint8_t>& file);

// A new compound file with the streams of a compound file in memory, except those whose path (as
// WriteNewOle2File takes it) is in `dropped` or lies below a storage that is, with the streams of
// `replaced` in the place of those of their paths or added after the others.
std::vector<uint8_t> RewriteOle2File(const std::vector<uint8_t>& file, const std::vector<TOle2NewEntry>& replaced,
                                     const std::vector<std::u16string>& dropped);

}  // namespace Vexilo
