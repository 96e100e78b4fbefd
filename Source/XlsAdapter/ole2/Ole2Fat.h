#pragma once
// An allocation table of a compound file (the FAT, or the mini FAT of the small streams): one
// 32-bit entry per sector naming the next sector of its chain. Links that would make a chain run
// in a circle are found while the table loads and refused when followed.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace Vexilo {

class TOle2Header;
class TStream;

// Finds links that reach a sector a second time: a sector reached by two links, or a link back to
// a chain head the header names. Used only while a table is loaded.
class TOleCycleDetector {
 public:
  explicit TOleCycleDetector(size_t bound) : reached_(bound, false) {}
  void Seed(uint32_t sector);
  // The entry of sector `from` links to `to`.
  void Link(uint32_t from, uint32_t to);
  std::unordered_set<uint32_t> TakeLoops() { return std::move(loops_); }

 private:
  std::vector<bool> reached_;
  std::unordered_set<uint32_t> loops_;
};

class TOle2FAT {
 public:
  size_t Count() const { return entries_.size(); }
  uint32_t Entry(size_t index) const { return entries_[index]; }
  const std::vector<uint32_t>& Entries() const { return entries_; }
  void Reserve(size_t count) { entries_.reserve(count); }
  void Add(uint32_t value) { entries_.push_back(value); }
  void AddRepeated(uint32_t value, size_t count) { entries_.insert(entries_.end(), count, value); }
  void Set(size_t index, uint32_t value) { entries_[index] = value; }
  void SetLoops(std::unordered_set<uint32_t> loops) { loops_ = std::move(loops); }

  // The next sector of a chain; XlsErr 4 for a link out of a loop or a sector outside the table.
  uint32_t NextSector(uint32_t sector) const;
  // The sector `steps` links along the chain from `start`. Walking on from the last answer keeps
  // sequential reading at one step per sector. XlsErr 4 when the chain ends or leaves the table
  // before that.
  uint32_t WalkChain(uint32_t start, int64_t steps) const;
  // XlsErr 4 unless the value names a sector of the table.
  void CheckSector(uint32_t sector) const;

 private:
  std::vector<uint32_t> entries_;
  std::unordered_set<uint32_t> loops_;
  mutable uint32_t cacheStart_ = 0;
  mutable int64_t cacheSteps_ = -1;
  mutable uint32_t cacheSector_ = 0;
};

// Sizes the FAT and DIFAT for the fat.Count() sectors already written after the header, and writes
// the header (its fields updated), then the DIFAT sectors and the FAT sectors after those sectors.
void WriteOle2Tables(TStream& target, TOle2Header& header, const TOle2FAT& fat);

// Whole sectors (or entries) needed for a count of bytes.
inline uint32_t Ole2CeilDiv(uint64_t value, uint64_t by) { return static_cast<uint32_t>((value + by - 1) / by); }

}  // namespace Vexilo
