/*
 * Follows the sector chains of a compound file and writes its allocation tables. Each table entry
 * holds the number of the next sector or a marker, so sector numbers are checked against the table
 * before use, and broken chains raise a file error. When a file is written, the tables go after
 * the sectors already there, DIFAT first and FAT last, and the header is filled in once their
 * sizes are known.
 */
#include "XlsAdapter/ole2/Ole2Fat.h"

#include <cstring>

#include "Core/base/Utf.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/ole2/Ole2Header.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

// Marks the start of a chain as reached, which has to happen before its links are added. With 3
// seeded, links 3 to 4, 4 to 5 and 5 to 3 put 5 into loops_; unseeded, the last link would look
// like a first visit.
void TOleCycleDetector::Seed(uint32_t sector) {
  if (sector < reached_.size()) reached_[sector] = true;
}

void TOleCycleDetector::Link(uint32_t from, uint32_t to) {
  if (to >= Ole2::MaxRegularSector) return;  // end of chain, free and table markers
  // A sector may be reached only once, so a link into another chain counts as a loop too, as does
  // one past the table.
  if (to == from || to >= reached_.size() || reached_[to]) {
    loops_.insert(from);
    return;
  }
  reached_[to] = true;
}

void TOle2FAT::CheckSector(uint32_t sector) const {
  if (sector >= entries_.size())
    RaiseFileValueError(u"the compound file's sector " + FromUtf8(std::to_string(sector)) + u" is past its " +
                        FromUtf8(std::to_string(entries_.size())) + u" sectors");
}

// The result may be an end marker, which the caller has to test before using it as a sector.
uint32_t TOle2FAT::NextSector(uint32_t sector) const {
  CheckSector(sector);
  if (!loops_.empty() && loops_.count(sector) != 0)
    RaiseFileValueError(u"a sector chain of the compound file runs in a loop");
  return entries_[sector];
}

// Returns the sector that lies `steps` links after `start`; 0 steps only checks `start`. A chain
// that ends early raises, because its end marker fails the next CheckSector.
uint32_t TOle2FAT::WalkChain(uint32_t start, int64_t steps) const {
  // A chain without loops has at most one link per entry: more steps than entries means a loop.
  if (steps < 0 || static_cast<uint64_t>(steps) > entries_.size())
    RaiseFileValueError(u"a stream of the compound file runs past the sectors the file has");
  uint32_t sector = start;
  int64_t done = 0;
  // Resumes from the last walk when it began at the same sector and went no further: after step
  // 10, step 12 follows two links, while step 5 starts over.
  if (cacheSteps_ >= 0 && cacheStart_ == start && cacheSteps_ <= steps) {
    sector = cacheSector_;
    done = cacheSteps_;
  }
  for (; done < steps; ++done) {
    CheckSector(sector);
    sector = entries_[sector];
  }
  CheckSector(sector);
  cacheStart_ = start;
  cacheSteps_ = steps;
  cacheSector_ = sector;
  return sector;
}

// Sizes the FAT and DIFAT for the sectors written so far (fat, the new stream's chain included) and writes the header, the DIFAT
// sectors and the FAT sectors after them.
void WriteOle2Tables(TStream& target, TOle2Header& header, const TOle2FAT& fat) {
  const uint64_t perSector = static_cast<uint64_t>(header.EntriesPerSector());
  const uint64_t base = fat.Count();
  uint64_t fatSectors = 0;
  uint64_t difatSectors = 0;
  // The tables take up sectors that the FAT must list too, so both counts are raised until they
  // agree. With 128 entries per sector, 128 sectors need one FAT sector, but that makes 129
  // entries and so two.
  for (;;) {
    const uint64_t entries = base + difatSectors;
    fatSectors = Ole2CeilDiv(entries, perSector);
    for (uint64_t next; (next = Ole2CeilDiv(entries + fatSectors, perSector)) != fatSectors;) fatSectors = next;
    // The last slot of a DIFAT sector links to the next one, which leaves perSector - 1 for FAT
    // sectors.
    const uint64_t difat = fatSectors <= Ole2::HeaderDifatEntries ? 0 : Ole2CeilDiv(fatSectors - Ole2::HeaderDifatEntries, perSector - 1);
    if (difat == difatSectors) break;
    difatSectors = difat;
  }
  const uint32_t firstDifat = static_cast<uint32_t>(base);
  const uint32_t firstFat = static_cast<uint32_t>(base + difatSectors);
  header.SetNumFatSectors(static_cast<uint32_t>(fatSectors));
  header.SetNumDifatSectors(static_cast<uint32_t>(difatSectors));
  header.SetFirstDifatSector(difatSectors == 0 ? Ole2::EndOfChain : firstDifat);

  const size_t sectorSize = static_cast<size_t>(header.SectorSize());
  std::vector<uint8_t> head(sectorSize, 0);
  std::memcpy(head.data(), header.Image().data(), header.Image().size());
  for (size_t i = 0; i < Ole2::HeaderDifatEntries; ++i)
    PutUInt32At(head, Ole2::HeaderImageSize + 4 * i, i < fatSectors ? firstFat + static_cast<uint32_t>(i) : Ole2::FreeSect);
  target.SetPosition(header.Start());
  WriteStreamBuffer(target, head.data(), static_cast<int64_t>(head.size()));

  // Without DIFAT sectors firstDifat equals firstFat, so this is also the right position for the
  // FAT.
  target.SetPosition(header.SectorPosition(firstDifat));
  std::vector<uint8_t> sector(sectorSize);
  uint64_t listed = Ole2::HeaderDifatEntries;
  for (uint64_t d = 0; d < difatSectors; ++d) {
    // `listed` runs on across sectors, and each slot is rewritten, so the reused buffer carries
    // nothing over.
    for (size_t i = 0; i + 1 < perSector; ++i, ++listed)
      PutUInt32At(sector, 4 * i, listed < fatSectors ? firstFat + static_cast<uint32_t>(listed) : Ole2::FreeSect);
    PutUInt32At(sector, sectorSize - 4, d + 1 < difatSectors ? firstDifat + static_cast<uint32_t>(d) + 1 : Ole2::EndOfChain);
    WriteStreamBuffer(target, sector.data(), static_cast<int64_t>(sector.size()));
  }

  std::vector<uint8_t> table;
  table.reserve(fatSectors * sectorSize);
  auto add = [&table](uint32_t value) {
    for (int i = 0; i < 4; ++i) table.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // The entries must follow the order of the sectors in the file: existing ones, DIFAT, then FAT.
  for (uint32_t value : fat.Entries()) add(value);
  for (uint64_t i = 0; i < difatSectors; ++i) add(Ole2::DifSect);
  for (uint64_t i = 0; i < fatSectors; ++i) add(Ole2::FatSect);
  // Fills the rest of the last FAT sector with 0xFF bytes, which read as free sectors.
  table.resize(fatSectors * sectorSize, 0xFF);
  WriteStreamBuffer(target, table.data(), static_cast<int64_t>(table.size()));
}

}  // namespace Vexilo
