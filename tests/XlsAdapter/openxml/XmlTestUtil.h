#pragma once
// Helpers shared by the tests of the XML, zip and package layers.

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "Core/base/VexiloException.h"

namespace Vexilo::Testing {

inline std::unique_ptr<TMemoryStream> StreamOf(std::string_view bytes) {
  return std::make_unique<TMemoryStream>(TBytes(bytes.begin(), bytes.end()));
}

inline std::string BytesOf(const TMemoryStream& stream) {
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// The message of the engine exception that fn raises, or "" when it raises none.
template <class Fn>
std::u16string MessageOf(Fn&& fn) {
  try {
    fn();
  } catch (const EVexiloException& e) {
    return e.Message();
  } catch (const EPlatformError& e) {
    return e.Message();
  }
  return u"";
}

// Writes bytes to a fresh file under the test's temporary folder and returns its path.
inline std::filesystem::path WriteTempFile(const std::string& name, std::string_view bytes) {
  // One folder per process: test runs of several checkouts may share the machine's temp folder.
  const auto dir = std::filesystem::temp_directory_path() / ("vexilo_openxml_tests_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A memory stream that records every write and every seek that moves or asks the position.
class TRecordingStream : public TMemoryStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override {
    writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    ++seeks;
    return TMemoryStream::Seek(offset, origin);
  }
  std::vector<int64_t> writes;
  int seeks = 0;
};

// Runs a shell command and returns its exit code (output goes to the test log).
inline int RunCommand(const std::string& command) { return std::system(command.c_str()); }

}  // namespace Vexilo::Testing
