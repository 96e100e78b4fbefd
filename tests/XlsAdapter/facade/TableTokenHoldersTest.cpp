// Formulas outside the cells that name a table hold its references as tokens too: a defined name
// (Excel writes "Sales[Price]" as a name's formula), an array formula's block and a validation
// rule. A column renamed through its header, the table renamed and the sheet copied change the
// references themselves; the texts stay those a package stores, the results those of the cells the
// references denote. The package save writes the texts (openpyxl reads them), the .xls save the
// ranges in their place (xlrd reads them).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;
using testing::RunPython;
using testing::TTempFolder;

// Sheet "Data" holds the table Sales on B2:D4 (Qty 1 and 2, Price 10 and 30); the workbook's name
// Prices is Sales[Price], Data's own name LocalQty is Sales[Qty]; F5 holds the array formula
// {SUM(Sales[Qty]*Sales[Price])}, F6 SUM(Prices), F7 SUM(LocalQty); H3:H4 takes whole numbers up to
// SUM(Sales[Qty]). The stored results are Excel's.
std::string HoldersPackage(const std::string& path) {
  const std::string data =
      "<sheetData><row r=\"2\">" + InlineTextCell("B2", "Item") + InlineTextCell("C2", "Qty") +
      InlineTextCell("D2", "Price") + "</row><row r=\"3\">" + InlineTextCell("B3", "a") + NumberCell("C3", "1") +
      NumberCell("D3", "10") + "</row><row r=\"4\">" + InlineTextCell("B4", "c") + NumberCell("C4", "2") +
      NumberCell("D4", "30") + "</row><row r=\"5\"><c r=\"F5\"><f t=\"array\" ref=\"F5\">SUM(Sales[Qty]*Sales[Price])</f>"
      "<v>70</v></c></row><row r=\"6\">" + FormulaCell("F6", "SUM(Prices)", "40") + "</row><row r=\"7\">" +
      FormulaCell("F7", "SUM(LocalQty)", "3") +
      "</row></sheetData><dataValidations count=\"1\"><dataValidation type=\"whole\" operator=\"lessThanOrEqual\" "
      "allowBlank=\"1\" showErrorMessage=\"1\" sqref=\"H3:H4\"><formula1>SUM(Sales[Qty])</formula1></dataValidation>"
      "</dataValidations><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
  const std::string table =
      "<table xmlns=\"" + testing::kMainNs +
      "\" id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"B2:D4\" totalsRowShown=\"0\">"
      "<autoFilter ref=\"B2:D4\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Item\"/>"
      "<tableColumn id=\"2\" name=\"Qty\"/><tableColumn id=\"3\" name=\"Price\"/></tableColumns>"
      "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
      "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>";
  std::map<std::string, std::string> entries = testing::SheetPackage(
      data, "<Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes + "table\" Target=\"../tables/table1.xml\"/>",
      {{"xl/tables/table1.xml", table}},
      "<Override PartName=\"/xl/tables/table1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>");
  const std::string r = testing::kRelTypes.substr(0, testing::kRelTypes.size() - 1);
  entries["xl/workbook.xml"] = "<workbook xmlns=\"" + testing::kMainNs + "\" xmlns:r=\"" + r +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
                               "<definedName name=\"LocalQty\" localSheetId=\"0\">Sales[Qty]</definedName>"
                               "<definedName name=\"Prices\">Sales[Price]</definedName></definedNames></workbook>";
  const TBytes bytes = testing::ZipOf(entries);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// What one sheet holds after the edit: its array formula's and rule's texts and its name LocalQty's
// (as a package stores them), and the cells LocalQty names in the .xls (as xlrd prints them).
struct TSheetHolders {
  const char* Sheet;
  const char* Array;
  const char* Rule;
  const char* LocalQty;
  const char* LocalQtyCells;
};

struct THoldersCase {
  const char* Name;
  std::function<void(TXlsFile&)> Edit;
  const char* Prices;  // the workbook's name
  std::vector<TSheetHolders> Sheets;
};

class TableTokenHolders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
  TTempFolder folder_;
};

std::string HolderFormulaText(TXlsFile& book, int32_t row, int32_t col) {
  int32_t xf = 0;
  const TCellValue value = book.GetCellValue(row, col, xf);
  return value.IsFormula() ? ToUtf8(value.AsFormula().Text) : "(no formula)";
}

double HolderResult(TXlsFile& book, int32_t row, int32_t col) {
  int32_t xf = 0;
  return book.GetCellValue(row, col, xf).Result.Number;
}

TEST_F(TableTokenHolders, TableEditsChangeNamesArraysAndRulesAsTheyChangeCells) {
  const THoldersCase cases[] = {
      {"as read", [](TXlsFile&) {}, "Sales[Price]",
       {{"Data", "SUM(Sales[Qty]*Sales[Price])", "SUM(Sales[Qty])", "Sales[Qty]", "Data!$C$3:$C$4"}}},
      {"Qty renamed through its header", [](TXlsFile& b) { b.SetCellValue(2, 3, TCellValue::CreateString(u"Count"), -1); },
       "Sales[Price]",
       {{"Data", "SUM(Sales[Count]*Sales[Price])", "SUM(Sales[Count])", "Sales[Count]", "Data!$C$3:$C$4"}}},
      {"Price renamed through its header", [](TXlsFile& b) { b.SetCellValue(2, 4, TCellValue::CreateString(u"Cost"), -1); },
       "Sales[Cost]",
       {{"Data", "SUM(Sales[Qty]*Sales[Cost])", "SUM(Sales[Qty])", "Sales[Qty]", "Data!$C$3:$C$4"}}},
      {"the table renamed", [](TXlsFile& b) { ASSERT_TRUE(b.RenameTable(u"sales", u"Orders")); }, "Orders[Price]",
       {{"Data", "SUM(Orders[Qty]*Orders[Price])", "SUM(Orders[Qty])", "Orders[Qty]", "Data!$C$3:$C$4"}}},
      // The copy's table is Sales3, as Excel names it; its own name and rule follow, the workbook's
      // name stays with the original.
      {"Data copied inside its workbook", [](TXlsFile& b) { b.InsertAndCopySheets(1, 2, 1); }, "Sales[Price]",
       {{"Data", "SUM(Sales[Qty]*Sales[Price])", "SUM(Sales[Qty])", "Sales[Qty]", "Data!$C$3:$C$4"},
        {"Sheet2", "SUM(Sales3[Qty]*Sales3[Price])", "SUM(Sales3[Qty])", "Sales3[Qty]", "Sheet2!$C$3:$C$4"}}},
  };
  for (const THoldersCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(HoldersPackage(folder_.File("holders.xlsx"))));
    book.SetActiveSheet(1);
    c.Edit(book);
    book.RecalcForced();
    EXPECT_EQ(ToUtf8(book.GetNamedRangeByName(u"Prices", 0).RangeFormula), c.Prices);
    std::string script = "import openpyxl\nb = openpyxl.load_workbook(sys.argv[1])\n"
                         "names = dict(((n.name, n.localSheetId), n.attr_text) for n in b.defined_names.definedName)\n"
                         "print(names[('Prices', None)])\n";
    std::string expected = std::string(c.Prices) + "\n";
    std::string binaryScript = "b = xlrd.open_workbook(sys.argv[1])\n";
    std::string binaryExpected;
    for (size_t s = 0; s < c.Sheets.size(); ++s) {
      const TSheetHolders& sheet = c.Sheets[s];
      SCOPED_TRACE(sheet.Sheet);
      book.SetActiveSheetByName(FromUtf8(sheet.Sheet));
      EXPECT_EQ(HolderFormulaText(book, 5, 6), "{=" + std::string(sheet.Array) + "}");
      EXPECT_EQ(ToUtf8(book.GetDataValidationInfo(1).FirstFormula), sheet.Rule);
      EXPECT_EQ(ToUtf8(book.GetNamedRangeByNameInScope(u"LocalQty", 0, int32_t(s) + 1).RangeFormula), sheet.LocalQty);
      // The results are those of the table's cells: 1*10+2*30, 10+30, 1+2.
      EXPECT_EQ(HolderResult(book, 5, 6), 70);
      EXPECT_EQ(HolderResult(book, 6, 6), 40);
      EXPECT_EQ(HolderResult(book, 7, 6), 3);
      const std::string ws = "b['" + std::string(sheet.Sheet) + "']";
      script += "print(" + ws + "['F5'].value, " + ws + ".data_validations.dataValidation[0].formula1, names[('LocalQty', " +
                std::to_string(s) + ")])\n";
      expected += "=" + std::string(sheet.Array) + " " + sheet.Rule + " " + sheet.LocalQty + "\n";
      binaryScript += "s = b.sheet_by_name('" + std::string(sheet.Sheet) +
                      "')\nprint([s.cell_value(r, 5) for r in (4, 5, 6)], b.name_and_scope_map[('localqty', " +
                      std::to_string(s) + ")].result.text)\n";
      binaryExpected += "[70.0, 40.0, 3.0] " + std::string(sheet.LocalQtyCells) + "\n";
    }
    const std::string package = folder_.File("edited.xlsx"), binary = folder_.File("edited.xls");
    book.Save(FromUtf8(package));
    // Every holder is written to the .xls with the ranges in place of its table references: the save
    // reports no formula whose tokens it had to replace.
    std::vector<std::string> replaced =
        testing::ReportsDuring([&] { book.Save(FromUtf8(binary)); }, [](const TVexiloErrorInfo& info) {
          const auto* tokens = dynamic_cast<const TXlsFormulaTokensReplaced*>(&info);
          return tokens ? ToUtf8(tokens->Where) : std::string();
        });
    std::erase(replaced, std::string());
    EXPECT_EQ(replaced, std::vector<std::string>{});
    EXPECT_EQ(RunPython(package, script), expected);
    // The workbook's name holds the cells of the column it names: Price.
    EXPECT_EQ(RunPython(binary, binaryScript + "print(b.name_and_scope_map[('prices', -1)].result.text)\n"),
              binaryExpected + "Data!$D$3:$D$4\n");
  }
}

// A name over a table column is saved in a .xls as the column's cells, in the reference class Excel
// stores a name's range in (ptgArea3d 0x3B, as the NAME records of
// tests/data/real/xlrd/invalid_formula.xls hold it), not the value class of a cell's operand.
TEST_F(TableTokenHolders, ANameOverATableColumnIsSavedAsItsCellsInTheReferenceClass) {
  TXlsFile book(true);
  book.Open(FromUtf8(HoldersPackage(folder_.File("holders.xlsx"))));
  const std::string binary = folder_.File("names.xls");
  book.Save(FromUtf8(binary));
  EXPECT_EQ(RunPython(binary,
                      "for n in sorted(xlrd.open_workbook(sys.argv[1]).name_obj_list, key=lambda n: n.name):\n"
                      "    print(n.name, n.scope, hex(bytearray(n.raw_formula)[0]), n.result.text)"),
            "LocalQty 0 0x3b Data!$C$3:$C$4\n"
            "Prices -1 0x3b Data!$D$3:$D$4\n");
}

}  // namespace
}  // namespace Vexilo
