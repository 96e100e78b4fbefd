// Real workbooks through the workbook object: opened by detection, walked as the viewer walks them
// (stored cells per row, values, display texts, row heights), changed, saved and read back by xlrd.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

const char* const kBiff8Fixtures[] = {
    "xlrd/Formate.xls",       "xlrd/formula_test_names.xls", "xlrd/formula_test_sjmachin.xls",
    "xlrd/issue20.xls",       "xlrd/namesdemo.xls",          "xlrd/picture_in_cell.xls",
    "xlrd/profiles.xls",      "xlrd/ragged.xls",             "xlrd/xf_class.xls",
    "msoffcrypto/plain.xls",  "msoffcrypto/decrypted-xor_password_123456789012345_plain.xls",
};

// Text as Python's json.dumps writes it (ASCII only).
std::string Json(const std::u16string& text) {
  std::string out = "\"";
  char buffer[8];
  for (char16_t c : text) {
    switch (c) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      case u'\b': out += "\\b"; break;
      case u'\f': out += "\\f"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += char(c);
        } else {
          std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
          out += buffer;
        }
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// One cell as "kind value": s text, n number, b boolean, e error code, blank.
std::string CellText(const TCellValue& value) {
  switch (value.Kind) {
    case TCellValueKind::StringValue: return "s " + Json(value.Text.ToString());
    case TCellValueKind::Number:
    case TCellValueKind::DateTime: return "n " + Number(value.Number);
    case TCellValueKind::Boolean: return "b " + std::to_string(value.AsBoolean() ? 1 : 0);
    case TCellValueKind::Error: return "e " + std::to_string(value.AsError());
    case TCellValueKind::Formula: return CellText(TCellValue::FromSingleFormulaValue(value.Result));
    case TCellValueKind::Empty: return "blank ";
  }
  return "?";
}

// Every sheet: its name, its stored cells in the viewer's walk, and its row records.
std::string Dump(TXlsFile& workbook, bool withRows = true) {
  std::string out;
  for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
    workbook.SetActiveSheet(sheet);
    out += "sheet " + Json(workbook.GetActiveSheetName()) + "\n";
    for (int32_t row = 1; row <= workbook.GetRowCount(); ++row) {
      for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index) {
        const int32_t col = workbook.GetColFromIndex(row, index);
        EXPECT_EQ(workbook.GetIndexFromCol(row, col), index);
        int32_t xf = -1;
        out += std::to_string(row - 1) + " " + std::to_string(col - 1) + " " +
               CellText(workbook.GetCellValue(row, col, xf)) + "\n";
      }
    }
    const TCellList& cells = workbook.Workbook().Sheets[sheet - 1]->Cells;
    for (int32_t row = 1; withRows && row <= workbook.GetRowCount(); ++row) {
      if (!cells.GetRowRecord(row - 1)) continue;
      out += "row " + std::to_string(row - 1) + " " + std::to_string(workbook.GetRowHeight(row)) + " " +
             std::to_string(workbook.GetRowHidden(row) ? 1 : 0) + "\n";
    }
  }
  return out;
}

const char* const kXlrdDump = R"(import json
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
kinds = {1: 's', 2: 'n', 3: 'n', 4: 'b', 5: 'e', 6: 'blank'}
for s in book.sheets():
    print('sheet', json.dumps(s.name))
    for r in range(s.nrows):
        for c in range(s.row_len(r)):
            cell = s.cell(r, c)
            k = kinds.get(cell.ctype)
            if k is None:
                continue
            v = cell.value
            if k == 's':
                v = json.dumps(v)
            elif k == 'n':
                v = '%.17g' % v
            elif k in ('b', 'e'):
                v = str(int(v))
            else:
                v = ''
            print(r, c, k, v)
    for r in sorted(s.rowinfo_map):
        info = s.rowinfo_map[r]
        print('row', r, info.height, int(info.hidden)))";

std::string XlrdDump(const std::string& path) { return RunPython(path, kXlrdDump); }

// The cells of a saved package as openpyxl reads them (cached results of formulas, dates as
// serials), in the form of AsOpenpyxlSees.
const char* const kOpenpyxlDump = R"(import json, openpyxl
from openpyxl.utils.datetime import to_excel
book = openpyxl.load_workbook(sys.argv[1], data_only=True)
for ws in book.worksheets:
    print('sheet', json.dumps(ws.title))
    for row in ws.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if cell.data_type == 'e':
                print(cell.row - 1, cell.column - 1, 'e')
            elif isinstance(v, bool):
                print(cell.row - 1, cell.column - 1, 'b', int(v))
            elif isinstance(v, str):
                print(cell.row - 1, cell.column - 1, 's', json.dumps(v))
            else:
                if not isinstance(v, (int, float)):
                    v = to_excel(v)
                print(cell.row - 1, cell.column - 1, 'n', '%.10g' % v))";

// Dump's cells as openpyxl can tell them: no blank cells and no empty texts (both read as
// nothing), errors without their code, numbers to ten digits (dates come back through calendar
// times rounded to the microsecond).
std::string AsOpenpyxlSees(const std::string& dump) {
  std::string out;
  size_t start = 0;
  for (size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = dump.substr(start, end - start);
    if (line.find(" blank ") != std::string::npos || line.ends_with(" s \"\"")) continue;
    if (const size_t e = line.find(" e "); e != std::string::npos) line.resize(e + 2);
    if (const size_t n = line.find(" n "); n != std::string::npos) {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.10g", std::stod(line.substr(n + 3)));
      line = line.substr(0, n + 3) + buffer;
    }
    out += line + "\n";
  }
  return out;
}

TEST(XlsFileRealFiles, TheViewersWalkSeesEveryCellAndRowXlrdSees) {
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    EXPECT_EQ(workbook.GetFileFormat(), TFileFormats::Xls);
    EXPECT_EQ(workbook.GetActiveFileName(), FromUtf8(RealFixture(name)));
    const std::string expected = XlrdDump(RealFixture(name));
    ASSERT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
    EXPECT_EQ(Dump(workbook), expected);
  }
}

TEST(XlsFileRealFiles, EveryCellHasADisplayTextAndGeneralCellsShowTheirValues) {
  TScopedSystemFormatSettings english("en-US");
  int32_t texts = 0, numbers = 0;
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    for (int32_t sheet = 1; sheet <= workbook.GetSheetCount(); ++sheet) {
      workbook.SetActiveSheet(sheet);
      for (int32_t row = 1; row <= workbook.GetRowCount(); ++row) {
        for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index) {
          const int32_t col = workbook.GetColFromIndex(row, index);
          const std::u16string shown = workbook.GetCellDisplayText(row, col).ToString();
          int32_t xf = -1;
          const TCellValue value = workbook.GetCellValue(row, col, xf);
          const std::u16string code = workbook.GetFormat(xf < 0 ? 0 : xf).Format;
          const bool general = code.empty() || code == u"General";
          if (value.IsString() && (general || code == u"@")) {
            EXPECT_EQ(shown, value.Text.ToString());
            ++texts;
          }
          // General shows at most eleven characters of a number.
          if (value.IsNumber() && general) {
            const double read = std::stod(ToUtf8(shown));
            EXPECT_NEAR(read, value.Number, 1e-8 * std::max(1.0, std::abs(value.Number))) << ToUtf8(shown);
            ++numbers;
          }
          if (value.IsEmpty()) {
            EXPECT_EQ(shown, u"");
          }
        }
      }
    }
  }
  EXPECT_GT(texts, 0);
  EXPECT_GT(numbers, 100);
}

TEST(XlsFileRealFiles, ACellSetAndSavedAsXlsIsReadBackByXlrdWithEveryOtherCell) {
  for (const char* name : kBiff8Fixtures) {
    SCOPED_TRACE(name);
    TTempFolder folder;
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    workbook.SetActiveSheet(1);
    workbook.SetCellFromText(2, 3, u"Tõlge ✓");
    workbook.SetCellValueKeepFormat(3, 3, TCellValue::CreateNumber(1234.5));
    const std::string expected = Dump(workbook, false);
    const std::string saved = folder.File("saved.xls");
    workbook.Save(FromUtf8(saved));
    EXPECT_EQ(workbook.GetActiveFileName(), FromUtf8(saved));
    TXlsFile reopened;
    reopened.Open(FromUtf8(saved));
    EXPECT_EQ(Dump(reopened, false), expected);
    // Saving writes a row record for every row with cells: xlrd sees those rows too.
    EXPECT_EQ(XlrdDump(saved), Dump(reopened));

    const std::string package = folder.File("saved.xlsx");
    workbook.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, kOpenpyxlDump), AsOpenpyxlSees(expected));
  }
}

// Packages whose cells the package reader fully reads (styles and formula tokens of packages are
// not carried into binary files yet).
const char* const kPackageFixtures[] = {
    "xlrd/sample.xlsx",
    "xlsxwriter/types01.xlsx",
    "xlsxwriter/utf8_01.xlsx",
    "xlsxwriter/macro01.xlsm",
};

TEST(XlsFileRealFiles, PackagesOpenByDetectionAndSaveAsBothFormats) {
  for (const char* name : kPackageFixtures) {
    SCOPED_TRACE(name);
    TTempFolder folder;
    TXlsFile workbook;
    workbook.Open(FromUtf8(RealFixture(name)));
    EXPECT_EQ(workbook.GetFileFormat(), TFileFormats::Xlsx);
    const std::string cells = Dump(workbook, false);
    EXPECT_EQ(RunPython(RealFixture(name), kOpenpyxlDump), AsOpenpyxlSees(cells));
    for (int32_t row = 1; row <= workbook.GetRowCount(); ++row)
      for (int32_t index = 1; index <= workbook.GetColCountInRow(row); ++index)
        workbook.GetCellDisplayText(row, workbook.GetColFromIndex(row, index));

    workbook.SetActiveSheet(1);
    workbook.SetCellFromText(1, 1, u"changed");
    const std::string changed = Dump(workbook, false);
    const std::string binary = folder.File("saved.xls");
    workbook.Save(FromUtf8(binary));
    TXlsFile reopened;
    reopened.Open(FromUtf8(binary));
    EXPECT_EQ(reopened.GetFileFormat(), TFileFormats::Xls);
    EXPECT_EQ(Dump(reopened, false), changed);
    EXPECT_EQ(XlrdDump(binary), Dump(reopened));
    const std::string package = folder.File("saved.xlsx");
    workbook.Save(FromUtf8(package));
    EXPECT_EQ(RunPython(package, kOpenpyxlDump), AsOpenpyxlSees(changed));
  }
}

// namesdemo.xls holds a formula typed with a label: Sheet3!A6 is ='Dec' Profit, the column under
// the label "Dec" (M1) intersected with the name Profit (row 4). It shows as typed, calculates with
// the reference the label stands for, goes back into a .xls as read and into a package as that
// reference.
TEST(XlsFileRealFiles, AFormulaTypedWithALabelShowsTheLabelAndCalculatesWithItsReference) {
  TTempFolder folder;
  TXlsFile workbook;
  workbook.Open(FromUtf8(RealFixture("xlrd/namesdemo.xls")));
  workbook.SetActiveSheet(3);
  int32_t xf = 0;
  TCellValue value = workbook.GetCellValue(6, 1, xf);
  ASSERT_TRUE(value.IsFormula());
  EXPECT_EQ(ToUtf8(value.Text.Value), "='Dec' Profit");
  EXPECT_EQ(value.Result.AsNumber(), 4321);
  workbook.SetCellValueKeepFormat(4, 13, TCellValue::CreateNumber(5000));
  workbook.RecalcForced();
  EXPECT_EQ(workbook.GetCellValue(6, 1, xf).Result.AsNumber(), 5000);

  const std::string binary = folder.File("saved.xls");
  workbook.Save(FromUtf8(binary));
  TXlsFile reopened;
  reopened.Open(FromUtf8(binary));
  reopened.SetActiveSheet(3);
  EXPECT_EQ(ToUtf8(reopened.GetCellValue(6, 1, xf).Text.Value), "='Dec' Profit");
  EXPECT_EQ(RunPython(binary, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('Sheet3').cell_value(5, 0))"),
            "5000.0\n");

  const std::string package = folder.File("saved.xlsx");
  workbook.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, "import openpyxl\n"
                               "print(openpyxl.load_workbook(sys.argv[1])['Sheet3']['A6'].value)"),
            "=$M$2:$M$4 Profit\n");
}

}  // namespace
}  // namespace Vexilo
