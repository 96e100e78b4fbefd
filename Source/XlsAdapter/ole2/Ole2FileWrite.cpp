// Writing compound files: a new file from a template with one stream written afresh, and one storage
// of a file written as a file of its own.

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Core/streams/Stream.h"
#include "Core/text/StringUtils.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

constexpr uint32_t kStandardCutoff = 4096;
constexpr uint8_t kBlackNodeColour = 1;

void PutUInt32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---- dropping entries named in a skip list ------------------------------------------------------

void MarkSubtreeDeleted(TDirEntryList& entries, int32_t start) {
  WalkTree(entries, start, true, [&](int32_t node) {
    entries[static_cast<size_t>(node)].Deleted = true;
    return false;
  });
}

// Takes a deleted node out of its sibling tree as in a binary search tree and returns what takes
// its place.
int32_t RemoveNode(TDirEntryList& entries, int32_t node) {
  const int32_t left = ValidLink(entries, entries[static_cast<size_t>(node)].Left);
  const int32_t right = ValidLink(entries, entries[static_cast<size_t>(node)].Right);
  if (left < 0) return right;
  if (right < 0) return left;
  int32_t parent = TOle2Directory::NoEntry;
  int32_t successor = right;
  for (size_t steps = 0; ValidLink(entries, entries[static_cast<size_t>(successor)].Left) >= 0; ++steps) {
    if (steps > entries.size()) RaiseFileValueError(u"the compound file has a directory tree that loops");
    parent = successor;
    successor = entries[static_cast<size_t>(successor)].Left;
  }
  if (parent >= 0) {
    entries[static_cast<size_t>(parent)].Left = entries[static_cast<size_t>(successor)].Right;
    entries[static_cast<size_t>(successor)].Right = right;
  }
  entries[static_cast<size_t>(successor)].Left = left;
  return successor;
}

int32_t SkipDeleted(TDirEntryList& entries, int32_t link) {
  link = ValidLink(entries, link);
  for (size_t steps = 0; link >= 0 && entries[static_cast<size_t>(link)].Deleted; ++steps) {
    if (steps > entries.size()) RaiseFileValueError(u"the compound file has a directory tree that loops");
    link = ValidLink(entries, RemoveNode(entries, link));
  }
  return link;
}

// Marks the named entries and everything below them deleted and re-links the tree around them.
// Returns true when a dropped entry was black: the tree is then written all black.
bool DropEntries(TDirEntryList& entries, const std::vector<std::u16string>& skipList) {
  bool allBlack = false;
  for (size_t i = 1; i < entries.size(); ++i) {
    TOneDirEntry& entry = entries[i];
    if (entry.Type == TOle2EntryType::Unused) continue;
    if (std::none_of(skipList.begin(), skipList.end(),
                     [&](const std::u16string& name) { return SameEntryName(name, entry.Name); }))
      continue;
    entry.Deleted = true;
    MarkSubtreeDeleted(entries, entry.Child);
    if (entry.Colour == kBlackNodeColour) allBlack = true;
  }
  std::vector<bool> visited(entries.size(), false);
  std::vector<int32_t> pending = {0};
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    MarkVisited(visited, node);
    TOneDirEntry& entry = entries[static_cast<size_t>(node)];
    entry.Left = SkipDeleted(entries, entry.Left);
    entry.Right = SkipDeleted(entries, entry.Right);
    entry.Child = SkipDeleted(entries, entry.Child);
    for (int32_t link : {entry.Left, entry.Right, entry.Child})
      if (link >= 0) pending.push_back(link);
  }
  return allBlack;
}

// The stream among the root's children, searched in the directory's sort order. A tree that is not
// sorted as it should be is searched whole before the name is given up.
int32_t FindRootChild(const TDirEntryList& entries, std::u16string_view name) {
  std::vector<bool> visited(entries.size(), false);
  for (int32_t node = ValidLink(entries, entries[0].Child); node >= 0;) {
    MarkVisited(visited, node);
    const TOneDirEntry& entry = entries[static_cast<size_t>(node)];
    const int cmp = CompareEntryNames(name, entry.Name);
    if (cmp == 0) return entry.Type == TOle2EntryType::Stream ? node : TOle2Directory::NoEntry;
    node = ValidLink(entries, cmp < 0 ? entry.Left : entry.Right);
  }
  return WalkTree(entries, entries[0].Child, false, [&](int32_t node) {
    const TOneDirEntry& entry = entries[static_cast<size_t>(node)];
    return entry.Type == TOle2EntryType::Stream && CompareEntryNames(name, entry.Name) == 0;
  });
}

// Puts a dropped stream of the root back under a new name, as a leaf of the root's sibling tree in
// the directory's sort order.
void ReviveAsRootChild(TDirEntryList& entries, int32_t revived, std::u16string_view name) {
  TOneDirEntry& node = entries[static_cast<size_t>(revived)];
  node.Deleted = false;
  node.Name = std::u16string(name);
  node.Raw->SetName(name);
  node.Left = node.Right = node.Child = TOle2Directory::NoEntry;
  int32_t* link = &entries[0].Child;
  std::vector<bool> visited(entries.size(), false);
  while (ValidLink(entries, *link) >= 0) {
    MarkVisited(visited, *link);
    TOneDirEntry& sibling = entries[static_cast<size_t>(*link)];
    link = CompareEntryNames(name, sibling.Name) < 0 ? &sibling.Left : &sibling.Right;
  }
  *link = revived;
}

}  // namespace

// ---- sectors of the new file -------------------------------------------------------------------

void TOle2File::WriteSector(TStream& target, int64_t newStart, TOle2FAT& newFat, const uint8_t* data, uint32_t link) {
  const int64_t sectorSize = header_.SectorSize();
  WriteStreamBuffer(target, data, sectorSize);
  newFat.Add(link);
  if (target.GetPosition() != newStart + (static_cast<int64_t>(newFat.Count()) + 1) * sectorSize)
    throw EAssertionFailed(u"New Stream IO Error");
}

// Copies the chain of a stream of the template into the new file; returns its new first sector, or
// the end-of-chain mark when nothing was copied.
uint32_t TOle2File::CopyChain(TStream& target, int64_t newStart, TOle2FAT& newFat, uint32_t start, int64_t size) {
  if (start == Ole2::EndOfChain || size <= 0) return Ole2::EndOfChain;
  const uint32_t first = static_cast<uint32_t>(newFat.Count());
  const int64_t sectorSize = header_.SectorSize();
  uint32_t sector = start;
  for (int64_t copied = 0; copied < size;) {
    // No chain has more sectors than the table has entries.
    if (newFat.Count() - first > fat_.Count()) RaiseFileValueError(u"the compound file has a sector chain that loops");
    fat_.CheckSector(sector);
    const std::vector<uint8_t> bytes = ReadSector(sector);
    copied += sectorSize;
    const uint32_t next = copied < size ? fat_.NextSector(sector) : Ole2::EndOfChain;
    const bool last = next == Ole2::EndOfChain;
    WriteSector(target, newStart, newFat, bytes.data(), last ? Ole2::EndOfChain : static_cast<uint32_t>(newFat.Count()) + 1);
    if (last) break;
    sector = next;
  }
  return first;
}

std::vector<uint8_t> TOle2File::ReadMiniSector(uint32_t mini) {
  const int32_t perSectorShift = header_.SectorShift() - Ole2::MiniSectorShift;
  LoadSector(fat_.WalkChain(root_->StartSector(), mini >> perSectorShift));
  const size_t offset = static_cast<size_t>(mini & ((1u << perSectorShift) - 1)) * static_cast<size_t>(header_.MiniSectorSize());
  return {sector_.begin() + static_cast<std::ptrdiff_t>(offset),
          sector_.begin() + static_cast<std::ptrdiff_t>(offset) + header_.MiniSectorSize()};
}

// ---- a new file from this one as template ------------------------------------------------------

void TOle2File::PrepareForWrite(TStream& target, std::u16string_view streamName, const std::vector<std::u16string>& skipList) {
  CheckReading();
  if (notCompoundFile_) RaiseXlsError(XlsErr::InvalidOleStreamOperation, {u""});
  // The new stream is padded to the cut-off so that it lives in ordinary sectors; a template that
  // keeps larger streams in its mini stream cannot take it.
  if (header_.MiniStreamCutoff() > kStandardCutoff)
    RaiseFileValueError(u"the compound file keeps larger streams in its mini stream than a save can write");
  current_.reset();
  TOle2FAT newFat;
  const int64_t newStart = target.GetPosition();
  const int64_t sectorSize = header_.SectorSize();
  target.SetPosition(newStart + sectorSize);  // the header is written last

  TDirEntryList entries = LoadDirEntries();
  if (entries.empty()) RaiseFileValueError(u"the compound file has no directory entries");
  // A template whose stream has an older name (a workbook in a "Book" stream) gets the new stream
  // in the place of the old one.
  int32_t renamed = TOle2Directory::NoEntry;
  if (FindRootChild(entries, streamName) < 0)
    for (const std::u16string& name : skipList)
      if ((renamed = FindRootChild(entries, name)) >= 0) break;
  const bool allBlack = (!skipList.empty() && DropEntries(entries, skipList)) || renamed >= 0;
  if (renamed >= 0) ReviveAsRootChild(entries, renamed, streamName);
  const int32_t found = FindRootChild(entries, streamName);
  if (found < 0) RaiseXlsError(XlsErr::InvalidOleStreamOperation, {streamName});

  const size_t perSector = static_cast<size_t>(sectorSize / Ole2::DirEntrySize);
  const uint32_t cutoff = header_.MiniStreamCutoff();
  int64_t previousDirSector = -1;
  std::vector<uint8_t> dirSector(static_cast<size_t>(sectorSize));
  for (size_t first = 0; first < entries.size(); first += perSector) {
    int64_t foundOffset = -1;
    for (size_t k = 0; k < perSector && first + k < entries.size(); ++k) {
      const size_t index = first + k;
      TOneDirEntry& node = entries[index];
      TOle2Directory& entry = *node.Raw;
      if (allBlack) entry.SetColour(kBlackNodeColour);
      if (!skipList.empty()) {
        if (node.Deleted) entry.Clear();
        else entry.SetLinks(node.Left, node.Right, node.Child);
      }
      if (static_cast<int32_t>(index) == found) {
        entry.SetStartSector(Ole2::EndOfChain);
        entry.SetSize(0);
        current_ = std::make_unique<TOle2Directory>(entry);
        foundOffset = static_cast<int64_t>(k) * Ole2::DirEntrySize;
      } else if (!node.Deleted && (entry.Type() == TOle2EntryType::Root ||
                                   (entry.IsStream() && entry.Size() >= static_cast<int64_t>(cutoff)))) {
        // Small streams live in the mini stream, which is the root's chain and is copied with it.
        entry.SetStartSector(CopyChain(target, newStart, newFat, entry.StartSector(), entry.Size()));
      }
      const auto bytes = entry.Bytes();
      std::memcpy(dirSector.data() + k * Ole2::DirEntrySize, bytes.data(), bytes.size());
    }
    if (foundOffset >= 0) entryOffset_ = target.GetPosition() + foundOffset;
    const uint32_t number = static_cast<uint32_t>(newFat.Count());
    if (previousDirSector < 0) header_.SetFirstDirSector(number);
    else newFat.Set(static_cast<size_t>(previousDirSector), number);
    WriteSector(target, newStart, newFat, dirSector.data(), Ole2::EndOfChain);
    previousDirSector = number;
  }

  const uint32_t miniFatSectors = static_cast<uint32_t>(miniFat_.Count() / static_cast<size_t>(header_.EntriesPerSector()));
  const uint32_t firstMiniFat = CopyChain(target, newStart, newFat, header_.FirstMiniFatSector(), static_cast<int64_t>(miniFatSectors) * sectorSize);
  header_.SetFirstMiniFatSector(firstMiniFat);
  header_.SetNumMiniFatSectors(firstMiniFat == Ole2::EndOfChain ? 0 : static_cast<uint32_t>(newFat.Count()) - firstMiniFat);

  header_.SetStart(newStart);
  fat_ = std::move(newFat);
  heldSector_ = -1;
  root_.reset();
  writer_ = std::make_unique<TBufferedWriteStream>(target);
  writing_ = true;
  current_->SetStartSector(static_cast<uint32_t>(fat_.Count()));
  current_->SetSize(0);
}

void TOle2File::WriteBytes(const uint8_t* data, size_t count) {
  if (!writing_ || finished_) RaiseXlsError(XlsErr::InvalidOleStreamOperation, {u""});
  if (!current_ || count == 0) return;
  WriteStreamBuffer(*writer_, data, static_cast<int64_t>(count));
  current_->SetSize(current_->Size() + static_cast<int64_t>(count));
}

void TOle2File::Finish() {
  if (!writing_ || finished_) return;
  const int64_t cutoff = header_.MiniStreamCutoff();
  if (current_->Size() < cutoff) {
    // The padding counts as content, so the stream stays out of the mini stream. It is written in
    // whole 4-byte steps: readers of a record stream take the zeros for empty records (id 0, length
    // 0), and a tail shorter than a record header breaks them (decrypting tools walk every record
    // up to the stream's end).
    const int64_t padding = (cutoff - current_->Size() + 3) / 4 * 4;
    const std::vector<uint8_t> zeros(static_cast<size_t>(padding), 0);
    WriteBytes(zeros.data(), zeros.size());
  }
  finished_ = true;
  const int64_t sectorSize = header_.SectorSize();
  const int64_t size = current_->Size();
  if (const int64_t rest = size % sectorSize; rest != 0) {
    const std::vector<uint8_t> zeros(static_cast<size_t>(sectorSize - rest), 0);
    WriteStreamBuffer(*writer_, zeros.data(), static_cast<int64_t>(zeros.size()));
  }
  const uint32_t streamSectors = Ole2CeilDiv(static_cast<uint64_t>(size), static_cast<uint64_t>(sectorSize));
  if (streamSectors == 0) current_->SetStartSector(Ole2::EndOfChain);
  for (uint32_t i = 0; i < streamSectors; ++i)
    fat_.Add(i + 1 < streamSectors ? static_cast<uint32_t>(fat_.Count()) + 1 : Ole2::EndOfChain);
  writer_->SetPosition(entryOffset_);
  const auto entry = current_->Bytes();
  WriteStreamBuffer(*writer_, entry.data(), static_cast<int64_t>(entry.size()));
  WriteTail(*writer_, fat_);
  writer_->Flush();
}

void TOle2File::WriteTail(TStream& target, const TOle2FAT& fat) { WriteOle2Tables(target, header_, fat); }

// ---- one storage as a file of its own ----------------------------------------------------------

void TOle2File::SaveStorageToStream(std::u16string_view path, TStream& target) {
  CheckReading();
  TDirEntryList entries = LoadDirEntries();
  const int32_t storage = FindEntryIndexByPath(entries, path);
  if (storage < 0) return;
  const TOle2EntryType type = entries[static_cast<size_t>(storage)].Type;
  if (type != TOle2EntryType::Storage && type != TOle2EntryType::Root)
    throw EAssertionFailed(u"This method must be called only for a directory");
  current_.reset();
  position_ = 0;

  TOle2FAT newFat;
  std::vector<uint32_t> newMiniFat;
  std::vector<uint8_t> miniStream;
  const int64_t newStart = target.GetPosition();
  const int64_t sectorSize = header_.SectorSize();
  const int64_t miniSize = header_.MiniSectorSize();
  const int64_t cutoff = header_.MiniStreamCutoff();
  target.SetPosition(newStart + sectorSize);

  // Post-order of the storage's child tree: each node's child tree, left and right subtrees, then
  // the node. Built as the reverse of node, right, left, child.
  std::vector<int32_t> order;
  std::vector<bool> visited(entries.size(), false);
  std::vector<int32_t> pending;
  if (const int32_t child = ValidLink(entries, entries[static_cast<size_t>(storage)].Child); child >= 0) pending.push_back(child);
  while (!pending.empty()) {
    const int32_t node = pending.back();
    pending.pop_back();
    MarkVisited(visited, node);
    order.push_back(node);
    const TOneDirEntry& entry = entries[static_cast<size_t>(node)];
    for (int32_t link : {entry.Child, entry.Left, entry.Right})
      if (ValidLink(entries, link) >= 0) pending.push_back(link);
  }
  std::reverse(order.begin(), order.end());
  std::vector<int32_t> number(entries.size(), TOle2Directory::NoEntry);
  for (size_t i = 0; i < order.size(); ++i) number[static_cast<size_t>(order[i])] = static_cast<int32_t>(i) + 1;
  auto renumber = [&](int32_t link) { return ValidLink(entries, link) >= 0 ? number[static_cast<size_t>(link)] : TOle2Directory::NoEntry; };

  // Stream data: big streams sector by sector, small ones into the new mini stream.
  for (int32_t node : order) {
    TOneDirEntry& item = entries[static_cast<size_t>(node)];
    TOle2Directory& entry = *item.Raw;
    entry.SetColour(kBlackNodeColour);
    entry.SetLinks(renumber(item.Left), renumber(item.Right), renumber(item.Child));
    if (!entry.IsStream()) continue;
    if (entry.Size() >= cutoff) {
      entry.SetStartSector(CopyChain(target, newStart, newFat, entry.StartSector(), entry.Size()));
      continue;
    }
    const uint32_t count = Ole2CeilDiv(static_cast<uint64_t>(entry.Size()), static_cast<uint64_t>(miniSize));
    if (count > miniFat_.Count())
      RaiseFileValueError(u"the compound file has a small stream larger than its mini sectors can hold");
    uint32_t mini = entry.StartSector();
    entry.SetStartSector(count == 0 ? Ole2::EndOfChain : static_cast<uint32_t>(newMiniFat.size()));
    for (uint32_t i = 0; i < count; ++i) {
      if (i > 0) mini = miniFat_.NextSector(mini);
      miniFat_.CheckSector(mini);
      const std::vector<uint8_t> bytes = ReadMiniSector(mini);
      miniStream.insert(miniStream.end(), bytes.begin(), bytes.end());
      newMiniFat.push_back(i + 1 < count ? static_cast<uint32_t>(newMiniFat.size()) + 1 : Ole2::EndOfChain);
    }
  }

  auto writeChain = [&](std::vector<uint8_t> bytes, uint8_t fill) {
    const uint32_t first = static_cast<uint32_t>(newFat.Count());
    const uint32_t count = Ole2CeilDiv(bytes.size(), static_cast<uint64_t>(sectorSize));
    bytes.resize(static_cast<size_t>(count) * static_cast<size_t>(sectorSize), fill);
    for (uint32_t i = 0; i < count; ++i)
      WriteSector(target, newStart, newFat, bytes.data() + static_cast<size_t>(i) * static_cast<size_t>(sectorSize),
                  i + 1 < count ? static_cast<uint32_t>(newFat.Count()) + 1 : Ole2::EndOfChain);
    return std::make_pair(first, count);
  };

  // The new root is the storage: it takes the storage's class (an embedded object's application).
  TOle2Directory root = *root_;
  root.SetClassId(entries[static_cast<size_t>(storage)].Raw->ClassId());
  root.SetColour(kBlackNodeColour);
  root.SetLinks(TOle2Directory::NoEntry, TOle2Directory::NoEntry, order.empty() ? TOle2Directory::NoEntry : static_cast<int32_t>(order.size()));
  root.SetSize(static_cast<int64_t>(miniStream.size()));
  root.SetStartSector(miniStream.empty() ? Ole2::EndOfChain : writeChain(miniStream, 0).first);

  // A storage without small streams has no mini FAT at all.
  if (newMiniFat.empty()) {
    header_.SetFirstMiniFatSector(Ole2::EndOfChain);
    header_.SetNumMiniFatSectors(0);
  } else {
    std::vector<uint8_t> bytes(newMiniFat.size() * 4);
    for (size_t i = 0; i < newMiniFat.size(); ++i) PutUInt32(bytes, 4 * i, newMiniFat[i]);
    const auto [first, count] = writeChain(std::move(bytes), 0xFF);
    header_.SetFirstMiniFatSector(first);
    header_.SetNumMiniFatSectors(count);
  }

  std::vector<uint8_t> directory;
  auto addEntry = [&directory](const TOle2Directory& entry) {
    const auto bytes = entry.Bytes();
    directory.insert(directory.end(), bytes.begin(), bytes.end());
  };
  addEntry(root);
  for (int32_t node : order) addEntry(*entries[static_cast<size_t>(node)].Raw);
  TOle2Directory unused;
  unused.Clear();
  while (directory.size() % static_cast<size_t>(sectorSize) != 0) addEntry(unused);
  const auto [firstDir, dirSectors] = writeChain(std::move(directory), 0);
  header_.SetFirstDirSector(firstDir);
  // Version 3 files leave the count of directory sectors 0; version 4 files state it.
  header_.SetNumDirSectors(header_.SectorShift() == 9 ? 0 : dirSectors);

  header_.SetStart(newStart);
  heldSector_ = -1;
  WriteTail(target, newFat);
  // The header fields now describe the new file: this object is not read from again.
  root_.reset();
  writing_ = true;
  finished_ = true;
}

}  // namespace Vexilo
