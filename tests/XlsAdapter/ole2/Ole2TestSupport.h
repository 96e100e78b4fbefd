#pragma once
// Helpers of the compound-file tests: fixture files as memory streams, the byte pattern the fixture
// generator (tests/data/ole2/make_fixtures.py) fills streams with, and Python's olefile as an
// independent reader of what the engine writes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/streams/MemoryStream.h"
#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "support/PeerProgram.h"
#include "support/CoreErrorCode.h"
#include "support/FileBytes.h"

namespace Vexilo::Testing {

using Vexilo::testing::ReadFileBytes;

// The files other programs wrote: the real workbooks of tests/data/real.
inline std::vector<std::string> RealWorkbookPaths() {
  std::vector<std::string> paths;
  for (const char* folder : {"xlrd", "msoffcrypto", "gnumeric"})
    for (const auto& item : std::filesystem::directory_iterator(std::string(VEXILO_FIXTURES_DIR) + "/real/" + folder))
      paths.push_back(item.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The non-empty lines of a text, sorted, without those that start with `skipPrefix` (when given).
inline std::vector<std::string> SortedLines(const std::string& text, const std::string& skipPrefix = {}) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && (skipPrefix.empty() || line.rfind(skipPrefix, 0) != 0)) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

inline std::string Ole2Fixture(const std::string& name) { return std::string(VEXILO_TEST_DATA_DIR) + "/ole2/" + name; }

inline std::vector<uint8_t> Pattern(size_t length, int seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed) + i / 251);
  return bytes;
}

inline std::vector<uint8_t> ReadWhole(TOle2File& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.StreamSize()));
  file.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

using ::Vexilo::testing::XlsErrorOf;

// Runs a Python snippet with olefile on a file; returns its standard output ("ERROR ..." when
// Python or olefile fails).
inline std::string RunOlefile(const std::vector<uint8_t>& file, const std::string& script) {
  const std::string data = testing::ProcessTempName("vexilo_ole2_") + ".cfb";
  const std::string code = data + ".py";
  std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  std::ofstream(code) << "import sys, hashlib, olefile\nf = olefile.OleFileIO(sys.argv[1])\n" << script << "\n";
  // Debian's interpreter carries the python3-olefile package.
  const std::string output = testing::RunCommand("/usr/bin/python3 " + code + " " + data + " 2>&1");
  std::remove(data.c_str());
  std::remove(code.c_str());
  return output;
}

// Every stream olefile finds: "path size sha1" lines, the path's parts joined by "/" in UTF-8 hex.
inline const char* kOlefileListing =
    "for e in f.listdir(streams=True, storages=False):\n"
    "    p = '/'.join(e)\n"
    "    print(p.encode('utf-8').hex(), f.get_size(p), hashlib.sha1(f.openstream(p).read()).hexdigest())\n";

}  // namespace Vexilo::Testing
