#pragma once
// The bytes of a file the test wrote or reads as a fixture (empty when it cannot be read).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vexilo::testing {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace Vexilo::testing
