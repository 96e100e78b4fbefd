#pragma once
// The demo workbook and dictionary the build writes (TABROVIK_DEMO_DIR), as the tests that translate them set up
// their folder.

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace TabrovikTest {

// Copies the demo files into the folder as data/Näidis.xlsx and options/Sõnastik.xlsx, with the ini file seaded.ini
// naming the folders the viewer uses there (errors, exp, options, temp).
inline void CopyDemoFiles(const TTempFolder& temp) {
  const std::filesystem::path demo = TABROVIK_DEMO_DIR;
  std::filesystem::create_directories(temp.Path() / "data");
  std::filesystem::create_directories(temp.Path() / "options");
  std::filesystem::copy_file(demo / "Näidis.xlsx", temp.Path() / "data/Näidis.xlsx");
  std::filesystem::copy_file(demo / "suvandid/Sõnastik.xlsx", temp.Path() / "options/Sõnastik.xlsx");
  const std::string root = temp.Path().string();
  temp.Write("seaded.ini", "[ROOT]\nvigadekaust=" + root + "/errors\nexpimpkaust=" + root + "/exp\nsuvanditekaust=" +
                               root + "/options\n[SYS]\ntempkaust=" + root + "/temp\n");
}

}  // namespace TabrovikTest
