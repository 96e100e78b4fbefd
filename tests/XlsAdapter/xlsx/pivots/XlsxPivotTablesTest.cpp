// Pivot caches and pivot tables of a package: their source ranges and locations follow inserted,
// deleted and moved cells (read back by openpyxl), caches are written to be refreshed without
// their records, what the engine does not parse comes back as it was read, and a save drops the
// tables without a cache and the caches without a table. A cache whose source is a table follows
// the table's rename, a package's cache definition and a .xls's DCONNAME record alike.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Core/errors/XlsErrors.h"
#include "Core/base/VexiloException.h"
#include "support/XlsRecordsScript.h"

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

std::string PivotBook() { return std::string(VEXILO_FIXTURES_DIR) + "/xlsx/pivot.xlsx"; }

// Per pivot table over cells: its sheet, its location and its cache's source range and sheet, as
// openpyxl reads them (a table over a source without cells is left out).
std::string OpenpyxlPivots(const std::string& path) {
  return RunPython(path, R"(import openpyxl
for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:
    for p in ws._pivots:
        s = p.cache.cacheSource.worksheetSource
        if s: print(ws.title, p.location.ref, s.ref, s.sheet, p.cacheId))");
}

TEST(XlsxPivotTables, SourcesAndLocationsFollowTheCells) {
  TTempFolder folder;
  EXPECT_EQ(OpenpyxlPivots(PivotBook()), "Pivot A3:B6 A1:C10 data 5\n");
  const TXlsCellRange rows = TXlsCellRange::Create(5, 1, 6, 16384);
  const struct {
    const char* Case;
    int32_t Sheet;
    std::function<void(TXlsFile&)> Change;
    std::string Pivots;
  } cases[] = {
      {"two rows above row 5 of the source's sheet (named in another case)", 1,
       [&](TXlsFile& f) { f.InsertAndCopyRange(rows, 5, 1, 1, TVxlInsertMode::WholeRowsDown, TRangeCopyMode::CopyNone); },
       "Pivot A3:B6 A1:C12 data 5\n"},
      {"rows below the source", 1,
       [](TXlsFile& f) {
         f.InsertAndCopyRange(TXlsCellRange::Create(20, 1, 20, 16384), 20, 1, 1, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       },
       "Pivot A3:B6 A1:C10 data 5\n"},
      {"rows 2-3 of the source deleted", 1,
       [](TXlsFile& f) { f.DeleteRange(TXlsCellRange::Create(2, 1, 3, 16384), TVxlInsertMode::WholeRowsDown); },
       "Pivot A3:B6 A1:C8 data 5\n"},
      {"a column inserted inside the source", 1,
       [](TXlsFile& f) {
         f.InsertAndCopyRange(TXlsCellRange::Create(1, 2, 1048576, 2), 1, 2, 1, TVxlInsertMode::WholeColsRight,
                              TRangeCopyMode::CopyNone);
       },
       "Pivot A3:B6 A1:D10 data 5\n"},
      {"the source moved", 1,
       [](TXlsFile& f) { f.MoveRange(TXlsCellRange::Create(1, 1, 10, 3), 3, 5, TVxlInsertMode::NoneDown); },
       "Pivot A3:B6 E3:G12 data 5\n"},
      {"two rows above the table", 2,
       [](TXlsFile& f) {
         f.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 16384), 1, 1, 2, TVxlInsertMode::WholeRowsDown,
                              TRangeCopyMode::CopyNone);
       },
       "Pivot A5:B8 A1:C10 data 5\n"},
      {"a row above the table deleted", 2,
       [](TXlsFile& f) { f.DeleteRange(TXlsCellRange::Create(1, 1, 1, 16384), TVxlInsertMode::WholeRowsDown); },
       "Pivot A2:B5 A1:C10 data 5\n"},
  };
  for (const auto& c : cases) {
    TXlsFile file(true);
    file.OpenFile(FromUtf8(PivotBook()), TFileFormats::Automatic);
    file.SetActiveSheet(c.Sheet);
    c.Change(file);
    const std::string saved = folder.File("changed.xlsx");
    file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
    EXPECT_EQ(OpenpyxlPivots(saved), c.Pivots) << c.Case;
  }
}

TEST(XlsxPivotTables, CachesAreWrittenToBeRefreshedWithoutTheirRecords) {
  TTempFolder folder;
  TXlsFile file(true);
  file.OpenFile(FromUtf8(PivotBook()), TFileFormats::Automatic);
  const std::string saved = folder.File("saved.xlsx");
  file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
  // Each cache definition of the saved package against the one read: its root attributes, and its
  // children (cacheSource's ones apart) as text with the namespace prefixes ElementTree gives.
  const std::string compared = R"(import sys, zipfile, xml.etree.ElementTree as ET
def caches(path):
    z = zipfile.ZipFile(path)
    wb = ET.fromstring(z.read('xl/workbook.xml'))
    rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
    out = {}
    for c in wb.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}pivotCache'):
        rid = c.get('{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id')
        out[c.get('cacheId')] = (ET.fromstring(z.read('xl/' + rels[rid])), 'xl/' + rels[rid], z.namelist())
    return out
old, new = caches(sys.argv[2]), caches(sys.argv[1])
for cid in sorted(new):
    root, part, names = new[cid]
    before = old[cid][0]
    print(cid, sorted(root.attrib.items()))
    print(' same children:', [ET.tostring(e) for e in root] == [ET.tostring(e) for e in before])
    print(' records:', [n for n in names if 'Records' in n])
)";
  EXPECT_EQ(RunPython(saved + " " + PivotBook(), compared),
            "5 [('createdVersion', '6'), ('invalid', 'true'), ('recordCount', '9'), ('refreshOnLoad', '1'), "
            "('refreshedVersion', '6'), ('upgradeOnRefresh', '1')]\n"
            " same children: True\n records: []\n"
            "6 [('invalid', 'true'), ('recordCount', '0'), ('refreshOnLoad', '1'), ('upgradeOnRefresh', '1')]\n"
            " same children: True\n records: []\n"
            "7 [('invalid', 'true'), ('recordCount', '0'), ('refreshOnLoad', '1'), ('upgradeOnRefresh', '1')]\n"
            " same children: True\n records: []\n");
  // openpyxl reads the whole book, the table linked to its cache.
  EXPECT_EQ(OpenpyxlPivots(saved), "Pivot A3:B6 A1:C10 data 5\n");
}

TEST(XlsxPivotTables, TablesWithoutACacheAndCachesWithoutATableAreDropped) {
  // Two caches of id 5 (sources A1:C10, then A1:C5), one of id 8 and one over outside data (9) that
  // no table uses; the table of id 5 points at the first cache part, the table of id 99 at none.
  const std::string book = std::string(VEXILO_FIXTURES_DIR) + "/xlsx/pivot_links.xlsx";
  TTempFolder folder;
  TXlsFile file(true);
  file.OpenFile(FromUtf8(book), TFileFormats::Automatic);
  const std::string saved = folder.File("links.xlsx");
  file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
  // openpyxl, which cannot open the file read (a table names a cache id the workbook lacks), reads
  // the one table, linked to the later cache of its id.
  EXPECT_EQ(OpenpyxlPivots(saved), "Pivot A3:B6 A1:C5 Data 5\n");
  // The cache ids of the workbook, the pivot parts written, and the source of the cache the table's
  // relationship points at.
  const std::string parts = R"py(import posixpath, zipfile, re, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
print(re.findall(r'<pivotCache cacheId="(\d+)"', z.read('xl/workbook.xml').decode()))
print(sorted(n for n in z.namelist() if n.startswith('xl/pivot')))
for r in ET.fromstring(z.read('xl/pivotTables/_rels/pivotTable1.xml.rels')):
    target = ET.fromstring(z.read(posixpath.normpath('xl/pivotTables/' + r.get('Target'))))
    print([s.get('ref') for s in target.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}worksheetSource')])
)py";
  EXPECT_EQ(RunPython(saved, parts),
            "['5', '9']\n['xl/pivotCache/pivotCacheDefinition2.xml', 'xl/pivotCache/pivotCacheDefinition4.xml', "
            "'xl/pivotTables/_rels/pivotTable1.xml.rels', 'xl/pivotTables/pivotTable1.xml']\n['A1:C5']\n");
}

// A sheet "Data" and a sheet "Pivot" with a pivot table over it whose name and data caption are
// empty, and a chart showing that table whose pivot source has the format id 0.
std::map<std::string, std::string> PivotChartBook() {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string chartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const std::string ct = "application/vnd.openxmlformats-officedocument.";
  const auto rels = [&](const std::string& list) { return "<Relationships xmlns=\"" + pkg + "\">" + list + "</Relationships>"; };
  const auto relation = [&](const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/" + type + "\" Target=\"" + target + "\"/>";
  };
  const auto part = [&](const std::string& name, const std::string& type) {
    return "<Override PartName=\"/xl/" + name + "\" ContentType=\"" + ct + type + "\"/>";
  };
  return {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
           part("workbook.xml", "spreadsheetml.sheet.main+xml") + part("worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
           part("worksheets/sheet2.xml", "spreadsheetml.worksheet+xml") +
           part("pivotTables/pivotTable1.xml", "spreadsheetml.pivotTable+xml") +
           part("pivotCache/pivotCacheDefinition1.xml", "spreadsheetml.pivotCacheDefinition+xml") +
           part("drawings/drawing1.xml", "drawing+xml") + part("charts/chart1.xml", "drawingml.chart+xml") + "</Types>"},
      {"_rels/.rels", rels(relation("rId1", "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Pivot\" "
                              "sheetId=\"2\" r:id=\"rId2\"/></sheets><pivotCaches><pivotCache cacheId=\"3\" "
                              "r:id=\"rId3\"/></pivotCaches></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels(relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                                          relation("rId2", "worksheet", "worksheets/sheet2.xml") +
                                          relation("rId3", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"))},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>K</t></is></c>"
       "<c r=\"B1\" t=\"inlineStr\"><is><t>V</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is>"
       "</c><c r=\"B2\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"B3\">"
       "<v>2</v></c></row></sheetData></worksheet>"},
      {"xl/worksheets/sheet2.xml", "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                       "\"><sheetData><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>K</t></is></c>"
                                       "</row></sheetData><drawing r:id=\"rId2\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet2.xml.rels", rels(relation("rId1", "pivotTable", "../pivotTables/pivotTable1.xml") +
                                                   relation("rId2", "drawing", "../drawings/drawing1.xml"))},
      {"xl/pivotTables/pivotTable1.xml",
       "<pivotTableDefinition xmlns=\"" + main + "\" name=\"\" cacheId=\"3\" dataCaption=\"\" outline=\"1\">"
       "<location ref=\"A3:B6\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/><pivotFields count=\"2\">"
       "<pivotField axis=\"axisRow\" showAll=\"0\"><items count=\"3\"><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/>"
       "</items></pivotField><pivotField dataField=\"1\" showAll=\"0\"/></pivotFields><rowFields count=\"1\"><field x=\"0\"/>"
       "</rowFields><dataFields count=\"1\"><dataField name=\"Sum of V\" fld=\"1\"/></dataFields></pivotTableDefinition>"},
      {"xl/pivotTables/_rels/pivotTable1.xml.rels",
       rels(relation("rId1", "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"))},
      {"xl/pivotCache/pivotCacheDefinition1.xml",
       "<pivotCacheDefinition xmlns=\"" + main + "\" recordCount=\"0\"><cacheSource type=\"worksheet\">"
       "<worksheetSource ref=\"A1:B3\" sheet=\"Data\"/></cacheSource><cacheFields count=\"2\"><cacheField name=\"K\" "
       "numFmtId=\"0\"><sharedItems count=\"2\"><s v=\"a\"/><s v=\"b\"/></sharedItems></cacheField><cacheField name=\"V\" "
       "numFmtId=\"0\"><sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" "
       "containsInteger=\"1\" minValue=\"1\" maxValue=\"2\"/></cacheField></cacheFields></pivotCacheDefinition>"},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" + rel + "\"><xdr:twoCellAnchor>"
       "<xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
       "<xdr:to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>15</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
       "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/><xdr:cNvGraphicFramePr/>"
       "</xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic>"
       "<a:graphicData uri=\"" + chartNs + "\"><c:chart xmlns:c=\"" + chartNs + "\" r:id=\"rId1\"/></a:graphicData>"
       "</a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels", rels(relation("rId1", "chart", "../charts/chart1.xml"))},
      {"xl/charts/chart1.xml",
       "<c:chartSpace xmlns:c=\"" + chartNs + "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:r=\"" + rel + "\"><c:pivotSource><c:name>[book.xlsx]Pivot!PivotTable1</c:name><c:fmtId val=\"0\"/>"
       "</c:pivotSource><c:chart><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
       "<c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:cat><c:strRef><c:f>Pivot!$A$4:$A$5</c:f>"
       "</c:strRef></c:cat><c:val><c:numRef><c:f>Pivot!$B$4:$B$5</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/>"
       "<c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
       "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling>"
       "<c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
       "</c:plotArea></c:chart></c:chartSpace>"},
  };
}

// What the schema requires of a pivot table and of a chart over it is written as it was read, empty
// or 0 as it may be: the table's name and data caption, the chart's pivot source format id. openpyxl
// reads the saved book with the table and the chart and without a warning (it refused the book
// without the first two and passed the chart over without the third).
TEST(XlsxPivotTables, WhatTheSchemaRequiresIsWrittenAsRead) {
  TTempFolder folder;
  const std::string book = folder.File("pivot_chart.xlsx");
  const TBytes bytes = testing::ZipOf(PivotChartBook());
  std::ofstream(book, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  TXlsFile file(true);
  file.OpenFile(FromUtf8(book), TFileFormats::Automatic);
  const std::string saved = folder.File("pivot_chart_saved.xlsx");
  file.SaveFile(FromUtf8(saved), TFileFormats::Automatic);
  const std::string read = R"(import openpyxl, warnings, zipfile, re
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter('always')
    sheet = openpyxl.load_workbook(sys.argv[1])['Pivot']
for p in sheet._pivots:
    print(repr(p.name), repr(p.dataCaption), p.location.ref, p.cacheId)
print(len(sheet._charts), 'chart(s)', [str(w.message) for w in caught])
chart = zipfile.ZipFile(sys.argv[1]).read('xl/charts/chart1.xml').decode()
print(re.findall(r'<c:pivotSource>.*</c:pivotSource>', chart)))";
  EXPECT_EQ(RunPython(saved, read), "'' '' A3:B6 3\n"
                                    "1 chart(s) []\n"
                                    "['<c:pivotSource><c:name>[book.xlsx]Pivot!PivotTable1</c:name><c:fmtId val=\"0\" />"
                                    "</c:pivotSource>']\n");
}

// pivot_table_source.xlsx: the cache of the pivot table reads the table Sales (worksheetSource
// name="Sales"), which Pivot!D3 sums. Renamed, the table takes the cache's source and the formula with
// it; a rename in letter case alone is one too. A name no table has renames nothing; a name no table
// may carry is refused (XlsErr 55), the table and cache as they were.
TEST(XlsxPivotTables, ACacheWhoseSourceIsATableFollowsItsRename) {
  TTempFolder folder;
  const std::string book = std::string(VEXILO_FIXTURES_DIR) + "/xlsx/pivot_table_source.xlsx";
  const char* const read = R"(import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print([p.cache.cacheSource.worksheetSource.name for p in wb['Pivot']._pivots], list(wb['Data'].tables),
      wb['Pivot']['D3'].value))";
  EXPECT_EQ(RunPython(book, read), "['Sales'] ['Sales'] =SUM(Sales[Amount])\n");
  const struct {
    const char* Case;
    const char16_t* Name;
    const char16_t* NewName;
    bool Renamed;
    bool Refused;
    std::string Read;
  } cases[] = {
      {"renamed", u"sales", u"Revenue", true, false, "['Revenue'] ['Revenue'] =SUM(Revenue[Amount])\n"},
      {"its letter case changed", u"Sales", u"SALES", true, false, "['SALES'] ['SALES'] =SUM(SALES[Amount])\n"},
      {"a name no table has", u"Costs", u"Revenue", false, false, "['Sales'] ['Sales'] =SUM(Sales[Amount])\n"},
      {"a name no table may carry", u"Sales", u"A1", true, true, "['Sales'] ['Sales'] =SUM(Sales[Amount])\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TXlsFile file(true);
    file.Open(FromUtf8(book));
    if (c.Refused) {
      try {
        file.RenameTable(c.Name, c.NewName);
        ADD_FAILURE() << "renamed";
      } catch (const EVexiloXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::InvalidRangeName));
      }
    } else {
      EXPECT_EQ(file.RenameTable(c.Name, c.NewName), c.Renamed);
    }
    const std::string saved = folder.File("renamed.xlsx");
    file.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, read), c.Read);
  }
}

// A .xls's pivot cache over a table names it in a DCONNAME record of the workbook's globals (its
// name, then no file: this workbook). Excel's deaths.xls given two caches (SXSTREAMID, SXVS of a
// range of the sheet, DCONNAME), one over Table1 and one over Table13, as Excel writes them: Table1
// renamed People, the first names People and the second still Table13 in the .xls saved (record by
// record), which xlrd opens and which opens with the table so named.
TEST(XlsxPivotTables, AXlsCacheWhoseSourceIsATableFollowsItsRename) {
  using testing::Bytes;
  using testing::Words;
  using testing::operator+;
  TTempFolder folder;
  testing::TXlsRecordFixture fixture(testing::RealFixture("readxl/deaths.xls"));
  const auto cache = [](uint16_t stream, const std::string& table) {
    return testing::TRecordList{{0x00D5, Words({stream})}, {0x00E3, Words({1})}, {0x0052, testing::Text16(table) + Words({0})}};
  };
  testing::TRecordList records = cache(1, "Table1");
  for (auto& record : cache(2, "Table13")) records.push_back(record);
  fixture.InsertBefore(0, 0x00FC, records);
  const std::string path = folder.File("pivots.xls"), saved = folder.File("renamed.xls"), package = folder.File("renamed.xlsx");
  fixture.Write(path);
  TXlsFile file(true);
  file.Open(FromUtf8(path));
  EXPECT_TRUE(file.RenameTable(u"table1", u"People"));
  file.Save(FromUtf8(saved));
  const std::string names = testing::kXlsRecordsImport + R"(
for r in xls.records(sys.argv[1]):
    if r.id == 0x52: print(r.body[3:3 + r.body[0]].decode('latin1'), r.body[3 + r.body[0]:].hex()))";
  EXPECT_EQ(RunPython(path, names), "Table1 0000\nTable13 0000\n");
  EXPECT_EQ(RunPython(saved, names), "People 0000\nTable13 0000\n");
  EXPECT_EQ(RunPython(saved, "print(xlrd.open_workbook(sys.argv[1]).sheet_names())"), "['arts', 'other']\n");
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  again.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, R"(import openpyxl
print([(ws.title, list(ws.tables)) for ws in openpyxl.load_workbook(sys.argv[1]).worksheets]))"),
            "[('arts', ['People']), ('other', ['Table13'])]\n");
}

TEST(XlsxPivotTables, ACopiedCacheSourceOwnsItsSources) {
  TCacheSourceRecord source;
  source.SourceType = u"worksheet";
  source.WorksheetSource = std::make_unique<TWorksheetSource>();
  source.WorksheetSource->Ref = TXlsCellRange::Create(0, 0, 9, 2);
  source.WorksheetSource->Sheet = u"Data";
  source.Consolidation = std::make_unique<TConsolidation>();
  source.Consolidation->RangeSets.push_back({{0, -1, -1, -1}, *source.WorksheetSource});
  const std::unique_ptr<TXlsxPivotRecord> copy = source.Clone();
  source.ArrangeInsertRange({u"data", false}, TXlsCellRange::Create(4, 0, 4, 16383), 2, 0);
  source.WorksheetSource.reset();
  const auto& copied = dynamic_cast<const TCacheSourceRecord&>(*copy);
  ASSERT_NE(copied.WorksheetSource, nullptr);
  EXPECT_EQ(copied.WorksheetSource->Ref, TXlsCellRange::Create(0, 0, 9, 2));
  EXPECT_EQ(copied.Consolidation->RangeSets[0].Source.Ref, TXlsCellRange::Create(0, 0, 9, 2));
  EXPECT_EQ(source.Consolidation->RangeSets[0].Source.Ref, TXlsCellRange::Create(0, 0, 11, 2));
}

}  // namespace
}  // namespace Vexilo
