#pragma once
// Real workbooks for the viewer's tests: those of tests/data/real, and Python's readers asked what a file
// holds, so that what the viewer shows is compared with a reader of its own.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace TabrovikTest {

inline std::string RealFixture(const std::string& name) { return std::string(VEXILO_FIXTURES_DIR) + "/real/" + name; }

// Runs a Python script with the arguments; its output lines, or one "ERROR ..." line when it fails.
inline std::vector<std::string> PythonLines(const std::string& script, const std::string& arguments) {
  char pattern[] = "/tmp/tabrovik-python-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) return {"ERROR no temporary file"};
  std::ofstream(pattern) << script;
  const std::string command = "/usr/bin/python3 " + std::string(pattern) + " " + arguments + " 2>&1";
  std::string output;
  bool failed = true;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    failed = pclose(pipe) != 0;
  }
  std::remove(pattern);
  if (failed) return {"ERROR " + output};
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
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
