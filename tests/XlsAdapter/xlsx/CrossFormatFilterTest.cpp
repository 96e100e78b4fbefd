// The criteria of an auto filter's columns through a save in the other file format: a package's
// value lists, custom conditions and top items become a binary file's AUTOFILTER records and a
// binary file's records become the package's filter columns; what a binary file cannot hold is
// reported. The saves are read by xlrd and the tests' record reader, and by openpyxl.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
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
    print(' '.join(out))
print('hidden', [r for r, d in sorted(sheet.row_dimensions.items()) if d.hidden])
)py";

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

// Criteria a binary file has no form for (a list of three values, dates grouped by period, colour,
// icon and dynamic filters) are left out of a .xls save and reported with the sheet, the column and
// what they were; the other columns' criteria are kept and the hidden row stays hidden.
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
      {"three values", R"(<filterColumn colId="1"><filters><filter val="t1"/><filter val="t2"/><filter val="t4"/></filters></filterColumn>)",
       "278 A B a list of 3 values"},
      {"dates", R"(<filterColumn colId="1"><filters><dateGroupItem year="2024" dateTimeGrouping="year"/></filters></filterColumn>)",
       "278 A B dates grouped by period"},
      {"colour", R"(<filterColumn colId="1"><colorFilter dxfId="0"/></filterColumn>)", "278 A B a colour filter"},
      {"icon", R"(<filterColumn colId="1"><iconFilter iconSet="3Arrows" iconId="0"/></filterColumn>)", "278 A B an icon filter"},
      {"dynamic", R"(<filterColumn colId="1"><dynamicFilter type="aboveAverage"/></filterColumn>)",
       "278 A B the dynamic filter aboveAverage"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto book = OpenedXlsFile(FilteredPackage(kept + c.column));
    const std::string xls = folder.File("leftout" + std::to_string(i) + ".xls");
    const std::vector<std::string> reports = ReportsDuring([&] { book->Save(FromUtf8(xls)); }, [](const TVexiloErrorInfo& info) {
      const auto* left = dynamic_cast<const TFilterCriteriaLeftOut*>(&info);
      return left ? std::to_string(int(left->ErrorKind())) + " " + ToUtf8(left->SheetName) + " " +
                        std::string(1, char('A' + left->Column)) + " " + ToUtf8(left->Criteria)
                  : std::string("other");
    });
    EXPECT_EQ(reports, std::vector<std::string>{c.report});
    EXPECT_EQ(RunPython(xls, kXlsCriteria), "filtermode\n0 and s=:2\nhidden [3]\n");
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
    TXlsRecordFixture fixture(emptyFilter);
    TRecordList& sheet = fixture.Sections.at(1);
    auto info = sheet.begin();
    while (info != sheet.end() && info->first != 0x9D) ++info;
    ASSERT_NE(info, sheet.end());
    sheet.insert(info + 1, {0x9E, c.body});
    const std::string n = std::to_string(i);
    const std::string xls = folder.File("records" + n + ".xls"), xlsx = folder.File("records" + n + ".xlsx"),
                      back = folder.File("back" + n + ".xls");
    fixture.Write(xls);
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
