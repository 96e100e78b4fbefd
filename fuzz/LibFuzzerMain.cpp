// The libFuzzer program of every fuzz target: it runs under a target's name (fuzz/fuzz_<name>, a link to it) and
// fuzzes the target of that name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ReplayTargets.h"

namespace {

FuzzTargetFunction selected = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* path = *argc > 0 ? (*argv)[0] : "";
  const char* slash = std::strrchr(path, '/');
  const char* program = slash != nullptr ? slash + 1 : path;
  constexpr const char* kPrefix = "fuzz_";
  if (std::strncmp(program, kPrefix, std::strlen(kPrefix)) == 0)
    selected = FindFuzzTarget(program + std::strlen(kPrefix));
  if (selected == nullptr) {
    std::fprintf(stderr, "%s: run it as fuzz_<target>, a link to it; targets:", program);
    for (const FuzzReplayTarget* entry = kFuzzReplayTargets; entry->name != nullptr; ++entry)
      std::fprintf(stderr, " %s", entry->name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return selected(data, size); }
