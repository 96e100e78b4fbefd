// Real workbooks saved by Excel, recalculated in full: every formula gives the result Excel stored with
// it. The stored results are read by an independent program (xlrd for .xls, openpyxl for packages),
// not by the engine's own reader, so a reader that lost a result cannot make a wrong formula pass.
// The workbooks cover tables (structured references in cells, calculated columns and totals rows),
// criteria (SUMIF, COUNTIF and the database functions) and dates; tests/data/real/README.md says
// where each comes from and which program saved it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/EscapedText.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;

// Every cell holding a value, as "<sheet>\t<row>\t<col>\t<kind>:<value>" (1-based; kinds n, s, b, e,
// texts escaped to one line as the snapshot escapes them). Dates are written as their serials.
const char* const kStoredResults = R"(
def esc(t):
    named = {'\\': '\\\\', '\t': '\\t', '\n': '\\n', '\r': '\\r'}
    return ''.join(named.get(c, '\\u%04X' % ord(c) if ord(c) < 0x20 else c) for c in t)
def out(sheet, row, col, text):
    print(sheet, row, col, text, sep='\t')
path = sys.argv[1]
if path.endswith('.xls'):
    book = xlrd.open_workbook(path)
    for si, s in enumerate(book.sheets()):
        for r in range(s.nrows):
            for c in range(s.ncols):
                t, v = s.cell_type(r, c), s.cell_value(r, c)
                if t in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE): out(si + 1, r + 1, c + 1, 'n:' + repr(float(v)))
                elif t == xlrd.XL_CELL_TEXT: out(si + 1, r + 1, c + 1, 's:' + esc(v))
                elif t == xlrd.XL_CELL_BOOLEAN: out(si + 1, r + 1, c + 1, 'b:' + ('TRUE' if v else 'FALSE'))
                elif t == xlrd.XL_CELL_ERROR: out(si + 1, r + 1, c + 1, 'e:' + xlrd.error_text_from_code[v])
else:
    import datetime, openpyxl
    from openpyxl.utils.datetime import to_excel
    book = openpyxl.load_workbook(path, data_only=True)
    for si, s in enumerate(book.worksheets):
        for row in s.iter_rows():
            for cell in row:
                v = cell.value
                if v is None: continue
                if isinstance(v, bool): text = 'b:' + ('TRUE' if v else 'FALSE')
                elif isinstance(v, (int, float)): text = 'n:' + repr(float(v))
                elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)): text = 'n:' + repr(float(to_excel(v)))
                elif cell.data_type == 'e': text = 'e:' + v
                else: text = 's:' + esc(str(v))
                out(si + 1, cell.row, cell.column, text)
)";

using TCellKey = std::tuple<int32_t, int32_t, int32_t>;  // sheet, row, column (1-based)

std::map<TCellKey, std::string> StoredResults(const std::string& file) {
  std::map<TCellKey, std::string> results;
  std::istringstream lines(RunPython(file, kStoredResults));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int32_t sheet = 0, row = 0, col = 0;
    std::string value;
    if (!(fields >> sheet >> row >> col)) {
      ADD_FAILURE() << "the stored results' reader said: " << line;
      continue;
    }
    fields.get();
    std::getline(fields, value);
    results[{sheet, row, col}] = value;
  }
  return results;
}

// A formula's result in the stored results' notation; numbers are compared apart, with a tolerance.
std::string ResultText(const TSingleFormulaValue& result) {
  switch (result.Kind) {
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime: return "n:";
    case TFormulaValueKind::StringValue: return "s:" + Testing::EscapeText(result.Text);
    case TFormulaValueKind::Boolean: return result.Number != 0 ? "b:TRUE" : "b:FALSE";
    case TFormulaValueKind::Error: return "e:" + ToUtf8(ErrorCodeText(int32_t(result.Number)));
    default: return "(" + ToUtf8(FormulaValueKindName(result.Kind)) + ")";
  }
}

// The random and clock functions give a new result each time: what Excel stored is one draw or one
// moment, nothing to recalculate to.
bool CallsAChangingFunction(const std::u16string& formula) {
  static const std::regex changing(R"((^|[^A-Z0-9_.])(RAND|RANDBETWEEN|RANDARRAY|NOW|TODAY)\()", std::regex::icase);
  return std::regex_search(ToUtf8(formula), changing);
}

struct TRealWorkbook {
  const char* File;
  // Cells left out of the comparison ("Sheet!A1"), each with the reason in a comment.
  std::vector<std::string> Excluded;
};

const TRealWorkbook kWorkbooks[] = {
    {"gnumeric/sumif.xls", {}},
    // Excel 2000's GETPIVOTDATA of two arguments (the pivot table and the name of a total) is a form
    // the engine cannot read: its cells keep the results stored and show no formula text.
    {"gnumeric/dbfuns.xls", {"Sheet1!B44", "Sheet1!D44", "Sheet1!F44"}},
    {"libxlsxwriter/table10.xlsx", {}},
    {"libxlsxwriter/table17.xlsx", {}},
    {"libxlsxwriter/table23.xlsx", {}},
    {"libreoffice/tdf131424.xlsx", {}},
    {"libreoffice/tdf81939.xlsx", {}},
    {"readxl/deaths.xls", {}},
    {"readxl/deaths.xlsx", {}},
};

void PrintTo(const TRealWorkbook& workbook, std::ostream* out) { *out << workbook.File; }

class RealWorkbookResults : public ::testing::TestWithParam<TRealWorkbook> {};

TEST_P(RealWorkbookResults, AFullRecalculationGivesTheResultsExcelStored) {
  InitializeEngine();
  // Criteria texts such as "TRUE" and "1.0" are read as the user's settings read them: those of the
  // workbooks' authors.
  TScopedSystemFormatSettings english("en-US");
  const std::string file = RealFixture(GetParam().File);
  const std::map<TCellKey, std::string> stored = StoredResults(file);
  ASSERT_FALSE(stored.empty());
  TXlsFile book(true);
  book.Open(FromUtf8(file));
  book.RecalcForced();
  int32_t compared = 0;
  for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet) {
    book.SetActiveSheet(sheet);
    for (int32_t row = 1; row <= book.GetRowCount(); ++row) {
      for (int32_t index = 1; index <= book.GetColCountInRow(row); ++index) {
        const int32_t col = book.GetColFromIndex(row, index);
        int32_t xf = 0;
        const TCellValue cell = book.GetCellValue(row, col, xf);
        if (!cell.IsFormula() || CallsAChangingFunction(cell.AsFormula().Text)) continue;
        const std::string where =
            ToUtf8(book.GetSheetName(sheet)) + "!" + ToUtf8(TCellAddress::Create(row, col).GetA1Text());
        const auto& excluded = GetParam().Excluded;
        if (std::find(excluded.begin(), excluded.end(), where) != excluded.end()) continue;
        SCOPED_TRACE(where + " " + ToUtf8(cell.AsFormula().Text));
        const auto found = stored.find({sheet, row, col});
        const std::string expected = found == stored.end() ? "(nothing stored)" : found->second;
        const std::string actual = ResultText(cell.Result);
        if (actual == "n:" && expected.starts_with("n:")) {
          const double want = std::stod(expected.substr(2));
          EXPECT_NEAR(cell.Result.Number, want, 1e-9 * std::max(1.0, std::fabs(want)));
        } else {
          EXPECT_EQ(actual == "n:" ? "n:" + std::to_string(cell.Result.Number) : actual, expected);
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(ExcelSaved, RealWorkbookResults, ::testing::ValuesIn(kWorkbooks),
                         [](const ::testing::TestParamInfo<TRealWorkbook>& info) {
                           std::string name = info.param.File;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace Vexilo
