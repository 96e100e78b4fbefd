#pragma once
// What the workbook object's tests share: the engine error a call raises, fixture paths, temporary
// files, and Python's xlrd reading a saved file.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "Core/errors/XlsErrors.h"
#include "support/PeerProgram.h"

namespace Vexilo::testing {

// "Vxl 5", "Xls 34": the engine error the action raises; "none" when it raises none.
inline std::string EngineErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVexiloXlsAdapterException& e) {
    return "Xls " + std::to_string(e.ErrorCode());
  } catch (const EVexiloCoreException& e) {
    return "Vxl " + std::to_string(e.ErrorCode());
  }
  return "none";
}

// The engine's reports while the action runs (tracing on), each as `describe` gives it.
inline std::vector<std::string> ReportsDuring(const std::function<void()>& action,
                                              const std::function<std::string(const TVexiloErrorInfo&)>& describe) {
  std::vector<std::string> reports;
  SetTraceEnabled(true);
  SetOnTraceError([&](const TVexiloErrorInfo& info) { reports.push_back(describe(info)); });
  struct TRestore {
    ~TRestore() {
      SetOnTraceError(nullptr);
      SetTraceEnabled(false);
    }
  } restore;
  action();
  return reports;
}

inline std::string RealFixture(const std::string& name) { return std::string(VEXILO_FIXTURES_DIR) + "/real/" + name; }

// A folder of its own for each test, removed with the object.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexilo_xlsfile_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TTempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The text a cell shows.
inline std::u16string Shown(const TXlsFile& workbook, int32_t row, int32_t col) {
  return workbook.GetCellDisplayText(row, col).ToString();
}

// Runs a Python script with the file's path as sys.argv[1]; "ERROR ..." when Python fails. The script
// is written to a file of this process's own, never beside the file: a shared fixture may be read by
// several test processes at once.
inline std::string RunPython(const std::string& file, const std::string& script) {
  const std::string code = ProcessTempName("vexilo_script_") + ".py";
  std::ofstream(code) << "import sys, xlrd\n" << script << "\n";
  const std::string output = RunCommand("/usr/bin/python3 " + code + " " + file + " 2>&1");
  std::remove(code.c_str());
  return output;
}

// The .xlsx gnumeric makes of a file (ssconvert into `converted`), as a Python script reads it; "ERROR"
// when the conversion fails.
inline std::string AsGnumericSeesIt(const std::string& file, const std::string& converted, const std::string& script) {
  if (std::system(("ssconvert '" + file + "' '" + converted + "' >/dev/null 2>&1").c_str()) != 0) return "ERROR";
  return RunPython(converted, script);
}

// The first sheet of a workbook as gnumeric calculates it (ssconvert --recalc to CSV), one line per
// row; "ERROR" when the conversion fails.
inline std::string GnumericRecalculated(const std::string& file) {
  const std::string csv = file + ".csv";
  const std::string command = "ssconvert --recalc '" + file + "' '" + csv + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "ERROR";
  std::string text = ReadText(csv);
  std::remove(csv.c_str());
  std::erase(text, '\r');
  return text;
}

}  // namespace Vexilo::testing
