// Precision as displayed through the workbook object: the flag read from and written to both file
// formats, and calculated numbers stored as their cells' formats show them, so that formulas
// reading them calculate with the shown values.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

struct TRounded {
  const char16_t* Formula;
  const char16_t* Format;
  double Full;   // the value calculated
  double Shown;  // the value stored with precision as displayed
};

// Column A: the formulas in their formats; B1 reads A1.
const TRounded kRounded[] = {
    {u"=1/3", u"0.00", 1.0 / 3, 0.33},
    {u"=0.12345", u"0.00%", 0.12345, 0.1235},     // the percent shows two more decimals
    {u"=1234567", u"#,##0,", 1234567, 1235000},    // a trailing comma shows thousands
    {u"=12345.678", u"0.00E+00", 12345.678, 12300},  // three significant digits
    {u"=-2.5", u"0", -2.5, -3},                    // half away from zero
    {u"=1.5", u"# ?/?", 1.5, 1.5},                 // a fraction shows the value whole
    {u"=45000.75", u"yyyy-mm-dd hh:mm", 45000.75, 45000.75},
    {u"=2/3", u"\"about \"0.0\" units.\"", 2.0 / 3, 0.7},  // points of quoted texts show no decimals
    {u"=2/3", u"[Magenta]0.000", 2.0 / 3, 0.667},
    {u"=2/3", u"General", 2.0 / 3, 2.0 / 3},
};

void FillRounded(TXlsFile& workbook) {
  int32_t row = 1;
  for (const TRounded& c : kRounded) {
    TVxlFormat format = workbook.GetFormat(0);
    format.Format = c.Format;
    workbook.SetCellFromTextWithFormat(row++, 1, c.Formula, workbook.AddFormat(format));
  }
  workbook.SetCellFromText(1, 2, u"=A1*3");
}

TEST(XlsFilePrecision, CalculatedNumbersAreStoredAsTheirFormatsShowThem) {
  for (const bool asDisplayed : {false, true}) {
    SCOPED_TRACE(asDisplayed ? "as displayed" : "full precision");
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    FillRounded(workbook);
    workbook.SetOptionsPrecisionAsDisplayed(asDisplayed);
    EXPECT_EQ(workbook.GetOptionsPrecisionAsDisplayed(), asDisplayed);
    workbook.RecalcForced();
    int32_t row = 1;
    for (const TRounded& c : kRounded) {
      EXPECT_EQ(workbook.GetCellValueOnly(row++, 1).Result.Number, asDisplayed ? c.Shown : c.Full)
          << ToUtf8(c.Format);
    }
    // B1 reads the stored value of A1: 0.33 * 3.
    EXPECT_DOUBLE_EQ(workbook.GetCellValueOnly(1, 2).Result.Number, asDisplayed ? 0.99 : 1.0);
  }
}

TEST(XlsFilePrecision, TheFlagAndTheRoundedResultsAreSavedAndReadBack) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  FillRounded(workbook);
  workbook.SetOptionsPrecisionAsDisplayed(true);
  TTempFolder folder;
  const std::string xlsx = folder.File("shown.xlsx"), xls = folder.File("shown.xls");
  workbook.SaveFile(FromUtf8(xlsx), TFileFormats::Automatic);
  workbook.SaveFile(FromUtf8(xls), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(xlsx, "import openpyxl\n"
                            "book = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                            "ws = book.active\n"
                            "print(book.calculation.fullPrecision, [ws.cell(r, 1).value for r in range(1, 6)], ws['B1'].value)"),
            "False [0.33, 0.1235, 1235000, 12300, -3] 0.99\n");
  EXPECT_EQ(RunPython(xls, "book = xlrd.open_workbook(sys.argv[1])\n"
                           "sh = book.sheet_by_index(0)\n"
                           "print([sh.cell_value(r, 0) for r in range(5)], sh.cell_value(0, 1))"),
            "[0.33, 0.1235, 1235000.0, 12300.0, -3.0] 0.99\n");
  for (const std::string& file : {xlsx, xls}) {
    TXlsFile again;
    again.Open(FromUtf8(file));
    EXPECT_TRUE(again.GetOptionsPrecisionAsDisplayed()) << file;
  }
}

// A package another program wrote with the flag set and without cached results: opened and
// calculated here, its formulas give the shown values.
TEST(XlsFilePrecision, APackageWithTheFlagSetCalculatesShownValues) {
  TTempFolder folder;
  const std::string file = folder.File("made.xlsx");
  ASSERT_EQ(RunPython(file, "import openpyxl\n"
                            "from openpyxl.workbook.properties import CalcProperties\n"
                            "book = openpyxl.Workbook()\n"
                            "ws = book.active\n"
                            "ws['A1'] = '=1/3'\n"
                            "ws['A1'].number_format = '0.00'\n"
                            "ws['B1'] = '=A1*3'\n"
                            "book.calculation = CalcProperties(fullPrecision=False)\n"
                            "book.save(sys.argv[1])\n"
                            "print('saved')"),
            "saved\n");
  TXlsFile workbook;
  workbook.Open(FromUtf8(file));
  EXPECT_TRUE(workbook.GetOptionsPrecisionAsDisplayed());
  workbook.RecalcForced();
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1).Result.Number, 0.33);
  EXPECT_DOUBLE_EQ(workbook.GetCellValueOnly(1, 2).Result.Number, 0.99);
}

}  // namespace
}  // namespace Vexilo
