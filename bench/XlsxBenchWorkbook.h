#pragma once
// The 1,000,000-cell workbook of the package benchmarks: one sheet of 100,000 rows x 10 columns
// holding shared strings, numbers, dates and a formula column with cached results, written once by
// python3's xlsxwriter and left in the build tree as bench_xlsx_open_1M.xlsx (so other readers can
// open the same file). The executable's .cmake file defines VEXILO_BENCH_OUTPUT_DIR.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Vexilo::Bench {

inline constexpr int32_t kXlsxRows = 100000;
inline constexpr int32_t kXlsxCols = 10;
inline constexpr int64_t kXlsxCells = int64_t(kXlsxRows) * kXlsxCols;

inline std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }

// Columns 0, 3, 6: shared strings (10,000 distinct texts); 1, 4, 7: numbers; 2, 5, 8: dates; 9: a
// formula over the row's numbers with its cached result.
inline constexpr const char* kXlsxGenerator = R"(
import sys, datetime, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
sheet = book.add_worksheet()
date = book.add_format({'num_format': 'yyyy-mm-dd'})
base = datetime.date(2010, 1, 1)
for r in range(100000):
    for c in range(9):
        kind = c % 3
        if kind == 0:
            sheet.write_string(r, c, 'Tõlge %d' % ((r * 10 + c) * 7919 % 10000))
        elif kind == 1:
            sheet.write_number(r, c, r * 1.25 + c)
        else:
            sheet.write_datetime(r, c, base + datetime.timedelta(days=(r + c) % 3650), date)
    sheet.write_formula(r, 9, '=B%d+E%d*2' % (r + 1, r + 1), None, (r * 1.25 + 1) + (r * 1.25 + 4) * 2)
book.close()
)";

// The python-written workbook, written on first use (missing when python3-xlsxwriter fails).
inline const std::string& GeneratedXlsxFile() {
  static const std::string path = [] {
    const std::string file = OutputPath("bench_xlsx_open_1M.xlsx");
    if (!std::filesystem::exists(file)) {
      const std::string script = file + ".py";
      std::ofstream(script) << kXlsxGenerator;
      const std::string command = "/usr/bin/python3 '" + script + "' '" + file + "'";
      if (std::system(command.c_str()) != 0) std::filesystem::remove(file);
      std::filesystem::remove(script);
    }
    return file;
  }();
  return path;
}

}  // namespace Vexilo::Bench
