// Links to other workbooks in packages: external link parts read into the workbook's references
// (books with their sheets and names, DDE links with their items), formulas that name them "[n]",
// and the same written back, checked by python3-openpyxl; binary workbooks with links saved as
// packages.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using testing::kMainNs;
using testing::kRelsNs;
using testing::kRelTypes;

const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string LinkRels(const std::string& target) {
  return "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"rId1\" Type=\"" + kRelTypes +
         "externalLinkPath\" Target=\"" + target + "\" TargetMode=\"External\"/></Relationships>";
}

// A workbook whose sheet and names refer to two other books and (withDde) a DDE link, which
// openpyxl does not read; extraFormula goes into D1.
TBytes LinkingPackage(bool withDde, const std::string& extraFormula = "") {
  const std::string workbook =
      "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
      "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
      "<externalReferences><externalReference r:id=\"rId2\"/><externalReference r:id=\"rId3\"/>" +
      std::string(withDde ? "<externalReference r:id=\"rId4\"/>" : "") +
      "</externalReferences>"
      "<definedNames><definedName name=\"OtherRate\">[1]!Rate</definedName></definedNames></workbook>";
  const std::string sheet =
      "<worksheet xmlns=\"" + kMainNs +
      "\"><sheetData><row r=\"1\">"
      "<c r=\"A1\"><f>[1]Sheet1!A1*2</f><v>4</v></c><c r=\"B1\"><f>SUM([2]Data!B1:B3)</f><v>6</v></c>"
      "<c r=\"C1\"><f>[1]Other!$A$1+[1]!Rate</f><v>1.5</v></c>" +
      (extraFormula.empty() ? "" : "<c r=\"D1\"><f>" + extraFormula + "</f></c>") + "</row></sheetData></worksheet>";
  const std::string book1 =
      "<externalLink xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
      "\"><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Sheet1\"/><sheetName val=\"Other\"/></sheetNames>"
      "<definedNames><definedName name=\"Rate\" refersTo=\"=Sheet1!$A$1\"/>"
      "<definedName name=\"Local\" sheetId=\"1\" refersTo=\"=Other!$B$2\"/></definedNames>"
      "<sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>2</v></cell></row></sheetData>"
      "<sheetData sheetId=\"1\" refreshError=\"1\"><row r=\"1\"><cell r=\"A1\"><v>100</v></cell>"
      "<cell r=\"B1\" t=\"str\"><v>text</v></cell></row><row r=\"2\"><cell r=\"A2\" t=\"e\"><v>#N/A</v></cell>"
      "</row></sheetData></sheetDataSet></externalBook><extLst><ext uri=\"{1}\"><x:kept xmlns:x=\"urn:test\"/></ext></extLst>"
      "</externalLink>";
  const std::string book2 = "<externalLink xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                            "\"><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Data\"/></sheetNames>"
                            "</externalBook></externalLink>";
  const std::string dde = "<externalLink xmlns=\"" + kMainNs +
                          "\"><ddeLink ddeService=\"Excel\" ddeTopic=\"C:\\Prices.xls\"><ddeItems>"
                          "<ddeItem name=\"R1C1\" advise=\"1\"><values><value><val>1</val></value></values></ddeItem>"
                          "</ddeItems></ddeLink></externalLink>";
  std::vector<testing::TTestPart> parts = {
      {"xl/worksheets/sheet1.xml", "worksheet", sheet},
      {"xl/externalLinks/externalLink1.xml", "externalLink", book1},
      {"xl/externalLinks/externalLink2.xml", "externalLink", book2},
      {"xl/externalLinks/_rels/externalLink1.xml.rels", "", LinkRels("file:///C:/Data/Book%201.xlsx")},
      {"xl/externalLinks/_rels/externalLink2.xml.rels", "", LinkRels("sub/Book2.xlsx")},
      {"xl/workbook.xml", "", workbook},
  };
  if (withDde) parts.push_back({"xl/externalLinks/externalLink3.xml", "externalLink", dde});
  return testing::WorkbookPackage(parts);
}

// openpyxl reads every fact of the list in the package, which xmllint and unzip -t pass.
void ExpectOpenpyxlReads(const std::filesystem::path& path, std::initializer_list<std::string> expected) {
  EXPECT_EQ(PackageProblems(path), "");
  const std::set<std::string> facts = OpenpyxlFacts(path);
  for (const std::string& line : expected) EXPECT_TRUE(facts.count(line)) << line;
}

std::u16string FormulaAt(TXlsFile& book, int32_t row, int32_t col) {
  int32_t xf = 0;
  const TCellValue value = book.GetCellValue(row, col, xf);
  return value.IsFormula() ? value.AsFormula().Text : u"(no formula)";
}

// What the references hold, one line per SUPBOOK: kind, path or link, sheets, names with their
// 1-based sheet and options.
std::vector<std::string> SupBookLines(TXlsFile& book) {
  std::vector<std::string> lines;
  const TSupBookRecordList& supBooks = book.Workbook().Globals().References.SupBooks;
  for (int32_t i = 0; i < supBooks.Count(); ++i) {
    const TSupBookRecord& s = *supBooks[i];
    if (s.IsLocal()) {
      lines.push_back("self");
      continue;
    }
    std::string line =
        s.GetDdeOleLink().empty() ? "book|" + ToUtf8(s.GetFileName()) : "link|" + ToUtf8(s.GetDdeOleLink());
    for (int32_t sheet = 0; sheet < s.GetSheetCount(); ++sheet) line += "|" + ToUtf8(s.GetSheetName(sheet, nullptr));
    for (int32_t n = 0; n < s.ExternNames.Count(); ++n)
      line += "|" + ToUtf8(s.ExternNames[n]->GetName()) + "@" + std::to_string(s.ExternNames[n]->GetSheetIndex()) +
              "/" + std::to_string(s.ExternNames[n]->GetOptions());
    lines.push_back(line);
  }
  return lines;
}

class XlsxExternalLinks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

TEST_F(XlsxExternalLinks, LinkPartsBecomeReferencesInOrderAfterTheWorkbookItself) {
  std::unique_ptr<TXlsFile> book = OpenedXlsFile(LinkingPackage(true));
  const std::vector<std::string> expected = {
      "self", "book|C:\\Data\\Book 1.xlsx|Sheet1|Other|Rate@0/0|Local@2/0", "book|sub\\Book2.xlsx|Data",
      "link|Excel\x03"
      "C:\\Prices.xls|R1C1@0/32738",  // 0x7FE0 + advise
  };
  EXPECT_EQ(SupBookLines(*book), expected);
  const TSupBookRecord& first = *book->Workbook().Globals().References.SupBooks[1];
  ASSERT_EQ(first.XlsxFutureStorage.size(), 1u);
  EXPECT_NE(first.XlsxFutureStorage[0].find(u"x:kept"), std::u16string::npos);
  // Formulas and names reach the books by their number.
  EXPECT_EQ(FormulaAt(*book, 1, 1), u"='C:\\Data\\[Book 1.xlsx]Sheet1'!A1*2");
  EXPECT_EQ(FormulaAt(*book, 1, 2), u"=SUM('sub\\[Book2.xlsx]Data'!B1:B3)");
  EXPECT_EQ(FormulaAt(*book, 1, 3), u"='C:\\Data\\[Book 1.xlsx]Other'!$A$1+'C:\\Data\\[Book 1.xlsx]'!Rate");
}

// A formula that names a link the package does not have cannot be read, however long its number:
// the package opens all the same and the formula keeps the text it was stored with.
TEST_F(XlsxExternalLinks, FormulasNamingNoLinkKeepTheirTexts) {
  for (const char* formula : {"[3]Sheet1!A1", "[0]Sheet1!A1", "[99999999999999999999999]Sheet1!A1"}) {
    SCOPED_TRACE(formula);
    std::unique_ptr<TXlsFile> book = OpenedXlsFile(LinkingPackage(false, formula));
    EXPECT_EQ(FormulaAt(*book, 1, 4), u"=" + FromUtf8(formula));
  }
}

TEST_F(XlsxExternalLinks, SavedLinksReadBackInOpenpyxlAndTheEngine) {
  std::unique_ptr<TXlsFile> book = OpenedXlsFile(LinkingPackage(false));
  const TBytes bytes = SavedXlsFile(*book, TFileFormats::Xlsx);
  const auto path = WriteBytesFile("links.xlsx", bytes);
  std::map<std::string, std::string> parts = PackageParts(path);
  // One part per link, numbered by the SUPBOOK's place: the workbook's own (first) leaves a gap, and
  // so do the relationship ids N+4+i from the workbook part.
  EXPECT_EQ(parts.count("xl/externalLinks/externalLink1.xml"), 0u);
  for (const char* n : {"2", "3"})
    EXPECT_EQ(parts.count(std::string("xl/externalLinks/externalLink") + n + ".xml"), 1u);
  const std::string& workbookPart = parts["xl/workbook.xml"];
  EXPECT_NE(workbookPart.find("<externalReferences><externalReference r:id=\"vxId6\" /><externalReference "
                              "r:id=\"vxId7\" /></externalReferences>"),
            std::string::npos)
      << workbookPart;
  const std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  EXPECT_NE(rels.find("Id=\"vxId6\" Type=\"" + kRelTypes + "externalLink\""), std::string::npos) << rels;
  EXPECT_EQ(rels.find("vxId5"), std::string::npos) << rels;
  // The other book's cached values are kept inside it, and so are its unknown children after it.
  const std::string& link = parts["xl/externalLinks/externalLink2.xml"];
  EXPECT_LT(link.find("</definedNames><sheetDataSet>"), link.find("</externalBook>")) << link;
  EXPECT_NE(link.find("<x:kept xmlns:x=\"urn:test\"/>"), std::string::npos);
  EXPECT_EQ(testing::RunOpenpyxl({path}, R"(
for n, link in enumerate(openpyxl.load_workbook(sys.argv[1])._external_links, 1):
    data = link.externalBook.sheetDataSet
    for sheet in (data.sheetData if data else []):
        for row in sheet.row:
            print(n, sheet.sheetId, [(c.r, c.v) for c in row.cell]))"),
            "1 0 [('A1', '2')]\n"
            "1 1 [('A1', '100'), ('B1', 'text')]\n"
            "1 1 [('A2', '#N/A')]\n");

  ExpectOpenpyxlReads(path, {
                                "formula|Sheet1|A1|[1]Sheet1!A1*2",
                                "formula|Sheet1|B1|SUM([2]Data!B1:B3)",
                                "formula|Sheet1|C1|[1]Other!$A$1+[1]!Rate",
                                "extlink|1|file:///C:\\Data\\Book%201.xlsx|Sheet1,Other|Rate@None,Local@1",
                                "extlink|2|sub/Book2.xlsx|Data|",
                            });

  // Opened again: the same references, formulas and names.
  std::unique_ptr<TXlsFile> again = OpenedXlsFile(bytes);
  EXPECT_EQ(SupBookLines(*again), SupBookLines(*book));
  for (int32_t col = 1; col <= 3; ++col) EXPECT_EQ(FormulaAt(*again, 1, col), FormulaAt(*book, 1, col));
  EXPECT_NE(
      PackageParts(WriteBytesFile("links_again.xlsx", SavedXlsFile(*again, TFileFormats::Xlsx)))["xl/workbook.xml"]
          .find("<definedName name=\"OtherRate\">[1]!Rate</definedName>"),
      std::string::npos);
}

// A DDE link has items, not sheets: a formula naming a sheet of one ([3]Data!) refers to nothing and
// keeps its text, and the link stays a link. It used to become a book whose path was the link's text
// with its control characters, saved as an escaped relationship target that reopened as another
// formula.
TEST_F(XlsxExternalLinks, ASheetOfADdeLinkNamesNothingAndTheLinkIsSavedAsALink) {
  std::unique_ptr<TXlsFile> book = OpenedXlsFile(LinkingPackage(true, "SUM([3]Data!B1:B3)"));
  const std::vector<std::string> links = SupBookLines(*book);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[3], "link|Excel\x03" "C:\\Prices.xls|R1C1@0/32738");
  EXPECT_EQ(FormulaAt(*book, 1, 4), u"=SUM([3]Data!B1:B3)");

  const TBytes bytes = SavedXlsFile(*book, TFileFormats::Xlsx);
  const auto path = WriteBytesFile("dde_sheet.xlsx", bytes);
  EXPECT_EQ(PackageProblems(path), "");
  std::map<std::string, std::string> parts = PackageParts(path);
  EXPECT_EQ(parts.count("xl/externalLinks/_rels/externalLink4.xml.rels"), 0u);
  EXPECT_NE(parts["xl/externalLinks/externalLink4.xml"].find(
                "<ddeLink ddeTopic=\"C:\\Prices.xls\" ddeService=\"Excel\"><ddeItems><ddeItem name=\"R1C1\" "
                "advise=\"1\" /></ddeItems></ddeLink>"),
            std::string::npos)
      << parts["xl/externalLinks/externalLink4.xml"];
  // openpyxl reads the links of a workbook only with a relationships part each, which a DDE link
  // has no need of (nor does it know DDE links): the sheet is read without its links.
  EXPECT_EQ(testing::RunOpenpyxl(
                {path}, "print(openpyxl.load_workbook(sys.argv[1], keep_links=False)['Sheet1']['D1'].value)"),
            "=SUM([3]Data!B1:B3)\n");

  std::unique_ptr<TXlsFile> again = OpenedXlsFile(bytes);
  EXPECT_EQ(SupBookLines(*again), links);
  for (int32_t col = 1; col <= 4; ++col) EXPECT_EQ(FormulaAt(*again, 1, col), FormulaAt(*book, 1, col));
}

// The names of another book keep what they refer to in it, through a save and a save of that save:
// other programs take a name's value from the book's cached cells through it (without it
// LibreOffice showed "#NAME?" where the cells had shown values).
TEST_F(XlsxExternalLinks, ExternalNamesKeepWhatTheyReferTo) {
  TBytes bytes = LinkingPackage(false);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<TXlsFile> book = OpenedXlsFile(bytes);
    bytes = SavedXlsFile(*book, TFileFormats::Xlsx);
    const auto path = WriteBytesFile("link_names_" + std::to_string(round) + ".xlsx", bytes);
    EXPECT_EQ(PackageProblems(path), "");
    EXPECT_EQ(testing::RunOpenpyxl({path}, R"(
for n, link in enumerate(openpyxl.load_workbook(sys.argv[1])._external_links, 1):
    for name in link.externalBook.definedNames or []:
        print(n, name.name, name.sheetId, name.refersTo))"),
              "1 Rate None =Sheet1!$A$1\n"
              "1 Local 1 =Other!$B$2\n");
  }
}

// A binary workbook's references to other books: saved as .xls and opened, then saved as a package,
// they are links there that openpyxl and the engine read with the same formulas.
TEST_F(XlsxExternalLinks, BinaryWorkbookLinksSavedAsPackage) {
  TXlsFile book;
  book.NewFile(2, 1);
  const std::u16string texts[] = {u"=[Prices.xlsx]Sheet1!A1+1", u"=SUM('D:\\Old\\[Costs 2.xls]Q1:Q4'!B2)",
                                  u"=Sheet2!A1"};
  for (int32_t row = 0; row < 3; ++row) {
    // Parsed as a binary file holds them: coordinates, not offsets from the cell.
    TFormulaConvertTextToInternal parser(&book, 1, texts[row]);
    parser.SetBaseCell(row, 0);
    parser.Parse();
    book.Workbook().Sheets[0]->Cells.SetCellRecord(
        row, 0,
        std::make_unique<TFormulaRecord>(row, 0, parser.GetParsedTokens(), TSingleFormulaValue::CreateNumber(1)));
  }
  std::unique_ptr<TXlsFile> binary = OpenedXlsFile(SavedXlsFile(book, TFileFormats::Xls));
  const std::u16string before[] = {FormulaAt(*binary, 1, 1), FormulaAt(*binary, 2, 1), FormulaAt(*binary, 3, 1)};
  for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(before[row], texts[row]);

  const TBytes package = SavedXlsFile(*binary, TFileFormats::Xlsx);
  ExpectOpenpyxlReads(WriteBytesFile("binary_links.xlsx", package),
                      {
                          "formula|Sheet1|A1|[1]Sheet1!A1+1",
                          "formula|Sheet1|A2|SUM('[2]Q1:Q4'!B2)",  // Q1 reads as a cell: quoted
                          "formula|Sheet1|A3|Sheet2!A1",
                          "extlink|1|Prices.xlsx|Sheet1|",
                          "extlink|2|file:///D:\\Old\\Costs%202.xls|Q1,Q4|",
                      });
  std::unique_ptr<TXlsFile> again = OpenedXlsFile(package);
  for (int32_t row = 1; row <= 3; ++row) EXPECT_EQ(FormulaAt(*again, row, 1), before[row - 1]);
}

TEST(XlsxExternalLinkTargets, PathsBecomeRelationshipTargets) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\Data\\Book 1.xlsx", u"file:///C:\\Data\\Book%201.xlsx"},
      {u"\\\\server\\share\\a b.xls", u"file:///\\\\server\\share\\a%20b.xls"},
      {u"sub\\No#1{x}.xlsx", u"sub/No%231%7bx%7d.xlsx"},
      {u"..\\100%^`.xls", u"../100%25%5e%60.xls"},
      {u"Book2.xlsx", u"Book2.xlsx"},
  };
  for (const auto& [path, target] : cases) EXPECT_EQ(ExternalBookTarget(path), target) << ToUtf8(path);
}

// Each kind of link in its own part: a book whose path is gone, DDE links with and without their
// service, an OLE link with its target, and SUPBOOKs that get no part.
TEST(XlsxExternalLinkParts, EachKindOfLinkIsWrittenAsItsElement) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TSupBookRecord>()> Make;
    std::string Part;  // expected inside the part (or "" for no part)
    std::string Rels;  // expected inside the part's relationships
  };
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const Case cases[] = {
      {"a book whose path is missing", [] { return CreateExternalSupBook(u"#REF!", u"Sheet1"); },
       "<externalBook r:id=\"vxId1\"><sheetNames><sheetName val=\"Sheet1\" /></sheetNames></externalBook>",
       "Type=\"http://schemas.microsoft.com/office/2006/relationships/xlExternalLinkPath/xlPathMissing\" "
       "Target=\"#REF!\" TargetMode=\"External\""},
      {"a DDE link",
       [] {
         auto link = CreateLinkSupBook(u"Excel", u"Book.xls");
         link->AddExternName(CreateDdeExternName(u"R1C1", true, false, true));
         return link;
       },
       "<ddeLink ddeTopic=\"Book.xls\" ddeService=\"Excel\"><ddeItems><ddeItem name=\"R1C1\" preferPic=\"1\" "
       "ole=\"1\" /></ddeItems></ddeLink>",
       ""},
      {"an OLE link",
       [] {
         auto link = CreateLinkSupBook(u"Word.Document.8", u"C:\\Docs\\a.doc");
         link->AddExternName(CreateOleExternName(u"'", true, true, false));
         return link;
       },
       "<oleLink r:id=\"vxId1\" progId=\"Word.Document.8\"><oleItems><oleItem name=\"'\" advise=\"1\" icon=\"1\" />"
       "</oleItems></oleLink>",
       "Type=\"" + rel + "oleObject\" Target=\"C:\\Docs\\a.doc\" TargetMode=\"External\""},
      {"a link without items", [] { return CreateLinkSupBook(u"Excel", u"Book.xls"); }, "<externalLink", ""},
      {"the add-ins", [] { return CreateAddInSupBook(); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorkbook workbook;
    workbook.NewFile(1, 1);
    workbook.Globals().References.EnsureLocalSupBook(1);
    workbook.Globals().References.AddSupBook(c.Make());
    const auto path = WriteBytesFile("link_kind.xlsx", SaveXlsxBytes(workbook));
    EXPECT_EQ(PackageProblems(path), "");
    std::map<std::string, std::string> parts = PackageParts(path);
    if (c.Part.empty()) {
      EXPECT_EQ(parts.count("xl/externalLinks/externalLink2.xml"), 0u);
      EXPECT_EQ(parts["xl/workbook.xml"].find("externalReference"), std::string::npos);
      continue;
    }
    EXPECT_NE(parts["xl/externalLinks/externalLink2.xml"].find(c.Part), std::string::npos)
        << parts["xl/externalLinks/externalLink2.xml"];
    EXPECT_NE(parts["xl/externalLinks/_rels/externalLink2.xml.rels"].find(c.Rels), std::string::npos)
        << parts["xl/externalLinks/_rels/externalLink2.xml.rels"];
    EXPECT_NE(parts["xl/workbook.xml"].find("<externalReference r:id=\"vxId6\" />"), std::string::npos);
  }
}

}  // namespace
}  // namespace Vexilo
