// The fuzz targets built into the fuzz program (the replay program, or the libFuzzer one), ended by an entry
// without a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzReplayTarget {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzReplayTarget kFuzzReplayTargets[];

using FuzzTargetFunction = int (*)(const uint8_t* data, size_t size);

// The target of that name; none when no target has it.
inline FuzzTargetFunction FindFuzzTarget(const char* name) {
  for (const FuzzReplayTarget* entry = kFuzzReplayTargets; entry->name != nullptr; ++entry)
    if (std::strcmp(entry->name, name) == 0) return entry->run;
  return nullptr;
}
