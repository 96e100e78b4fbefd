// The results a package holds for its formulas, or lacks: a package whose writer did not calculate
// is calculated at open, and a formula the engine cannot evaluate then shows an error as a
// recalculation does, never 0; results and error values other writers store in ways the engine does
// not otherwise read (a shared-string text result, the newer error values) are read as their
// nearest value and reported. Fixtures are written by openpyxl and edited part by part; saves are
// read back by openpyxl.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

// Reads the file's package parts, replaces one text in one part, and writes it back.
void EditPackagePart(const std::string& path, const std::string& part, const std::string& from, const std::string& to) {
  std::map<std::string, std::string> parts = testing::ZipEntries(testing::FileBytes(path));
  std::string& xml = parts[part];
  const size_t at = xml.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << xml;
  xml.replace(at, from.size(), to);
  const TBytes bytes = testing::ZipOf(parts);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The display texts of column `col` of rows 1..rows, joined by " | ".
std::string ShownColumn(const TXlsFile& book, int32_t col, int32_t rows) {
  std::string out;
  for (int32_t row = 1; row <= rows; ++row) out += (row > 1 ? " | " : "") + ToUtf8(book.GetCellDisplayText(row, col).ToString());
  return out;
}

// The reports the engine makes while the action runs, as "kind: message".
std::vector<std::string> ReportsWhileOpening(const std::function<void()>& action) {
  return testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    return std::to_string(int32_t(info.ErrorKind())) + ": " + ToUtf8(info.ErrorMessage());
  });
}

// Column D as openpyxl reads the results a package holds, joined by " | ".
const char* const kResultsOfColumnD = R"(import openpyxl
s = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print(' | '.join(str(s.cell(r, 4).value) for r in range(1, s.max_row + 1)))
)";

// The formulas of the calculated-at-open fixture, in D1:D12, over a table of amounts in A1:B3: a
// structured reference (calculated over the table: 2 + 5), a function no
// program has, an unknown name, cells computed from them, a plain formula, an add-in function, a
// function the engine knows but does not evaluate, an error test, a function no program has that
// holds a result (7, given by editing the part), and cells computed from those.
const char* const kUncalculated = R"(import openpyxl
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['Item', 'Amount'])
ws.append(['a', 2])
ws.append(['b', 5])
ws.add_table(Table(displayName='Table1', ref='A1:B3'))
for row, formula in enumerate(['=SUM(Table1[Amount])', '=FOOBAR(1)', '=NoSuchName+1', '=D2+1', '=D3*2', '=B2*10',
                               '=_xll.MyAddIn(1)', '=INFO("osversion")', '=ISERROR(D2)', '=FOOBAR(2)', '=D10+1',
                               '=D8&"x"'], 1):
    ws.cell(row, 4, formula)
wb.save(sys.argv[1])
)";

// Opened, a package without results is calculated: a formula the engine cannot evaluate shows the
// error a recalculation gives it (#N/A for a function without evaluation, #NAME? for an unknown
// function or name), and so do the cells computed from it; a
// formula that holds a result keeps it, as a recalculation keeps it, and its dependents calculate
// from it. Before, these cells showed 0 (and the error test FALSE).
TEST(PackageResults, FormulasTheEngineCannotEvaluateShowErrorsWhenCalculatedAtOpen) {
  InitializeEngine();
  TTempFolder folder;
  const std::string path = folder.File("uncalculated.xlsx");
  ASSERT_EQ(RunPython(path, kUncalculated), "");
  EditPackagePart(path, "xl/worksheets/sheet1.xml", "<f>FOOBAR(2)</f><v></v>", "<f>FOOBAR(2)</f><v>7</v>");
  const std::string expected =
      "7 | #NAME? | #NAME? | #NAME? | #NAME? | 20 | #NAME? | #N/A | TRUE | 7 | 8 | #N/A";
  TXlsFile opened(true);
  opened.Open(FromUtf8(path));
  EXPECT_EQ(ShownColumn(opened, 4, 12), expected);
  int32_t xf = 0;
  EXPECT_TRUE(opened.GetCellValue(2, 4, xf).Result.IsError());
  // A recalculation of the opened workbook gives the same.
  opened.SetCellFromText(2, 2, u"2");
  opened.Recalc(true);
  EXPECT_EQ(ShownColumn(opened, 4, 12), expected);

  const std::string saved = folder.File("calculated.xlsx");
  opened.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, kResultsOfColumnD),
            "7 | #NAME? | #NAME? | #NAME? | #NAME? | 20 | #NAME? | #N/A | True | 7 | 8 | #N/A\n");
}

// A workbook object whose calculation fails with an engine error, its places and reason set as a
// reader of the workbook's parts sets them.
class TFailingCalculation : public TXlsFile {
 public:
  TFailingCalculation() : TXlsFile(true) {}
  void Recalc(bool) override {
    EVexiloException error(u"The calculation stopped", u"no memory for the lookup cache");
    error.AddPlace(u"sheet 1 \"Sheet\"");
    throw error;
  }
};

// A package without results whose calculation at open fails: the workbook opens with the values it
// read, and the failure is reported with its text, reason and places as data, where it was dropped.
TEST(PackageResults, ACalculationAtOpenThatFailsIsReportedAndTheValuesReadStay) {
  InitializeEngine();
  TTempFolder folder;
  const std::string path = folder.File("uncalculated.xlsx");
  ASSERT_EQ(RunPython(path, R"(import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 5
ws['B1'] = 'kept'
ws['C1'] = '=A1*2'
wb.save(sys.argv[1])
)"), "");
  TFailingCalculation book;
  std::vector<std::unique_ptr<TRecalcAtOpenFailed>> kept;
  const std::vector<std::string> reports = testing::ReportsDuring([&] { book.Open(FromUtf8(path)); },
                                                                  [&](const TVexiloErrorInfo& info) {
    if (const auto* failed = dynamic_cast<const TRecalcAtOpenFailed*>(&info))
      kept.push_back(std::make_unique<TRecalcAtOpenFailed>(*failed));
    return std::to_string(int32_t(info.ErrorKind())) + ": " + ToUtf8(info.ErrorMessage());
  });
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "285: The calculation stopped (sheet 1 \"Sheet\": no memory for the lookup cache)"}));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ToUtf8(kept[0]->Text), "The calculation stopped");
  EXPECT_EQ(ToUtf8(kept[0]->Reason), "no memory for the lookup cache");
  EXPECT_EQ(kept[0]->Places, (std::vector<std::u16string>{u"sheet 1 \"Sheet\""}));
  EXPECT_EQ(ShownColumn(book, 1, 1), "5");
  EXPECT_EQ(ToUtf8(book.GetCellDisplayText(1, 2).ToString()), "kept");
  int32_t xf = 0;
  EXPECT_TRUE(book.GetCellValue(1, 3, xf).IsFormula());
}

// A small workbook of openpyxl's whose sheet part is then edited: A1 the text "x", B1 =A1&"y", C1
// =1/0 (both given the results a calculating writer stores), D1 the number 1.
const char* const kSmallBook = R"(import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 'x'
ws['B1'] = '=A1&"y"'
ws['C1'] = '=1/0'
ws['D1'] = 1
wb.save(sys.argv[1])
)";

// Gives the package a shared-strings part holding the one text "cached".
void AddSharedStrings(const std::string& path) {
  EditPackagePart(path, "xl/_rels/workbook.xml.rels", "</Relationships>",
           "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
  EditPackagePart(path, "[Content_Types].xml", "</Types>",
           "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
  std::map<std::string, std::string> parts = testing::ZipEntries(testing::FileBytes(path));
  parts["xl/sharedStrings.xml"] = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" "
                                  "uniqueCount=\"1\"><si><t>cached</t></si></sst>";
  const TBytes bytes = testing::ZipOf(parts);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A text result stored as a shared-string index (as gnumeric stores them) and an error value of a
// newer program, in a formula's result or in a cell, refused the whole file. They are read as the
// text and as the nearest error the engine has, each reported as a mended value, and a
// recalculation replaces a formula's result. openpyxl reads the edited files too.
TEST(PackageResults, SharedStringResultsAndNewerErrorsAreReadAsTheNearestValue) {
  InitializeEngine();
  const std::string mended = std::to_string(int32_t(VexiloError::FileValueMended)) + ": ";
  const std::string formulaB1 = "<c r=\"B1\" t=\"str\"><f>A1&amp;\"y\"</f><v>xy</v></c>";
  const std::string formulaC1 = "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>";
  const std::string numberD1 = "<c r=\"D1\" t=\"n\"><v>1</v></c>";
  struct TCase {
    const char* Name;
    std::string From;  // in the sheet part
    std::string To;
    int32_t Col;
    const char* Stored;        // as openpyxl reads the edited file
    const char* Shown;         // at open
    const char* Recalculated;  // after a recalculation, and in its save
    const char* Report;
  } cases[] = {
      {"shared", formulaB1, "<c r=\"B1\" t=\"s\"><f>A1&amp;\"y\"</f><v>0</v></c>", 2, "cached", "cached", "xy",
       "The result of the formula in R1C2 of sheet 1 is stored as shared string 0; it was read as the text \"cached\"."},
      {"spill", formulaC1, "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#SPILL!</v></c>", 3, "#SPILL!", "#REF!", "#DIV/0!",
       "The error #SPILL! in R1C3 of sheet 1 is none this program has; it was read as #REF!."},
      {"calc", formulaC1, "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#CALC!</v></c>", 3, "#CALC!", "#VALUE!", "#DIV/0!",
       "The error #CALC! in R1C3 of sheet 1 is none this program has; it was read as #VALUE!."},
      {"getting", numberD1, "<c r=\"D1\" t=\"e\"><v>#GETTING_DATA</v></c>", 4, "#GETTING_DATA", "#N/A", "#N/A",
       "The error #GETTING_DATA in R1C4 of sheet 1 is none this program has; it was read as #N/A."},
      {"field", numberD1, "<c r=\"D1\" t=\"e\"><v>#FIELD!</v></c>", 4, "#FIELD!", "#REF!", "#REF!",
       "The error #FIELD! in R1C4 of sheet 1 is none this program has; it was read as #REF!."},
      {"blocked", numberD1, "<c r=\"D1\" t=\"e\"><v>#BLOCKED!</v></c>", 4, "#BLOCKED!", "#N/A", "#N/A",
       "The error #BLOCKED! in R1C4 of sheet 1 is none this program has; it was read as #N/A."},
      {"unknown", numberD1, "<c r=\"D1\" t=\"e\"><v>#BAD!</v></c>", 4, "#BAD!", "#N/A", "#N/A",
       "The error #BAD! in R1C4 of sheet 1 is none this program has; it was read as #N/A."},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = folder.File(std::string(c.Name) + ".xlsx");
    ASSERT_EQ(RunPython(path, kSmallBook), "");
    // The results a calculating writer stores, then the case's own.
    EditPackagePart(path, "xl/worksheets/sheet1.xml", "<c r=\"B1\"><f>A1&amp;\"y\"</f><v></v></c>", formulaB1);
    EditPackagePart(path, "xl/worksheets/sheet1.xml", "<c r=\"C1\"><f>1/0</f><v></v></c>", formulaC1);
    EditPackagePart(path, "xl/worksheets/sheet1.xml", c.From, c.To);
    if (c.Col == 2) AddSharedStrings(path);
    const std::string readCell = "import openpyxl\nprint(openpyxl.load_workbook(sys.argv[1], data_only=True).active.cell(1, " +
                                 std::to_string(c.Col) + ").value)";
    EXPECT_EQ(RunPython(path, readCell), std::string(c.Stored) + "\n");
    TXlsFile book(true);
    EXPECT_EQ(ReportsWhileOpening([&] { book.Open(FromUtf8(path)); }), std::vector<std::string>{mended + c.Report});
    EXPECT_EQ(ToUtf8(book.GetCellDisplayText(1, c.Col).ToString()), c.Shown);
    book.Recalc(true);
    EXPECT_EQ(ToUtf8(book.GetCellDisplayText(1, c.Col).ToString()), c.Recalculated);
    const std::string saved = folder.File(std::string(c.Name) + "-saved.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, readCell), std::string(c.Recalculated) + "\n");
  }
}

}  // namespace
}  // namespace Vexilo
