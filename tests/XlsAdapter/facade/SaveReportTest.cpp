// The report of what a save leaves out comes from the writers, where they leave it out: a save of
// a real workbook in the other file format reports exactly what the saved file lacks. The drawing
// objects, rules, validations and tables of each worksheet are counted in both files by the files
// themselves (olefile records for .xls, the package's XML for .xlsx); what the saved file holds
// fewer of is what the save's report, read from the workbook object, says it left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "Core/base/SaveReport.h"
#include "Core/base/TablePartsLeftOut.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellAddress.h"
#include "XlsAdapter/facade/SheetNamesForSave.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::RealFixture;
using testing::RunPython;
using testing::SheetPackage;
using testing::TTempFolder;
using testing::ZipOf;

// For each line "source<TAB>saved" of the list in argv[1]: "n worksheet NAME" for each worksheet of
// the source, then "n NAME kind lost" for each kind the saved file holds fewer of on that sheet (n
// the line's number). Kinds: shapes (drawing shapes, connectors, text boxes and VML lines), charts,
// pictures (of drawings, and in cells), controls (form controls but the drop-down arrows of
// filters), rules (conditional formats), validations and tables (a package's table parts; in a binary
// file the FEAT11 or FEAT12 record Excel writes for each). Only worksheets are counted: a chart sheet is its chart.
const std::string kCounts = testing::kXlsRecordsImport + R"py(import posixpath, re, zipfile
import xml.etree.ElementTree as ET

XDR = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
A14 = '{http://schemas.microsoft.com/office/drawing/2010/main}'
MC = '{http://schemas.openxmlformats.org/markup-compatibility/2006}'
CHART = '{http://schemas.openxmlformats.org/drawingml/2006/chart}'
CONTROLS = {7: 'Button', 11: 'Checkbox', 12: 'Radio', 14: 'GBox', 16: 'Spin', 17: 'Scroll', 18: 'List'}
SHAPES = {1, 2, 3, 4, 6, 9, 30}

def xls_counts(path):
    recs = xls.records(path)
    sheets = []
    for r in recs:
        if r.sheet == 0 and r.id == 0x85:
            n, wide = r.body[6], r.body[7] & 1
            sheets.append((r.body[8:8 + n * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1'), r.body[5]))
    out, depth = {}, 0
    for r in recs:
        if r.id == 0x809:
            depth += 1
        elif r.id == 0x0A:
            depth -= 1
        if r.sheet < 1 or r.sheet > len(sheets) or sheets[r.sheet - 1][1] != 0 or depth != 1:
            continue
        c = out.setdefault(sheets[r.sheet - 1][0], {})
        kind = None
        if r.id == 0x5D and len(r.body) >= 6 and struct.unpack_from('<H', r.body, 0)[0] == 0x15:
            ot = struct.unpack_from('<H', r.body, 4)[0]
            kind = 'charts' if ot == 5 else 'pictures' if ot == 8 else 'controls' if ot in CONTROLS \
                else 'shapes' if ot in SHAPES else None
        elif r.id in (0x1B1, 0x87A):
            kind = 'rules'
        elif r.id == 0x1BE:
            kind = 'validations'
        elif r.id in (0x872, 0x878):
            kind = 'tables'
        if kind:
            c[kind] = c.get(kind, 0) + 1
    return {name: out.get(name, {}) for name, kind in sheets if kind == 0}

def rels(z, part):
    path = posixpath.join(posixpath.dirname(part), '_rels', posixpath.basename(part) + '.rels') if part else '_rels/.rels'
    if path not in z.namelist():
        return []
    found = []
    for rel in ET.fromstring(z.read(path)):
        if rel.get('TargetMode') == 'External':
            continue
        target = rel.get('Target')
        target = target[1:] if target.startswith('/') else posixpath.normpath(posixpath.join(posixpath.dirname(part), target))
        found.append((rel.get('Id'), rel.get('Type').rsplit('/', 1)[-1], target))
    return found

def drawing_counts(xml, c):
    def walk(node, fallback):
        for child in node:
            if child.tag == MC + 'Fallback':
                continue
            tag = child.tag
            if tag in (XDR + 'sp', XDR + 'cxnSp'):
                if child.find('.//' + A14 + 'compatExt') is None:
                    c['shapes'] = c.get('shapes', 0) + 1
            elif tag == XDR + 'pic':
                c['pictures'] = c.get('pictures', 0) + 1
            elif tag == XDR + 'graphicFrame':
                if child.find('.//' + CHART + 'chart') is not None:
                    c['charts'] = c.get('charts', 0) + 1
            else:
                walk(child, fallback)
    walk(ET.fromstring(xml), False)

def vml_counts(text, c):
    c['shapes'] = c.get('shapes', 0) + len(re.findall(r'<v:line[ >]', text))
    for kind in re.findall(r'ObjectType="([A-Za-z]+)"', text):
        if kind in CONTROLS.values():
            c['controls'] = c.get('controls', 0) + 1

def xlsx_counts(path):
    z = zipfile.ZipFile(path)
    book = [t for i, k, t in rels(z, '') if k == 'officeDocument'][0]
    targets = {i: (k, t) for i, k, t in rels(z, book)}
    out = {}
    root = ET.fromstring(z.read(book))
    for sheet in root.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}sheet'):
        rid = sheet.get('{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id')
        kind, part = targets.get(rid, (None, None))
        if kind != 'worksheet':
            continue
        c = out.setdefault(sheet.get('name'), {})
        text = z.read(part).decode('utf-8')
        c['rules'] = len(re.findall(r'<(?:x14:)?cfRule[ >]', text))
        c['validations'] = len(re.findall(r'<(?:x14:)?dataValidation[ >]', text))
        # A picture in a cell: the cell names its rich value by vm.
        c['pictures'] = len(re.findall(r'<c [^>]*\bvm="', text))
        c['tables'] = sum(1 for i, k, t in rels(z, part) if k == 'table')
        for i, k, t in rels(z, part):
            if k == 'drawing' and t in z.namelist():
                drawing_counts(z.read(t), c)
            elif k == 'vmlDrawing' and t in z.namelist():
                vml_counts(z.read(t).decode('utf-8', 'replace'), c)
    return out

counts = lambda p: xls_counts(p) if p.endswith('.xls') else xlsx_counts(p)
for n, line in enumerate(open(sys.argv[1], encoding='utf-8').read().splitlines()):
    source, saved = line.split('\t')
    before, after = counts(source), counts(saved)
    for name in before:
        print(n, 'worksheet', name)
        for kind in sorted(before[name]):
            lost = before[name][kind] - after.get(name, {}).get(kind, 0)
            if lost != 0:
                print(n, name, kind, lost)
)py";

// The kind a report counts as, of those the script counts.
std::string KindOf(VexiloError kind) {
  switch (kind) {
    case VexiloError::ShapesLeftOut: return "shapes";
    case VexiloError::ChartsLeftOut: return "charts";
    case VexiloError::PicturesLeftOut: return "pictures";
    case VexiloError::FormControlsLeftOut: return "controls";
    case VexiloError::ConditionalFormatsLeftOut: return "rules";
    case VexiloError::XlsValidationLeftOut: return "validations";
    case VexiloError::TableLeftOut: return "tables";
    default: return "";
  }
}

// The sheet and the count of a report of one of the kinds.
std::pair<std::string, int32_t> SheetAndCount(const TVexiloErrorInfo& info) {
  if (const auto* objects = dynamic_cast<const TObjectsLeftOut*>(&info)) return {ToUtf8(objects->SheetName), objects->Count};
  if (const auto* charts = dynamic_cast<const TChartsLeftOut*>(&info)) return {ToUtf8(charts->SheetName), charts->Count};
  if (const auto* rules = dynamic_cast<const TConditionalFormatsOfSheet*>(&info)) return {ToUtf8(rules->SheetName), rules->Count};
  if (const auto* rule = dynamic_cast<const TXlsValidationLeftOut*>(&info)) return {ToUtf8(rule->SheetName), 1};
  // A table written without parts of it is no table the file lacks.
  if (dynamic_cast<const TTablePartsLeftOut*>(&info) != nullptr) return {"", 0};
  if (const auto* table = dynamic_cast<const TTableLeftOut*>(&info)) return {ToUtf8(table->SheetName), 1};
  return {"", 0};
}

// The real workbooks of both formats that open as workbooks of their format (not the BIFF4 one,
// not the damaged one, not the encrypted ones).
std::vector<std::string> RealWorkbooks() {
  std::vector<std::string> files;
  for (const char* folder : {"xlrd", "xlsxwriter", "msoffcrypto", "gnumeric", "libxlsxwriter", "libreoffice"})
    for (const auto& entry : std::filesystem::directory_iterator(RealFixture(folder))) {
      const std::string name = entry.path().filename().string();
      const std::string extension = entry.path().extension().string();
      if (extension != ".xls" && extension != ".xlsx" && extension != ".xlsm") continue;
      if (name.starts_with("biff4") || name.starts_with("corrupted") ||
          (std::string(folder) == "msoffcrypto" && name.find("password") != std::string::npos && !name.starts_with("decrypted")))
        continue;
      files.push_back(std::string(folder) + "/" + name);
    }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SaveReport, ASaveInTheOtherFormatReportsExactlyWhatTheSavedFileLacks) {
  TTempFolder folder;
  const std::vector<std::string> files = RealWorkbooks();
  ASSERT_GT(files.size(), 100u);
  std::ofstream list(folder.File("pairs.txt"));
  std::map<size_t, std::map<std::string, std::map<std::string, int32_t>>> reported;
  for (size_t n = 0; n < files.size(); ++n) {
    SCOPED_TRACE(files[n]);
    const bool binary = files[n].ends_with(".xls");
    const std::string saved = folder.File(std::to_string(n) + (binary ? ".xlsx" : ".xls"));
    TXlsFile book(true);
    book.Open(FromUtf8(RealFixture(files[n])));
    book.Save(FromUtf8(saved));
    for (const auto& loss : book.LastSaveLosses()) {
      const std::string kind = KindOf(loss->ErrorKind());
      if (kind.empty()) continue;
      const auto [sheet, count] = SheetAndCount(*loss);
      reported[n][sheet][kind] += count;
    }
    list << RealFixture(files[n]) << '\t' << saved << '\n';
  }
  list.close();
  // The script's lines for the worksheets it lists, with the counts the reports give.
  const std::string counted = RunPython(folder.File("pairs.txt"), kCounts);
  std::string expected;
  std::istringstream lines(counted);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = line.substr(0, line.find(' ') + 1);
    const std::string marker = prefix + "worksheet ";
    if (!line.starts_with(marker)) continue;
    expected += line + "\n";
    const std::string sheet = line.substr(marker.size());
    for (const auto& [kind, count] : reported[std::stoul(prefix)][sheet])
      if (count != 0) expected += prefix + sheet + " " + kind + " " + std::to_string(count) + "\n";
  }
  EXPECT_NE(counted.find("worksheet"), std::string::npos) << counted;
  EXPECT_EQ(counted, expected);
}

// Where an entry of a save's report says the loss was, by its kind's fields: its sheet, and its
// cell, range or object (a conditional-format rule's range); a sheet's own report names the sheet.
struct TLossPlace {
  std::string Sheet, Object;
  bool NamesObject = true;  // whether the kind names a cell, range or object
};

TLossPlace PlaceOf(const TVexiloErrorInfo& info) {
  if (const auto* p = dynamic_cast<const TObjectsLeftOut*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Object)};
  if (const auto* p = dynamic_cast<const TChartsLeftOut*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Object)};
  if (const auto* p = dynamic_cast<const TFormulasSavedAsValues*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->FirstCell)};
  if (const auto* p = dynamic_cast<const TXlsValidationLeftOut*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Where)};
  if (const auto* p = dynamic_cast<const TXlsFormulaTokensReplaced*>(&info))
    return {ToUtf8(p->SheetName), ToUtf8(p->Range.empty() ? p->Where : p->Range)};
  if (const auto* p = dynamic_cast<const TStringCutOnSave*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Cell)};
  if (const auto* p = dynamic_cast<const TFilterCriteriaLeftOut*>(&info))
    return {ToUtf8(p->SheetName), p->Column >= 0 ? ToUtf8(ColumnLetters(p->Column + 1)) : ""};
  if (const auto* p = dynamic_cast<const TPivotTableLeftOut*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Name)};
  if (const auto* p = dynamic_cast<const TTableLeftOut*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Range)};
  if (const auto* p = dynamic_cast<const TExternalValuesLeftOut*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->FileName)};
  if (const auto* p = dynamic_cast<const TConditionalFormatsOfSheet*>(&info)) return {ToUtf8(p->SheetName), ToUtf8(p->Range)};
  if (const auto* p = dynamic_cast<const TSheetRenamedOnSave*>(&info)) return {ToUtf8(p->SheetName), "", false};
  if (const auto* p = dynamic_cast<const TSheetLeftOut*>(&info)) return {ToUtf8(p->SheetName), "", false};
  if (const auto* p = dynamic_cast<const TSheetShownOnSave*>(&info)) return {ToUtf8(p->SheetName), "", false};
  return {"", "", false};
}

// Every entry of a save of a real workbook, in either format, names its sheet and, for the kinds
// that have one, its cell, range or object: a chart left out names its chart object, and only a
// chart sheet's own chart names the sheet alone (a sheet that is no worksheet). The package's thumbnail belongs to no sheet: it is
// named by its part.
TEST(SaveReport, EveryEntryOfASaveOfTheRealFilesNamesItsPlace) {
  TTempFolder folder;
  std::vector<std::string> files = RealWorkbooks();
  files.insert(files.end(), {"readxl/deaths.xls", "readxl/deaths.xlsx"});  // the latter with its thumbnail
  int32_t entries = 0;
  std::set<int32_t> kinds;
  std::ofstream saves(folder.File("saves.txt"));
  std::string expectedSheets;
  for (size_t n = 0; n < files.size(); ++n)
    for (const char* extension : {".xls", ".xlsx"}) {
      const std::string& file = files[n];
      SCOPED_TRACE(file + " as " + extension);
      TXlsFile book(true);
      book.Open(FromUtf8(RealFixture(file)));
      const std::string saved = folder.File(std::to_string(n) + extension);
      book.Save(FromUtf8(saved));
      saves << saved << '\n';
      for (int32_t i = 1; i <= book.GetSheetCount(); ++i)
        if (int32_t(book.GetSheetTypeOfSheet(i)) == 0) {
          expectedSheets += ToUtf8(book.GetSheetName(i)) + "\n";
          break;
        }
      std::map<std::string, int32_t> sheetTypes;
      for (int32_t i = 1; i <= book.GetSheetCount(); ++i)
        sheetTypes[ToUtf8(book.GetSheetName(i))] = int32_t(book.GetSheetTypeOfSheet(i));
      for (const auto& loss : book.LastSaveLosses()) {
        ++entries;
        kinds.insert(int32_t(loss->ErrorKind()));
        const TLossPlace place = PlaceOf(*loss);
        const std::string text = ToUtf8(loss->ErrorMessage());
        if (place.Sheet.empty()) {
          EXPECT_EQ(loss->ErrorKind(), VexiloError::PicturesLeftOut) << text;
          EXPECT_TRUE(place.Object.starts_with("/docProps/thumbnail")) << text;
          continue;
        }
        ASSERT_TRUE(sheetTypes.contains(place.Sheet)) << place.Sheet << ": " << text;
        // A package's chart sheet may be kept as its part: it is no worksheet either way.
        const bool chartSheet = sheetTypes[place.Sheet] != 0;
        if (place.NamesObject && !(loss->ErrorKind() == VexiloError::ChartsLeftOut && chartSheet)) {
          EXPECT_NE(place.Object, "") << place.Sheet << ": " << text;
        }
      }
    }
  saves.close();
  // Every saved file opens in another reader, which finds the first worksheet the engine saved. xlrd
  // stops at a defined name whose formula it cannot read (xlrd/invalid_formula.xls, as the original):
  // then the first worksheet's BOUNDSHEET record is read from the stream olefile gives.
  EXPECT_EQ(RunPython(folder.File("saves.txt"), R"py(import openpyxl, olefile, struct
def first_worksheet(path):
    data = olefile.OleFileIO(path).openstream('Workbook').read()
    p = 0
    while p + 4 <= len(data):
        kind, size = struct.unpack_from('<HH', data, p)
        body = data[p + 4:p + 4 + size]
        if kind == 0x85 and body[5] == 0:
            count, wide = body[6], body[7] & 1
            return body[8:8 + count * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1')
        p += 4 + size
for path in open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]:
    if path.endswith('.xlsx'):
        print(openpyxl.load_workbook(path, read_only=True).worksheets[0].title)
    else:
        try:
            print(xlrd.open_workbook(path, on_demand=True).sheet_names()[0])
        except AttributeError:
            print(first_worksheet(path))
)py"),
            expectedSheets);
  // The files show charts, pictures, formulas as values and pivot tables left out. Their tables a .xls
  // holds whole, the formats their columns give new rows among them: the place an entry of a table
  // names is XlsTableRecordsSave's to show (a package's alignment of new rows).
  EXPECT_GE(entries, 50);
  EXPECT_FALSE(kinds.contains(int32_t(VexiloError::TableLeftOut)));
  EXPECT_TRUE(kinds.contains(int32_t(VexiloError::ChartsLeftOut)));
  EXPECT_TRUE(kinds.contains(int32_t(VexiloError::FormulasSavedAsValues)));
  EXPECT_TRUE(kinds.contains(int32_t(VexiloError::PivotTableLeftOut)));
  EXPECT_TRUE(kinds.contains(int32_t(VexiloError::PicturesLeftOut)));
}

// A text longer than a cell holds (40,000 characters, as a .xls read leaves it) shown in two cells
// of one sheet and in none: each save cuts it and reports each cell that shows it, with its sheet,
// then the text no cell shows once, naming neither. The saved files hold the cut texts where the
// cells were (xlrd and openpyxl).
TEST(SaveReport, ATextCutOnSaveIsReportedByEachCellThatShowsIt) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(2, 0);
  book.SetActiveSheet(2);
  book.SetActiveSheetName(u"Data");
  TWorkbook& workbook = book.Workbook();
  TSSTEntry* shown = workbook.Globals().SST.AddExcelString(TExcelString::Create(2, std::u16string(40000, u'x')));
  workbook.Globals().SST.AddExcelString(TExcelString::Create(2, std::u16string(35000, u'y')));
  TCellList& cells = workbook.Sheets[1]->Cells;
  cells.BeginLoading();
  cells.LoadCell(1, TCell::MakeString(1, 0, shown));
  shown->AddRef();
  cells.LoadCell(4, TCell::MakeString(3, 0, shown));
  cells.EndLoading();
  const auto describe = [](const TVexiloErrorInfo& info) {
    const auto* cut = dynamic_cast<const TStringCutOnSave*>(&info);
    return cut ? ToUtf8(cut->SheetName) + " " + ToUtf8(cut->Cell) + " " + std::to_string(cut->Length) : "?";
  };
  const std::vector<std::string> expected = {"Data B2 40000", "Data D5 40000", "  35000"};
  const std::string xls = folder.File("cut.xls"), xlsx = folder.File("cut.xlsx");
  for (const std::string& path : {xls, xlsx}) {
    SCOPED_TRACE(path);
    book.Save(FromUtf8(path));
    std::vector<std::string> reported;
    for (const auto& loss : book.LastSaveLosses()) reported.push_back(describe(*loss));
    EXPECT_EQ(reported, expected);
    EXPECT_TRUE(ToUtf8(book.LastSaveLosses().front()->ErrorMessage()).starts_with("Data!B2: "));
  }
  EXPECT_EQ(RunPython(xls, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Data')\n"
                           "print(len(s.cell_value(1, 1)), len(s.cell_value(4, 3)))"),
            "32767 32767\n");
  EXPECT_EQ(testing::RunOpenpyxl({xlsx}, "s = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                                         "print(len(s['B2'].value), len(s['D5'].value))"),
            "32767 32767\n");
}

// A package openpyxl writes with a table "Sales" over A1:B4 (Item, Amount 20, 30, 40), a conditional
// format on D1:D3 and a validation on E1:E3 whose formulas name a column of the table (the column
// given), and comments on B2 and on IU2, whose box Excel places in the four columns after IU: the
// VML anchor Excel writes is put in, as openpyxl writes none.
const char* const kTablesAndComments = R"py(import sys, openpyxl, zipfile, shutil
from openpyxl.comments import Comment
from openpyxl.worksheet.table import Table
from openpyxl.formatting.rule import FormulaRule
from openpyxl.worksheet.datavalidation import DataValidation
path, column = sys.argv[1].split('+')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'A'
ws['A1'], ws['B1'] = 'Item', 'Amount'
for r in range(2, 5): ws.cell(r, 1, 'i%d' % r); ws.cell(r, 2, r * 10)
ws.add_table(Table(displayName='Sales', ref='A1:B4'))
ws.conditional_formatting.add('D1:D3', FormulaRule(formula=['D1>SUM(Sales[%s])' % column]))
dv = DataValidation(type='whole', operator='lessThan', formula1='MAX(Sales[%s])' % column)
dv.add('E1:E3'); ws.add_data_validation(dv)
ws['B2'].comment = Comment('sees', 'me')
ws['IU2'] = 'x'; ws['IU2'].comment = Comment('kast', 'me')
wb.save(path + '.tmp')
with zipfile.ZipFile(path + '.tmp') as src, zipfile.ZipFile(path, 'w') as out:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename.endswith('.vml'):
            text = data.decode()
            for cell, anchor in (('<ns2:Column>1<', '2, 15, 0, 10, 4, 15, 4, 4'), ('<ns2:Column>254<', '255, 15, 0, 10, 259, 15, 4, 4')):
                at = text.index(cell)
                at = text.rindex('<ns2:MoveWithCells/>', 0, at)
                text = text[:at] + '<ns2:Anchor>' + anchor + '</ns2:Anchor>' + text[at:]
            data = text.encode()
        out.writestr(item, data)
)py";

// Of a saved .xls: the tokens of the first validation's first formula and of the first conditional
// format's first formula as hex, the columns the comment boxes end in, and the comments xlrd reads.
const std::string kRuleTokensAndBoxes = testing::kXlsRecordsImport + R"py(
recs = xls.records(sys.argv[1])
def string_end(body, p):
    n, flags = struct.unpack_from('<HB', body, p)
    return p + 3 + n * (2 if flags & 1 else 1)
for r in recs:
    if r.id == 0x1BE:
        p = 4
        for _ in range(4): p = string_end(r.body, p)
        cce = struct.unpack_from('<H', r.body, p)[0]
        print('validation', r.body[p + 4:p + 4 + cce].hex())
        break
for r in recs:
    if r.id == 0x1B1:
        cce1, cce2 = struct.unpack_from('<HH', r.body, 2)
        print('format', r.body[len(r.body) - cce1 - cce2:len(r.body) - cce2].hex())
        break
ends = sorted(struct.unpack_from('<H', body, 10)[0] for level, parts in xls.shapes(xls.drawing(recs, 1))
              for pre, rid, body in parts if rid == 0xF010)
print('boxes end in columns', ends)
book = xlrd.open_workbook(sys.argv[1])
print('comments', sorted((r, c, n.text) for (r, c), n in book.sheet_by_index(0).cell_note_map.items()))
)py";

// Each report of the workbook's last save, as "kind sheet object" (for replaced tokens the sheet, the
// formula's place, the rule's range and the message; for a table its sheet, name and cells).
std::vector<std::string> Losses(const TXlsFile& book) {
  std::vector<std::string> out;
  for (const auto& loss : book.LastSaveLosses()) {
    std::string text = std::to_string(int32_t(loss->ErrorKind()));
    if (const auto* objects = dynamic_cast<const TObjectsLeftOut*>(loss.get()))
      text += " " + ToUtf8(objects->SheetName) + " " + ToUtf8(objects->Object);
    else if (const auto* tokens = dynamic_cast<const TXlsFormulaTokensReplaced*>(loss.get()))
      text += " " + ToUtf8(tokens->SheetName) + " " + ToUtf8(tokens->Where) + " " + ToUtf8(tokens->Range) + " " +
              ToUtf8(tokens->ErrorMessage());
    else if (const auto* table = dynamic_cast<const TTableLeftOut*>(loss.get()))
      text += " " + ToUtf8(table->SheetName) + " " + ToUtf8(table->Table) + " " + ToUtf8(table->Range);
    out.push_back(text);
  }
  return out;
}

// A table reference in a conditional format or a validation of a package becomes, in a .xls, the
// range it denotes, as in cells; one that names no column of the table the error it gives, #REF!.
// The table is written as a table of the .xls, unreported. A comment box reaching past column IV is written cut to the grid and
// reported; the box inside the grid is not.
TEST(SaveReport, RuleTableReferencesBecomeRangesAndCutBoxesAreReported) {
  TTempFolder folder;
  const std::string boxes = "boxes end in columns [4, 255]\ncomments [(1, 1, 'sees'), (1, 254, 'kast')]\n";
  struct TCase {
    const char* Column;
    const char* Tokens;  // of the validation, then of the conditional format
    std::vector<std::string> Losses;
  } cases[] = {
      // MAX($B$2:$B$4): an area token (0x2D, rows 1..3 and column 1, absolute) and MAX (0x42, one
      // argument, function 7); D1>SUM($B$2:$B$4): D1 relative to the rule's cell (0x4C), the area,
      // SUM (function 4) and ">" (0x0D).
      {"Amount", "validation 2d010003000100010042010700\nformat 4c000000c02d0100030001000100420104000d\n",
       {"284 A shape 1026"}},
      // The column is no column of the table: #REF! (0x2A, its 4 bytes) stands for the area.
      {"Nope", "validation 2a000000c042010700\nformat 4c000000c02a000000c0420104000d\n",
       {"284 A shape 1026"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    const std::string package = folder.File(std::string(c.Column) + ".xlsx");
    ASSERT_EQ(RunPython(package + "+" + c.Column, kTablesAndComments), "");
    TXlsFile book(true);
    book.Open(FromUtf8(package));
    const std::string saved = folder.File(std::string(c.Column) + ".xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, kRuleTokensAndBoxes), c.Tokens + boxes);
    EXPECT_EQ(Losses(book), c.Losses);
  }
}

// A picture in a cell as Excel writes it (xlsxwriter's embed_image01.xlsx: A1 holds #VALUE! with
// vm="1", the picture in the rich value parts the cell metadata names): a package save keeps the
// cell's vm beside the kept parts, so the picture stays in its cell, and a cell given a new value
// loses it; a .xls has no place for it: the save reports the cell, which keeps #VALUE!.
TEST(SaveReport, APictureInACellStaysInAPackageAndIsReportedInABinaryFile) {
  TTempFolder folder;
  const std::string cellAndParts =
      "import sys, re, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "print(re.findall(r'<c r=\"A1\"[^>]*>', z.read('xl/worksheets/sheet1.xml').decode()),\n"
      "      sorted(n for n in z.namelist() if 'metadata' in n or 'rdrichvalue.xml' in n))\n";
  const std::string parts = "['xl/metadata.xml', 'xl/richData/rdrichvalue.xml']\n";
  TXlsFile book(true);
  book.Open(FromUtf8(RealFixture("xlsxwriter/embed_image01.xlsx")));
  const std::string kept = folder.File("kept.xlsx"), binary = folder.File("cell.xls");
  book.Save(FromUtf8(kept));
  EXPECT_EQ(Losses(book), std::vector<std::string>{});
  EXPECT_EQ(RunPython(kept, cellAndParts), "['<c r=\"A1\" vm=\"1\" t=\"e\">'] " + parts);
  book.Save(FromUtf8(binary));
  EXPECT_EQ(Losses(book), std::vector<std::string>{"280 Sheet1 A1"});
  EXPECT_EQ(RunPython(binary, "c = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell(0, 0)\n"
                              "print(c.ctype, xlrd.error_text_from_code[c.value])"),
            "5 #VALUE!\n");
  book.SetCellValue(1, 1, TCellValue::CreateNumber(7), -1);
  const std::string replaced = folder.File("replaced.xlsx");
  book.Save(FromUtf8(replaced));
  EXPECT_EQ(RunPython(replaced, cellAndParts), "['<c r=\"A1\">'] " + parts);
}

// The anchors of a sheet's drawing in a saved .xls, one line each: the first column and its offset,
// the first row and its offset, the same of the second corner.
const std::string kAnchors = testing::kXlsRecordsImport + R"py(
recs = xls.records(sys.argv[1])
for level, parts in xls.shapes(xls.drawing(recs, 1)):
    for pre, rid, body in parts:
        if rid == 0xF010:
            print('%d+%d %d+%d %d+%d %d+%d' % struct.unpack_from('<8H', body, 2))
)py";

// Offsets of an anchor past the end of their cell, as Excel has written them in a .xls (comment
// boxes with dx 1473, a dy past 255): a .xls save writes offsets the format holds, the corner at its
// cell's end (the start of the next column for dx), and reports each object it so moved; a box
// inside its cells saves as it was, unreported.
TEST(SaveReport, AnchorOffsetsPastTheirCellAreSavedAtItsEndAndReported) {
  TTempFolder folder;
  TXlsFile made(true);
  made.NewFile(1, 8);
  made.SetCellComment(2, 2, TRichString(u"one"), u"Mari", nullptr);
  made.SetCellComment(6, 3, TRichString(u"two"), u"Jaan", nullptr);
  const std::string plain = folder.File("plain.xls");
  made.Save(FromUtf8(plain));
  EXPECT_EQ(Losses(made), std::vector<std::string>{});
  const std::string before = RunPython(plain, kAnchors);
  // The anchors as the engine wrote them, as numbers: col dx row dy col dx row dy.
  std::vector<std::array<int, 8>> anchors;
  std::istringstream lines(before);
  for (std::string line; std::getline(lines, line);) {
    std::array<int, 8> a{};
    ASSERT_EQ(std::sscanf(line.c_str(), "%d+%d %d+%d %d+%d %d+%d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7]), 8);
    anchors.push_back(a);
  }
  ASSERT_EQ(anchors.size(), 2u) << before;
  // The first box's left offset becomes 1473, the second box's bottom offset 300.
  testing::TXlsRecordFixture fixture(plain);
  int box = 0;
  for (auto& [id, body] : fixture.Sections.at(1)) {
    if (id != 0x00EC) continue;
    for (size_t at = 0; at + 8 <= body.size();) {
      if (GetUInt16At(body, at + 2) == 0xF010) {
        if (box == 0) PutUInt16At(body, at + 8 + 4, 1473);
        if (box == 1) PutUInt16At(body, at + 8 + 16, 300);
        ++box;
      }
      at += (GetUInt16At(body, at) & 0xF) == 0xF ? 8 : 8 + GetUInt32At(body, at + 4);
    }
  }
  ASSERT_EQ(box, 2);
  const std::string excel = folder.File("excel.xls"), saved = folder.File("saved.xls");
  fixture.Write(excel);
  TXlsFile book(true);
  book.Open(FromUtf8(excel));
  book.Save(FromUtf8(saved));
  const auto line = [](const std::array<int, 8>& a) {
    std::string text;
    for (size_t i = 0; i < a.size(); i += 2)
      text += (i ? " " : "") + std::to_string(a[i]) + "+" + std::to_string(a[i + 1]);
    return text + "\n";
  };
  std::array<int, 8> first = anchors[0], second = anchors[1];
  first[0] += 1, first[1] = 0;
  second[7] = 255;
  EXPECT_EQ(RunPython(saved, kAnchors), line(first) + line(second));
  const std::vector<std::string> losses = Losses(book);
  ASSERT_EQ(losses.size(), 2u);
  for (const std::string& loss : losses) EXPECT_TRUE(loss.starts_with("284 Sheet1 shape ")) << loss;
  EXPECT_NE(losses[0], losses[1]);
  // The comments stay where xlrd reads them.
  EXPECT_EQ(RunPython(saved, "print(sorted((r, c, n.text) for (r, c), n in xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_note_map.items()))"),
            "[(1, 1, 'one'), (5, 2, 'two')]\n");
}

// Each record a writer reports goes to the trace handler as it is reported and stays in the report
// of the save under way, the innermost one; outside a save only the handler sees it.
TEST(SaveReport, ReportsReachTheHandlerAndTheSaveUnderWay) {
  std::vector<std::string> seen;
  const auto report = [](const char* sheet) {
    ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::ShapesLeftOut, u"left out", FromUtf8(sheet), 1));
  };
  const std::vector<std::string> handled = testing::ReportsDuring(
      [&] {
        report("outside");
        TSaveReport outer;
        report("outer");
        {
          TSaveReport inner;
          report("inner");
          for (const auto& loss : inner.Losses()) seen.push_back("inner " + ToUtf8(dynamic_cast<const TObjectsLeftOut&>(*loss).SheetName));
        }
        report("outer again");
        for (const auto& loss : outer.TakeLosses()) seen.push_back("outer " + ToUtf8(dynamic_cast<const TObjectsLeftOut&>(*loss).SheetName));
      },
      [](const TVexiloErrorInfo& info) { return ToUtf8(dynamic_cast<const TObjectsLeftOut&>(info).SheetName); });
  EXPECT_EQ(handled, (std::vector<std::string>{"outside", "outer", "inner", "outer again"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"inner inner", "outer outer", "outer outer again"}));
  // Without tracing the save's report still holds what was left out.
  TSaveReport quiet;
  report("quiet");
  EXPECT_EQ(quiet.Losses().size(), 1u);
}

// A sheet name no file format holds (55 characters, none), read from a package that has it, is
// saved under a valid one: the report of it reaches the handler and the save's report alike, naming
// the sheet's own name (also read as the value-mended entry it is) and the one saved, which the saved file holds (read by xlrd and openpyxl).
TEST(SaveReport, ASheetNameTheSaveChangesIsInTheSavesReport) {
  TTempFolder folder;
  const std::string longName = "Quarterly figures of the northern region, second half 1";
  ASSERT_EQ(longName.size(), 55u);
  struct TCase {
    std::string Name, Saved;
  } cases[] = {{longName, longName.substr(0, 31)}, {"", "Sheet1"}};
  // Read as the mended value it also is, the entry names the sheet the same.
  const auto describe = [](const TVexiloErrorInfo& info) {
    const auto* renamed = dynamic_cast<const TSheetRenamedOnSave*>(&info);
    const auto* mended = dynamic_cast<const TFileValueMended*>(&info);
    return std::to_string(int32_t(info.ErrorKind())) +
           (renamed ? " '" + ToUtf8(renamed->SheetName) + "' '" + ToUtf8(renamed->SavedName) + "'" : "") +
           (mended ? " '" + ToUtf8(mended->SheetName) + "'" : "");
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    std::map<std::string, std::string> entries = SheetPackage("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>", "");
    std::string& workbook = entries["xl/workbook.xml"];
    workbook.replace(workbook.find("name=\"A\""), 8, "name=\"" + c.Name + "\"");
    const std::unique_ptr<TXlsFile> opened = Testing::OpenedXlsFile(ZipOf(entries));
    TXlsFile& book = *opened;
    const std::string expected = "266 '" + c.Name + "' '" + c.Saved + "' '" + c.Name + "'";
    for (const char* extension : {".xls", ".xlsx"}) {
      const std::string saved = folder.File("saved" + std::to_string(i) + extension);
      EXPECT_EQ(testing::ReportsDuring([&] { book.Save(FromUtf8(saved)); }, describe), std::vector<std::string>{expected});
      std::vector<std::string> kept;
      for (const auto& loss : book.LastSaveLosses()) kept.push_back(describe(*loss));
      EXPECT_EQ(kept, std::vector<std::string>{expected});
    }
    EXPECT_EQ(ToUtf8(book.GetSheetName(1)), c.Name);
    EXPECT_EQ(RunPython(folder.File("saved" + std::to_string(i) + ".xls"),
                        "print(xlrd.open_workbook(sys.argv[1]).sheet_names())"),
              "['" + c.Saved + "']\n");
    EXPECT_EQ(testing::RunOpenpyxl({folder.File("saved" + std::to_string(i) + ".xlsx")},
                                   "print(openpyxl.load_workbook(sys.argv[1]).sheetnames)"),
              "['" + c.Saved + "']\n");
  }
}

// Defined names as real packages have them: two "_ILF1" naming a table the workbook lacks, one local
// to the sheet and one of the workbook, and two defined as a reference to cells that were deleted
// ("#REF!$A$1:$B$2", a sheet gone), likewise. A reference to a table that is not there is the #REF!
// Excel gives it, which a .xls holds as it is; a deleted reference in that form a .xls cannot hold:
// each entry of the save's report names its name, the sheet of a local one, and what the formula
// is. xlrd reads the four names back, the table's as the error #REF! (23).
TEST(SaveReport, AnEntryOfADefinedNameNamesItsSheetAndWhatItHolds) {
  TTempFolder folder;
  std::map<std::string, std::string> entries = SheetPackage("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>", "");
  std::string& workbook = entries["xl/workbook.xml"];
  workbook.replace(workbook.find("</sheets>"), 9,
                   "</sheets><definedNames><definedName name=\"_ILF1\" localSheetId=\"0\">Missing[#All]</definedName>"
                   "<definedName name=\"_ILF1\">Missing[#All]</definedName>"
                   "<definedName name=\"Gone\" localSheetId=\"0\">#REF!$A$1</definedName>"
                   "<definedName name=\"Gone\">#REF!$A$1:$B$2</definedName></definedNames>");
  const std::unique_ptr<TXlsFile> opened = Testing::OpenedXlsFile(ZipOf(entries));
  const std::string saved = folder.File("names.xls");
  opened->Save(FromUtf8(saved));
  std::vector<std::string> reported;
  for (const auto& loss : opened->LastSaveLosses()) {
    const auto* tokens = dynamic_cast<const TXlsFormulaTokensReplaced*>(loss.get());
    reported.push_back(tokens ? ToUtf8(tokens->Where) + " '" + ToUtf8(tokens->SheetName) + "' " + ToUtf8(tokens->ErrorMessage())
                              : ToUtf8(loss->ErrorMessage()));
  }
  const auto deleted = [](const std::string& formula) {
    return "The formula \"" + formula +
           "\" refers to cells that were deleted, in a form a .xls file cannot hold: #N/A stands in its place.";
  };
  EXPECT_EQ(reported, (std::vector<std::string>{
                          "Gone 'A' " + deleted("#REF!$A$1"),
                          "Gone '' " + deleted("#REF!$A$1:$B$2"),
                      }));
  EXPECT_EQ(RunPython(saved, "b = xlrd.open_workbook(sys.argv[1])\n"
                             "print(sorted((n.name, n.scope) for n in b.name_obj_list))\n"
                             "print([(n.result.kind, n.result.value) for n in b.name_obj_list if n.name == '_ILF1'])"),
            "[('Gone', -1), ('Gone', 0), ('_ILF1', -1), ('_ILF1', 0)]\n[(4, 23), (4, 23)]\n");
}


// A formula a .xls cannot hold is reported with what it holds: a package cell's FLOOR of three
// arguments (which a real package holds: its writer allowed them), which the parser refuses, kept as
// its text; and a conditional format calling a function newer than the binary format (XOR), which
// the binary format names through an external name, a token no conditional format there may hold.
// The .xls writes #N/A in their place and keeps the cell's stored result (xlrd).
TEST(SaveReport, AFormulaASaveCannotWriteIsReportedWithWhatItHolds) {
  TTempFolder folder;
  std::map<std::string, std::string> entries = SheetPackage(
      "<sheetData><row r=\"1\"><c r=\"A1\"><f>FLOOR(1.2,1,2)</f><v>1</v></c><c r=\"B1\"><f>SUM(1,2)</f><v>3</v></c>"
      "</row></sheetData><conditionalFormatting sqref=\"C1:C3\"><cfRule type=\"expression\" priority=\"1\">"
      "<formula>_xlfn.XOR(A1&gt;0,B1&gt;0)</formula></cfRule></conditionalFormatting>",
      "");
  const std::unique_ptr<TXlsFile> opened = Testing::OpenedXlsFile(ZipOf(entries));
  const std::string saved = folder.File("formulas.xls");
  opened->Save(FromUtf8(saved));
  const std::vector<std::string> losses = Losses(*opened);
  EXPECT_EQ(losses, (std::vector<std::string>{
                        "260 A A1  The formula \"FLOOR(1.2,1,2)\" calls FLOOR with 3 arguments, where FLOOR takes 2, "
                        "which a .xls file cannot hold: #N/A stands in its place.",
                        "260 A conditional format C1:C3 The formula holds a function newer than the file format or of an "
                        "add-in, or a name of another workbook, which a conditional format in a .xls file cannot hold: #N/A "
                        "stands in its place.",
                    }));
  EXPECT_EQ(RunPython(saved, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\nprint(s.cell_value(0, 0), s.cell_value(0, 1))"),
            "1.0 3.0\n");
}

// A package's XML maps (the xmlMaps part, with two maps) and the cells one binds one by one (a sheet's
// tableSingleCells part), as Excel writes them, added to xlsxwriter's simple01.xlsx (saved by Excel):
// a .xls has no form for either, so its save leaves them out and reports each map and the sheet's
// part, one entry each; the cells keep their values (xlrd). A package save keeps both parts.
TEST(SaveReport, XmlMapsLeftOutOfABinarySaveAreReportedOneEntryEach) {
  TTempFolder folder;
  const std::string package = folder.File("maps.xlsx");
  ASSERT_EQ(RunPython(RealFixture("xlsxwriter/simple01.xlsx") + " " + package, R"py(import zipfile
src, out = sys.argv[1], sys.argv[2]
MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
maps = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<MapInfo xmlns="' + MAIN + '" SelectionNamespaces="">'
        '<Schema ID="Schema1"><xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns="">'
        '<xsd:element name="root"><xsd:complexType><xsd:sequence><xsd:element name="name" type="xsd:string"/>'
        '</xsd:sequence></xsd:complexType></xsd:element></xsd:schema></Schema>'
        '<Map ID="1" Name="root_Map" RootElement="root" SchemaID="Schema1" ShowImportExportValidationErrors="false" '
        'AutoFit="true" Append="false" PreserveSortAFLayout="true" PreserveFormat="true"/>'
        '<Map ID="2" Name="root_Map1" RootElement="root" SchemaID="Schema1" ShowImportExportValidationErrors="false" '
        'AutoFit="true" Append="false" PreserveSortAFLayout="true" PreserveFormat="true"/></MapInfo>')
cells = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<singleXmlCells xmlns="' + MAIN + '">'
         '<singleXmlCell id="1" r="A1" connectionId="0"><xmlCellPr id="1" uniqueName="name">'
         '<xmlPr mapId="1" xpath="/root/name" xmlDataType="string"/></xmlCellPr></singleXmlCell></singleXmlCells>')
zin = zipfile.ZipFile(src)
zout = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)
for item in zin.infolist():
    data = zin.read(item.filename)
    if item.filename == '[Content_Types].xml':
        data = data.replace(b'</Types>', b'<Override PartName="/xl/xmlMaps.xml" ContentType="application/xml"/>'
            b'<Override PartName="/xl/tables/tableSingleCells1.xml" '
            b'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.tableSingleCells+xml"/></Types>')
    elif item.filename == 'xl/_rels/workbook.xml.rels':
        data = data.replace(b'</Relationships>', ('<Relationship Id="rId90" Type="' + REL + 'xmlMaps" '
                            'Target="xmlMaps.xml"/></Relationships>').encode())
    zout.writestr(item, data)
zout.writestr('xl/xmlMaps.xml', maps)
zout.writestr('xl/tables/tableSingleCells1.xml', cells)
zout.writestr('xl/worksheets/_rels/sheet1.xml.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
              '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId1" Type="' + REL + 'tableSingleCells" Target="../tables/tableSingleCells1.xml"/>'
              '</Relationships>')
zout.close()
assert 'xl/worksheets/_rels/sheet1.xml.rels' not in zin.namelist()
)py"),
            "");
  TXlsFile book(true);
  book.Open(FromUtf8(package));
  const std::string binary = folder.File("maps.xls"), kept = folder.File("kept.xlsx");
  book.Save(FromUtf8(binary));
  EXPECT_EQ(Losses(book), (std::vector<std::string>{"289  root_Map", "289  root_Map1", "289 Sheet1 /xl/tables/tableSingleCells1.xml"}));
  for (const auto& loss : book.LastSaveLosses()) EXPECT_TRUE(ToUtf8(loss->ErrorMessage()).find("XML map") != std::string::npos);
  // simple01.xlsx's A1 holds the shared string "Hello", A2 the number 123.
  EXPECT_EQ(RunPython(binary, "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\nprint(s.cell_value(0, 0), s.cell_value(1, 0))"),
            "Hello 123.0\n");
  book.Save(FromUtf8(kept));
  EXPECT_EQ(Losses(book), std::vector<std::string>{});
  EXPECT_EQ(RunPython(kept, "import zipfile\nprint(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'ml' in n and ('Map' in n or 'Single' in n)))"),
            "['xl/tables/tableSingleCells1.xml', 'xl/xmlMaps.xml']\n");
}

}  // namespace
}  // namespace Vexilo
