#pragma once
// The start of a python script that reads a saved binary workbook's records and drawings with the
// tests' own reader, tests/support/xls_records.py, imported as `xls` (with struct beside it).

#include <string>

namespace Vexilo::testing {

inline const std::string kXlsRecordsImport =
    "import sys, struct\nsys.path.insert(0, '" VEXILO_SOURCE_DIR "/tests/support')\nimport xls_records as xls\n";

}  // namespace Vexilo::testing
