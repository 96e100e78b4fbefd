#pragma once
// Real workbooks for the viewer's tests: those of tests/data/real, and Python's readers asked what a file
// holds, so that what the viewer shows is compared with a reader of its own.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/PeerProgram.h"

namespace TabrovikTest {

inline std::string RealFixture(const std::string& name) { return std::string(VEXILO_FIXTURES_DIR) + "/real/" + name; }

// Runs a Python script with the arguments; its output lines, or one "ERROR ..." line when it fails.
inline std::vector<std::string> PythonLines(const std::string& script, const std::string& arguments) {
  const std::string code = Vexilo::testing::ProcessTempName("tabrovik-python-") + ".py";
  std::ofstream(code) << script;
  const Vexilo::testing::TCommandOutput output =
      Vexilo::testing::RunCommandOutput("/usr/bin/python3 " + code + " " + arguments + " 2>&1");
  std::remove(code.c_str());
  if (!output.Succeeded()) return {"ERROR " + output.Text};
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.Text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.Text.substr(start, end - start));
  return lines;
}

// Splits a line at tabs.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = line.find('\t', start)) != std::string::npos; start = end + 1)
    fields.push_back(line.substr(start, end - start));
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace TabrovikTest
