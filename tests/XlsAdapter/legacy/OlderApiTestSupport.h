#pragma once
// What the tests of the older reading component share: the message a call raises, a python3 script
// run over a saved file, and a component linked to an adapter over the engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo::testing {

// The message of the platform error a call raises, or "(nothing raised)".
template <class TCall>
std::u16string PlatformMessage(TCall call) {
  try {
    call();
  } catch (const EPlatformError& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

// What a python3 script printed, given the file as its argument; sys, zipfile and openpyxl are
// imported. The script is a file of this process's own, removed afterwards: never beside the file,
// which may be a shared fixture.
inline std::string PythonOver(const std::string& file, const std::string& script) {
  const std::string code = ProcessTempName("vexilo_older_") + ".py";
  std::ofstream(code) << "import sys, zipfile, openpyxl\n" << script << "\n";
  const std::string output = RunCommand("/usr/bin/python3 " + code + " " + file + " 2>&1");
  std::remove(code.c_str());
  return output;
}

// An older range from its corners.
inline UVxlMessages::TXlsCellRange Range(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  UVxlMessages::TXlsCellRange range;
  range.Top = top;
  range.Left = left;
  range.Bottom = bottom;
  range.Right = right;
  return range;
}

class TOlderComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { import_.SetAdapter(&adapter_); }
  TXlsFile& Engine() { return static_cast<TXLSXFile*>(import_.GetWorkbook())->GetTWorkbook(); }
  // The open workbook saved as .xlsx in the test's folder.
  std::string SaveXlsx(const std::string& name) {
    adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLSX));
    const std::string path = temp_.File(name);
    import_.Save(FromUtf8(path));
    return path;
  }

  TXLSXAdapter adapter_;
  TVexiloImport import_;
  TTempFolder temp_;
};

}  // namespace Vexilo::testing
