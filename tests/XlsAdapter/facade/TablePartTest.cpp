// A table part is read with the XML reader whatever markup its texts hold: a character data section
// or a comment holding "</table>" leaves the table as it is, read. A package save writes the part
// from the table, and what the table does not read (other attributes, a column's XML mapping,
// extension lists, the filter's criteria) comes back equal in meaning: xmllint's canonical form of
// the part saved is that of the part read, and openpyxl reads the same table from both.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::FormulaCell;
using testing::InlineTextCell;
using testing::NumberCell;
using testing::RunPython;
using testing::TTempFolder;

// A character data section ends at "]]>": the formula holds none.
constexpr const char* kTablePartTagFormula = "IF(T[[#This Row],[Amount]]*1>5,\"</table>\",\"\")";

// Sheet "A" holds the table T on A1:C3 (Item, Amount and the calculated column Tag) and E1 sums its
// Amount column; the table part is the one given.
std::string TablePartPackage(const std::string& path, const std::string& table) {
  std::string rows = "<row r=\"1\">" + InlineTextCell("A1", "Item") + InlineTextCell("B1", "Amount") +
                     InlineTextCell("C1", "Tag") + FormulaCell("E1", "SUM(T[Amount])", "30") + "</row>";
  rows += "<row r=\"2\">" + InlineTextCell("A2", "a") + NumberCell("B2", "10") +
          FormulaCell("C2", "IF(T[[#This Row],[Amount]]*1&gt;5,\"&lt;/table&gt;\",\"\")", "") + "</row>";
  rows += "<row r=\"3\">" + InlineTextCell("A3", "b") + NumberCell("B3", "20") +
          FormulaCell("C3", "IF(T[[#This Row],[Amount]]*1&gt;5,\"&lt;/table&gt;\",\"\")", "") + "</row>";
  const TBytes bytes = testing::ZipOf(testing::SheetPackage(
      "<sheetData>" + rows + "</sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>",
      "<Relationship Id=\"rId1\" Type=\"" + testing::kRelTypes + "table\" Target=\"../tables/table1.xml\"/>",
      {{"xl/tables/table1.xml", table}},
      "<Override PartName=\"/xl/tables/table1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// The table part of T with the pieces given: p the prefix of its elements ("" or "x:"), the content
// of its calculated column's formula, and what goes before its end tag.
std::string TablePartText(const std::string& p, const std::string& formula, const std::string& last) {
  const std::string declaration = p.empty() ? "xmlns=\"" + testing::kMainNs + "\"" : "xmlns:x=\"" + testing::kMainNs + "\"";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<" + p + "table " + declaration +
         " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"xr xr3\""
         " xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\""
         " xmlns:xr3=\"http://schemas.microsoft.com/office/spreadsheetml/2016/revision3\" id=\"1\""
         " xr:uid=\"{00000000-000C-0000-FFFF-FFFF00000000}\" name=\"T\" displayName=\"T\" ref=\"A1:C3\""
         " tableType=\"xml\" totalsRowShown=\"0\" connectionId=\"1\">"
         "<" + p + "autoFilter ref=\"A1:C3\" xr:uid=\"{00000000-0009-0000-0100-000001000000}\">"
         "<" + p + "filterColumn colId=\"1\" hiddenButton=\"1\"><" + p + "customFilters><" + p +
         "customFilter operator=\"greaterThan\" val=\"5\"/></" + p + "customFilters></" + p + "filterColumn>"
         "</" + p + "autoFilter>"
         "<" + p + "sortState ref=\"A2:C3\" caseSensitive=\"1\"><" + p + "sortCondition descending=\"1\" ref=\"B2:B3\"/></" +
         p + "sortState>"
         "<" + p + "tableColumns count=\"3\">"
         "<" + p + "tableColumn id=\"1\" xr3:uid=\"{00000000-0010-0000-0000-000001000000}\" uniqueName=\"item\" name=\"Item\">"
         "<" + p + "xmlColumnPr mapId=\"1\" xpath=\"/rows/row/item\" xmlDataType=\"string\"/></" + p + "tableColumn>"
         "<" + p + "tableColumn id=\"2\" uniqueName=\"amount\" name=\"Amount\" dataDxfId=\"0\">"
         "<" + p + "xmlColumnPr mapId=\"1\" xpath=\"/rows/row/amount\" xmlDataType=\"integer\"/></" + p + "tableColumn>"
         "<" + p + "tableColumn id=\"3\" name=\"Tag\"><" + p + "calculatedColumnFormula>" + formula + "</" + p +
         "calculatedColumnFormula></" + p + "tableColumn></" + p + "tableColumns>"
         "<" + p + "tableStyleInfo name=\"TableStyleLight9\" showFirstColumn=\"0\" showLastColumn=\"0\""
         " showRowStripes=\"1\" showColumnStripes=\"0\"/>" + last + "</" + p + "table>";
}

// The extension list Excel 2010 and later write after the style, here with a character data section.
const std::string kTablePartExtensions =
    "<extLst><ext xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\""
    " uri=\"{504A1905-F514-4f6f-8877-14C23A59335A}\"><x14:table altText=\"T\""
    " altTextSummary=\"Rows of &lt;table&gt;\"/><x14:note><![CDATA[the end: </table>]]></x14:note></ext></extLst>";

// xmllint's canonical form of an XML text.
std::string CanonicalXml(const TTempFolder& folder, const std::string& name, const std::string& xml) {
  const std::string path = folder.File(name);
  std::ofstream(path, std::ios::binary) << xml;
  return testing::RunCommand("xmllint --c14n '" + path + "' 2>&1");
}

// What openpyxl reads of table T.
const char* const kTablePartReader =
    "import openpyxl\n"
    "t = openpyxl.load_workbook(sys.argv[1])['A'].tables['T']\n"
    "print(t.name, t.ref, t.tableType, t.autoFilter.ref, [c.name for c in t.tableColumns])\n"
    "print([(c.xmlColumnPr.xpath if c.xmlColumnPr else None) for c in t.tableColumns])\n"
    "print(t.tableColumns[2].calculatedColumnFormula.attr_text, t.sortState.ref, t.tableStyleInfo.name)\n";

TEST(TablePart, IsReadWhateverItsTextsHoldAndSavedEqualInMeaning) {
  InitializeEngine();
  const std::string formula = std::string(kTablePartTagFormula);
  const std::string escaped = "IF(T[[#This Row],[Amount]]*1&gt;5,\"&lt;/table&gt;\",\"\")";
  struct TCase {
    const char* Name;
    std::string Part;
    std::string Meaning;  // the part as the save must mean it: comments say nothing
  } cases[] = {
      {"the formula's text escaped", TablePartText("", escaped, ""), ""},
      {"the formula in a character data section", TablePartText("", "<![CDATA[" + formula + "]]>", ""), ""},
      {"a character data section in the extension list", TablePartText("", escaped, kTablePartExtensions), ""},
      {"a comment holding the end tag", TablePartText("", escaped + "<!-- </table> -->", "<!--</table>-->"),
       TablePartText("", escaped, "")},
      {"every element prefixed", TablePartText("x:", "<![CDATA[" + formula + "]]>", ""), ""},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string source = TablePartPackage(folder.File("source.xlsx"), c.Part);
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    const TSheetTableList& tables = book.Workbook().Sheets[0]->Tables;
    ASSERT_EQ(tables.Count(), 1);
    EXPECT_EQ(ToUtf8(tables[0].DisplayName), "T");
    EXPECT_EQ(ToUtf8(tables[0].Columns[2].CalculatedFormula), formula);
    // The formula naming the table calculates over it: a table left unread would give #NAME?.
    book.Recalc(true);
    int32_t xf = 0;
    EXPECT_EQ(book.GetCellValue(1, 5, xf).Result.Number, 30.0);

    const std::string saved = folder.File("saved.xlsx");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(Testing::PackageProblems(saved), "");
    const std::string part = Testing::PackageParts(saved).at("xl/tables/table1.xml");
    const std::string read = CanonicalXml(folder, "read.xml", c.Meaning.empty() ? c.Part : c.Meaning);
    ASSERT_NE(read.find("sortCondition"), std::string::npos) << read;
    EXPECT_EQ(CanonicalXml(folder, "written.xml", part), read);
    const std::string openpyxl = RunPython(source, kTablePartReader);
    EXPECT_NE(openpyxl.find("/rows/row/amount"), std::string::npos) << openpyxl;
    EXPECT_EQ(RunPython(saved, kTablePartReader), openpyxl);
  }
}

}  // namespace
}  // namespace Vexilo
