#pragma once
// The real binary workbooks (tests/data/real) that open without a password: every .xls of the
// xlrd folder and the decrypted ("plain") ones of the msoffcrypto folder, sorted.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Vexilo::testing {

inline std::vector<std::filesystem::path> RealWorkbookFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"/real/xlrd", "/real/msoffcrypto"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VEXILO_FIXTURES_DIR) + folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".xls") continue;
      if (std::string(folder) == "/real/msoffcrypto" && name.find("plain") == std::string::npos) continue;
      files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace Vexilo::testing
