// Replays every file of the given folders (or the given files) through one fuzz target once:
//   fuzz_replay <target name> <folder or file>...
// Used in the normal build so that CI runs each target over its seed corpus.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ReplayTargets.h"

namespace {

void ReplayFile(FuzzTargetFunction target, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  FuzzTargetFunction target = argc > 1 ? FindFuzzTarget(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file>...; targets:");
    for (const FuzzReplayTarget* entry = kFuzzReplayTargets; entry->name != nullptr; ++entry)
      std::fprintf(stderr, " %s", entry->name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  size_t count = 0;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (!entry.is_regular_file()) continue;
        ReplayFile(target, entry.path());
        ++count;
      }
    } else {
      ReplayFile(target, arg);
      ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return count > 0 ? 0 : 1;  // an empty corpus is a mistake in the build, not a pass
}
