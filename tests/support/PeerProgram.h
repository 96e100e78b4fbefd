#pragma once
// Running a peer program from a test (an independent reader of a saved file, a converter, a
// checker): what it printed, and names for the files a test process hands it. Test processes run
// side by side, so every file name carries this process's id.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace Vexilo::testing {

// What a command wrote to its standard output and how it ended.
struct TCommandOutput {
  std::string Text;
  int Status = -1;  // pclose's status: 0 when the command succeeded, -1 when it could not start
  bool Succeeded() const { return Status == 0; }
};

// Runs a shell command to its end.
inline TCommandOutput RunCommandOutput(const std::string& command) {
  TCommandOutput output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.Text.append(buffer, n);
  output.Status = pclose(pipe);
  return output;
}

// What the command wrote, or "ERROR " and what it wrote when it failed or could not start.
inline std::string RunCommand(const std::string& command) {
  const TCommandOutput output = RunCommandOutput(command);
  return output.Succeeded() ? output.Text : "ERROR " + output.Text;
}

// A path in the tests' temporary folder that no other call and no other test process uses: the
// prefix, this process's id and a number of this process's own. Files made from it by adding an
// extension stay as unique.
inline std::string ProcessTempName(const std::string& prefix) {
  static std::atomic<int> made{0};
  return ::testing::TempDir() + prefix + std::to_string(getpid()) + "_" + std::to_string(made++);
}

}  // namespace Vexilo::testing
