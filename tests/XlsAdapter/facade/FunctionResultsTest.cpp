// Function results as another spreadsheet program calculates them. Each table's formulas stand in
// column A of a workbook that openpyxl makes; the engine opens and recalculates it, gnumeric
// (ssconvert --recalc) recalculates the same file, and both must give the expected results, written
// as the CSV text of the calculated sheet.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::GnumericRecalculated;
using testing::RunPython;
using testing::TTempFolder;

struct TResultCase {
  const char* Formula;
  const char* Csv;  // the result as a CSV line shows it
};

std::string CsvText(const TSingleFormulaValue& value) {
  switch (value.Kind) {
    case TFormulaValueKind::Number: {
      char text[32];
      std::snprintf(text, sizeof text, "%.15g", value.Number);
      return text;
    }
    case TFormulaValueKind::Boolean:
      return value.Number != 0 ? "TRUE" : "FALSE";
    case TFormulaValueKind::Error:
      return ToUtf8(ErrorCodeText(int32_t(value.Number)));
    case TFormulaValueKind::StringValue: {
      const std::string text = ToUtf8(value.Text);
      // Quoted as gnumeric quotes: a text with a separator, quote or space.
      if (text.find_first_of(",\" ") == std::string::npos) return text;
      std::string quoted = "\"";
      for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      return quoted + "\"";
    }
    default:
      return "<kind " + std::to_string(int(value.Kind)) + ">";
  }
}

// Makes the workbook (in the 1904 date system when asked), then checks the engine's and gnumeric's
// results against the table.
void ExpectResults(const std::vector<TResultCase>& cases, bool dates1904 = false) {
  InitializeEngine();
  TTempFolder folder;
  const std::string book = folder.File("results.xlsx");
  {
    std::ofstream formulas(book + ".formulas");
    for (const TResultCase& c : cases) formulas << c.Formula << "\n";
  }
  ASSERT_EQ(RunPython(book,
                      "import openpyxl\n"
                      "w = openpyxl.Workbook()\n"
                      "if " + std::string(dates1904 ? "True" : "False") + ":\n"
                      "    w.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904\n"
                      "lines = open(sys.argv[1] + '.formulas', encoding='utf-8').read().splitlines()\n"
                      "for i, f in enumerate(lines, 1): w.active.cell(i, 1).value = f\n"
                      "w.save(sys.argv[1])\n"
                      "print('ok')"),
            "ok\n");
  TXlsFile file(true);
  file.Open(FromUtf8(book));
  file.RecalcForced();
  std::istringstream gnumeric(GnumericRecalculated(book));
  int32_t row = 1;
  for (const TResultCase& c : cases) {
    SCOPED_TRACE(c.Formula);
    EXPECT_EQ(CsvText(file.GetCellValueOnly(row++, 1).Result), c.Csv) << "engine";
    std::string line;
    std::getline(gnumeric, line);
    EXPECT_EQ(line, c.Csv) << "gnumeric";
  }
}

TEST(FunctionResults, ValueReadsThousandsSeparatorsAndTheCurrencySymbol) {
  ExpectResults({
      {"=VALUE(\"1,234\")", "1234"},
      {"=VALUE(\"1,234.5\")", "1234.5"},
      {"=VALUE(\"12,345,678\")", "12345678"},
      {"=VALUE(\"1234,567\")", "1234567"},
      {"=VALUE(\"$1,000\")", "1000"},
      {"=VALUE(\"-$1,234.50\")", "-1234.5"},
      // A separator after the decimal separator makes no number.
      {"=VALUE(\"1.5,000\")", "#VALUE!"},
  });
}

TEST(FunctionResults, TextShowsDatesInTheWorkbooksDateSystem) {
  // Serial 0 is 1 January 1904 in that system; elapsed times count past the day.
  ExpectResults({
                    {"=TEXT(0,\"yyyy-mm-dd\")", "1904-01-01"},
                    {"=TEXT(366.75,\"d mmm yyyy h:mm\")", "\"1 Jan 1905 18:00\""},
                    {"=TEXT(1.5,\"[h]:mm\")", "36:00"},
                    {"=TEXT(0.5,\"[s]\")", "43200"},
                    {"=TEXT(2.25,\"[mm]:ss\")", "3240:00"},
                },
                true);
}

}  // namespace
}  // namespace Vexilo
