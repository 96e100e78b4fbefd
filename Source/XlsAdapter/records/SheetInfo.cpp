/*
 * Draws object stamps from atomic counters; pre-increment makes the first value 1, so a default
 * stamp of 0 matches none drawn.
 */
#include "XlsAdapter/records/SheetInfo.h"

#include <atomic>

namespace Vexilo {

namespace {
std::atomic<int64_t> stampCounter{0};
std::atomic<int32_t> stampGeneration{0};
}  // namespace

void TSheetInfo::NextObjectStamp() { ObjectStamp.Counter = ++stampCounter; }

void TSheetInfo::NewObjectStampGeneration() {
  ObjectStamp.Generation = ++stampGeneration;
  ObjectStamp.Counter = ++stampCounter;
}

}  // namespace Vexilo
