// Packages other programs write that bend the usual shape (long validation formulas and format
// codes, negative pane splits, names through book 0), and damaged packages, made here part by part.
// What we save from them is read back by openpyxl and xlrd.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/drawing/Theme.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "support/DrawingPackage.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

const std::string kSpreadsheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kDocumentRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A one-sheet package: the sheet part's children, the workbook part's children before <sheets>,
// and a styles part when given. Parts named in `leaveOut` are not written.
struct TExtraPart {
  std::string Name;     // zip name under xl/
  std::string RelType;  // the short relationship type from the workbook
  std::string Xml;
};
struct TPackageParts {
  std::string Sheet{};
  std::string WorkbookChildren{};
  std::string Styles{};
  std::vector<std::string> LeaveOut{};
  std::string SheetName = "Sheet1";
  std::string WorkbookAfterSheets{};
  std::vector<TExtraPart> Extra{};  // related to the workbook as rId10, rId11, ...
  std::vector<TExtraPart> SheetExtra{};  // related to the sheet as rId1, rId2, ... (names under xl/)
};

TBytes Package(const TPackageParts& p) {
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>";
  parts["_rels/.rels"] = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"" + kDocumentRelNs +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  parts["xl/workbook.xml"] = "<workbook xmlns=\"" + kSpreadsheetNs + "\" xmlns:r=\"" + kDocumentRelNs + "\">" +
                             p.WorkbookChildren + "<sheets><sheet name=\"" + p.SheetName +
                             "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + p.WorkbookAfterSheets + "</workbook>";
  std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + kDocumentRelNs +
                     "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  if (!p.Styles.empty()) {
    rels += "<Relationship Id=\"rId2\" Type=\"" + kDocumentRelNs + "/styles\" Target=\"styles.xml\"/>";
    parts["xl/styles.xml"] = "<styleSheet xmlns=\"" + kSpreadsheetNs + "\">" + p.Styles + "</styleSheet>";
  }
  for (size_t i = 0; i < p.Extra.size(); ++i) {
    rels += "<Relationship Id=\"rId" + std::to_string(10 + i) + "\" Type=\"" + kDocumentRelNs + "/" +
            p.Extra[i].RelType + "\" Target=\"" + p.Extra[i].Name + "\"/>";
    parts["xl/" + p.Extra[i].Name] = p.Extra[i].Xml;
  }
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  if (!p.SheetExtra.empty()) {
    std::string sheetRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < p.SheetExtra.size(); ++i) {
      sheetRels += "<Relationship Id=\"rId" + std::to_string(1 + i) + "\" Type=\"" + kDocumentRelNs + "/" +
                   p.SheetExtra[i].RelType + "\" Target=\"../" + p.SheetExtra[i].Name + "\"/>";
      parts["xl/" + p.SheetExtra[i].Name] = p.SheetExtra[i].Xml;
    }
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = sheetRels + "</Relationships>";
  }
  parts["xl/worksheets/sheet1.xml"] = "<worksheet xmlns=\"" + kSpreadsheetNs + "\">" + p.Sheet + "</worksheet>";
  for (const std::string& name : p.LeaveOut) parts.erase(name);
  return testing::ZipOf(parts);
}

// Saves into the folder and returns the path.
std::string Saved(TXlsFile& workbook, const TTempFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  workbook.Save(FromUtf8(path));
  return path;
}

// The reports the engine makes while the action runs, as "kind: message".
std::vector<std::string> ReportsOf(const std::function<void()>& action) {
  return testing::ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    return std::to_string(int32_t(info.ErrorKind())) + ": " + ToUtf8(info.ErrorMessage());
  });
}

std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A package has no limit on a validation formula's length; a .xls file holds 255 characters, so
// its save leaves such a rule out and says so, keeping the others.
TEST(UnusualPackages, ALongValidationFormulaIsKeptAndOnlyABinarySaveLeavesItOut) {
  // An OR of 100 comparisons: 503 characters.
  const std::string longFormula = "OR(" + Repeated("A1=1,", 99) + "A1=2)";
  ASSERT_GT(longFormula.size(), 255u);
  auto workbook = Testing::OpenedXlsFile(Package({"<sheetData/><dataValidations count=\"2\">"
                                  "<dataValidation type=\"custom\" sqref=\"A1:A5\"><formula1>" +
                                      longFormula +
                                      "</formula1></dataValidation>"
                                      "<dataValidation type=\"whole\" operator=\"greaterThan\" sqref=\"C3\">"
                                      "<formula1>7</formula1></dataValidation></dataValidations>",
                                  "", ""}));
  TTempFolder folder;
  const std::string xlsx = Saved(*workbook, folder, "kept.xlsx");
  const std::string rules = testing::RunOpenpyxl(
      {xlsx}, "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
              "for dv in ws.data_validations.dataValidation: print(dv.type, dv.sqref, dv.formula1)");
  EXPECT_EQ(rules, "custom A1:A5 " + longFormula + "\nwhole C3 7\n");

  std::vector<std::string> reports;
  std::string xls;
  reports = ReportsOf([&] { xls = Saved(*workbook, folder, "binary.xls"); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::to_string(int32_t(VexiloError::XlsValidationLeftOut)) + ": " +
                            "The first formula in the data validation has more than 255 characters: \"=" + longFormula + "\".");
  // xlrd reads the binary file; opened again, only the short rule is there.
  EXPECT_EQ(RunPython(xls, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).name)"), "Sheet1\n");
  auto again = std::make_unique<TXlsFile>();
  again->Open(FromUtf8(xls));
  const TDataValidationList& kept = again->Workbook().Sheets[0]->DataValidations;
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept[0].DataType, 1);
}

// Format codes longer than a binary file allows are kept whole; a .xls save stores the first 255
// characters.
TEST(UnusualPackages, ALongNumberFormatCodeIsKeptAndCutOnlyForABinarySave) {
  // A valid code of 300 characters: a quoted literal before the digits.
  const std::string code = "\"" + Repeated("x", 294) + "\"0.00";
  ASSERT_EQ(code.size(), 300u);
  std::string quoted;
  for (char c : code) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
  auto workbook = Testing::OpenedXlsFile(Package({"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c></row></sheetData>", "",
                                  "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + quoted +
                                      "\"/></numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
                                      "</font></fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/>"
                                      "</fill></fills><borders count=\"1\"><border/></borders>"
                                      "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" "
                                      "applyNumberFormat=\"1\"/></cellXfs>"}));
  EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(1, 1).ToString()), Repeated("x", 294) + "2.50");
  TTempFolder folder;
  const std::string xlsx = Saved(*workbook, folder, "kept.xlsx");
  EXPECT_EQ(testing::RunOpenpyxl({xlsx}, "print(openpyxl.load_workbook(sys.argv[1]).active['A1'].number_format)"),
            code + "\n");
  const std::string xls = Saved(*workbook, folder, "binary.xls");
  EXPECT_EQ(RunPython(xls, "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                           "xf = b.xf_list[b.sheet_by_index(0).cell_xf_index(0, 0)]\n"
                           "print(len(b.format_map[xf.format_key].format_str))"),
            "255\n");
}

// Other writers give built-in format 0 an empty code, and write an integer attribute as "9.0":
// the empty code is General, the attribute the number it plainly is (9, the built-in percent
// format, here); each mend is reported, and openpyxl reads the package saved again with those
// formats.
TEST(UnusualPackages, AnEmptyFormatCodeIsGeneralAndAWholeNumberWithZeroFractionIsThatNumber) {
  const std::string head = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                           "<borders count=\"1\"><border/></borders>";
  struct TCase {
    const char* Name;
    std::string Styles;
    const char* Value;
    const char* Shown;
    const char* Report;
    const char* Format;  // as openpyxl reads it from the saved package
  } cases[] = {
      {"empty code of format 0",
       "<numFmts count=\"1\"><numFmt numFmtId=\"0\" formatCode=\"\"/></numFmts>" + head +
           "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\"/></cellXfs>",
       "1131.2857142857", "1131.285714", "The empty code of number format 0 was read as \"General\".", "General"},
      {"format id 9.0", head + "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"9.0\" applyNumberFormat=\"1\"/></cellXfs>",
       "0.25", "25%", "The whole number '9.0' was read as 9.", "0%"},
  };
  const std::string mended = std::to_string(int32_t(VexiloError::FileValueMended)) + ": ";
  const char* const format = "import warnings\nwarnings.simplefilter('ignore')\n"
                             "print(openpyxl.load_workbook(sys.argv[1]).active['A1'].number_format)";
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes package = Package(
        {std::string("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>") + c.Value + "</v></c></row></sheetData>", "", c.Styles});
    std::unique_ptr<TXlsFile> workbook;
    const std::vector<std::string> reports = ReportsOf([&] { workbook = Testing::OpenedXlsFile(package); });
    EXPECT_EQ(reports, std::vector<std::string>{mended + c.Report});
    EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(1, 1).ToString()), c.Shown);
    EXPECT_EQ(testing::RunOpenpyxl({Saved(*workbook, folder, std::string(c.Name) + ".xlsx")}, format),
              std::string(c.Format) + "\n");
  }
}

// A custom code that is the word "General" shows as the built-in general format, and a value that
// no condition of its code takes is shown with General, as in the program that wrote the file.
TEST(UnusualPackages, CellsShowGeneralForTheWordGeneralAndForValuesNoConditionTakes) {
  auto workbook = Testing::OpenedXlsFile(Package(
      {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1131.2857142857</v></c></row>"
       "<row r=\"2\"><c r=\"A2\"><v>1131.2857142857</v></c></row>"
       "<row r=\"3\"><c r=\"A3\" s=\"2\"><v>10</v></c></row>"
       "<row r=\"4\"><c r=\"A4\" s=\"2\"><v>-10</v></c></row>"
       "<row r=\"5\"><c r=\"A5\" s=\"3\"><v>-1131.2857142857</v></c></row></sheetData>",
       "",
       "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"General\"/>"
       "<numFmt numFmtId=\"165\" formatCode=\"[&lt;10]0&quot; x&quot;\"/>"
       "<numFmt numFmtId=\"166\" formatCode=\"GENERAL\"/></numFmts>"
       "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"1\"><fill>"
       "<patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
       "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
       "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/><xf numFmtId=\"166\" applyNumberFormat=\"1\"/></cellXfs>"}));
  struct TCase {
    int32_t Row;
    const char* Shown;
  } cases[] = {{1, "1131.285714"}, {2, "1131.285714"}, {3, "10"}, {4, "-10 x"}, {5, "-1131.285714"}};
  for (const TCase& c : cases) EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(c.Row, 1).ToString()), c.Shown) << c.Row;
}

// Built-in formats a package names by id alone show as a US English spreadsheet program shows them:
// currency with "$" (5 to 8), negative amounts in parentheses (37 to 40), accounting (41 to 44), red
// where the format says so. The saved package still names them by id alone, and the dates of the
// built-in formats show the 1900 system's own 0 January and 29 February 1900.
TEST(UnusualPackages, BuiltInFormatsNamedByIdAloneShowTheirUsualTexts) {
  struct TCase {
    int32_t Id;
    double Value;
    const char* Shown;
    bool Red;
  } cases[] = {
      {5, 1234.5, "$1,235 ", false},          {5, -1234.5, "($1,235)", false},
      {6, -1234.5, "($1,235)", true},         {7, 1234.5, "$1,234.50 ", false},
      {7, -1234.5, "($1,234.50)", false},     {8, -1234.5, "($1,234.50)", true},
      {37, -1234.5, "(1,235)", false},        {38, -1234.5, "(1,235)", true},
      {39, 1234.5, "1,234.50 ", false},       {40, -1234.5, "(1,234.50)", true},
      {41, -1234.5, "  (1,235)", false},      {41, 0, "  - ", false},
      {42, 1234.5, " $ 1,235 ", false},       {43, -1234.5, "  (1,234.50)", false},
      {44, 0, " $ -   ", false},              {44, 1234.5, " $ 1,234.50 ", false},
      {15, 0, "0-Jan-00", false},             {15, 60, "29-Feb-00", false},
  };
  std::string xfs = "<xf numFmtId=\"0\"/>", rows;
  int32_t row = 0;
  for (const TCase& c : cases) {
    ++row;
    xfs += "<xf numFmtId=\"" + std::to_string(c.Id) + "\" applyNumberFormat=\"1\"/>";
    rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" s=\"" + std::to_string(row) +
            "\"><v>" + std::to_string(c.Value) + "</v></c></row>";
  }
  auto workbook = Testing::OpenedXlsFile(Package(
      {"<sheetData>" + rows + "</sheetData>", "",
       "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"1\"><fill>"
       "<patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
       "<cellXfs count=\"" + std::to_string(row + 1) + "\">" + xfs + "</cellXfs>"}));
  row = 0;
  std::string ids;
  for (const TCase& c : cases) {
    ++row;
    TUIColor color = TUIColor::Empty();
    EXPECT_EQ(ToUtf8(workbook->GetCellString(row, 1, color).ToString()), c.Shown) << c.Id << " " << c.Value;
    EXPECT_EQ(color.Argb == TUIColor::Create(0xFFFF0000).Argb, c.Red) << c.Id << " " << c.Value;
    ids += std::to_string(c.Id) + " ";
  }
  TTempFolder folder;
  const std::string saved = Saved(*workbook, folder, "builtin.xlsx");
  EXPECT_EQ(RunPython(saved, "import re, zipfile\n"
                             "styles = zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml').decode()\n"
                             "print(len(re.findall('<numFmt ', styles)))\n"
                             "xfs = re.search('<cellXfs.*?</cellXfs>', styles, re.S).group(0)\n"
                             "print(' '.join(re.findall('numFmtId=\"(\\\\d+)\"', xfs)[1:]) + ' ')"),
            "0\n" + ids + "\n");
}

// DOLLAR writes the amount as the workbook's currency format (built-in format 7) places its symbol
// and sign: a file saved in another country spells that format out with its own symbol; one that
// names no format 7 gets the US English one, whatever the settings of the process.
TEST(UnusualPackages, DollarFollowsTheCurrencyFormatTheWorkbookSpellsOut) {
  const std::string rest = "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                           "<borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>";
  const std::string sheet = "<sheetData><row r=\"1\"><c r=\"A1\"><f>DOLLAR(-1234.5)</f></c>"
                            "<c r=\"B1\"><f>DOLLAR(4.567)</f></c></row></sheetData>";
  const struct {
    std::string NumFmts;
    const char* Negative;
    const char* Positive;
  } cases[] = {
      {"", "($1,234.50)", "$4.57"},
      {"<numFmts count=\"1\"><numFmt numFmtId=\"7\" formatCode=\"&quot;£&quot;#,##0.00;[Red]\\-&quot;£&quot;#,##0.00\"/>"
       "</numFmts>",
       "-£1,234.50", "£4.57"},
  };
  InitializeEngine();
  for (const auto& c : cases) {
    auto workbook = Testing::OpenedXlsFile(Package({sheet, "", c.NumFmts + rest}));
    workbook->Recalc(true);
    EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(1, 1).ToString()), c.Negative);
    EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(1, 2).ToString()), c.Positive);
  }
}

// Another spreadsheet program writes ySplit="-1" where there is no split.
TEST(UnusualPackages, ANegativePaneSplitIsNoSplit) {
  struct TCase {
    const char* Pane;
    int32_t X, Y;
  } cases[] = {
      {"<pane ySplit=\"-1\"/>", 0, 0},
      {"<pane xSplit=\"-3\" ySplit=\"2\" topLeftCell=\"A3\" state=\"frozen\"/>", 0, 2},
      {"<pane xSplit=\"2\" ySplit=\"1\" topLeftCell=\"C2\" state=\"frozen\"/>", 2, 1},
  };
  for (const TCase& c : cases) {
    auto workbook = Testing::OpenedXlsFile(Package({std::string("<sheetViews><sheetView workbookViewId=\"0\">") + c.Pane +
                                        "</sheetView></sheetViews><sheetData/>",
                                    "", ""}));
    const TPaneRecord* pane = workbook->Workbook().Sheets[0]->Window().Pane.get();
    ASSERT_NE(pane, nullptr) << c.Pane;
    EXPECT_EQ(pane->X, c.X) << c.Pane;
    EXPECT_EQ(pane->Y, c.Y) << c.Pane;
  }
  // A split that is no number, or past the sheet, is still damage.
  EXPECT_EQ(EngineErrorOf([&] {
              Testing::OpenedXlsFile(Package({"<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1e30\"/></sheetView>"
                              "</sheetViews><sheetData/>",
                              "", ""}));
            }),
            "Xls 4");
}

// Book 0 is the workbook itself: [0]!Rate is the workbook's own name Rate.
TEST(UnusualPackages, ANameThroughBookZeroIsTheWorkbooksOwnName) {
  auto workbook = Testing::OpenedXlsFile(Package({"<sheetData><row r=\"1\"><c r=\"A1\"><f>[0]!Rate*2</f><v>1</v></c>"
                                  "<c r=\"B1\"><f>[0]!Later+1</f><v>1</v></c></row></sheetData>",
                                  "<definedNames><definedName name=\"Rate\">0.25</definedName>"
                                  "<definedName name=\"Alias\">[0]!Rate</definedName></definedNames>",
                                  ""}));
  workbook->Recalc(true);
  int32_t xf = 0;
  struct TCase {
    int32_t Col;
    const char* Text;
    double Value;  // NaN: an error
  } cases[] = {
      {1, "=Rate*2", 0.5},
      // A name used before any definition is added as the workbook's, as without a prefix.
      {2, "=Later+1", std::nan("")},
  };
  for (const TCase& c : cases) {
    const TCellValue value = workbook->GetCellValue(1, c.Col, xf);
    ASSERT_TRUE(value.IsFormula()) << c.Text;
    EXPECT_EQ(ToUtf8(value.AsFormula().Text), c.Text);
    if (!std::isnan(c.Value)) { EXPECT_EQ(value.Result.AsNumber(), c.Value) << c.Text; }
  }
  EXPECT_EQ(workbook->EvaluateFormula(u"=Alias*4", true).AsNumber(), 1.0);
}

// A package names its macros and the names its formulas use without defining them only where they
// are used; the workbook needs entries for them (a binary save keeps each as a NAME record that
// its formulas and controls point at), but they are not the user's names.
TEST(UnusualPackages, NamesThePackageDoesNotDefineStayOutOfItsNames) {
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape id=\"_x0000_s1025\" o:button=\"t\">"
      "<x:ClientData ObjectType=\"Button\"><x:Anchor>2, 0, 1, 0, 3, 0, 2, 0</x:Anchor>"
      "<x:FmlaMacro>[0]!Button1_Click</x:FmlaMacro></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1026\" o:button=\"t\"><x:ClientData ObjectType=\"Button\">"
      "<x:Anchor>2, 0, 4, 0, 3, 0, 5, 0</x:Anchor><x:FmlaMacro>Other_Click</x:FmlaMacro></x:ClientData></v:shape></xml>";
  TPackageParts parts;
  parts.Sheet = "<sheetData><row r=\"1\"><c r=\"A1\"><f>Rate*2</f><v>0.5</v></c><c r=\"B1\"><f>Later+1</f><v>1</v></c>"
                "<c r=\"C1\"><f>SUM(Sheet1!Local,Uses)</f><v>1</v></c></row></sheetData>"
                "<legacyDrawing xmlns:r=\"" + kDocumentRelNs + "\" r:id=\"rId1\"/>";
  parts.WorkbookAfterSheets = "<definedNames><definedName name=\"Rate\">0.25</definedName>"
                              "<definedName name=\"Uses\">Unknown*2</definedName></definedNames>";
  parts.SheetExtra = {{"drawings/vmlDrawing1.vml", "vmlDrawing", vml}};
  auto workbook = Testing::OpenedXlsFile(Package(parts));
  const auto userNames = [](TXlsFile& book) {
    std::string names;
    for (int32_t i = 1; i <= book.GetNamedRangeCount(); ++i)
      names += ToUtf8(book.GetNamedRange(i).Name) + "=" + ToUtf8(book.GetNamedRange(i).RangeFormula) + ";";
    return names;
  };
  EXPECT_EQ(userNames(*workbook), "Rate=0.25;Uses=Unknown*2;");
  EXPECT_EQ(workbook->GetUsedNamedRanges(), (std::vector<bool>{true, true}));
  EXPECT_EQ(ToUtf8(workbook->GetNamedRangeByName(u"Later", 0).Name), "");
  // The formulas still name what they use.
  int32_t xf = 0;
  const char* const formulas[] = {"=Rate*2", "=Later+1", "=SUM(Sheet1!Local,Uses)"};
  for (int32_t col = 1; col <= 3; ++col)
    EXPECT_EQ(ToUtf8(workbook->GetCellValue(1, col, xf).AsFormula().Text), formulas[col - 1]);

  // A package saved again holds exactly its own names; a binary save keeps a NAME record for
  // each name its formulas and buttons point at, the button's macro where its link points.
  TTempFolder folder;
  const char* const packageNames = "import openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n"
                                   "print([(n.name, n.attr_text) for n in book.defined_names.definedName])\n"
                                   "print([c.value for c in book.active[1]])";
  EXPECT_EQ(RunPython(Saved(*workbook, folder, "own_names.xlsx"), packageNames),
            "[('Rate', '0.25'), ('Uses', 'Unknown*2')]\n['=Rate*2', '=Later+1', '=SUM(Sheet1!Local,Uses)']\n");
  const std::string binaryNames = testing::kXlsRecordsImport + R"(book = xlrd.open_workbook(sys.argv[1])
print(sorted(n.name for n in book.name_obj_list))
for r in xls.records(sys.argv[1]):
    for ft, cb, at in xls.obj_parts(r.body) if r.id == xls.OBJ else ():
        if ft == 4:
            ptg, first, second = struct.unpack_from('<BHH', r.body, at + 10)
            print(book.name_obj_list[(second if ptg & 0x1F == 0x19 else first) - 1].name)
)";
  EXPECT_EQ(RunPython(Saved(*workbook, folder, "own_names.xls"), binaryNames),
            "['Button1_Click', 'Later', 'Local', 'Other_Click', 'Rate', 'Unknown', 'Uses']\nButton1_Click\nOther_Click\n");

  // Defined by the user, such a name becomes one of the user's names, in its place.
  EXPECT_EQ(workbook->AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Later", 0, 0, u"=2")), 3);
  EXPECT_EQ(userNames(*workbook), "Rate=0.25;Uses=Unknown*2;Later=2;");
  workbook->Recalc(true);
  EXPECT_EQ(workbook->GetCellValue(1, 2, xf).Result.AsNumber(), 3.0);
  EXPECT_EQ(RunPython(Saved(*workbook, folder, "defined_later.xlsx"), packageNames),
            "[('Rate', '0.25'), ('Uses', 'Unknown*2'), ('Later', '2')]\n['=Rate*2', '=Later+1', '=SUM(Sheet1!Local,Uses)']\n");
}

TEST(UnusualPackages, PackagesWithoutContentTypesOrWorkbookRelationshipsAreInvalidFiles) {
  struct TCase {
    const char* Missing;
  } cases[] = {{"[Content_Types].xml"}, {"xl/_rels/workbook.xml.rels"}};
  for (const TCase& c : cases) {
    TXlsFile workbook;
    workbook.NewFile(2, 0);
    EXPECT_EQ(EngineErrorOf([&] {
                TMemoryStream stream(Package({"<sheetData/>", "", "", {c.Missing}}));
                workbook.OpenStream(stream, TFileFormats::Automatic);
              }),
              "Xls 4")
        << c.Missing;
    EXPECT_EQ(workbook.GetSheetCount(), 2) << c.Missing;  // the open workbook stays
  }
}

// A column is at most 65535 units of 1/256 character wide (255.99609375 characters, what a binary
// file's width holds) and a row at most 409.6 points tall, default or not: at the bound a package
// opens with that size, past it the package is an invalid file. (Our saves write no more.)
TEST(UnusualPackages, SizesUpToTheWidestColumnAndTallestRowOpenAndPastThemAreInvalid) {
  struct TCase {
    const char* Sheet;
    const char* Error;
    // Of column A and the default row when the package opens: a sheet format without a default row
    // height measures the default font's (Calibri 11), a sheet without one has 255 twips.
    int32_t ColWidth, RowHeight;
  } cases[] = {
      {"<sheetFormatPr defaultColWidth=\"255.99609375\"/>", "none", 65535, 297},
      {"<sheetFormatPr defaultColWidth=\"256\"/>", "Xls 4", 0, 0},
      {"<cols><col min=\"1\" max=\"1\" width=\"255.99609375\" customWidth=\"1\"/></cols>", "none", 65535, 255},
      {"<cols><col min=\"1\" max=\"1\" width=\"256\" customWidth=\"1\"/></cols>", "Xls 4", 0, 0},
      {"<sheetFormatPr defaultRowHeight=\"409.6\"/>", "none", 2340, 8192},
      {"<sheetFormatPr defaultRowHeight=\"409.65\"/>", "Xls 4", 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sheet);
    std::unique_ptr<TXlsFile> workbook;
    ASSERT_EQ(EngineErrorOf([&] { workbook = Testing::OpenedXlsFile(Package({std::string(c.Sheet) + "<sheetData/>"})); }),
              c.Error);
    if (!workbook) continue;
    EXPECT_EQ(workbook->GetColWidth(1), c.ColWidth);
    EXPECT_EQ(workbook->GetDefaultRowHeight(), c.RowHeight);
  }
}

// A formula whose stored result is an empty text shows nothing, not 0 or a time of 0.
TEST(UnusualPackages, AnEmptyTextResultIsAnEmptyText) {
  auto workbook = Testing::OpenedXlsFile(Package(
      {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\" s=\"1\"><f>\"\"&amp;\"\"</f><v/></c></row>"
       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\" s=\"1\"><f>\"\"</f><is><t/></is></c></row>"
       "<row r=\"3\"><c r=\"A3\" t=\"str\" s=\"1\"><f>\"x\"</f><v>x</v></c></row></sheetData>",
       "",
       "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"h:mm:ss AM/PM\"/></numFmts>"
       "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"1\"><fill>"
       "<patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
       "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>"}));
  struct TCase {
    int32_t Row;
    const char* Shown;
  } cases[] = {{1, ""}, {2, ""}, {3, "x"}};
  for (const TCase& c : cases) {
    int32_t xf = 0;
    const TCellValue value = workbook->GetCellValue(c.Row, 1, xf);
    ASSERT_TRUE(value.IsFormula()) << c.Row;
    EXPECT_TRUE(value.Result.IsString()) << c.Row;
    EXPECT_EQ(ToUtf8(workbook->GetCellDisplayText(c.Row, 1).ToString()), c.Shown) << c.Row;
  }
}

// A package written by a program that does not calculate holds formulas without a value: the
// workbook is calculated at open, as Excel does, so that the cells show their results (gnumeric's
// recalculation shows the same), not 0. A package whose formulas all hold values keeps them as
// read, even one that is no longer what the formula gives.
TEST(UnusualPackages, FormulasWithoutValuesAreCalculatedAtOpen) {
  InitializeEngine();
  const std::string cells = "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f></c>"
                            "<c r=\"C1\"><f>TEXT(B1,\"0.00\")</f></c><c r=\"D1\"><f>A1/8</f><v>99</v></c>"
                            "<c r=\"E1\"><f>B1&amp;\"x\"</f></c><c r=\"F1\"><f>B1&gt;5</f></c></row>";
  const TBytes uncalculated = Package({"<sheetData>" + cells + "</sheetData>"});
  auto workbook = Testing::OpenedXlsFile(uncalculated);
  std::string shown;
  for (int32_t col = 1; col <= 6; ++col) shown += (col > 1 ? "," : "") + ToUtf8(workbook->GetCellDisplayText(1, col).ToString());
  EXPECT_EQ(shown, "2,6,6.00,0.25,6x,TRUE");
  int32_t xf = 0;
  EXPECT_EQ(workbook->GetCellValue(1, 2, xf).Result.AsNumber(), 6);
  TTempFolder folder;
  const std::string path = folder.File("uncalculated.xlsx");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(uncalculated.data()), std::streamsize(uncalculated.size()));
  EXPECT_EQ(testing::GnumericRecalculated(path), shown + "\n");

  const std::string calculated = "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f><v>6</v></c>"
                                 "<c r=\"D1\"><f>A1/8</f><v>99</v></c></row>";
  auto kept = Testing::OpenedXlsFile(Package({"<sheetData>" + calculated + "</sheetData>"}));
  EXPECT_EQ(ToUtf8(kept->GetCellDisplayText(1, 4).ToString()), "99");
}

// A differential format wrapped in mc:AlternateContent reads as the other wrapped elements do, from
// its Fallback, whatever stands around it: alone, first of two, or between two. A save keeps the
// formats in their order, as openpyxl reads them (bold, then italic, then underlined).
TEST(UnusualPackages, AWrappedDifferentialFormatReadsFromItsFallback) {
  const std::string wrapped =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><mc:Choice Requires=\"x14\">"
      "<dxf><font><b/><color rgb=\"FFFF0000\"/></font></dxf></mc:Choice><mc:Fallback><dxf><font><b/></font></dxf>"
      "</mc:Fallback></mc:AlternateContent>";
  const std::string italic = "<dxf><font><i/></font></dxf>", underlined = "<dxf><font><u/></font></dxf>";
  const std::string styles =
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"1\"><fill>"
      "<patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>";
  const struct {
    const char* Name;
    std::string Dxfs;
    const char* Fonts;
  } cases[] = {
      {"alone", wrapped, "b\n"},
      {"first", wrapped + italic, "b\ni\n"},
      {"between", underlined + wrapped + italic, "u\nb\ni\n"},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto workbook = Testing::OpenedXlsFile(Package(
        {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><conditionalFormatting sqref=\"A1\">"
         "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>0</formula></cfRule>"
         "</conditionalFormatting>",
         "", styles + "<dxfs>" + c.Dxfs + "</dxfs>"}));
    const std::string saved = Saved(*workbook, folder, std::string(c.Name) + ".xlsx");
    EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                               "for d in openpyxl.load_workbook(sys.argv[1])._differential_styles.styles:\n"
                               "    print('b' if d.font.b else 'i' if d.font.i else 'u' if d.font.u else '?')"),
              c.Fonts);
  }
}

// A DDE link prints as application|topic!item.
TEST(UnusualPackages, ADdeLinkPrintsAsApplicationBarTopic) {
  TPackageParts parts{"<sheetData><row r=\"1\"><c r=\"A1\"><f>[1]!A1</f><v>3</v></c></row></sheetData>"};
  parts.WorkbookAfterSheets = "<externalReferences><externalReference r:id=\"rId10\"/></externalReferences>";
  parts.Extra.push_back({"externalLinks/externalLink1.xml", "externalLink",
                         "<externalLink xmlns=\"" + kSpreadsheetNs + "\"><ddeLink ddeService=\"MTX\" ddeTopic=\"DATA\">"
                         "<ddeItems><ddeItem name=\"A1\" advise=\"1\"/></ddeItems></ddeLink></externalLink>"});
  auto workbook = Testing::OpenedXlsFile(Package(parts));
  int32_t xf = 0;
  const TCellValue value = workbook->GetCellValue(1, 1, xf);
  ASSERT_TRUE(value.IsFormula());
  EXPECT_EQ(ToUtf8(value.AsFormula().Text), "=MTX|DATA!A1");
  EXPECT_EQ(value.Result.AsNumber(), 3.0);
}

// A sheet name that Excel writes without quotes may hold characters a defined name may not.
TEST(UnusualPackages, SheetNamesWrittenBareMayHoldCharactersBeyondNames) {
  TPackageParts parts{"<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>5</v></c>"
                      "<c r=\"C1\"><f>SUM(\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xBB" "1!A1:B1)</f><v>7</v></c>"
                      "</row></sheetData>",
                      "", "", {}, "\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xBB" "1"};  // シート・1
  parts.WorkbookAfterSheets =
      "<definedNames><definedName name=\"Area\">\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xBB" "1!$A$1:$B$1"
      "</definedName></definedNames>";
  auto workbook = Testing::OpenedXlsFile(Package(parts));
  EXPECT_EQ(workbook->Workbook().Globals().Names.Count(), 1);  // no name made of the sheet's first letters
  int32_t xf = 0;
  EXPECT_EQ(ToUtf8(workbook->GetCellValue(1, 3, xf).AsFormula().Text),
            "=SUM('\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xBB" "1'!A1:B1)");
  TTempFolder folder;
  const std::string xlsx = Saved(*workbook, folder, "names.xlsx");
  EXPECT_EQ(testing::RunOpenpyxl({xlsx}, "b = openpyxl.load_workbook(sys.argv[1])\n"
                                         "print(b.defined_names['Area'].attr_text, b.active['C1'].value)"),
            "'\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xBB" "1'!$A$1:$B$1 "
            "=SUM('\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xBB" "1'!A1:B1)\n");
}

// A custom shape whose guides refer to themselves, to a later guide and in a cycle, and whose path
// names a guide that is nowhere: the workbook opens (those guides are 0), and its save writes the
// formulas and the name as they were read; xmllint and openpyxl read the save.
TEST(UnusualPackages, ACustomShapeWhoseGuidesReferToThemselvesOpensAndSavesThem) {
  const std::string shape = testing::TwoCellAnchor(
      "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Shape 1\"/><xdr:cNvSpPr/>"
      "</xdr:nvSpPr><xdr:spPr><a:custGeom><a:avLst/><a:gdLst><a:gd name=\"self\" fmla=\"+- self 10 0\"/>"
      "<a:gd name=\"p\" fmla=\"+- q 0 0\"/><a:gd name=\"q\" fmla=\"+- p 1 0\"/></a:gdLst>"
      "<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo>"
      "<a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"q\" y=\"nowhere\"/></a:lnTo><a:lnTo>"
      "<a:pt x=\"100\" y=\"100\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom></xdr:spPr></xdr:sp>");
  TXlsFile workbook(true);
  EXPECT_EQ(EngineErrorOf([&] {
              TMemoryStream stream(testing::SheetDrawingPackage(shape, nullptr));
              workbook.OpenStream(stream, TFileFormats::Automatic);
            }),
            "none");
  const TTempFolder folder;
  const std::string saved = Saved(workbook, folder, "shape.xlsx");
  EXPECT_EQ(Testing::PackageProblems(saved), "");
  std::string drawing;
  for (const auto& [name, text] : Testing::PackageParts(saved))
    if (name.starts_with("xl/drawings/drawing")) drawing += text;
  for (const char* written : {"fmla=\"+- self 10 0\"", "fmla=\"+- q 0 0\"", "fmla=\"+- p 1 0\"", "y=\"nowhere\""})
    EXPECT_NE(drawing.find(written), std::string::npos) << written << " in " << drawing;
  EXPECT_EQ(testing::RunCommand("/usr/bin/python3 -c \"import sys, openpyxl; openpyxl.load_workbook(sys.argv[1]); "
                                "print('read')\" '" + saved + "' 2>&1"),
            "read\n");
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// Styles of one font, two fills, one border, one cell style format and two cell formats, the
// second of which A1 uses. A case sets one attribute of the style format ("styleXf"), of the cell
// format ("cellXf") or of the cell style ("cellStyle") to its own value.
enum class TStylePlace { None, StyleXf, CellXf, CellStyle };
std::string StylesWith(TStylePlace place = TStylePlace::CellXf, const std::string& attribute = "",
                       const std::string& value = "") {
  const auto attributes = [&](TStylePlace at, std::vector<std::string> names) {
    std::string text;
    for (const std::string& name : names)
      text += " " + name + "=\"" + (at == place && name == attribute ? value : std::string("0")) + "\"";
    return text;
  };
  const std::vector<std::string> xf = {"numFmtId", "fontId", "fillId", "borderId"};
  std::vector<std::string> cellXf = xf;
  cellXf.push_back("xfId");
  return "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
         "</fill></fills><borders count=\"1\"><border/></borders>"
         "<cellStyleXfs count=\"1\"><xf" + attributes(TStylePlace::StyleXf, xf) + "/></cellStyleXfs>"
         "<cellXfs count=\"2\"><xf" + attributes(TStylePlace::None, cellXf) + "/><xf" + attributes(TStylePlace::CellXf, cellXf) +
         "/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" builtinId=\"0\"" +
         attributes(TStylePlace::CellStyle, {"xfId"}) + "/></cellStyles>";
}

// An index of a cell format or a cell style that names nothing in its list (a fill of 255 where
// there are two, a negative font) passed the open and failed only when the workbook was saved as
// .xls. Each is mended when the styles are read: it takes the first entry of its list, and the open
// reports what it read. Both saves are read back by xlrd and openpyxl.
TEST(UnusualPackages, FormatIndexesThatNameNothingAreMendedWhenTheStylesAreRead) {
  using enum TStylePlace;
  struct TCase {
    const char* Name;  // also the saved files' name
    TStylePlace Place;
    const char* Attribute;
    const char* Value;
    const char* Report;
  } cases[] = {
      {"fill255", CellXf, "fillId", "255", "Cell format 1 named fill 255, which the file does not hold; it was read as fill 0."},
      {"fill-1", CellXf, "fillId", "-1", "Cell format 1 named fill -1, which the file does not hold; it was read as fill 0."},
      {"font7", CellXf, "fontId", "7", "Cell format 1 named font 7, which the file does not hold; it was read as font 0."},
      // The one position no binary font index can hold.
      {"fontMax", CellXf, "fontId", "2147483647",
       "Cell format 1 named font -1, which the file does not hold; it was read as font 0."},
      {"border65536", CellXf, "borderId", "65536",
       "Cell format 1 named border 65536, which the file does not hold; it was read as border 0."},
      {"numFmt200", CellXf, "numFmtId", "200",
       "Cell format 1 named number format 200, which the file does not hold; it was read as General."},
      {"styleXf9", CellXf, "xfId", "9",
       "Cell format 1 named cell style format 9, which the file does not hold; it was read as the Normal style."},
      {"styleFill9", StyleXf, "fillId", "9",
       "Cell style format 0 named fill 9, which the file does not hold; it was read as fill 0."},
      {"cellStyle255", CellStyle, "xfId", "255",
       "Cell style 0 named cell style format 255, which the file does not hold; it was read as cell style format 0."},
      {"cellStyle-1", CellStyle, "xfId", "-1",
       "Cell style 0 named cell style format -1, which the file does not hold; it was read as cell style format 0."},
  };
  const std::string mended = std::to_string(int32_t(VexiloError::FileValueMended)) + ": ";
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes package = Package({"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>42.5</v></c></row></sheetData>", "",
                                    StylesWith(c.Place, c.Attribute, c.Value)});
    std::unique_ptr<TXlsFile> workbook;
    const std::vector<std::string> reports = ReportsOf([&] { workbook = Testing::OpenedXlsFile(package); });
    EXPECT_EQ(reports, std::vector<std::string>{mended + c.Report});
    const std::string xls = Saved(*workbook, folder, std::string(c.Name) + ".xls");
    const std::string xlsx = Saved(*workbook, folder, std::string(c.Name) + ".xlsx");
    EXPECT_EQ(RunPython(xls, "print(xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0).cell_value(0, 0))"),
              "42.5\n");
    EXPECT_EQ(testing::RunOpenpyxl({xlsx}, "s = openpyxl.load_workbook(sys.argv[1]).active['A1']\n"
                                          "print(s.value, s.fill.fill_type, s.font.name)"),
              "42.5 None Calibri\n");
  }
}

// A value that is no number where a number belongs, or a number its field cannot hold, an id that
// names no relationship and an id or key given twice: the readers' own conversion and dictionary
// errors become the engine's "File invalid" (XlsErr 4) at the open, whichever part holds the value,
// with the part being read and the reader's message in its text.
TEST(UnusualPackages, ValuesNoFieldCanHoldAreRefusedAtTheOpenWithTheEnginesError) {
  const TBytes good = Package({.Sheet = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>"
                                        "<c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData>",
                               .Styles = StylesWith(),
                               .Extra = {{"sharedStrings.xml", "sharedStrings",
                                          "<sst xmlns=\"" + kSpreadsheetNs + "\"><si><t>a</t></si></sst>"}}});
  ASSERT_EQ(testing::EngineErrorOf([&] { Testing::OpenedXlsFile(good); }), "none");
  struct TCase {
    const char* Part;
    const char* From;
    const char* To;
    const char* Reason;  // what the message says after "File invalid", in brackets
  } cases[] = {
      {"xl/styles.xml", "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>", "fillId=\"x\" borderId=\"0\" xfId=\"0\"/></cellXfs>",
       "/xl/styles.xml: 'x' is not a valid integer value"},
      {"xl/styles.xml", "fontId=\"0\"", "fontId=\"4294967296\"", "/xl/styles.xml: '4294967296' is not a valid integer value"},
      {"xl/styles.xml", "sz val=\"11\"", "sz val=\"1e308\"", "/xl/styles.xml: Font size outside the range of a font"},
      {"xl/styles.xml", "sz val=\"11\"", "sz val=\"x\"", "/xl/styles.xml: 'x' is not a valid floating point value"},
      {"xl/worksheets/sheet1.xml", "s=\"1\"", "s=\"x\"", "/xl/worksheets/sheet1.xml: 'x' is not a valid integer value"},
      {"xl/worksheets/sheet1.xml", "s=\"1\"", "s=\"99999999999999999999\"",
       "/xl/worksheets/sheet1.xml: '99999999999999999999' is not a valid integer value"},
      {"xl/workbook.xml", "sheetId=\"1\"", "sheetId=\"$x\"", "/xl/workbook.xml: '$x' is not a valid integer value"},
      // The loader's own checks say what is wrong after the part.
      {"xl/workbook.xml", "r:id=\"rId1\"", "r:id=\"rId9\"",
       "/xl/workbook.xml: the sheet \"Sheet1\" names the relationship rId9, which the workbook's relationships do not hold"},
      {"xl/worksheets/sheet1.xml", "<row r=\"1\"", "<row r=\"0\"",
       "/xl/worksheets/sheet1.xml: the row number 0 is no row of a sheet (1 to 1048576)"},
      {"xl/worksheets/sheet1.xml", "<row r=\"1\"", "<row r=\"4294967297\"",
       "/xl/worksheets/sheet1.xml: the row number 4294967297 is no row of a sheet (1 to 1048576)"},
      {"xl/worksheets/sheet1.xml", "<v>0</v>", "<v>1</v>",
       "/xl/worksheets/sheet1.xml: the shared string 1 is past the 1 strings of the workbook"},
      // A shared-strings part whose elements do not nest: the XML reader closes <t> at </si>.
      {"xl/sharedStrings.xml", "<t>a</t></si>", "<t>a</si>",
       "/xl/sharedStrings.xml: the element <si> is not closed where the part ends"},
      {"xl/sharedStrings.xml", "<si>", "<si><r><t>a</t>",
       "/xl/sharedStrings.xml: the element <r> is not closed where <si> stands"},
      // A key given twice names the part that gives it.
      {"xl/_rels/workbook.xml.rels", "Id=\"rId2\"", "Id=\"rId1\"",
       "/xl/_rels/workbook.xml.rels: Duplicated key in uDictionary"},
      {"[Content_Types].xml", "<Override PartName=\"/xl/styles.xml\"", "<Override PartName=\"/xl/workbook.xml\"",
       "/[Content_Types].xml: Duplicated key in uDictionary"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Part) + ": " + c.To);
    std::map<std::string, std::string> parts = testing::ZipEntries(good);
    std::string& part = parts[c.Part];
    const size_t at = part.find(c.From);
    ASSERT_NE(at, std::string::npos) << part;
    part.replace(at, std::strlen(c.From), c.To);
    const TBytes damaged = testing::ZipOf(parts);
    EXPECT_EQ(testing::EngineErrorOf([&] { Testing::OpenedXlsFile(damaged); }), "Xls 4");
    std::string message;
    try {
      Testing::OpenedXlsFile(damaged);
    } catch (const EVexiloException& e) {
      message = ToUtf8(e.Message());
    }
    const std::string reason = *c.Reason ? " (" + std::string(c.Reason) + ")" : "";
    EXPECT_EQ(message, "Error reading Excel records. File invalid" + reason);
  }
  // An archive without entries, opened as a package, says so.
  std::string message;
  try {
    TMemoryStream empty(testing::ZipOf({}));
    TXlsFile workbook;
    workbook.OpenStream(empty, TFileFormats::Xlsx);
  } catch (const EVexiloException& e) {
    message = ToUtf8(e.Message());
  }
  EXPECT_EQ(message, "Invalid zip file. (the archive holds no entries)");
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// Part names are the same part whatever their ASCII case: a package whose content types part is
// "[Content_Types].Xml" and whose theme and workbook relationships are named in other cases opens
// with its theme (a name of its own shows it was read) and its cells; saved, openpyxl reads it.
TEST(UnusualPackages, PartsNamedInAnotherCaseAreFound) {
  TXlsFile book(true);
  book.NewFile(1, 0);
  book.SetCellValue(1, 1, TCellValue::CreateString(u"Tere"), -1);
  std::map<std::string, std::string> parts = testing::ZipEntries(Testing::SavedXlsFile(book, TFileFormats::Xlsx));
  ASSERT_EQ(parts.count("xl/theme/theme1.xml"), 1u);
  std::string theme = parts["xl/theme/theme1.xml"];
  const size_t name = theme.find(" name=\"");
  ASSERT_NE(name, std::string::npos);
  theme.insert(name + 7, "Kohandatud ");
  const std::map<std::string, std::string> renames = {{"[Content_Types].xml", "[Content_Types].Xml"},
                                                      {"xl/theme/theme1.xml", "xl/Theme/Theme1.XML"},
                                                      {"xl/_rels/workbook.xml.rels", "XL/_rels/Workbook.xml.RELS"}};
  parts["xl/theme/theme1.xml"] = theme;
  for (const auto& [from, to] : renames) {
    ASSERT_EQ(parts.count(from), 1u) << from;
    parts[to] = parts[from];
    parts.erase(from);
  }
  auto opened = Testing::OpenedXlsFile(testing::ZipOf(parts));
  EXPECT_EQ(ToUtf8(opened->GetCellDisplayText(1, 1).ToString()), "Tere");
  EXPECT_EQ(ToUtf8(opened->Workbook().Globals().GetTheme()->GetName()).rfind("Kohandatud ", 0), 0u);
  TTempFolder folder;
  EXPECT_EQ(testing::RunOpenpyxl({Saved(*opened, folder, "cases.xlsx")}, "print(openpyxl.load_workbook(sys.argv[1]).active['A1'].value)"),
            "Tere\n");
}

}  // namespace
}  // namespace Vexilo
