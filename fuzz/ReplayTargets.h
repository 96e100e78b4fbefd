// The fuzz targets built into the replay program, ended by an entry without a name.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzReplayTarget kFuzzReplayTargets[];
