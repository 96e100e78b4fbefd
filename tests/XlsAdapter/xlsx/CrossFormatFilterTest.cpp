// The criteria of an auto filter's columns through a save in the other file format: a package's
// value lists, custom conditions and top items become a binary file's AUTOFILTER records and a
// binary file's records become the package's filter columns; what a binary file cannot hold is
// reported. The saves are read by xlrd and the tests' record reader, and by openpyxl.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace cross_format_filter {

using namespace Testing;
using namespace testing;

size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// A package of one sheet "A" with numbers and texts in A1:B6, row 3 hidden, filtered over A1:B6
// with the filter columns given; with differential formats (dxf elements), a styles part holding
// them as Excel writes it.
TBytes FilteredPackage(const std::string& columns, const std::string& dxfs = "") {
  std::string rows;
  for (int row = 1; row <= 6; ++row)
    rows += "<row r=\"" + std::to_string(row) + "\"" + (row == 3 ? " hidden=\"1\"" : "") + "><c r=\"A" +
            std::to_string(row) + "\"><v>" + std::to_string(row) + "</v></c><c r=\"B" + std::to_string(row) +
            "\" t=\"inlineStr\"><is><t>t" + std::to_string(row) + "</t></is></c></row>";
  std::map<std::string, std::string> entries = SheetPackage(
      "<sheetPr filterMode=\"1\"/><sheetData>" + rows + "</sheetData><autoFilter ref=\"A1:B6\">" + columns + "</autoFilter>",
      "");
  if (!dxfs.empty()) {
    entries["xl/styles.xml"] =
        "<styleSheet xmlns=\"" + kMainNs + "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
        "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"" +
        std::to_string(CountOf(dxfs, "<dxf>")) + "\">" + dxfs + "</dxfs></styleSheet>";
    std::string& rels = entries["xl/_rels/workbook.xml.rels"];
    rels.insert(rels.rfind("</Relationships>"),
                "<Relationship Id=\"rId2\" Type=\"" + kRelTypes + "styles\" Target=\"styles.xml\"/>");
    std::string& types = entries["[Content_Types].xml"];
    types.insert(types.rfind("</Types>"), "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                                          "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
  }
  return ZipOf(entries);
}

// The AUTOFILTER records of a binary file's first sheet, one line each: the column, "or"/"and",
// the top items (top/bottom, count, % for a percentage) and each condition as operator:value
// ("s" before a simple one; blanks and non-blanks by name), read from the record's bytes.
const std::string kXlsCriteria = kXlsRecordsImport + R"py(
import xlrd
xlrd.open_workbook(sys.argv[1])
recs = [r for r in xls.records(sys.argv[1]) if r.sheet == 1]
ops = {1: '<', 2: '=', 3: '<=', 4: '>', 5: '<>', 6: '>='}
print('filtermode' if any(r.id == 0x9B for r in recs) else 'no filtermode')
for r in recs:
    if r.id != 0x9E:
        continue
    b = r.body
    col, flags = struct.unpack_from('<HH', b)
    out = ['%d %s' % (col, 'or' if flags & 3 else 'and')]
    if flags & 0x10:
        out.append('%s %d%s' % ('top' if flags & 0x20 else 'bottom', flags >> 7, '%' if flags & 0x40 else ''))
    texts = 24
    for i in range(2):
        d = b[4 + 10 * i:14 + 10 * i]
        vt, op = d[0], d[1]
        simple = 's' if flags & (4 << i) else ''
        if vt == 0:
            continue
        if vt == 2:
            rk = struct.unpack_from('<I', d, 2)[0]
            v = (rk >> 2) if rk & 2 else struct.unpack('<d', struct.pack('<Q', (rk & 0xFFFFFFFC) << 32))[0]
            value = '%g' % (v / 100 if rk & 1 else v)
        elif vt == 4:
            value = '%g' % struct.unpack_from('<d', d, 2)[0]
        elif vt == 6:
            n, wide = d[6], b[texts] & 1
            value = b[texts + 1:texts + 1 + n * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1')
            texts += 1 + n * (2 if wide else 1)
        elif vt == 8:
            value = ('err%d' if d[3] else 'bool%d') % d[2]
        else:
            value = {0x0C: 'blanks', 0x0E: 'nonblanks'}[vt]
        out.append('%s%s:%s' % (simple, ops.get(op, '?'), value))
    print(' '.join(out))
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print('hidden', [r + 1 for r, info in book.sheet_by_index(0).rowinfo_map.items() if info.hidden])
)py";

// The filter columns of a package's sheet "A", by openpyxl: colId, then the list of values (with
// "blank"), the custom conditions ("and" when joined so) or the top items.
const char* const kPackageCriteria = R"py(
book = openpyxl.load_workbook(sys.argv[1])
sheet = book['A']
def color(c):
    if c is None:
        return '-'
    if c.type == 'indexed':
        return 'idx%d' % c.indexed
    return 'theme%d/%.4f' % (c.theme, c.tint) if c.type == 'theme' else '%s%s' % (c.rgb, '/%.4f' % c.tint if c.tint else '')
print(sheet.auto_filter.ref, 'filtermode' if sheet.sheet_properties.filterMode else 'no filtermode')
for c in sheet.auto_filter.filterColumn:
    out = [str(c.colId)]
    if c.filters is not None:
        out.append('list' + (' blank' if c.filters.blank else '') + ''.join(' ' + v for v in c.filters.filter) +
                   ''.join(' %s-%s-%s %s:%s:%s/%s' % (tuple('_' if v is None else '%d' % v for v in (
                               g.year, g.month, g.day, g.hour, g.minute, g.second)) + (g.dateTimeGrouping,))
                           for g in c.filters.dateGroupItem))
    if c.colorFilter is not None:
        d = book._differential_styles.dxf[c.colorFilter.dxfId]
        fill = d.fill
        out.append('colour cell=%s fill=%s' % (c.colorFilter.cellColor, '-' if fill is None else '%s fg=%s bg=%s' % (
            fill.patternType, color(fill.fgColor), color(fill.bgColor))) +
                   ' font=%s' % ('-' if d.font is None else color(d.font.color)))
    if c.customFilters is not None:
        out.append('custom' + (' and' if c.customFilters._and else '') +
                   ''.join(' %s:%r' % (f.operator or 'equal', f.val) for f in c.customFilters.customFilter))
    if c.top10 is not None:
        out.append('top10 top=%s percent=%s val=%s filterVal=%s' % (c.top10.top, c.top10.percent, c.top10.val, c.top10.filterVal))
    if c.dynamicFilter is not None:
        out.append('dynamic %s val=%s maxVal=%s' % (c.dynamicFilter.type, c.dynamicFilter.val, c.dynamicFilter.maxVal))
    if c.iconFilter is not None:
        out.append('icon %s %s' % (c.iconFilter.iconSet, c.iconFilter.iconId))
    print(' '.join(out))
print('hidden', [r for r, d in sorted(sheet.row_dimensions.items()) if d.hidden])
)py";

// The reports of the action's saves: "kind sheet column criteria" of a filter left out, "other" for
// any other report.
std::vector<std::string> FilterReportsDuring(const std::function<void()>& action) {
  return ReportsDuring(action, [](const TVexiloErrorInfo& info) {
    const auto* left = dynamic_cast<const TFilterCriteriaLeftOut*>(&info);
    return left ? std::to_string(int(left->ErrorKind())) + " " + ToUtf8(left->SheetName) + " " +
                      std::string(1, char('A' + left->Column)) + " " + ToUtf8(left->Criteria)
                : std::string("other");
  });
}

// Writes the binary file at `file` with the records after the AUTOFILTERINFO of its first sheet.
void WriteWithFilterRecords(const std::string& file, const TRecordList& records, const std::string& path) {
  TXlsRecordFixture fixture(file);
  TRecordList& sheet = fixture.Sections.at(1);
  auto info = sheet.begin();
  while (info != sheet.end() && info->first != 0x9D) ++info;
  ASSERT_NE(info, sheet.end());
  sheet.insert(info + 1, records.begin(), records.end());
  fixture.Write(path);
}

// The criteria a binary file has: value lists of up to two items (an "or" of simple conditions,
// the blank item as the test for blank cells), two conditions with their operators joined by "and"
// or "or", and the top or bottom items by count or percentage. Each arrives as the AUTOFILTER
// record of its column, the binary file saved back as a package has the same filter columns, and
// the hidden row stays hidden; nothing is reported.
TEST(CrossFormatFilter, CriteriaOfAPackageBecomeAutoFilterRecordsAndComeBack) {
  InitializeEngine();
  TTempFolder folder;
  struct Case {
    const char* name;
    const char* columns;
    const char* xls;      // the AUTOFILTER records of the .xls save
    const char* package;  // the filter columns of the package saved from that .xls
  };
  const Case cases[] = {
      {"two values", R"(<filterColumn colId="1"><filters><filter val="t2"/><filter val="t4"/></filters></filterColumn>)",
       "1 or s=:t2 s=:t4\n", "1 list t2 t4\n"},
      {"a value and the blanks", R"(<filterColumn colId="0"><filters blank="1"><filter val="5"/></filters></filterColumn>)",
       "0 or s=:blanks s=:5\n", "0 list blank 5\n"},
      {"two conditions with and",
       R"(<filterColumn colId="0"><customFilters and="1"><customFilter operator="greaterThan" val="1.5"/>)"
       R"(<customFilter operator="lessThanOrEqual" val="5"/></customFilters></filterColumn>)",
       "0 and >:1.5 <=:5\n", "0 custom and greaterThan:'1.5' lessThanOrEqual:'5'\n"},
      {"texts and non-blanks with or",
       R"(<filterColumn colId="1"><customFilters><customFilter operator="notEqual" val="t*"/>)"
       R"(<customFilter operator="notEqual" val=" "/></customFilters></filterColumn>)",
       "1 or <>:t* <>:nonblanks\n", "1 custom notEqual:'t*' notEqual:' '\n"},
      {"bottom percent", R"(<filterColumn colId="0"><top10 top="0" percent="1" val="20" filterVal="2"/></filterColumn>)",
       "0 and bottom 20% <=:2\n", "0 top10 top=False percent=True val=20.0 filterVal=2.0\n"},
      {"top count", R"(<filterColumn colId="0"><top10 val="3"/></filterColumn>)", "0 and top 3\n",
       "0 top10 top=None percent=None val=3.0 filterVal=None\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(FilteredPackage(c.columns));
    const std::string xls = folder.File("criteria" + std::to_string(i) + ".xls"), xlsx = folder.File("criteria" + std::to_string(i) + ".xlsx");
    EXPECT_EQ(ReportsDuring([&] { book->Save(FromUtf8(xls)); }, [](const TVexiloErrorInfo&) { return std::string("report"); }),
              std::vector<std::string>{});
    EXPECT_EQ(RunPython(xls, kXlsCriteria), std::string("filtermode\n") + c.xls + "hidden [3]\n");
    auto binary = OpenedXlsFile(ReadBytesFile(xls));
    binary->Save(FromUtf8(xlsx));
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageCriteria), std::string("A1:B6 filtermode\n") + c.package + "hidden [3]\n");
  }
}

// Criteria a binary file has no form for (a colour filter whose format names no colour of its kind
// or is not in the styles, a date group of a period of no name) are left out of a .xls save and
// reported with the sheet, the column and what they were; the other columns' criteria are kept and
// the hidden row stays hidden.
TEST(CrossFormatFilter, CriteriaABinaryFileCannotHoldAreReported) {
  InitializeEngine();
  TTempFolder folder;
  const std::string kept = R"(<filterColumn colId="0"><filters><filter val="2"/></filters></filterColumn>)";
  const std::string gradient = R"(<dxf><fill><gradientFill degree="90"><stop position="0"><color rgb="FFFFFFFF"/></stop>)"
                               R"(<stop position="1"><color rgb="FF4472C4"/></stop></gradientFill></fill></dxf>)";
  struct Case {
    const char* name;
    std::string column;  // of column B
    std::string dxfs;
    const char* report;
  };
  const Case cases[] = {
      {"a period of no name",
       R"(<filterColumn colId="1"><filters><dateGroupItem year="2024" dateTimeGrouping="week"/></filters></filterColumn>)", "",
       "278 A B dates grouped by period"},
      {"a format the styles do not have", R"(<filterColumn colId="1"><colorFilter dxfId="0"/></filterColumn>)", "",
       "278 A B a filter by cell colour"},
      {"a gradient", R"(<filterColumn colId="1"><colorFilter dxfId="0"/></filterColumn>)", gradient,
       "278 A B a filter by cell colour"},
      {"a font colour from a format of fills", R"(<filterColumn colId="1"><colorFilter dxfId="0" cellColor="0"/></filterColumn>)",
       R"(<dxf><fill><patternFill><bgColor rgb="FFFFFF00"/></patternFill></fill></dxf>)", "278 A B a filter by font colour"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(FilteredPackage(kept + c.column, c.dxfs));
    const std::string xls = folder.File("leftout" + std::to_string(i) + ".xls");
    EXPECT_EQ(FilterReportsDuring([&] { book->Save(FromUtf8(xls)); }), std::vector<std::string>{c.report});
    EXPECT_EQ(RunPython(xls, kXlsCriteria), "filtermode\n0 and s=:2\nhidden [3]\n");
  }
}

// The AUTOFILTER12 records of a binary file's first sheet, one line each: the column, the kind
// (values, cell colour, font colour, icon), the dynamic filter's number, the list (0xFFFFFFFF for
// the sheet's own filter), an icon's set and number, and each criterion as operator:value; the
// CONTINUEFRT12 records that follow a record carry on its body after their 12-byte headers, which
// repeat the record's range ("continued" and their count).
const std::string kXlsCriteria12 = kXlsRecordsImport + R"py(
recs = [r for r in xls.records(sys.argv[1]) if r.sheet == 1]
ops = {1: '<', 2: '=', 3: '<=', 4: '>', 5: '<>', 6: '>='}
for k, r in enumerate(recs):
    if r.id != 0x87E:
        continue
    b = r.body
    pieces = []
    while k + 1 + len(pieces) < len(recs) and recs[k + 1 + len(pieces)].id == 0x87F:
        pieces.append(recs[k + 1 + len(pieces)].body)
    for p in pieces:
        assert struct.unpack_from('<HH', p) == (0x87F, 1) and p[4:12] == b[4:12], p[:12].hex()
        b += p[12:]
    assert struct.unpack_from('<H', b)[0] == 0x87E
    col = struct.unpack_from('<H', b, 12)[0]
    ft, cft, count, dates = struct.unpack_from('<IIII', b, 18)
    lst = struct.unpack_from('<I', b, 40)[0]
    out = ['%d' % col, ['values', 'cell', 'font', 'icon'][ft], 'dynamic%d' % cft, '%08X' % lst]
    at = 60
    if ft == 3:
        out.append('icon%d/%d' % struct.unpack_from('<II', b, at))
        at += 8
    if ft in (1, 2):
        # The format's flags and blocks (number, font, alignment, border, pattern, protection), then
        # the colours in full: three reserved words, the count, each property's type, size and colour.
        flags = struct.unpack_from('<I', b, at)[0]
        at += 6
        if flags & (1 << 25):
            at += 2
        if flags & (1 << 26):
            out.append('fontcolour%d' % struct.unpack_from('<i', b, at + 80))
            at += 118
        if flags & (1 << 27):
            at += 8
        if flags & (1 << 28):
            at += 8
        if flags & (1 << 29):
            w = struct.unpack_from('<H', b, at + 2)[0]
            kept = ''.join(n for n, bit in (('p', 16), ('f', 17), ('b', 18)) if flags & (1 << bit))
            out.append('pattern%d/%d/%d kept[%s]' % (b[at + 1] >> 2, w & 0x7F, w >> 7 & 0x7F, kept))
            at += 4
        if flags & (1 << 30):
            at += 2
        if len(b) - at >= 8:
            reserved = struct.unpack_from('<HHH', b, at)
            n = struct.unpack_from('<H', b, at + 6)[0]
            at += 8
            for i in range(n):
                t, cb, kind, tint = struct.unpack_from('<HHHh', b, at)
                value = b[at + 8:at + 11].hex().upper() if kind == 2 else '%d' % struct.unpack_from('<I', b, at + 8)
                out.append('full%d:%s%s/%d' % (t, 'rgb' if kind == 2 else 'theme', value, tint))
                at += cb
            out.append('reserved%d/%04X/%d' % reserved)
    for i in range(count):
        vt, op = b[at], b[at + 1]
        if vt == 6:
            n, wide = b[at + 6], b[at + 10] & 1
            value = b[at + 11:at + 11 + n * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1')
            at += 11 + n * (2 if wide else 1)
        else:
            value = {4: '%g' % struct.unpack_from('<d', b, at + 2)[0], 0x0C: 'blanks'}.get(vt, '?')
            at += 10
        out.append('%s:%s' % (ops.get(op, '?'), value))
    for i in range(dates):
        parts = struct.unpack_from('<6H', b, at)
        out.append('date%d-%d-%d %d:%d:%d/%d' % (parts + struct.unpack_from('<I', b, at + 18)))
        at += 22
    if at != len(b):
        out.append('%d bytes more' % (len(b) - at))
    if pieces:
        out.append('continued%d' % len(pieces))
    print(' '.join(out))
)py";

// The kinds only a binary file's AUTOFILTER12 record holds cross both ways, as Excel writes them in a
// package: a list of more than two values, or with dates grouped by period (dateGroupItem elements
// naming their period's parts), its dynamic filters (above the average, a month, with the values
// they were cut at, which the AUTOFILTER record keeps too), its icon filter and its colour filters
// (a colorFilter naming a differential format of the styles: a solid fill of a theme colour with its
// tint for the cell colour, a font colour with cellColor="0"). They become AUTOFILTER12 records of
// the sheet's own filter in a .xls, unreported: a colour in the record's format, the nearest of the
// palette in its blocks and the colour in full beside them; the dates after the criteria. The
// package saved from that .xls has the same filter columns with the same colours, and the hidden row
// stays hidden.
TEST(CrossFormatFilter, CriteriaOfAutoFilter12RecordsCrossBothWays) {
  InitializeEngine();
  TTempFolder folder;
  struct Case {
    const char* name;
    const char* column;
    const char* xls;      // the AUTOFILTER records
    const char* xls12;    // the AUTOFILTER12 records, as a pattern
    const char* package;  // the filter columns of the package saved from the .xls
    const char* dxfs = "";
  };
  const Case cases[] = {
      {"three values",
       R"(<filterColumn colId="1"><filters blank="1"><filter val="t1"/><filter val="t2"/><filter val="t4"/></filters></filterColumn>)",
       "", "1 values dynamic0 FFFFFFFF =:blanks =:t1 =:t2 =:t4 continued4\n", "1 list blank t1 t2 t4\n"},
      {"above average", R"(<filterColumn colId="0"><dynamicFilter type="aboveAverage" val="3.5"/></filterColumn>)",
       "0 and >:3.5\n", "0 values dynamic1 FFFFFFFF >:3.5 continued1\n", "0 dynamic aboveAverage val=3.5 maxVal=None\n"},
      {"a month", R"(<filterColumn colId="0"><dynamicFilter type="M3" val="45352" maxVal="45383"/></filterColumn>)",
       "0 and >=:45352 <:45383\n", "0 values dynamic30 FFFFFFFF >=:45352 <:45383 continued2\n", "0 dynamic M3 val=45352.0 maxVal=45383.0\n"},
      {"today, not yet applied", R"(<filterColumn colId="0"><dynamicFilter type="today"/></filterColumn>)", "",
       "0 values dynamic9 FFFFFFFF\n", "0 dynamic today val=None maxVal=None\n"},
      {"icon", R"(<filterColumn colId="1"><iconFilter iconSet="3TrafficLights1" iconId="2"/></filterColumn>)", "",
       "1 icon dynamic0 FFFFFFFF icon3/2\n", "1 icon 3TrafficLights1 2\n"},
      // A theme colour's nearest in the palette depends on the theme: the pattern is solid with both
      // colours set, and the colours in full are the theme's sixth with the tint of 0.4.
      {"cell colour of the theme", R"(<filterColumn colId="1"><colorFilter dxfId="1"/></filterColumn>)", "",
       "1 cell dynamic0 FFFFFFFF pattern1/[0-9]+/[0-9]+ kept\\[\\] full4:theme5/13106 full5:theme5/13106 reserved0/FFFF/0\n",
       "1 colour cell=None fill=solid fg=theme5/0.4000 bg=theme5/0.4000 font=-\n",
       R"(<dxf><font><b/></font></dxf><dxf><fill><patternFill patternType="solid"><fgColor theme="5" tint="0.39997558519241921"/>)"
       R"(<bgColor theme="5" tint="0.39997558519241921"/></patternFill></fill></dxf>)"},
      {"font colour", R"(<filterColumn colId="1"><colorFilter dxfId="0" cellColor="0"/></filterColumn>)", "",
       "1 font dynamic0 FFFFFFFF fontcolour10 full13:rgbFF0000/0 reserved0/FFFF/0\n",
       "1 colour cell=False fill=- font=FFFF0000\n", R"(<dxf><font><color rgb="FFFF0000"/></font></dxf>)"},
      {"dates by month, year and second, a value and the blanks",
       R"(<filterColumn colId="0"><filters blank="1"><filter val="5"/><dateGroupItem year="2024" month="3" )"
       R"(dateTimeGrouping="month"/><dateGroupItem year="2023" dateTimeGrouping="year"/><dateGroupItem year="2024" )"
       R"(month="12" day="31" hour="23" minute="59" second="58" dateTimeGrouping="second"/></filters></filterColumn>)",
       "", "0 values dynamic0 FFFFFFFF =:blanks =:5 date2024-3-0 0:0:0/1 date2023-0-0 0:0:0/0 date2024-12-31 23:59:58/5 continued5\n",
       "0 list blank 5 2024-3-_ _:_:_/month 2023-_-_ _:_:_/year 2024-12-31 23:59:58/second\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(FilteredPackage(c.column, c.dxfs));
    const std::string n = std::to_string(i);
    const std::string xls = folder.File("twelve" + n + ".xls"), xlsx = folder.File("twelve" + n + ".xlsx");
    EXPECT_EQ(FilterReportsDuring([&] { book->Save(FromUtf8(xls)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(xls, kXlsCriteria), std::string("filtermode\n") + c.xls + "hidden [3]\n");
    EXPECT_THAT(RunPython(xls, kXlsCriteria12), ::testing::MatchesRegex(c.xls12));
    auto binary = OpenedXlsFile(ReadBytesFile(xls));
    EXPECT_EQ(FilterReportsDuring([&] { binary->Save(FromUtf8(xlsx)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageCriteria), std::string("A1:B6 filtermode\n") + c.package + "hidden [3]\n");
  }
}

// AUTOFILTER12 records as a binary file holds them for its sheet's own filter (made here byte by
// byte: no table's list, no custom view): a filter above the average beside the AUTOFILTER record of
// the value it was cut at, a list of three texts, a cell colour whose format sets a solid pattern of
// the palette's gold on yellow with orange in full in place of the gold, a font colour of the
// palette's red, and a text with two dates grouped by day and by hour. They become the package's
// filter columns and the formats they name, unreported; saved back as .xls from that package, the
// records hold the same criteria. The same as Excel writes them, with their criteria and date
// groups in the CONTINUEFRT12 records that follow, cross alike. A filter by cell colour whose format
// sets no fill, and a record whose criteria cannot be read, are reported as left out of the
// package, with the rows they hid still hidden.
TEST(CrossFormatFilter, AutoFilter12RecordsOfABinaryFileBecomeFilterColumns) {
  InitializeEngine();
  TTempFolder folder;
  const std::string emptyFilter = folder.File("template.xls");
  OpenedXlsFile(FilteredPackage(""))->Save(FromUtf8(emptyFilter));
  const auto dword = [](uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  // The record's fixed part for column `col` of the filter over A1:B6.
  const auto fixed = [&](uint16_t col, uint32_t kind, uint32_t dynamic, uint32_t criteria, uint32_t dates = 0) {
    return Words({0x87E, 1, 0, 5, col, col, col}) + dword(0) + dword(kind) + dword(dynamic) + dword(criteria) +
           dword(dates) + Words({0}) + dword(0) + dword(0xFFFFFFFF) + Bytes(16, 0);
  };
  const auto text = [](uint8_t op, const std::string& value) {
    return Bytes{6, op, 0, 0, 0, 0, uint8_t(value.size()), 0, 0, 0, 0} + Bytes(value.begin(), value.end());
  };
  const Bytes above = Words({0, 0}) + Bytes{4, 4} + Int64ToBytes(std::bit_cast<int64_t>(3.5)) + Bytes(10, 0);
  // A colour's format: its flags leave alignment, protection, the diagonals and the four borders
  // alone; the pattern (bits 16-18 cleared, its block named by bit 29) or the font (its block named
  // by bit 26, the pattern left alone) follow the flags, then the colours in full, if any: three
  // reserved words, the count, and each property (type, size, kind 2 for RGB, tint, the colour).
  const uint32_t alone = 0x3FF | 0xC000 | 0x380000 | 0x3C00;
  Bytes font(118, 0);
  const auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
  };
  put32(font, 64, 0xFFFFFFFF);          // no height
  font[72] = 0x90, font[73] = 1;        // weight 400
  put32(font, 80, 10);                  // red
  put32(font, 88, 0x18 | 0x02 | 0x80);  // style and strike-out left alone
  put32(font, 92, 1);                   // the script left alone
  put32(font, 96, 1);                   // the underline left alone
  font[116] = 1;
  const Bytes cellColour = fixed(1, 1, 0, 0) + dword(alone | 1u << 29) + Words({0}) + Bytes{0, 1 << 2} +
                           Words({uint16_t(51 | 13 << 7)}) + Words({0, 0xFFFF, 0, 1}) + Words({4, 20, 2, 0}) +
                           Bytes{0xFF, 0xC0, 0x00, 0xFF} + Bytes(8, 0);
  const Bytes fontColour = fixed(1, 2, 0, 0) + dword(alone | 0x70000 | 1u << 26) + Words({0}) + font;
  // A date group: year, month, day, hour, minute, second, 6 unused bytes, the period.
  const auto date = [&](std::initializer_list<uint16_t> parts, uint32_t period) {
    return Words(parts) + Bytes(6, 0) + dword(period);
  };
  const Bytes dates = fixed(0, 0, 0, 1, 2) + Bytes{6, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 't', '1'} +
                      date({2024, 2, 29, 0, 0, 0}, 2) + date({2023, 12, 1, 13, 0, 0}, 3);
  // Excel's own shape: the record ends after its fixed part, each criterion and each date group
  // follows in a CONTINUEFRT12 of its own, whose header repeats the record's range. Above the
  // average, the average (50/21) is the criterion.
  const auto continued = [](uint16_t col, const Bytes& piece) {
    return std::pair<int32_t, Bytes>(0x87F, Words({0x87F, 1, 0, 5, col, col}) + piece);
  };
  const Bytes average = {4, 4, 0xc3, 0x30, 0x0c, 0xc3, 0x30, 0x0c, 0x03, 0x40};
  struct Case {
    const char* name;
    TRecordList records;
    const char* package;
    std::vector<std::string> reports;
    // The records saved back from the package, where they are not those read: records of other
    // writers' shape, with their criteria in the record's own body (or in the AUTOFILTER record
    // alone), come back in Excel's.
    const char* back12 = nullptr;
  };
  const Case cases[] = {
      {"above average", {{0x9E, above}, {0x87E, fixed(0, 0, 1, 0)}}, "0 dynamic aboveAverage val=3.5 maxVal=None\n", {},
       "0 values dynamic1 FFFFFFFF >:3.5 continued1\n"},
      {"three texts", {{0x87E, fixed(1, 0, 0, 3) + text(2, "t1") + text(2, "t2") + text(2, "t5")}}, "1 list t1 t2 t5\n", {},
       "1 values dynamic0 FFFFFFFF =:t1 =:t2 =:t5 continued3\n"},
      {"cell colour", {{0x87E, cellColour}}, "1 colour cell=None fill=solid fg=FFFFC000 bg=idx13 font=-\n", {}},
      {"font colour", {{0x87E, fontColour}}, "1 colour cell=False fill=- font=idx10\n", {}},
      {"dates", {{0x87E, dates}}, "0 list t1 2024-2-29 _:_:_/day 2023-12-1 13:_:_/hour\n", {},
       "0 values dynamic0 FFFFFFFF =:t1 date2024-2-29 0:0:0/2 date2023-12-1 13:0:0/3 continued3\n"},
      {"cell colour without a fill", {{0x87E, fixed(1, 1, 0, 0) + Bytes(8, 0)}}, "", {"278 A B a filter by cell colour"}},
      {"above average, continued", {{0x87E, fixed(0, 0, 1, 1)}, continued(0, average)},
       "0 dynamic aboveAverage val=2.380952380952381 maxVal=None\n", {}},
      {"a text and a date, continued",
       {{0x87E, fixed(0, 0, 0, 1, 1)}, continued(0, text(2, "t1")), continued(0, date({2024, 2, 29, 0, 0, 0}, 2))},
       "0 list t1 2024-2-29 _:_:_/day\n", {}},
      // Two criteria said, one there: the record is reported, not dropped in silence.
      {"a criterion short", {{0x87E, fixed(1, 0, 0, 2)}, continued(1, text(2, "t1"))}, "",
       {"278 A B a filter record that could not be read"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(i);
    const std::string xls = folder.File("records12_" + n + ".xls"), xlsx = folder.File("records12_" + n + ".xlsx"),
                      back = folder.File("back12_" + n + ".xls");
    WriteWithFilterRecords(emptyFilter, c.records, xls);
    auto book = OpenedXlsFile(ReadBytesFile(xls));
    EXPECT_EQ(FilterReportsDuring([&] { book->Save(FromUtf8(xlsx)); }), c.reports);
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageCriteria), std::string("A1:B6 filtermode\n") + c.package + "hidden [3]\n");
    if (!c.reports.empty()) continue;
    EXPECT_EQ(FilterReportsDuring([&] { OpenedXlsFile(ReadBytesFile(xlsx))->Save(FromUtf8(back)); }),
              std::vector<std::string>{});
    EXPECT_EQ(RunPython(back, kXlsCriteria12), c.back12 ? std::string(c.back12) : RunPython(xls, kXlsCriteria12));
  }
}


// A binary file's AUTOFILTER records, as Excel 97-2003 writes them (made here byte by byte: a
// number as an RK value, a truth value, a text of 8-bit characters), arrive as the package's filter
// columns; saved back as .xls from that package, the records hold the same criteria.
TEST(CrossFormatFilter, AutoFilterRecordsOfABinaryFileBecomeFilterColumns) {
  InitializeEngine();
  TTempFolder folder;
  const std::string emptyFilter = folder.File("template.xls");
  OpenedXlsFile(FilteredPackage(""))->Save(FromUtf8(emptyFilter));
  // A condition: type, operator, 8 bytes of value.
  const auto condition = [](uint8_t type, uint8_t op, Bytes value) {
    value.resize(8, 0);
    return Bytes{type, op} + value;
  };
  const Bytes none(10, 0);
  const Bytes rk10 = {0x2A, 0, 0, 0};  // 10 as an RK integer
  struct Case {
    const char* name;
    Bytes body;
    const char* xls;
    const char* package;
  };
  const Case cases[] = {
      {"two texts of the list", Words({1, 0x0001 | 0x0004 | 0x0008}) + condition(6, 2, {0, 0, 0, 0, 2}) +
                                    condition(6, 2, {0, 0, 0, 0, 2}) + Bytes{0, 't', '2', 0, 't', '5'},
       "1 or s=:t2 s=:t5\n", "1 list t2 t5\n"},
      {"RK number and a truth value", Words({0, 0}) + condition(2, 1, rk10) + condition(8, 5, {1, 0}),
       "0 and <:10 <>:bool1\n", "0 custom and lessThan:'10' notEqual:'TRUE'\n"},
      {"top 7", Words({0, 0x0010 | 0x0020 | (7 << 7)}) + none + none, "0 and top 7\n",
       "0 top10 top=None percent=None val=7.0 filterVal=None\n"},
      {"blanks", Words({1, 0x0004}) + condition(0x0C, 2, {}) + none, "1 and s=:blanks\n", "1 list blank\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(i);
    const std::string xls = folder.File("records" + n + ".xls"), xlsx = folder.File("records" + n + ".xlsx"),
                      back = folder.File("back" + n + ".xls");
    WriteWithFilterRecords(emptyFilter, {{0x9E, c.body}}, xls);
    EXPECT_EQ(RunPython(xls, kXlsCriteria), std::string("filtermode\n") + c.xls + "hidden [3]\n");
    auto book = OpenedXlsFile(ReadBytesFile(xls));
    book->Save(FromUtf8(xlsx));
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageCriteria), std::string("A1:B6 filtermode\n") + c.package + "hidden [3]\n");
    OpenedXlsFile(ReadBytesFile(xlsx))->Save(FromUtf8(back));
    EXPECT_EQ(RunPython(back, kXlsCriteria), RunPython(xls, kXlsCriteria));
  }
}

}  // namespace cross_format_filter
}  // namespace Vexilo
