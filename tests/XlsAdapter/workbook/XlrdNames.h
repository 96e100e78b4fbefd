#pragma once
// The defined names of a .xls file as an independent reader (python3-xlrd) decompiles them.

#include <cstdio>
#include <map>
#include <string>

namespace Vexilo::testing {

// name -> formula text, for the names whose formulas xlrd can decompile.
inline std::map<std::string, std::string> XlrdNameTexts(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/formula/xlrd_names.py '" + path + "' 2>/dev/null";
  std::map<std::string, std::string> texts;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return texts;
  char line[4096];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t tab = text.find('\t');
    if (tab != std::string::npos) texts[text.substr(0, tab)] = text.substr(tab + 1);
  }
  pclose(pipe);
  return texts;
}

}  // namespace Vexilo::testing
