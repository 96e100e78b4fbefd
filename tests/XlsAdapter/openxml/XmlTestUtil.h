#pragma once
// Helpers shared by the tests of the XML, zip and package layers.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "Core/base/MemoryStream.h"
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
  const auto dir = std::filesystem::temp_directory_path() / "vexilo_openxml_tests";
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Runs a shell command and returns its exit code (output goes to the test log).
inline int RunCommand(const std::string& command) { return std::system(command.c_str()); }

}  // namespace Vexilo::Testing
