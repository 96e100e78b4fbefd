// Excel 95 workbooks made by gnumeric (ssconvert's BIFF7 export) from a workbook python3-openpyxl
// writes: they open with the cells, kinds, number formats, sheet names and names xlrd reads, with
// the formulas the source holds, and save as .xls and .xlsx that xlrd and openpyxl read the same.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/BuiltInNames.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileDumps.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/workbook/NameRecordList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::AsOpenpyxlSees;
using testing::Dump;
using testing::Json;
using testing::kOpenpyxlDump;
using testing::kOpenpyxlFormulas;
using testing::RunPython;
using testing::TTempFolder;
using testing::XlrdDump;

// Texts (one outside Latin-1), numbers, a date and a number format, a boolean, formulas with
// references, 3-D references over one sheet and a range of sheets, IF, CHOOSE, an array constant,
// functions Excel 95 calls as add-ins (LCM, GCD), arguments left out, and workbook- and sheet-level
// names. The formulas are written as a package stores them, so that
// the texts compare as they stand.
const char* const kSource = R"py(import openpyxl, datetime
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws['A1'] = 'Tere õhtust €'
ws['B1'] = 3.5
ws['C1'] = datetime.datetime(2020, 5, 17)
ws['C1'].number_format = 'yyyy-mm-dd'
ws['D1'] = 1234.5678
ws['D1'].number_format = '#,##0.00'
ws['E1'] = 0.25
ws['E1'].number_format = '0.0%'
ws['A2'] = '=B1*2+1'
ws['B2'] = '=IF(B1>3,"big","small")'
ws['C2'] = '=CHOOSE(2,B1,D1,7)'
ws['D2'] = '=SUM({1,2;3,4})'
ws['E2'] = True
ws['A3'] = '=Rate*2'
ws['B3'] = '=A1&" ja "&"üks"'
ws['C3'] = '=LCM(4,6)+GCD(12,18)'
ws['D3'] = '=REPLACE("ABCDEF",,2,"xx")'
ws['E3'] = '=IF(FALSE,,1)'
ws2 = wb.create_sheet('Other sheet')
ws2['A1'] = 10
ws2['A2'] = 20
ws2['B1'] = '=Data!B1+Data!D1'
ws2['B2'] = "=SUM(Data:'Other sheet'!A1)"
ws2['C1'] = "=-'Other sheet'!A2/4"
wb.defined_names.append(DefinedName('Rate', attr_text='Data!$B$1'))
wb.defined_names.append(DefinedName('Block', attr_text="'Other sheet'!$A$1:$A$2"))
wb.save(sys.argv[1]))py";

class Excel95Files : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TTempFolder;
    source_ = folder_->File("source.xlsx");
    excel95_ = folder_->File("excel95.xls");
    made_ = RunPython(source_, kSource);
    if (made_.empty())
      made_ = std::system(("ssconvert -T Gnumeric_Excel:excel_biff7 '" + source_ + "' '" + excel95_ +
                           "' >/dev/null 2>&1").c_str()) == 0 ? "" : "ssconvert failed";
  }
  static void TearDownTestSuite() { delete folder_; }
  void SetUp() override { ASSERT_EQ(made_, ""); }

  static std::unique_ptr<TXlsFile> OpenExcel95() {
    auto workbook = std::make_unique<TXlsFile>();
    workbook->Open(FromUtf8(excel95_));
    return workbook;
  }

  static inline TTempFolder* folder_ = nullptr;
  static inline std::string source_, excel95_, made_;
};

TEST_F(Excel95Files, CellsKindsValuesAndSheetNamesAreThoseXlrdReads) {
  const std::string expected = XlrdDump(excel95_);
  ASSERT_EQ(expected.rfind("ERROR", 0), std::string::npos) << expected;
  ASSERT_NE(RunPython(excel95_, "print(xlrd.open_workbook(sys.argv[1]).biff_version)"), "80\n");
  std::unique_ptr<TXlsFile> workbook = OpenExcel95();
  EXPECT_EQ(workbook->GetFileFormat(), TFileFormats::Xls);
  EXPECT_EQ(Dump(*workbook), expected);
}

TEST_F(Excel95Files, NumberFormatsAndNamesAreThoseXlrdReads) {
  const std::string expected = RunPython(excel95_, R"(import json
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in book.sheets():
    for r in range(s.nrows):
        for c in range(s.row_len(r)):
            if s.cell_type(r, c) == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[s.cell_xf_index(r, c)]
            print(s.name, r, c, json.dumps(book.format_map[xf.format_key].format_str))
for n in book.name_obj_list:
    print('name', n.name, n.scope))");
  std::unique_ptr<TXlsFile> workbook = OpenExcel95();
  std::string actual;
  for (int32_t sheet = 1; sheet <= workbook->GetSheetCount(); ++sheet) {
    workbook->SetActiveSheet(sheet);
    for (int32_t row = 1; row <= workbook->GetRowCount(); ++row)
      for (int32_t index = 1; index <= workbook->GetColCountInRow(row); ++index) {
        const int32_t col = workbook->GetColFromIndex(row, index);
        int32_t xf = 0;
        workbook->GetCellValue(row, col, xf);
        std::u16string format = workbook->GetFormat(xf).Format;
        if (format.empty()) format = u"General";
        actual += ToUtf8(workbook->GetActiveSheetName()) + " " + std::to_string(row - 1) + " " +
                  std::to_string(col - 1) + " " + Json(format) + "\n";
      }
  }
  const TNameRecordList& names = workbook->Workbook().Globals().Names;
  for (int32_t i = 0; i < names.Count(); ++i)
    // xlrd names the built-in names without their "_xlnm." prefix.
    actual += "name " + ToUtf8(BuiltInNameToText(names.GetName(i))).substr(names.GetName(i).size() == 1 ? 6 : 0) + " " + std::to_string(names.GetNameSheet(i)) + "\n";
  EXPECT_EQ(actual, expected);
  EXPECT_NE(actual.find("\"0.0%\""), std::string::npos);
}

TEST_F(Excel95Files, FormulasAndNamesReadAsTheSourceWroteThem) {
  std::unique_ptr<TXlsFile> workbook = OpenExcel95();
  const std::string package = folder_->File("formulas.xlsx");
  workbook->Save(FromUtf8(package));
  std::string expected = RunPython(source_, kOpenpyxlFormulas);
  // gnumeric reads a sheet range only in this form, and openpyxl gives the text as it was written;
  // a package stores it quoted as a whole.
  const std::string range = "Data:'Other sheet'!";
  expected.replace(expected.find(range), range.size(), "'Data:Other sheet'!");
  ASSERT_NE(expected.find("CHOOSE"), std::string::npos) << expected;
  EXPECT_EQ(RunPython(package, kOpenpyxlFormulas), expected);
}

TEST_F(Excel95Files, SavedAsXlsAndXlsxTheyReadTheSameInXlrdAndOpenpyxl) {
  std::unique_ptr<TXlsFile> workbook = OpenExcel95();
  const std::string cells = Dump(*workbook, false);
  const std::string binary = folder_->File("saved.xls");
  workbook->Save(FromUtf8(binary));
  TXlsFile reopened;
  reopened.Open(FromUtf8(binary));
  EXPECT_EQ(Dump(reopened, false), cells);
  EXPECT_EQ(XlrdDump(binary), Dump(reopened));
  const std::string package = folder_->File("saved.xlsx");
  workbook->Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, kOpenpyxlDump), AsOpenpyxlSees(cells));
}

}  // namespace
}  // namespace Vexilo
