// Pivot caches and pivot tables of a package: their source ranges and locations follow inserted,
// deleted and moved cells (read back by openpyxl), caches are written to be refreshed without
// their records, what the engine does not parse comes back as it was read, and a save drops the
// tables without a cache and the caches without a table.

#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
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
