#pragma once
// The defined names of a .xls file as an independent reader (python3-xlrd) decompiles them.

#include <map>
#include <sstream>
#include <string>

#include "support/PeerProgram.h"

namespace Vexilo::testing {

// name -> formula text, for the names whose formulas xlrd can decompile.
inline std::map<std::string, std::string> XlrdNameTexts(const std::string& path) {
  std::istringstream lines(
      RunCommandOutput("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/formula/xlrd_names.py '" + path + "' 2>/dev/null").Text);
  std::map<std::string, std::string> texts;
  for (std::string text; std::getline(lines, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t tab = text.find('\t');
    if (tab != std::string::npos) texts[text.substr(0, tab)] = text.substr(tab + 1);
  }
  return texts;
}

}  // namespace Vexilo::testing
