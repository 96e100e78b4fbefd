/*
 * Edits compound file directory entries in their stored form and walks the trees their links
 * build. An entry's fields are read and written at fixed offsets in its raw bytes; only the size
 * lives in a member of its own, taken from the bytes at construction and put back by Bytes(). The
 * walk runs on the node list instead, checking each link's range before following it and marking
 * each node it reaches.
 */
#include "XlsAdapter/ole2/Ole2Directory.h"

#include <algorithm>
#include <cstring>

#include "Core/streams/ByteHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {
constexpr int32_t kIgnoreAsciiCase = 5;  // the text helpers' comparison mode
}

TOle2Directory::TOle2Directory(const uint8_t* bytes) {
  std::memcpy(bytes_.data(), bytes, bytes_.size());
  size_ = Get(120);
}

// The stored length counts bytes with the terminating zero: 10 means four characters.
std::u16string TOle2Directory::Name() const {
  const int32_t length = bytes_[64];
  if (length < 2 || length > 64) return {};
  std::u16string name(static_cast<size_t>((length - 2) / 2), u'\0');
  for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(GetUInt16At(bytes_, 2 * i));
  return name;
}

void TOle2Directory::SetName(std::u16string_view name) {
  name = name.substr(0, 31);
  // Clears the 64 name bytes and both length bytes, so nothing of a longer old name remains and
  // the high length byte is 0.
  std::fill(bytes_.begin(), bytes_.begin() + 66, uint8_t{0});
  for (size_t i = 0; i < name.size(); ++i) {
    bytes_[2 * i] = static_cast<uint8_t>(name[i]);
    bytes_[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
  }
  bytes_[64] = static_cast<uint8_t>(2 * name.size() + 2);  // with the terminating zero
}

void TOle2Directory::SetLinks(int32_t left, int32_t right, int32_t child) {
  Set(68, static_cast<uint32_t>(left));
  Set(72, static_cast<uint32_t>(right));
  Set(76, static_cast<uint32_t>(child));
}

// Works on a copy, so the entry itself keeps its bytes.
std::array<uint8_t, Ole2::DirEntrySize> TOle2Directory::Bytes() const {
  TOle2Directory copy = *this;
  copy.Set(120, static_cast<uint32_t>(size_));
  copy.Set(124, 0);
  return copy.bytes_;
}

void TOle2Directory::Clear() {
  std::fill(bytes_.begin(), bytes_.begin() + 68, uint8_t{0});
  // Zeroed links would point at entry 0, so they are set to NoEntry.
  SetLinks(NoEntry, NoEntry, NoEntry);
  std::fill(bytes_.begin() + 80, bytes_.end(), uint8_t{0});
  // Without this, Bytes() would write the old size back into the cleared entry.
  size_ = 0;
}

uint32_t TOle2Directory::Get(size_t offset) const { return GetUInt32At(bytes_, offset); }

void TOle2Directory::Set(size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

int32_t ValidLink(const TDirEntryList& entries, int32_t link) {
  return link >= 0 && static_cast<size_t>(link) < entries.size() ? link : TOle2Directory::NoEntry;
}

// The index must already be in range; WalkTree ensures this through ValidLink.
void MarkVisited(std::vector<bool>& visited, int32_t index) {
  if (visited[static_cast<size_t>(index)]) RaiseFileValueError(u"the compound file's directory names an entry twice");
  visited[static_cast<size_t>(index)] = true;
}

// Uses its own stack instead of recursion, so a deep tree cannot exhaust the call stack. A
// repeated entry raises only when the walk reaches it, so a search that ends earlier does not
// notice it.
int32_t WalkTree(const TDirEntryList& entries, int32_t start, bool withChildren,
                 const std::function<bool(int32_t)>& visit) {
  std::vector<bool> visited(entries.size(), false);
  std::vector<int32_t> pending;
  if (ValidLink(entries, start) >= 0) pending.push_back(start);
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    MarkVisited(visited, node);
    if (visit(node)) return node;
    const TOneDirEntry& entry = entries[static_cast<size_t>(node)];
    // Pushed in reverse, since the last one pushed is visited first: left, then right, then child.
    if (withChildren && ValidLink(entries, entry.Child) >= 0) pending.push_back(entry.Child);
    if (ValidLink(entries, entry.Right) >= 0) pending.push_back(entry.Right);
    if (ValidLink(entries, entry.Left) >= 0) pending.push_back(entry.Left);
  }
  return TOle2Directory::NoEntry;
}

bool SameEntryName(std::u16string_view a, std::u16string_view b) { return StrEquals(a, b, kIgnoreAsciiCase); }

// Length decides first, so "Zz" comes before "abc"; names differing only in the case of ASCII
// letters compare as 0.
int CompareEntryNames(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = ToUpperChar(a[i]);
    const char16_t y = ToUpperChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::array<uint8_t, 16> TOle2Directory::ClassId() const {
  std::array<uint8_t, 16> id{};
  std::copy(bytes_.begin() + 80, bytes_.begin() + 96, id.begin());
  return id;
}

void TOle2Directory::SetClassId(const std::array<uint8_t, 16>& id) { std::copy(id.begin(), id.end(), bytes_.begin() + 80); }

}  // namespace Vexilo
