// The criteria of an auto filter's columns through a save in the other file format: a package's
// value lists, custom conditions and top items become a binary file's AUTOFILTER records and a
// binary file's records become the package's filter columns; what a binary file cannot hold is
// reported. The saves are read by xlrd and the tests' record reader, and by openpyxl.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <iterator>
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

// A package of one sheet "A" with numbers and texts in A1:B6, row 3 hidden, filtered over A1:B6
// with the filter columns given.
TBytes FilteredPackage(const std::string& columns) {
  std::string rows;
  for (int row = 1; row <= 6; ++row)
    rows += "<row r=\"" + std::to_string(row) + "\"" + (row == 3 ? " hidden=\"1\"" : "") + "><c r=\"A" +
            std::to_string(row) + "\"><v>" + std::to_string(row) + "</v></c><c r=\"B" + std::to_string(row) +
            "\" t=\"inlineStr\"><is><t>t" + std::to_string(row) + "</t></is></c></row>";
  return ZipOf(SheetPackage("<sheetPr filterMode=\"1\"/><sheetData>" + rows + "</sheetData><autoFilter ref=\"A1:B6\">" +
                                columns + "</autoFilter>",
                            ""));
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
sheet = openpyxl.load_workbook(sys.argv[1])['A']
print(sheet.auto_filter.ref, 'filtermode' if sheet.sheet_properties.filterMode else 'no filtermode')
for c in sheet.auto_filter.filterColumn:
    out = [str(c.colId)]
    if c.filters is not None:
        out.append('list' + (' blank' if c.filters.blank else '') + ''.join(' ' + v for v in c.filters.filter))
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

// Criteria a binary file has no form for (dates grouped by period, colour filters) are left out of a
// .xls save and reported with the sheet, the column and what they were; the other columns' criteria
// are kept and the hidden row stays hidden.
TEST(CrossFormatFilter, CriteriaABinaryFileCannotHoldAreReported) {
  InitializeEngine();
  TTempFolder folder;
  const std::string kept = R"(<filterColumn colId="0"><filters><filter val="2"/></filters></filterColumn>)";
  struct Case {
    const char* name;
    std::string column;  // of column B
    const char* report;
  };
  const Case cases[] = {
      {"dates", R"(<filterColumn colId="1"><filters><dateGroupItem year="2024" dateTimeGrouping="year"/></filters></filterColumn>)",
       "278 A B dates grouped by period"},
      {"colour", R"(<filterColumn colId="1"><colorFilter dxfId="0"/></filterColumn>)", "278 A B a colour filter"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(FilteredPackage(kept + c.column));
    const std::string xls = folder.File("leftout" + std::to_string(i) + ".xls");
    EXPECT_EQ(FilterReportsDuring([&] { book->Save(FromUtf8(xls)); }), std::vector<std::string>{c.report});
    EXPECT_EQ(RunPython(xls, kXlsCriteria), "filtermode\n0 and s=:2\nhidden [3]\n");
  }
}

// The AUTOFILTER12 records of a binary file's first sheet, one line each: the column, the kind
// (values, cell colour, font colour, icon), the dynamic filter's number, the list (0xFFFFFFFF for
// the sheet's own filter), an icon's set and number, and each criterion as operator:value.
const std::string kXlsCriteria12 = kXlsRecordsImport + R"py(
recs = [r for r in xls.records(sys.argv[1]) if r.sheet == 1]
ops = {1: '<', 2: '=', 3: '<=', 4: '>', 5: '<>', 6: '>='}
for r in recs:
    if r.id != 0x87E:
        continue
    b = r.body
    assert struct.unpack_from('<H', b)[0] == 0x87E
    col = struct.unpack_from('<H', b, 12)[0]
    ft, cft, count, dates = struct.unpack_from('<IIII', b, 18)
    lst = struct.unpack_from('<I', b, 40)[0]
    out = ['%d' % col, ['values', 'cell', 'font', 'icon'][ft], 'dynamic%d' % cft, '%08X' % lst]
    at = 60
    if ft == 3:
        out.append('icon%d/%d' % struct.unpack_from('<II', b, at))
        at += 8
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
    print(' '.join(out))
)py";

// The kinds only a binary file's AUTOFILTER12 record holds cross both ways: a package's list of more
// than two values, its dynamic filters (above the average, a month, with the values they were cut
// at, which the AUTOFILTER record keeps too) and its icon filter become AUTOFILTER12 records of the
// sheet's own filter in a .xls, unreported; the package saved from that .xls has the same filter
// columns, and the hidden row stays hidden.
TEST(CrossFormatFilter, CriteriaOfAutoFilter12RecordsCrossBothWays) {
  InitializeEngine();
  TTempFolder folder;
  struct Case {
    const char* name;
    const char* column;
    const char* xls;      // the AUTOFILTER records
    const char* xls12;    // the AUTOFILTER12 records
    const char* package;  // the filter columns of the package saved from the .xls
  };
  const Case cases[] = {
      {"three values",
       R"(<filterColumn colId="1"><filters blank="1"><filter val="t1"/><filter val="t2"/><filter val="t4"/></filters></filterColumn>)",
       "", "1 values dynamic0 FFFFFFFF =:blanks =:t1 =:t2 =:t4\n", "1 list blank t1 t2 t4\n"},
      {"above average", R"(<filterColumn colId="0"><dynamicFilter type="aboveAverage" val="3.5"/></filterColumn>)",
       "0 and >:3.5\n", "0 values dynamic1 FFFFFFFF\n", "0 dynamic aboveAverage val=3.5 maxVal=None\n"},
      {"a month", R"(<filterColumn colId="0"><dynamicFilter type="M3" val="45352" maxVal="45383"/></filterColumn>)",
       "0 and >=:45352 <:45383\n", "0 values dynamic30 FFFFFFFF\n", "0 dynamic M3 val=45352.0 maxVal=45383.0\n"},
      {"today, not yet applied", R"(<filterColumn colId="0"><dynamicFilter type="today"/></filterColumn>)", "",
       "0 values dynamic9 FFFFFFFF\n", "0 dynamic today val=None maxVal=None\n"},
      {"icon", R"(<filterColumn colId="1"><iconFilter iconSet="3TrafficLights1" iconId="2"/></filterColumn>)", "",
       "1 icon dynamic0 FFFFFFFF icon3/2\n", "1 icon 3TrafficLights1 2\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(FilteredPackage(c.column));
    const std::string n = std::to_string(i);
    const std::string xls = folder.File("twelve" + n + ".xls"), xlsx = folder.File("twelve" + n + ".xlsx");
    EXPECT_EQ(FilterReportsDuring([&] { book->Save(FromUtf8(xls)); }), std::vector<std::string>{});
    EXPECT_EQ(RunPython(xls, kXlsCriteria), std::string("filtermode\n") + c.xls + "hidden [3]\n");
    EXPECT_EQ(RunPython(xls, kXlsCriteria12), c.xls12);
    auto binary = OpenedXlsFile(ReadBytesFile(xls));
    EXPECT_EQ(FilterReportsDuring([&] { binary->Save(FromUtf8(xlsx)); }), std::vector<std::string>{});
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageCriteria), std::string("A1:B6 filtermode\n") + c.package + "hidden [3]\n");
  }
}

// AUTOFILTER12 records as a binary file holds them for its sheet's own filter (made here byte by
// byte: no table's list, no custom view): a filter above the average beside the AUTOFILTER record of
// the value it was cut at, and a list of three texts, become the package's filter columns; a filter
// by cell colour, whose format this save does not convert, is reported as left out of the package,
// with the rows it hid still hidden.
TEST(CrossFormatFilter, AutoFilter12RecordsOfABinaryFileBecomeFilterColumns) {
  InitializeEngine();
  TTempFolder folder;
  const std::string emptyFilter = folder.File("template.xls");
  OpenedXlsFile(FilteredPackage(""))->Save(FromUtf8(emptyFilter));
  const auto dword = [](uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  // The record's fixed part for column `col` of the filter over A1:B6.
  const auto fixed = [&](uint16_t col, uint32_t kind, uint32_t dynamic, uint32_t criteria) {
    return Words({0x87E, 1, 0, 5, col, col, col}) + dword(0) + dword(kind) + dword(dynamic) + dword(criteria) + dword(0) +
           Words({0}) + dword(0) + dword(0xFFFFFFFF) + Bytes(16, 0);
  };
  const auto text = [](uint8_t op, const std::string& value) {
    return Bytes{6, op, 0, 0, 0, 0, uint8_t(value.size()), 0, 0, 0, 0} + Bytes(value.begin(), value.end());
  };
  const Bytes above = Words({0, 0}) + Bytes{4, 4} + Int64ToBytes(std::bit_cast<int64_t>(3.5)) + Bytes(10, 0);
  struct Case {
    const char* name;
    TRecordList records;
    const char* package;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"above average", {{0x9E, above}, {0x87E, fixed(0, 0, 1, 0)}}, "0 dynamic aboveAverage val=3.5 maxVal=None\n", {}},
      {"three texts", {{0x87E, fixed(1, 0, 0, 3) + text(2, "t1") + text(2, "t2") + text(2, "t5")}}, "1 list t1 t2 t5\n", {}},
      {"cell colour", {{0x87E, fixed(1, 1, 0, 0) + Bytes(8, 0)}}, "", {"278 A B a filter by cell colour"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(i);
    const std::string xls = folder.File("records12_" + n + ".xls"), xlsx = folder.File("records12_" + n + ".xlsx");
    WriteWithFilterRecords(emptyFilter, c.records, xls);
    auto book = OpenedXlsFile(ReadBytesFile(xls));
    EXPECT_EQ(FilterReportsDuring([&] { book->Save(FromUtf8(xlsx)); }), c.reports);
    EXPECT_EQ(PackageProblems(xlsx), "");
    EXPECT_EQ(RunOpenpyxl({xlsx}, kPackageCriteria), std::string("A1:B6 filtermode\n") + c.package + "hidden [3]\n");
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
