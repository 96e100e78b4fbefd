#include "XlsAdapter/ole2/Ole2Fat.h"

#include "XlsAdapter/ole2/Ole2Header.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

void TOleCycleDetector::Seed(uint32_t sector) {
  if (sector < reached_.size()) reached_[sector] = true;
}

void TOleCycleDetector::Link(uint32_t from, uint32_t to) {
  if (to >= Ole2::MaxRegularSector) return;  // end of chain, free and table markers
  if (to == from || to >= reached_.size() || reached_[to]) {
    loops_.insert(from);
    return;
  }
  reached_[to] = true;
}

void TOle2FAT::CheckSector(uint32_t sector) const {
  if (sector >= entries_.size()) RaiseXlsError(XlsErr::ErrorReadingRecords);
}

uint32_t TOle2FAT::NextSector(uint32_t sector) const {
  CheckSector(sector);
  if (!loops_.empty() && loops_.count(sector) != 0) RaiseXlsError(XlsErr::ErrorReadingRecords);
  return entries_[sector];
}

uint32_t TOle2FAT::WalkChain(uint32_t start, int64_t steps) const {
  // A chain without loops has at most one link per entry: more steps than entries means a loop.
  if (steps < 0 || static_cast<uint64_t>(steps) > entries_.size()) RaiseXlsError(XlsErr::ErrorReadingRecords);
  uint32_t sector = start;
  int64_t done = 0;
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

}  // namespace Vexilo
