#pragma once
// A table of function cases checked by a second, independent calculator: the table's cells and
// formulas are written to an .xlsx by python3-xlsxwriter, gnumeric recalculates it (ssconvert
// --recalc) and its result for every formula is compared with the result the table expects (the
// top-left element of an array; every element of a one-row array that an array formula gives, the
// formula entered over as many cells). Cases where gnumeric follows other rules than the engine are
// kept out of these tables and evaluated by the engine alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "FunctionCases.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo::Testing {

// One data cell of sheet 1 (1-based).
struct TDataCell {
  int32_t Row;
  int32_t Col;
  TCellValue Value;
};

inline std::string PythonText(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// A formula that gives the error in the .xlsx.
inline std::string ErrorFormula(int32_t code) {
  switch (code) {
    case kErrorDiv0: return "=1/0";
    case kErrorValue: return "=\"a\"+1";
    case kErrorNum: return "=SQRT(-1)";
    case kErrorRef: return "=INDEX(A1,2,2)";
    default: return "=NA()";
  }
}

// The data in the fake workbook (sheet 1), hidden rows included.
inline void FillBook(TFakeWorkbook& book, const std::vector<TDataCell>& cells, const std::vector<int32_t>& hidden = {}) {
  for (const TDataCell& cell : cells) book.SetValue(1, cell.Row, cell.Col, cell.Value);
  for (int32_t row : hidden) book.HiddenRows.emplace_back(1, row);
}

// The number of elements of a one-row array written as the tables write it ("{1,#N/A,3}"); 1 for
// anything else. Texts in the array must not hold commas.
inline int32_t OneRowArrayWidth(const std::string& expected) {
  if (expected.size() < 2 || expected.front() != '{' || expected.find(';') != std::string::npos) return 1;
  return int32_t(std::count(expected.begin(), expected.end(), ',')) + 1;
}

// gnumeric's result of every formula, as its CSV export shows it ("ERROR ..." when a step fails); a
// one-row array as "{a,b,c}".
inline std::vector<std::string> GnumericResults(const std::vector<TDataCell>& cells,
                                                const std::vector<TFormulaCase>& cases,
                                                const std::vector<int32_t>& hidden = {}) {
  constexpr int32_t kFormulaCol = 26;  // column AA, right of any data
  std::ostringstream script;
  script << "import csv, subprocess, xlsxwriter\n"
         << "w = xlsxwriter.Workbook(sys.argv[1], {'use_future_functions': True})\n"
         << "s = w.add_worksheet()\n";
  for (const TDataCell& cell : cells) {
    const std::string at = std::to_string(cell.Row - 1) + ", " + std::to_string(cell.Col - 1);
    const TCellValue& v = cell.Value;
    switch (v.Kind) {
      case TCellValueKind::Number: script << "s.write_number(" << at << ", " << ResultText(TFormulaValue::FromNumber(v.Number)) << ")\n"; break;
      case TCellValueKind::Boolean: script << "s.write_boolean(" << at << ", " << (v.Number != 0 ? "True" : "False") << ")\n"; break;
      case TCellValueKind::Error: script << "s.write_formula(" << at << ", " << PythonText(ErrorFormula(int32_t(v.Number))) << ")\n"; break;
      default: script << "s.write_string(" << at << ", " << PythonText(ToUtf8(v.Text.GetText())) << ")\n"; break;
    }
  }
  for (int32_t row : hidden) script << "s.set_row(" << row - 1 << ", None, None, {'hidden': True})\n";
  // The export starts at the sheet's first used column.
  int32_t firstCol = kFormulaCol;
  for (const TDataCell& cell : cells) firstCol = std::min(firstCol, cell.Col - 1);
  const int32_t exported = kFormulaCol - firstCol;
  std::string widths;  // the cells each formula is entered over
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string formula = ToUtf8(cases[i].Formula);
    const bool isArray = formula.size() > 2 && formula.front() == '{';
    const int32_t width = isArray ? OneRowArrayWidth(cases[i].Expected) : 1;
    widths += std::to_string(width) + ",";
    script << (isArray ? "s.write_array_formula(" + std::to_string(i) + ", 26, " + std::to_string(i) + ", " +
                             std::to_string(kFormulaCol + width - 1) + ", "
                       : "s.write_formula(" + std::to_string(i) + ", 26, ")
           << PythonText(formula) << ")\n";
  }
  script << "w.close()\n"
         << "subprocess.run(['ssconvert', '--recalc', sys.argv[1], sys.argv[1] + '.csv'], check=True, "
            "stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
         << "rows = list(csv.reader(open(sys.argv[1] + '.csv')))\n"
         << "for i, n in enumerate([" << widths << "]):\n"
         << "    cells = rows[i][" << exported << ":" << exported << " + n] if i < len(rows) else []\n"
         << "    print(('{' + ','.join(cells) + '}' if n > 1 else cells[0]) if len(cells) == n else '')\n";
  testing::TTempFolder folder;
  const std::string output = testing::RunPython(folder.File("cases.xlsx"), script.str());
  std::vector<std::string> results;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) results.push_back(line);
  if (output.rfind("ERROR", 0) == 0 || results.size() != cases.size()) return {output};
  return results;
}

// The first element of an expected result written as the tables write it.
inline std::string FirstElement(const std::string& expected) {
  if (expected.empty() || expected[0] != '{')
    return expected[0] == '=' || expected[0] == '~' ? expected.substr(1) : expected;
  const size_t end = expected.find_first_of(",;}");
  return expected.substr(1, end - 1);
}

// gnumeric's text of one value against the expected one: errors and booleans exactly, numbers
// within the digits a CSV export shows.
inline bool SameValueAsGnumeric(const std::string& gnumeric, const std::string& want) {
  if (gnumeric == want) return true;
  if (want.size() > 1 && want.front() == '"') return gnumeric == want.substr(1, want.size() - 2);
  char* end = nullptr;
  const double a = std::strtod(want.c_str(), &end);
  if (end == want.c_str() || *end != '\0') return false;
  const double b = std::strtod(gnumeric.c_str(), &end);
  if (end == gnumeric.c_str() || *end != '\0') return false;
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// gnumeric's result against the expected one: the first element, or every element of a one-row
// array it gave over several cells.
inline bool SameAsGnumeric(const std::string& gnumeric, const std::string& expected) {
  if (gnumeric.empty() || gnumeric.front() != '{') return SameValueAsGnumeric(gnumeric, FirstElement(expected));
  const auto elements = [](const std::string& array) {
    std::vector<std::string> parts;
    std::istringstream fields(array.substr(1, array.size() - 2));
    for (std::string part; std::getline(fields, part, ',');) parts.push_back(part);
    return parts;
  };
  const std::vector<std::string> got = elements(gnumeric), want = elements(expected);
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    if (!SameValueAsGnumeric(got[i], want[i])) return false;
  }
  return true;
}

// The cases evaluated by the engine in the book and by gnumeric over the same cells.
inline void ExpectCasesWithGnumeric(TFakeWorkbook& book, const std::vector<TDataCell>& cells,
                                    const std::vector<TFormulaCase>& cases, const std::vector<int32_t>& hidden = {}) {
  FillBook(book, cells, hidden);
  ExpectCases(book, cases);
  const std::vector<std::string> gnumeric = GnumericResults(cells, cases, hidden);
  ASSERT_EQ(gnumeric.size(), cases.size()) << gnumeric[0];
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(SameAsGnumeric(gnumeric[i], cases[i].Expected))
        << ToUtf8(cases[i].Formula) << "\n  gnumeric gives " << gnumeric[i] << "\n  expected       " << cases[i].Expected;
}

}  // namespace Vexilo::Testing
