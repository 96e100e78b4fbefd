#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Core/base/Utf.h"

namespace TabrovikTest {

class TTempFolder {
 public:
  TTempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tabrovik-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // A path inside the folder, as the application's text.
  std::u16string Text(const std::string& relative = {}) const {
    return Vexilo::FromUtf8((relative.empty() ? path_ : path_ / relative).string());
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace TabrovikTest
