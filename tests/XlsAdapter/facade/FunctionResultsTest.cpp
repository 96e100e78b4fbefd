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

// The first field of a CSV line, quotes kept.
std::string FirstCsvField(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ',' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Makes the workbook (in the 1904 date system when asked, with the data that Python statements on
// the sheet s write), then checks the engine's and gnumeric's results against the table. With
// checkSaves, gnumeric recalculates the engine's .xlsx and .xls saves of the workbook to the same
// results.
void ExpectResults(const std::vector<TResultCase>& cases, bool dates1904 = false, const std::string& data = "",
                   bool checkSaves = false) {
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
                      "s = w.active\n" +
                          data +
                          "for i, f in enumerate(lines, 1): s.cell(i, 1).value = f\n"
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
    EXPECT_EQ(FirstCsvField(line), c.Csv) << "gnumeric";
  }
  if (!checkSaves) return;
  for (const char* name : {"saved.xlsx", "saved.xls"}) {
    const std::string saved = folder.File(name);
    file.Save(FromUtf8(saved));
    std::istringstream again(GnumericRecalculated(saved));
    for (const TResultCase& c : cases) {
      std::string line;
      std::getline(again, line);
      EXPECT_EQ(FirstCsvField(line), c.Csv) << c.Formula << " in " << name;
    }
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

TEST(FunctionResults, TextGroupsWithCommasAndShowsUnmatchedValuesWithGeneral) {
  ExpectResults({
      // A comma between placeholders groups; commas after the last placeholder scale by 1000.
      {"=TEXT(1234567,\"#,#\")", "\"1,234,567\""},
      {"=TEXT(1234567,\"0,0\")", "\"1,234,567\""},
      {"=TEXT(1234567.5,\"#,#.0\")", "\"1,234,567.5\""},
      {"=TEXT(1234567,\"#,\")", "1235"},
      {"=TEXT(1234567,\"#,#,\")", "\"1,235\""},
      // A value that no section's condition takes is shown with the general format.
      {"=TEXT(10,\"[<10]0\"\" x\"\"\")", "10"},
      {"=TEXT(10,\"[<10]#\"\" Wow\"\"\")", "10"},
      {"=TEXT(-10,\"[<10]0\"\" x\"\"\")", "\"-10 x\""},
      {"=TEXT(12.5,\"[>100]0\")", "12.5"},
      {"=TEXT(5,\"[>100]0;[<-100]0\")", "5"},
      {"=TEXT(5,\"[>100]0;[<-100]0;0.0\")", "5.0"},
  });
}

TEST(FunctionResults, NamesOfAPackageMeasureTheirRelativeReferencesFromTheCellThatUsesThem) {
  // Column D holds 1 to 10. A name's reference without "$" is stored as seen from A1: Rel
  // (Sheet!D1:D3) used in row 2 is D2:D4, and Up (Sheet!D1048576) the cell one row above. Both
  // saves keep the names relative.
  const std::string names =
      "from openpyxl.workbook.defined_name import DefinedName\n"
      "for r in range(1, 11): s.cell(r, 4).value = r\n"
      "for n, t in [('Abs', 'Sheet!$D$1:$D$3'), ('Rel', 'Sheet!D1:D3'), ('One', 'Sheet!D1'),\n"
      "             ('Up', 'Sheet!D1048576'), ('Mixed', 'Sheet!$D1:$D2')]:\n"
      "    w.defined_names.append(DefinedName(n, attr_text=t))\n";
  ExpectResults({
                    {"=SUM(Abs)", "6"},
                    {"=SUM(Rel)", "9"},
                    {"=One", "3"},
                    {"=Up", "3"},
                    {"=SUM(Mixed)", "11"},
                    {"=SUM(Rel)*10", "210"},
                    {"=COUNT(Abs,Rel)", "6"},
                },
                false, names, true);
}

// Column D holds apple, banana, cherry, date; E 1 to 4; G the unsorted numbers 5, 1, 9, 3, 7, 2, 8
// and H the labels a to g beside them.
constexpr const char* kLookupData =
    "for r, v in enumerate(['apple', 'banana', 'cherry', 'date'], 1): s['D%d' % r] = v; s['E%d' % r] = r\n"
    "for r, (g, h) in enumerate([(5, 'a'), (1, 'b'), (9, 'c'), (3, 'd'), (7, 'e'), (2, 'f'), (8, 'g')], 1):\n"
    "    s['G%d' % r] = g; s['H%d' % r] = h\n";

TEST(FunctionResults, ApproximateLookupsBisectUnsortedData) {
  // A sorted search halves the table: on unsorted data it finds what the halving meets.
  ExpectResults({
                    {"=VLOOKUP(4,G1:H7,2)", "f"},
                    {"=VLOOKUP(6,G1:H7,2)", "f"},
                    {"=VLOOKUP(8,G1:H7,2)", "g"},
                    {"=VLOOKUP(2.5,G1:H7,2)", "b"},
                    {"=VLOOKUP(10,G1:H7,2)", "g"},
                    {"=VLOOKUP(0,G1:H7,2)", "#N/A"},
                    {"=HLOOKUP(3,{1,5,2,9,4;\"a\",\"b\",\"c\",\"d\",\"e\"},2)", "c"},
                    {"=VLOOKUP(\"c\",D1:E4,2)", "2"},
                    // The index counts from 1 and must stay inside the table once a row is found.
                    {"=VLOOKUP(2,E1:E4,0)", "#VALUE!"},
                    {"=VLOOKUP(\"banana\",D1:E4,3,FALSE)", "#REF!"},
                },
                false, kLookupData);
}

TEST(FunctionResults, LookupResultVectorsLogicalArgumentsAndTheCodePage) {
  ExpectResults({
                    {"=LOOKUP(\"banana\",D1:D4,E1:E4)", "2"},
                    {"=LOOKUP(\"c\",D1:D4,E1:E4)", "2"},
                    {"=LOOKUP(\"zzz\",D1:D4,E1:E4)", "4"},
                    {"=LOOKUP(\"a\",D1:D4,E1:E4)", "#N/A"},
                    {"=LOOKUP(\"bb\",D1:D4,{10,20,30,40})", "20"},
                    {"=LOOKUP(2.5,E1:E4,D1:D4)", "banana"},
                    // An empty argument is FALSE.
                    {"=AND(TRUE,)", "FALSE"},
                    {"=AND(1,)", "FALSE"},
                    {"=OR(FALSE,)", "FALSE"},
                    {"=OR(TRUE,)", "TRUE"},
                    {"=TRANSPOSE(5)", "5"},
                    // Characters 128 to 255 are those of Windows-1252, both ways.
                    {"=CODE(CHAR(240))", "240"},
                    {"=CODE(CHAR(159))", "159"},
                    {"=CHAR(128)", "€"},
                    {"=CODE(\"Ÿ\")", "159"},
                },
                false, kLookupData);
}

}  // namespace
}  // namespace Vexilo
