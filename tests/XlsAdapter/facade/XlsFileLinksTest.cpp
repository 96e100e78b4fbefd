// Data tables, linked files, formulas turned into values and names of other workbooks through the
// workbook object; links and data tables read back by openpyxl from a saved package.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

std::string Links(const TXlsFile& file) {
  std::string links;
  for (int32_t i = 1; i <= file.GetLinkedFileCount(); ++i) links += ToUtf8(file.GetExternalLink(i)) + "|";
  return links;
}

TEST(XlsFileLinks, LinkedFilesSkipTheWorkbookItselfWhereverItStands) {
  InitializeEngine();
  const struct {
    const char* what;
    std::vector<std::u16string> formulas;
    const char* links;
  } cases[] = {
      {"no link", {u"=1+1"}, ""},
      {"one book", {u"=[One.xls]Sheet1!A1"}, "One.xls|"},
      {"the workbook itself first", {u"=Sheet2!A1", u"=[One.xls]Sheet1!A1", u"=[Two.xls]Data!B2"}, "One.xls|Two.xls|"},
      {"the workbook itself between", {u"=[One.xls]Sheet1!A1", u"=Sheet2!A1", u"=[Two.xls]Data!B2"},
       "One.xls|Two.xls|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TXlsFile file;
    file.NewFile(2, 0);
    for (size_t i = 0; i < c.formulas.size(); ++i) file.SetCellFromText(int32_t(i) + 1, 1, c.formulas[i]);
    EXPECT_EQ(Links(file), c.links);
    const int32_t count = file.GetLinkedFileCount();
    EXPECT_EQ(EngineErrorOf([&] { file.GetExternalLink(count + 1); }), count == 0 ? "Vxl 6" : "Vxl 5");
    EXPECT_EQ(EngineErrorOf([&] { file.GetExternalLink(0); }), count == 0 ? "Vxl 6" : "Vxl 5");
  }
}

TEST(XlsFileLinks, ALinkTakesANewFileThatTheSavedPackageNames) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(2, 0);
  file.SetCellFromText(1, 1, u"=Sheet2!A1");
  file.SetCellFromText(2, 1, u"=[One.xls]Sheet1!A1");
  file.SetCellFromText(3, 1, u"=[Two.xls]Data!B2");
  file.SetExternalLink(2, u"C:\\data\\Renamed.xls");
  EXPECT_EQ(Links(file), "One.xls|C:\\data\\Renamed.xls|");
  EXPECT_EQ(EngineErrorOf([&] { file.SetExternalLink(1, u""); }), "Xls 61");
  EXPECT_EQ(EngineErrorOf([&] { file.SetExternalLink(1, std::u16string(256, u'x')); }), "Xls 60");
  EXPECT_EQ(Links(file), "One.xls|C:\\data\\Renamed.xls|");
  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("links.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("links.xlsx"), R"(import openpyxl
for link in openpyxl.load_workbook(sys.argv[1])._external_links:
    print(link.file_link.Target))"),
            "One.xls\nfile:///C:\\data\\Renamed.xls\n");
}

// A book given by an address shows it once, as written, in the formula's text, as Excel shows it;
// the saved package links the address (openpyxl reads it), and a binary save keeps it whole in the
// SUPBOOK (xlrd opens the file), so that it reads back with the same text.
TEST(XlsFileLinks, ABookGivenByAnAddressShowsTheAddressOnce) {
  InitializeEngine();
  const std::u16string formula = u"='file:///C:/dir/[Book.xlsx]Sheet1'!A1+'http://host/share/[Other Book.xlsx]Data'!B2";
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellFromText(1, 1, formula);
  EXPECT_EQ(Links(file), "file:///C:/dir/Book.xlsx|http://host/share/Other Book.xlsx|");
  int32_t xf = 0;
  EXPECT_EQ(ToUtf8(file.GetCellValue(1, 1, xf).AsFormula().Text), ToUtf8(formula));
  // A package's link to a file:/// address names a file on this machine, which shows as its path.
  const std::u16string local = u"='C:\\dir\\[Book.xlsx]Sheet1'!A1+'http://host/share/[Other Book.xlsx]Data'!B2";
  TTempFolder folder;
  for (const auto& [name, shown] : {std::pair{"links.xlsx", local}, std::pair{"links.xls", formula}}) {
    SCOPED_TRACE(name);
    file.SaveFile(FromUtf8(folder.File(name)), TFileFormats::Automatic);
    TXlsFile reopened(true);
    reopened.OpenFile(FromUtf8(folder.File(name)), TFileFormats::Automatic);
    EXPECT_EQ(ToUtf8(reopened.GetCellValue(1, 1, xf).AsFormula().Text), ToUtf8(shown));
  }
  EXPECT_EQ(RunPython(folder.File("links.xlsx"), R"(import openpyxl
for link in openpyxl.load_workbook(sys.argv[1])._external_links:
    print(link.file_link.Target))"),
            "file:///C:/dir/Book.xlsx\nhttp://host/share/Other%20Book.xlsx\n");
  EXPECT_EQ(RunPython(folder.File("links.xls"), "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)"), "1\n");
}

TEST(XlsFileLinks, FormulasBecomeValuesAndNamesOfOtherBooksGo) {
  InitializeEngine();
  TXlsFile file;
  file.NewFile(1, 0);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(4), -1);
  file.SetCellFromText(1, 2, u"=A1*2");
  file.SetCellFromText(1, 3, u"=[One.xls]Sheet1!A1+A1");
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Outside", 0, 0, u"=[One.xls]Sheet1!$A$1"));
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Inside", 0, 0, u"=Sheet1!$A$1"));
  file.SetCellValue(1, 1, TCellValue::CreateNumber(5), -1);
  // Only formulas over another workbook, with the results a recalculation gives first.
  file.ConvertFormulasToValues(true);
  EXPECT_TRUE(file.GetCellValueOnly(1, 2).IsFormula());
  EXPECT_EQ(file.GetCellValueOnly(1, 3), TCellValue::CreateError(kErrorNA));  // the other book is not open
  file.ConvertFormulasToValues(false);
  EXPECT_EQ(file.GetCellValueOnly(1, 2), TCellValue::CreateNumber(10));

  file.DeleteExternalNames();
  EXPECT_EQ(file.GetNamedRangeCount(), 1);
  EXPECT_EQ(ToUtf8(file.GetNamedRange(1).Name), "Inside");
}

TEST(XlsFileLinks, ABlockBecomesADataTableOverItsInputCells) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  TXlsCellRange range;
  TOneCellRef rowInput, colInput;
  file.SetCellValue(3, 3, TCellValue::CreateNumber(1), -1);
  EXPECT_FALSE(file.GetDataTable(1, 3, 3, range, rowInput, colInput));
  EXPECT_TRUE(range.IsNull());
  EXPECT_TRUE(rowInput.IsEmpty() && colInput.IsEmpty());

  file.SetDataTable(TXlsCellRange::Create(2, 3, 4, 5), TOneCellRef::Create(1, 1), TOneCellRef::Create(1, 2));
  file.SetDataTable(TXlsCellRange::Create(8, 2, 9, 2), {}, TOneCellRef::Create(7, 1));
  std::string cells;
  for (const TCellAddress& cell : file.GetDataTableCells())
    cells += std::to_string(cell.Row) + "," + std::to_string(cell.Col) + " ";
  EXPECT_EQ(cells, "2,3 8,2 ");
  ASSERT_TRUE(file.GetDataTable(1, 2, 3, range, rowInput, colInput));
  EXPECT_EQ(range, TXlsCellRange::Create(2, 3, 4, 5));
  EXPECT_EQ(rowInput, TOneCellRef::Create(1, 1));
  EXPECT_EQ(colInput, TOneCellRef::Create(1, 2));
  ASSERT_TRUE(file.GetDataTable(1, 8, 2, range, rowInput, colInput));
  EXPECT_TRUE(rowInput.IsEmpty());  // one input: only that of its orientation
  EXPECT_EQ(colInput, TOneCellRef::Create(7, 1));
  EXPECT_EQ(EngineErrorOf([&] { file.GetDataTable(2, 1, 1, range, rowInput, colInput); }), "Xls 34");
  EXPECT_EQ(EngineErrorOf([&] { file.GetDataTable(1, 0, 1, range, rowInput, colInput); }), "Vxl 3");

  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("tables.xlsx")), TFileFormats::Automatic);
  // openpyxl 3.0 reads a data table's formula as "=" alone: its element is read from the part.
  EXPECT_EQ(RunPython(folder.File("tables.xlsx"), R"(import zipfile
import xml.etree.ElementTree as ET
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
sheet = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))
for c in sheet.iter(ns + 'c'):
    f = c.find(ns + 'f')
    if f is not None: print(c.get('r'), sorted(f.attrib.items())))"),
            "C2 [('dt2D', '1'), ('r1', 'A1'), ('r2', 'B1'), ('ref', 'C2:E4'), ('t', 'dataTable')]\n"
            "B8 [('r1', 'A7'), ('ref', 'B8:B9'), ('t', 'dataTable')]\n");
}

// No cell of a data table takes a value of its own, its first cell included: the edit is refused before anything
// changes, so that both saves keep the table as it was. A cell beside it takes a value as before.
TEST(XlsFileLinks, ACellOfADataTableTakesNoValueOfItsOwn) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(2), -1);
  file.SetCellValue(2, 2, TCellValue::CreateFormula(TFormula::CreateFromText(u"=A1*10")), -1);
  file.SetCellValue(3, 1, TCellValue::CreateNumber(3), -1);
  file.SetCellValue(4, 1, TCellValue::CreateNumber(4), -1);
  file.SetDataTable(TXlsCellRange::Create(3, 2, 4, 2), {}, TOneCellRef::Create(1, 1));
  const struct {
    int32_t row, col;
    TCellValue value;
  } cases[] = {{3, 2, TCellValue::CreateNumber(7)},
               {4, 2, TCellValue::CreateString(u"x")},
               {4, 2, TCellValue()},
               {3, 2, TCellValue::CreateFormula(TFormula::CreateFromText(u"=1"))}};
  for (const auto& c : cases) {
    EXPECT_EQ(EngineErrorOf([&] { file.SetCellValue(c.row, c.col, c.value, -1); }), "Xls 68") << c.row;
    EXPECT_FALSE(file.CanSetCellAlone(c.row, c.col));
  }
  EXPECT_TRUE(file.CanSetCellAlone(2, 2));
  file.SetCellValue(3, 3, TCellValue::CreateNumber(1), -1);
  file.Recalc(true);
  TXlsCellRange range;
  TOneCellRef rowInput, colInput;
  ASSERT_TRUE(file.GetDataTable(1, 3, 2, range, rowInput, colInput));
  EXPECT_EQ(range, TXlsCellRange::Create(3, 2, 4, 2));
  EXPECT_EQ(file.GetCellValueOnly(4, 2), TCellValue::CreateNumber(40));

  // Both saves hold the table and its results, as xlrd and openpyxl read them.
  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("table.xls")), TFileFormats::Xls);
  file.SaveFile(FromUtf8(folder.File("table.xlsx")), TFileFormats::Xlsx);
  EXPECT_EQ(RunPython(folder.File("table.xls"), R"(import xlrd, openpyxl
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(sheet.cell_value(2, 1), sheet.cell_value(3, 1))
ws = openpyxl.load_workbook(sys.argv[1][:-4] + '.xlsx', data_only=True).active
print(ws['B3'].value, ws['B4'].value))"),
            "30.0 40.0\n30 40\n");
}

}  // namespace
}  // namespace Vexilo
