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

// Writes, with Python's zipfile, a package of one sheet named `sheet` whose sheetData holds `rows`;
// `workbookExtra` follows the workbook's sheets, and a `linkTarget` adds an external link part
// (relationship rId2 of the workbook) to that address, naming one sheet of the same name.
void WriteOneSheetPackage(const std::string& path, const std::string& sheet, const std::string& rows,
                          const std::string& workbookExtra = {}, const std::string& linkTarget = {}) {
  const auto literal = [](const std::string& text) { return "r\"\"\"" + text + "\"\"\""; };
  ASSERT_EQ(RunPython(path, "sheet = " + literal(sheet) + "\nrows = " + literal(rows) + "\nextra = " +
                                literal(workbookExtra) + "\nlink = " + literal(linkTarget) + "\n" + R"(import zipfile
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'
ct = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'
linkType = '<Override PartName="/xl/externalLinks/externalLink1.xml" ContentType="' + ct + 'externalLink+xml"/>'
linkRel = '<Relationship Id="rId2" Type="' + rel + '/externalLink" Target="externalLinks/externalLink1.xml"/>'
parts = {
 '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/>'
   '<Override PartName="/xl/workbook.xml" ContentType="' + ct + 'sheet.main+xml"/>'
   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + ct + 'worksheet+xml"/>' + (linkType if link else '') + '</Types>',
 '_rels/.rels': '<Relationships xmlns="' + pkg + '"><Relationship Id="rId1" Type="' + rel + '/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 'xl/workbook.xml': '<workbook xmlns="' + main + '" xmlns:r="' + rel + '"><sheets><sheet name="' + sheet + '" sheetId="1" r:id="rId1"/></sheets>'
   + extra + '</workbook>',
 'xl/_rels/workbook.xml.rels': '<Relationships xmlns="' + pkg + '"><Relationship Id="rId1" Type="' + rel + '/worksheet" Target="worksheets/sheet1.xml"/>'
   + (linkRel if link else '') + '</Relationships>',
 'xl/worksheets/sheet1.xml': '<worksheet xmlns="' + main + '"><sheetData>' + rows + '</sheetData></worksheet>',
}
if link:
    parts['xl/externalLinks/externalLink1.xml'] = ('<externalLink xmlns="' + main + '" xmlns:r="' + rel + '"><externalBook r:id="rId1">'
        '<sheetNames><sheetName val="' + sheet + '"/></sheetNames></externalBook></externalLink>')
    parts['xl/externalLinks/_rels/externalLink1.xml.rels'] = ('<Relationships xmlns="' + pkg + '"><Relationship Id="rId1" Type="' + rel
        + '/externalLinkPath" Target="' + link + '" TargetMode="External"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, text in parts.items():
        z.writestr(name, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' + text)
print('ok'))"),
            "ok\n");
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

// A package that links a book by a file:/// target and also names the book by its address in a
// formula and in a name (written by the test as such a package is written): each shows its book once
// (the link as the file's path, the address as written), also after a binary and a package save.
TEST(XlsFileLinks, AddressesOfLinkedBooksInAPackageShowOnce) {
  InitializeEngine();
  TTempFolder folder;
  const std::string package = folder.File("linked.xlsx");
  WriteOneSheetPackage(package, "Sheet1",
                       R"(<row r="1"><c r="A1"><f>[1]Sheet1!A1</f><v>5</v></c></row>)"
                       R"(<row r="2"><c r="A2"><f>'file:///C:/dir/[book.xlsx]Sheet1'!A1</f><v>5</v></c></row>)",
                       R"(<externalReferences><externalReference r:id="rId2"/></externalReferences><definedNames>)"
                       R"(<definedName name="LinkedCell">'file:///C:/dir/[book.xlsx]Sheet1'!$A$1</definedName></definedNames>)",
                       "file:///C:/dir/book.xlsx");
  const auto texts = [](const TXlsFile& book) {
    int32_t xf = 0;
    return ToUtf8(book.GetCellValue(1, 1, xf).AsFormula().Text) + " " + ToUtf8(book.GetCellValue(2, 1, xf).AsFormula().Text) +
           " " + ToUtf8(book.GetNamedRange(1).RangeFormula);
  };
  const std::string shown = "='C:\\dir\\[book.xlsx]Sheet1'!A1 ='file:///C:/dir/[book.xlsx]Sheet1'!A1 "
                            "'file:///C:/dir/[book.xlsx]Sheet1'!$A$1";
  TXlsFile file(true);
  file.OpenFile(FromUtf8(package), TFileFormats::Automatic);
  EXPECT_EQ(texts(file), shown);
  file.SaveFile(FromUtf8(folder.File("linked.xls")), TFileFormats::Automatic);
  TXlsFile binary(true);
  binary.OpenFile(FromUtf8(folder.File("linked.xls")), TFileFormats::Automatic);
  EXPECT_EQ(texts(binary), shown);
  EXPECT_EQ(RunPython(folder.File("linked.xls"), "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)"), "2\n");
}

// A package whose formulas name a linked book by its address in quotes inside the brackets, with no
// external link part for it (as other programs write a link: <f>['file:///dir/x.xlsx']Tabelle1!A1</f>),
// shows each reference as written, once, also after a save in either format and a reopen.
TEST(XlsFileLinks, AQuotedAddressInBracketsShowsAsWritten) {
  InitializeEngine();
  TTempFolder folder;
  const std::string package = folder.File("quoted.xlsx");
  WriteOneSheetPackage(package, "Tabelle1",
                       R"(<row r="1"><c r="A1"><f>['file:///dir/x.xlsx']Tabelle1!A1</f><v>5</v></c>)"
                       R"(<c r="B1"><f>SUM(['file:///dir/x.xlsx']Tabelle1!$B$2:$C$3)*2</f><v>4</v></c></row>)");
  const auto texts = [](const TXlsFile& book) {
    int32_t xf = 0;
    return ToUtf8(book.GetCellValue(1, 1, xf).AsFormula().Text) + " " + ToUtf8(book.GetCellValue(1, 2, xf).AsFormula().Text);
  };
  const std::string shown = "=['file:///dir/x.xlsx']Tabelle1!A1 =SUM(['file:///dir/x.xlsx']Tabelle1!$B$2:$C$3)*2";
  TXlsFile file(true);
  file.OpenFile(FromUtf8(package), TFileFormats::Automatic);
  EXPECT_EQ(texts(file), shown);
  EXPECT_EQ(Links(file), "file:///dir/x.xlsx|");
  // Saved, the book is a link of the file like any other: one link, its name once, no quote doubled.
  for (const char* name : {"saved.xlsx", "saved.xls"}) {
    file.SaveFile(FromUtf8(folder.File(name)), TFileFormats::Automatic);
    TXlsFile reopened(true);
    reopened.OpenFile(FromUtf8(folder.File(name)), TFileFormats::Automatic);
    EXPECT_EQ(texts(reopened).find("''"), std::string::npos) << name << ": " << texts(reopened);
    EXPECT_NE(texts(reopened).find("[x.xlsx]Tabelle1'!$B$2:$C$3"), std::string::npos) << name << ": " << texts(reopened);
    EXPECT_EQ(reopened.GetLinkedFileCount(), 1) << name;
    EXPECT_EQ(Links(reopened), "file:///dir/x.xlsx|") << name;
    reopened.SaveFile(FromUtf8(folder.File(std::string("again-") + name)), TFileFormats::Automatic);
    TXlsFile again(true);
    again.OpenFile(FromUtf8(folder.File(std::string("again-") + name)), TFileFormats::Automatic);
    EXPECT_EQ(Links(again), "file:///dir/x.xlsx|") << name;
  }
  EXPECT_EQ(RunPython(folder.File("saved.xlsx"), R"(import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(book['Tabelle1']['A1'].value)
for link in book._external_links:
    print(link.file_link.Target))"),
            "=[1]Tabelle1!A1\nfile:///dir/x.xlsx\n");
  EXPECT_EQ(RunPython(folder.File("saved.xls"), "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)"), "1\n");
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
  EXPECT_EQ(file.GetCellValueOnly(4, 2).Result, TSingleFormulaValue::CreateNumber(40));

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
