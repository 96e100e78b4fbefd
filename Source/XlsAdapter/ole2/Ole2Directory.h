#pragma once
// Directory entries of a compound file: the raw 128 bytes of one entry with accessors that read and
// write its fields in place, and the list of all entries as nodes of the sibling trees.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/ole2/Ole2Header.h"

namespace Vexilo {

enum class TOle2EntryType : uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };

class TOle2Directory {
 public:
  static constexpr int32_t NoEntry = -1;

  TOle2Directory() = default;
  explicit TOle2Directory(const uint8_t* bytes);

  // Only the low byte of the name length counts; a length below 2 or above 64 gives an empty name.
  std::u16string Name() const;
  // Names of at most 31 characters.
  void SetName(std::u16string_view name);
  TOle2EntryType Type() const { return static_cast<TOle2EntryType>(bytes_[66]); }
  void SetType(TOle2EntryType type) { bytes_[66] = static_cast<uint8_t>(type); }
  uint8_t Colour() const { return bytes_[67]; }
  void SetColour(uint8_t colour) { bytes_[67] = colour; }
  int32_t Left() const { return static_cast<int32_t>(Get(68)); }
  int32_t Right() const { return static_cast<int32_t>(Get(72)); }
  int32_t Child() const { return static_cast<int32_t>(Get(76)); }
  void SetLinks(int32_t left, int32_t right, int32_t child);
  uint32_t StartSector() const { return Get(116); }
  void SetStartSector(uint32_t sector) { Set(116, sector); }
  // The engine reads and writes the low 32 bits of the size.
  int64_t Size() const { return size_; }
  void SetSize(int64_t size) { size_ = size; }
  bool IsStream() const { return Type() == TOle2EntryType::Stream; }
  // The class id of a storage (bytes 80-95), which a storage copied as a file of its own keeps.
  std::array<uint8_t, 16> ClassId() const;
  void SetClassId(const std::array<uint8_t, 16>& id);

  // The entry as stored, with the size in bytes 120-123 and the high size bytes cleared.
  std::array<uint8_t, Ole2::DirEntrySize> Bytes() const;
  // Clears an entry that is dropped: name, type and links gone, no data.
  void Clear();

 private:
  uint32_t Get(size_t offset) const;
  void Set(size_t offset, uint32_t value);

  std::array<uint8_t, Ole2::DirEntrySize> bytes_{};
  int64_t size_ = 0;
};

// One node of the directory tree, indexed like the directory entries.
struct TOneDirEntry {
  std::u16string Name;
  int32_t Left = TOle2Directory::NoEntry;
  int32_t Right = TOle2Directory::NoEntry;
  int32_t Child = TOle2Directory::NoEntry;
  bool Deleted = false;
  uint8_t Colour = 0;
  TOle2EntryType Type = TOle2EntryType::Unused;
  std::unique_ptr<TOle2Directory> Raw;
};

using TDirEntryList = std::vector<TOneDirEntry>;

// A link of the sibling trees; one outside the directory counts as no link.
int32_t ValidLink(const TDirEntryList& entries, int32_t link);
// Every walk over the sibling trees stops (XlsErr 4) on a tree whose links meet an entry twice.
void MarkVisited(std::vector<bool>& visited, int32_t index);

// Walks the sibling tree below `start` in pre-order (each node, its left subtree, its right subtree,
// then, when asked, its child tree) until `visit` returns true; returns that node or NoEntry.
int32_t WalkTree(const TDirEntryList& entries, int32_t start, bool withChildren,
                 const std::function<bool(int32_t)>& visit);

// Names match ignoring the case of ASCII letters only.
bool SameEntryName(std::u16string_view a, std::u16string_view b);
// The order of siblings in their tree: shorter names first, then by the upper-cased characters'
// codes; negative, 0 or positive.
int CompareEntryNames(std::u16string_view a, std::u16string_view b);

}  // namespace Vexilo
