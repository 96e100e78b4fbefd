// Formulas over another workbook's cells, recalculated while that workbook is not open, read the
// values the file keeps of its cells (the XCT and CRN records of a binary file, the sheetDataSet of
// a package's external link part), as the spreadsheet programs show them until the link is updated;
// an open workbook beside it wins. Small workbooks the test makes (by the engine's records, by
// openpyxl for packages) get the formulas, are saved, and the results their saves hold are read by
// xlrd and openpyxl.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Float64;
using testing::RunPython;
using testing::Text16;
using testing::TRecordList;
using testing::TTempFolder;
using testing::TXlsRecordFixture;
using testing::Words;
using testing::operator+;

// An EXTERNNAME of the linked book: a workbook-level name and the tokens of its formula, whose
// references hold the book's sheets instead of an EXTERNSHEET index.
Bytes BookNameRecord(const std::string& name, const Bytes& tokens) {
  return Words({0, 0, 0}) + Bytes{uint8_t(name.size()), 0} + Bytes(name.begin(), name.end()) +
         Words({uint16_t(tokens.size())}) + tokens;
}

// The sheet "Data" of the linked book as both fixtures cache it: 10, 20, 30 in A1:A3 and t1, t2, t3
// in B1:B3, and the names both define in it: Total (=Data!$A$3), COSTS (=Data!$A$1:$B$3), Gone
// (no definition) and Rate (a constant, 0.2). A binary workbook linking Book2.xls with that cache as
// one XCT and a CRN per row.
void WriteLinkedNamesWorkbook(const TTempFolder& folder, const std::string& path) {
  TXlsRecordFixture fixture(folder.File(""), 1);
  TRecordList cache = {{0x01AE, Words({1}) + Text16("\x01" "Book2.xls") + Text16("Data")},
                       {0x0023, BookNameRecord("Total", Bytes{0x3A} + Words({0, 0, 2, 0}))},
                       {0x0023, BookNameRecord("COSTS", Bytes{0x3B} + Words({0, 0, 0, 2, 0, 1}))},
                       {0x0023, BookNameRecord("Gone", {})},
                       {0x0023, BookNameRecord("Rate", Bytes{0x1F} + Float64(0.2))},
                       {0x0059, Words({3, 0})}};
  for (uint16_t row = 0; row < 3; ++row)
    cache.push_back({0x005A, Bytes{1, 0} + Words({row}) + Bytes{1} + Float64(10.0 * (row + 1)) + Bytes{2} +
                                 Text16("t" + std::to_string(row + 1))});
  fixture.InsertBefore(0, 0x000A, cache);
  fixture.Write(path);
}

// A package openpyxl writes, linking Other.xlsx with the same cache in its sheetDataSet.
const char* const kLinkedNamesPackage = R"(import openpyxl
from openpyxl.packaging.relationship import Relationship
from openpyxl.workbook.external_link.external import (ExternalBook, ExternalCell, ExternalLink, ExternalRow,
    ExternalSheetData, ExternalSheetDataSet, ExternalSheetNames, ExternalDefinedName)
wb = openpyxl.Workbook()
wb.active['A1'] = '=[1]Data!A1'
rows = [ExternalRow(r=r, cell=[ExternalCell(r='A%d' % r, v=str(r * 10)), ExternalCell(r='B%d' % r, t='str', v='t%d' % r)])
        for r in range(1, 4)]
names = [ExternalDefinedName(name='Total', refersTo='=Data!$A$3'), ExternalDefinedName(name='COSTS', refersTo='=Data!$A$1:$B$3'),
         ExternalDefinedName(name='Gone'), ExternalDefinedName(name='Rate', refersTo='=0.2')]
book = ExternalBook(sheetNames=ExternalSheetNames(sheetName=['Data']), id='rId1', definedNames=names,
                    sheetDataSet=ExternalSheetDataSet(sheetData=[ExternalSheetData(sheetId=0, row=rows)]))
link = ExternalLink(externalBook=book)
link.file_link = Relationship(type='externalLinkPath', Target='Other.xlsx', TargetMode='External', Id='rId1')
wb._external_links.append(link)
wb.save(sys.argv[1])
)";

// Column A of the first sheet as the saved file holds the results: numbers as %g, texts, booleans
// and error texts, joined by " | ".
const char* const kResults = R"(p = sys.argv[1]
if p.endswith('.xls'):
    s = xlrd.open_workbook(p).sheet_by_index(0)
    values = []
    for r in range(s.nrows):
        c = s.cell(r, 0)
        v = c.value
        if c.ctype == xlrd.XL_CELL_BOOLEAN: v = bool(v)
        elif c.ctype == xlrd.XL_CELL_ERROR: v = xlrd.error_text_from_code[v]
        values.append(v)
else:
    import openpyxl
    values = [row[0].value for row in openpyxl.load_workbook(p, data_only=True).worksheets[0].iter_rows()]
print(' | '.join('%g' % v if isinstance(v, (int, float)) and not isinstance(v, bool) else str(v) for v in values))
)";

// A workbook whose workspace holds one other open workbook under its file name.
class TWorkspaceBook final : public TXlsFile {
 public:
  using TXlsFile::TXlsFile;
  TExcelFile* GetLinkedFile(std::u16string_view fileName) const override {
    return fileName == BesideName ? Beside : nullptr;
  }
  std::u16string BesideName;
  TExcelFile* Beside = nullptr;
};

// The linked book opened beside: the same numbers in A1:A3, other texts in B1:B3, 5 in Z99.
void FillOpenBook(TXlsFile& open) {
  open.NewFile(1, 0);
  open.SetActiveSheetName(u"Data");
  for (int32_t row = 1; row <= 3; ++row) {
    open.SetCellFromText(row, 1, FromUtf8(std::to_string(10 * row)));
    open.SetCellFromText(row, 2, u"o" + FromUtf8(std::to_string(row)));
  }
  open.SetCellFromText(99, 26, u"5");
}

TEST(LinkedBookValues, FormulasOverALinkedBookReadItsCachedValuesUnlessItIsOpen) {
  InitializeEngine();
  TTempFolder folder;
  WriteLinkedNamesWorkbook(folder, folder.File("linked.xls"));
  ASSERT_EQ(RunPython(folder.File("linked.xlsx"), kLinkedNamesPackage), "");
  // A cell, a text, a lookup and a sum over a range, a cell the cache lacks (empty), and a count.
  const char* const formulas[] = {"=[B]Data!A2", "=[B]Data!B3", "=VLOOKUP(20,[B]Data!A1:B3,2,FALSE)",
                                  "=SUM([B]Data!A1:A3)", "=[B]Data!Z99", "=ISBLANK([B]Data!Z99)",
                                  "=COUNTA([B]Data!A1:C3)"};
  const struct {
    std::string source, book, target;
    bool open;  // the linked book is open beside
    std::string results;
  } cases[] = {
      {"linked.xls", "Book2.xls", "cached.xls", false, "20 | t3 | t2 | 60 | 0 | True | 6"},
      {"linked.xlsx", "Other.xlsx", "cached.xlsx", false, "20 | t3 | t2 | 60 | 0 | True | 6"},
      {"linked.xlsx", "Other.xlsx", "cached-package.xls", false, "20 | t3 | t2 | 60 | 0 | True | 6"},
      {"linked.xls", "Book2.xls", "open.xls", true, "20 | o3 | o2 | 60 | 5 | False | 6"},
      {"linked.xlsx", "Other.xlsx", "open.xlsx", true, "20 | o3 | o2 | 60 | 5 | False | 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TXlsFile open(true);
    FillOpenBook(open);
    TWorkspaceBook book(true);
    book.Open(FromUtf8(folder.File(c.source)));
    if (c.open) book.BesideName = FromUtf8(c.book), book.Beside = &open;
    for (size_t i = 0; i < std::size(formulas); ++i) {
      std::string text = formulas[i];
      for (size_t at; (at = text.find("[B]")) != std::string::npos;) text.replace(at, 3, "[" + c.book + "]");
      book.SetCellFromText(int32_t(i) + 1, 1, FromUtf8(text));
    }
    book.Recalc(true);
    book.Save(FromUtf8(folder.File(c.target)));
    EXPECT_EQ(RunPython(folder.File(c.target), kResults), c.results + "\n");
  }
}

// A name the linked book defines as a cell or an area of its own is evaluated over the cached values
// (Excel shows them so while the book is not open), as a reference where a function takes one (the
// table of VLOOKUP, the range of SUM); before, every such formula became #N/A at the first
// recalculation. A name defined otherwise (none, a constant) stays #N/A as before; a book open
// beside still answers with its own names, none here (#REF!).
TEST(LinkedBookValues, NamesOfALinkedBookEvaluateOverItsCachedValues) {
  InitializeEngine();
  TTempFolder folder;
  WriteLinkedNamesWorkbook(folder, folder.File("linked.xls"));
  ASSERT_EQ(RunPython(folder.File("linked.xlsx"), kLinkedNamesPackage), "");
  const char* const formulas[] = {"=[B]!Total", "=VLOOKUP(20,[B]!COSTS,2,FALSE)", "=SUM([B]!COSTS)",
                                  "=INDEX([B]!COSTS,3,1)*2", "=[B]!Gone", "=[B]!Rate", "=ROWS([B]!COSTS)"};
  const struct {
    std::string source, book, target;
    std::string results;
  } cases[] = {
      {"linked.xls", "Book2.xls", "names.xls", "30 | t2 | 60 | 60 | #N/A | #N/A | 3"},
      {"linked.xlsx", "Other.xlsx", "names.xlsx", "30 | t2 | 60 | 60 | #N/A | #N/A | 3"},
      {"linked.xlsx", "Other.xlsx", "names-package.xls", "30 | t2 | 60 | 60 | #N/A | #N/A | 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TXlsFile book(true);
    book.Open(FromUtf8(folder.File(c.source)));
    for (size_t i = 0; i < std::size(formulas); ++i) {
      std::string text = formulas[i];
      for (size_t at; (at = text.find("[B]")) != std::string::npos;) text.replace(at, 3, "[" + c.book + "]");
      book.SetCellFromText(int32_t(i) + 1, 1, FromUtf8(text));
    }
    book.Recalc(true);
    book.Save(FromUtf8(folder.File(c.target)));
    EXPECT_EQ(RunPython(folder.File(c.target), kResults), c.results + "\n");
    // The saved file is read again and recalculated: the names still refer to the cache.
    TXlsFile again(true);
    again.Open(FromUtf8(folder.File(c.target)));
    again.Recalc(true);
    EXPECT_EQ(ToUtf8(again.GetCellDisplayText(2, 1).ToString()), "t2");
    EXPECT_EQ(ToUtf8(again.GetCellDisplayText(3, 1).ToString()), "60");
  }
}

}  // namespace
}  // namespace Vexilo
