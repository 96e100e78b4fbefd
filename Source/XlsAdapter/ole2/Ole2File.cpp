/*
 * Reads an OLE2 compound file: the header leads to the FAT, the FAT to the mini FAT and the
 * directory, and these to the bytes of a stream. Opening loads both tables and the root entry, in
 * that order, because each step follows chains through what was loaded before. A caller then
 * selects a stream and reads it forward; the stream's size against the mini stream cut-off decides
 * which table chains its data. One sector buffer is shared by all stream reads, with two markers
 * telling which file sector it holds and which part of the selected stream that is. Once writing
 * has begun, reading calls are refused.
 */
#include "XlsAdapter/ole2/Ole2File.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Core/streams/ByteHelpers.h"
#include "Core/errors/CoreErrors.h"
#include "Core/streams/Stream.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// The first entry named `name` in the sibling tree below `start` (the node, its left subtree, then
// its right subtree).
int32_t SearchSiblings(const TDirEntryList& entries, int32_t start, std::u16string_view name) {
  // Names are compared at each node without relying on the sort order, so a badly sorted tree
  // still yields its entry.
  return WalkTree(entries, start, false,
                  [&](int32_t node) { return SameEntryName(entries[static_cast<size_t>(node)].Name, name); });
}

}  // namespace

TOle2File::TOle2File(TStream& stream) : TOle2File(stream, false) {}

TOle2File::TOle2File(TStream& stream, bool tolerant) : stream_(stream) { Open(tolerant); }

TOle2File::~TOle2File() {
  try {
    // Does nothing unless a write was started and not yet finished. An exception leaving a
    // destructor would end the program, hence the catch-all.
    Finish();
  } catch (...) {
    // A writer that failed here leaves a partial file; callers that care call Finish themselves.
  }
}

void TOle2File::Open(bool tolerant) {
  const int64_t start = stream_.GetPosition();
  streamEnd_ = stream_.GetSize();
  if (!header_.Load(stream_, start, streamEnd_)) {
    if (!tolerant) RaiseXlsError(XlsErr::FormatNotXls5OrUp);
    notCompoundFile_ = true;
    // Loading the header may have moved the stream, so the caller gets it back where it was. The
    // tables stay empty and root_ stays null for such an object.
    stream_.SetPosition(start);
    return;
  }
  sector_.assign(static_cast<size_t>(header_.SectorSize()), 0);
  LoadFat();
  LoadMiniFat();
  // The first directory sector is checked against the FAT before it is read, so this can only
  // follow LoadFat. The first entry of that sector is the root, whose chain holds the mini stream
  // that ReadSmall needs.
  fat_.CheckSector(header_.FirstDirSector());
  const std::vector<uint8_t> first = ReadSector(header_.FirstDirSector());
  root_ = std::make_unique<TOle2Directory>(first.data());
}

// ---- sectors -----------------------------------------------------------------------------------

// A sector wholly beyond the end of the stream means a damaged file, refused like any other damage
// of the compound file (XlsErr 4), so that callers catching engine errors see it; one cut short by
// the end is read as far as it goes and the rest is zeros.
void TOle2File::ReadSectorInto(uint32_t sector, std::vector<uint8_t>& bytes) {
  const int64_t size = header_.SectorSize();
  const int64_t position = header_.SectorPosition(sector);
  if (position >= streamEnd_) RaiseFileValueError(u"the compound file names a sector past its end");
  bytes.resize(static_cast<size_t>(size));
  stream_.SetPosition(position);
  // With 512-byte sectors and 200 bytes left in the stream, 200 bytes are read and the other 312
  // are set to zero. The fill matters because the buffer may still hold an earlier sector.
  const int64_t available = std::min(size, streamEnd_ - position);
  ReadStreamBuffer(stream_, bytes.data(), available);
  std::fill(bytes.begin() + available, bytes.end(), uint8_t{0});
}

std::vector<uint8_t> TOle2File::ReadSector(uint32_t sector) {
  std::vector<uint8_t> bytes;
  ReadSectorInto(sector, bytes);
  return bytes;
}

void TOle2File::LoadSector(uint32_t sector) {
  if (heldSector_ == static_cast<int64_t>(sector)) return;
  // Both markers are cleared before the read, so that if it throws, a half-filled buffer is not
  // taken for a valid sector later. The stream marker is set again by ReadBig alone.
  heldSector_ = -1;
  heldStreamSector_ = -1;
  ReadSectorInto(sector, sector_);
  heldSector_ = sector;
}

// ---- allocation tables -------------------------------------------------------------------------

void TOle2File::LoadDifatBlock(const uint8_t* entries, int32_t count, TOleCycleDetector& detector, bool& full) {
  const size_t perSector = static_cast<size_t>(header_.EntriesPerSector());
  // Appends the entries of each FAT sector named in the block, so an entry's index in fat_ is the
  // number of the sector it describes. An end mark stops this block only, while `full` is shared
  // by all blocks and stops the loading for good.
  for (int32_t i = 0; i < count && !full; ++i) {
    const uint32_t fatSector = GetUInt32At(std::span(entries, static_cast<size_t>(count) * 4), static_cast<size_t>(i) * 4);
    if (fatSector == Ole2::EndOfChain) return;
    if (fatSector == Ole2::FreeSect) {
      // A missing FAT sector still takes its place, so that later ones keep their indexes.
      fat_.AddRepeated(Ole2::FreeSect, perSector);
    } else {
      if (fatSector >= Ole2::MaxRegularSector)
        RaiseFileValueError(u"the compound file names a FAT sector that is no sector");
      const std::vector<uint8_t> bytes = ReadSector(fatSector);
      for (size_t k = 0; k < perSector; ++k) {
        const uint32_t next = GetUInt32At(bytes, k * 4);
        // The count before the Add is the index the new entry is about to get, so Link has to come
        // first.
        detector.Link(static_cast<uint32_t>(fat_.Count()), next);
        fat_.Add(next);
      }
    }
    // Entries past the sectors the stream holds could only name sectors that cannot be read.
    full = fat_.Count() >= detectorBound_;
  }
}

void TOle2File::LoadFat() {
  const int64_t sectorSize = header_.SectorSize();
  const int64_t body = streamEnd_ - header_.Start() - sectorSize;
  const uint64_t fileSectors = body <= 0 ? 0 : static_cast<uint64_t>((body + sectorSize - 1) / sectorSize);
  const uint64_t perSector = static_cast<uint64_t>(header_.EntriesPerSector());
  // The number of sectors after the header, rounded up to whole FAT sectors. With 128 entries per
  // sector and 200 sectors in the file, the bound is 327 / 128 * 128 = 256 entries.
  detectorBound_ = static_cast<size_t>((fileSectors + perSector - 1) / perSector * perSector);
  // The header's count is only a claim, so the memory reserved is capped by what the stream's
  // length can justify.
  fat_.Reserve(std::min<uint64_t>(static_cast<uint64_t>(header_.NumFatSectors()) * perSector, detectorBound_));

  TOleCycleDetector detector(detectorBound_);
  detector.Seed(header_.FirstDirSector());
  // The end-of-chain and free marks have the top bit set and turn negative in the cast, so an
  // absent chain seeds nothing.
  if (static_cast<int32_t>(header_.FirstDifatSector()) > 0) detector.Seed(header_.FirstDifatSector());
  if (static_cast<int32_t>(header_.FirstMiniFatSector()) > 0) detector.Seed(header_.FirstMiniFatSector());

  bool full = detectorBound_ == 0;
  uint8_t headerDifat[Ole2::HeaderDifatEntries * 4] = {};
  stream_.SetPosition(header_.Start() + Ole2::HeaderImageSize);
  // A file that ends inside the header's DIFAT is read as far as it goes; the array was zeroed, so
  // the rest are zeros.
  const int64_t available = std::min<int64_t>(sizeof(headerDifat), streamEnd_ - header_.Start() - Ole2::HeaderImageSize);
  if (available > 0) ReadStreamBuffer(stream_, headerDifat, available);
  LoadDifatBlock(headerDifat, Ole2::HeaderDifatEntries, detector, full);

  uint32_t difatSector = header_.FirstDifatSector();
  std::unordered_set<uint32_t> seen;
  // The header's count, not an end mark, decides how many DIFAT sectors are followed. The walk
  // goes on even when the table is full, so the chain is still checked to its end.
  for (uint32_t i = 0; i < header_.NumDifatSectors(); ++i) {
    if (difatSector >= Ole2::MaxRegularSector || !seen.insert(difatSector).second)
      RaiseFileValueError(u"the compound file has a DIFAT chain that loops or names no sector");
    const std::vector<uint8_t> bytes = ReadSector(difatSector);
    // The last 4 bytes of a DIFAT sector link to the next one, which leaves one entry fewer for
    // FAT sectors.
    LoadDifatBlock(bytes.data(), header_.EntriesPerSector() - 1, detector, full);
    difatSector = GetUInt32At(bytes, bytes.size() - 4);
  }
  fat_.SetLoops(detector.TakeLoops());
}

void TOle2File::LoadMiniFat() {
  const uint32_t count = header_.NumMiniFatSectors();
  const size_t perSector = static_cast<size_t>(header_.EntriesPerSector());
  // A chain cannot have more sectors than the FAT has entries, so an exaggerated count in the
  // header does not inflate the reservation.
  const size_t bound = std::min<size_t>(count, fat_.Count()) * perSector;
  miniFat_.Reserve(bound);
  TOleCycleDetector detector(bound);
  uint32_t sector = header_.FirstMiniFatSector();
  // Some writers announce mini FAT sectors they never wrote (the chain ends at once). The table
  // holds what the chain holds; a small stream that needs a missing entry is refused when selected
  // or read.
  for (uint32_t i = 0; i < count; ++i) {
    // The link is followed at the start of the next round, so the link of the last announced
    // sector is never looked at.
    if (i > 0) sector = fat_.NextSector(sector);
    if (sector == Ole2::EndOfChain) break;
    fat_.CheckSector(sector);
    const std::vector<uint8_t> bytes = ReadSector(sector);
    for (size_t k = 0; k < perSector; ++k) {
      const uint32_t next = GetUInt32At(bytes, k * 4);
      detector.Link(static_cast<uint32_t>(miniFat_.Count()), next);
      miniFat_.Add(next);
    }
  }
  miniFat_.SetLoops(detector.TakeLoops());
}

// ---- directory ---------------------------------------------------------------------------------

template <class TVisit>
void TOle2File::ForEachDirectorySector(TVisit visit) {
  // Hands the directory's sectors to visit in chain order until it returns false or the chain
  // ends. A chain has at most one sector per FAT entry, so a longer walk must be a loop.
  uint32_t sector = header_.FirstDirSector();
  for (size_t walked = 0; sector != Ole2::EndOfChain; ++walked) {
    if (walked > fat_.Count()) RaiseFileValueError(u"the compound file has a directory chain that loops");
    fat_.CheckSector(sector);
    const std::vector<uint8_t> bytes = ReadSector(sector);
    if (!visit(bytes)) return;
    sector = fat_.NextSector(sector);
  }
}

TDirEntryList TOle2File::LoadDirEntries() {
  TDirEntryList entries;
  ForEachDirectorySector([&](const std::vector<uint8_t>& bytes) {
    // Unused entries are kept too: Left, Right and Child are indexes into the whole directory, and
    // dropping one would shift all those after it.
    for (size_t at = 0; at + Ole2::DirEntrySize <= bytes.size(); at += Ole2::DirEntrySize) {
      TOneDirEntry entry;
      entry.Raw = std::make_unique<TOle2Directory>(bytes.data() + at);
      entry.Name = entry.Raw->Name();
      entry.Left = entry.Raw->Left();
      entry.Right = entry.Raw->Right();
      entry.Child = entry.Raw->Child();
      entry.Colour = entry.Raw->Colour();
      entry.Type = entry.Raw->Type();
      entries.push_back(std::move(entry));
    }
    return true;
  });
  return entries;
}

std::unique_ptr<TOle2Directory> TOle2File::FindEntryByName(std::u16string_view name) {
  std::unique_ptr<TOle2Directory> found;
  ForEachDirectorySector([&](const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + Ole2::DirEntrySize <= bytes.size(); at += Ole2::DirEntrySize) {
      TOle2Directory entry(bytes.data() + at);
      // Unused entries may keep the name they had; they hold nothing.
      if (entry.Type() == TOle2EntryType::Unused || !SameEntryName(entry.Name(), name)) continue;
      found = std::make_unique<TOle2Directory>(entry);
      return false;
    }
    return true;
  });
  return found;
}

int32_t TOle2File::FindEntryIndexByPath(const TDirEntryList& entries, std::u16string_view path) {
  if (entries.empty() || path.empty() || path[0] != u'\0') return TOle2Directory::NoEntry;
  std::vector<std::u16string_view> components;
  // Splits the path at each U+0000 after the leading one. U+0000 "R" U+0000 "S" gives "R" and "S":
  // "R" is looked up from entry 0, then "S" among the children of "R".
  for (size_t from = 1;;) {
    const size_t end = path.find(u'\0', from);
    components.push_back(path.substr(from, end == std::u16string_view::npos ? std::u16string_view::npos : end - from));
    if (end == std::u16string_view::npos) break;
    from = end + 1;
  }
  int32_t tree = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    const int32_t found = SearchSiblings(entries, tree, components[i]);
    // The last component's result is returned as it is, found or not; an earlier one must be found
    // and have children for the search to go on.
    if (found < 0 || i + 1 == components.size()) return found;
    tree = ValidLink(entries, entries[static_cast<size_t>(found)].Child);
    if (tree < 0) return TOle2Directory::NoEntry;
  }
  return TOle2Directory::NoEntry;
}

std::unique_ptr<TOle2Directory> TOle2File::FindEntryByPath(std::u16string_view path) {
  TDirEntryList entries = LoadDirEntries();
  const int32_t index = FindEntryIndexByPath(entries, path);
  if (index < 0) return nullptr;
  return std::move(entries[static_cast<size_t>(index)].Raw);
}

std::vector<std::u16string> TOle2File::GetStreamNames() {
  CheckReading();
  TDirEntryList entries = LoadDirEntries();
  std::vector<std::u16string> names;
  if (entries.empty()) return names;
  struct TPending {
    int32_t index;
    std::u16string prefix;
  };
  std::vector<bool> visited(entries.size(), false);
  // The root is marked beforehand, so a link leading back to it counts as a second visit.
  visited[0] = true;
  std::vector<TPending> pending;
  const std::u16string rootPath = std::u16string(1, u'\0') + entries[0].Name;
  if (const int32_t child = ValidLink(entries, entries[0].Child); child >= 0) pending.push_back({child, rootPath});
  // Tree order: each node, then its left subtree, its right subtree, then its child tree.
  while (!pending.empty()) {
    TPending item = std::move(pending.back());
    pending.pop_back();
    MarkVisited(visited, item.index);
    const TOneDirEntry& entry = entries[static_cast<size_t>(item.index)];
    std::u16string path = item.prefix + u'\0' + entry.Name;
    // Pushed in reverse of the wanted order, since the last one pushed is popped first. Siblings
    // keep the prefix of their storage, while the child tree takes this entry's full path.
    if (const int32_t child = ValidLink(entries, entry.Child); child >= 0) pending.push_back({child, path});
    if (const int32_t right = ValidLink(entries, entry.Right); right >= 0) pending.push_back({right, item.prefix});
    if (const int32_t left = ValidLink(entries, entry.Left); left >= 0) pending.push_back({left, item.prefix});
    if (entry.Type == TOle2EntryType::Stream) names.push_back(std::move(path));
  }
  return names;
}

// ---- reading -----------------------------------------------------------------------------------

void TOle2File::CheckReading(std::u16string_view streamName) const {
  // By the time writing_ is set, the header fields describe the new file, and reading the old
  // stream through them would give wrong sectors.
  if (writing_) RaiseXlsError(XlsErr::InvalidOleStreamOperation, {streamName});
}

bool TOle2File::SelectStreamEx(std::u16string_view name, bool returnFalseIfMissing) {
  CheckReading(name);
  // The old selection goes first, so after a failed call nothing is selected: the size is 0 and
  // Read returns at once. The held file sector stays usable, but its place in a stream is
  // meaningless for another stream.
  current_.reset();
  position_ = 0;
  heldStreamSector_ = -1;
  std::unique_ptr<TOle2Directory> entry =
      !name.empty() && name[0] == u'\0' ? FindEntryByPath(name) : FindEntryByName(name);
  if (!entry) {
    if (returnFalseIfMissing) return false;
    RaiseXlsError(XlsErr::FormatNotXls5OrUp);
  }
  // A stream cannot be longer than its table can chain sectors: a larger size means a chain that
  // runs in a circle, which reading it whole would follow for ever.
  if (entry->IsStream()) {
    const bool small = entry->Size() < static_cast<int64_t>(header_.MiniStreamCutoff());
    // For example, a mini FAT of 128 entries with 64-byte mini sectors can chain at most 8192
    // bytes.
    const int64_t capacity = small ? static_cast<int64_t>(miniFat_.Count()) * header_.MiniSectorSize()
                                   : static_cast<int64_t>(fat_.Count()) * header_.SectorSize();
    if (entry->Size() > capacity)
      RaiseFileValueError(u"the compound file has a stream larger than its sectors can hold");
  }
  current_ = std::move(entry);
  return true;
}

int64_t TOle2File::StreamSize() const { return current_ && current_->IsStream() ? current_->Size() : 0; }

int64_t TOle2File::Position() const {
  // While writing, the entry's size grows with each write, so it is also the position.
  if (writing_) return current_ ? current_->Size() : 0;
  return position_;
}

void TOle2File::SetPosition(int64_t position) {
  // The end of the stream itself is a valid position. Unlike SeekForward this may go back, as the
  // next read finds its sector from the position.
  if (writing_ || position < 0 || position > StreamSize()) RaiseXlsError(XlsErr::InvalidOleStreamOperation, {u""});
  position_ = position;
}

bool TOle2File::Eof(int64_t count) const {
  CheckReading();
  return position_ + count >= StreamSize();
}

void TOle2File::SeekForward(int64_t offset) {
  if (offset < position_) RaiseFileValueError(u"the compound file is read backwards");
  if (offset > position_) Read(nullptr, offset - position_);
}

void TOle2File::Read(void* buffer, int64_t count) {
  CheckReading();
  if (count <= 0 || !current_) return;
  const int64_t size = StreamSize();
  // Checked before anything is copied, so a failing read leaves buffer and position alone. The
  // error carries the missing bytes: at position 90 of 100, asking for 20 reports 10.
  if (count > size - position_) RaiseXlsError(XlsErr::EndOfStream, {position_ + count - size});
  auto* out = static_cast<uint8_t*>(buffer);
  // Most reads (a record's header, then its body) lie inside the sector read last.
  const int64_t inSector = position_ & (header_.SectorSize() - 1);
  // With 512-byte sectors, position 1030 is byte 6 of the stream's sector 2, so up to 506 bytes
  // can be copied without walking the chain. Small streams never set the marker and always go
  // through ReadSmall.
  if (heldStreamSector_ >= 0 && (position_ >> header_.SectorShift()) == heldStreamSector_ &&
      inSector + count <= header_.SectorSize()) {
    TakeFromSector(out, inSector, count);
    return;
  }
  if (size < static_cast<int64_t>(header_.MiniStreamCutoff()))
    ReadSmall(out, count);
  else
    ReadBig(out, count);
}

void TOle2File::TakeFromSector(uint8_t*& out, int64_t offset, int64_t take) {
  // A null out stays null from one sector to the next, so skipping takes the same path as reading
  // and only the position moves.
  if (out) {
    std::memcpy(out, sector_.data() + offset, static_cast<size_t>(take));
    out += take;
  }
  position_ += take;
}

void TOle2File::ReadBig(uint8_t* out, int64_t count) {
  const int64_t sectorSize = header_.SectorSize();
  uint32_t sector = fat_.WalkChain(current_->StartSector(), position_ >> header_.SectorShift());
  for (;;) {
    LoadSector(sector);
    // Set after LoadSector, which clears it, and before TakeFromSector, which moves the position
    // it is computed from.
    heldStreamSector_ = position_ >> header_.SectorShift();
    const int64_t offset = position_ & (sectorSize - 1);
    // Only the first piece can start inside a sector. With 512-byte sectors, 600 bytes from
    // position 500 are taken as 12, 512 and 76.
    const int64_t take = std::min(sectorSize - offset, count);
    TakeFromSector(out, offset, take);
    count -= take;
    // Returning before the link is followed keeps the end mark of the stream's last sector from
    // being refused as an invalid sector.
    if (count == 0) return;
    sector = fat_.NextSector(sector);
    fat_.CheckSector(sector);
  }
}

void TOle2File::ReadSmall(uint8_t* out, int64_t count) {
  const int64_t miniSize = header_.MiniSectorSize();
  const int32_t perSectorShift = header_.SectorShift() - Ole2::MiniSectorShift;
  const uint32_t perSectorMask = (1u << perSectorShift) - 1;
  uint32_t mini = miniFat_.WalkChain(current_->StartSector(), position_ >> Ole2::MiniSectorShift);
  for (;;) {
    // Mini sectors are numbered through the mini stream, which is the root's chain in the FAT.
    // With 512-byte sectors and 64-byte mini sectors, mini sector 21 lies in sector 21 >> 3 = 2 of
    // that chain, at slot 21 & 7 = 5, byte 320.
    LoadSector(fat_.WalkChain(root_->StartSector(), mini >> perSectorShift));
    const int64_t inMini = position_ & (miniSize - 1);
    const int64_t offset = static_cast<int64_t>(mini & perSectorMask) * miniSize + inMini;
    const int64_t take = std::min(miniSize - inMini, count);
    TakeFromSector(out, offset, take);
    count -= take;
    if (count == 0) return;
    mini = miniFat_.NextSector(mini);
    miniFat_.CheckSector(mini);
  }
}

}  // namespace Vexilo
