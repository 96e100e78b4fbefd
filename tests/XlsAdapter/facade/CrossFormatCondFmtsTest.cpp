// Conditional formats in a save of the other file form: a binary workbook's rules reach the package
// (openpyxl reads them: ranges, kinds, operators, formulas, priority, formats), a package's rules
// reach the binary file (its CONDFMT and CF records, counted with olefile), a .xls saved as .xlsx and
// back keeps its rule records, and what a form has no place for is reported rule by rule, each
// entry naming its sheet, its cells and its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/ConditionalFormatDef.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo::testing {
namespace {

// What a file holds of conditional formats, one line per fact. A package (openpyxl): each rule in
// order of priority as "rule|sheet|ranges|type|operator|formulas|stop|font|fill|border". A binary
// file (its records): "cf|sheet|type|operator|formula sizes" and "body|sheet|bytes" per CF record,
// the CONDFMT count, and "frt|sheet|id|bytes" per CONDFMT12 and CF12 record.
const std::string kCondFmtFacts = kXlsRecordsImport + R"PY(
path = sys.argv[1]
def color(c):
    return '' if c is None else '%s:%s' % (c.type, c.value)
if path.endswith('.xls'):
    recs = xls.records(path)
    print('condfmt|%d' % sum(1 for r in recs if r.id == 0x1B0))
    for r in recs:
        if r.id == 0x1B1:
            kind, op, cce1, cce2 = struct.unpack_from('<BBHH', r.body)
            print('cf|%d|%d|%d|%d|%d' % (r.sheet, kind, op, cce1 > 0, cce2 > 0))
            print('body|%d|%s' % (r.sheet, r.body.hex()))
        if r.id in (0x879, 0x87A):
            print('frt|%d|%x|%s' % (r.sheet, r.id, r.body.hex()))
else:
    import openpyxl
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        rules = []
        for cf in ws.conditional_formatting:
            for r in cf.rules:
                rules.append((r.priority, str(cf.sqref), r))
        for p, sqref, r in sorted(rules, key=lambda x: x[0]):
            d = r.dxf
            font = fill = border = ''
            if d is not None and d.font is not None:
                font = '%s,%s' % (bool(d.font.b), color(d.font.color))
            if d is not None and d.fill is not None:
                fill = '%s,%s' % (d.fill.patternType, color(d.fill.bgColor) if d.fill.bgColor is not None else '')
            if d is not None and d.border is not None and d.border.bottom is not None:
                border = str(d.border.bottom.style)
            print('rule|%s|%s|%s|%s|%s|%d|%s|%s|%s' % (ws.title, sqref, r.type, r.operator, ';'.join(r.formula),
                                                     int(bool(r.stopIfTrue)), font, fill, border))
)PY";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> Facts(const std::string& path) { return Lines(RunPython(path, kCondFmtFacts)); }

// The lines of facts that start with the prefix.
std::vector<std::string> FactsOf(const std::vector<std::string>& facts, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : facts)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

// The conditional-format reports of the action, one per rule: "kind sheet range (rule)", or its
// message with the flag.
std::vector<std::string> CondFmtReports(const std::function<void()>& action, bool messages = false) {
  std::vector<std::string> reports;
  for (const std::string& report : ReportsDuring(action, [&](const TVexiloErrorInfo& info) -> std::string {
         const auto* rule = dynamic_cast<const TConditionalFormatsOfSheet*>(&info);
         if (rule == nullptr) return "";
         if (messages) return ToUtf8(info.ErrorMessage());
         const bool parts = info.ErrorKind() == VexiloError::ConditionalFormatPartsLeftOut;
         return std::string(parts ? "parts " : "rules ") + ToUtf8(rule->SheetName) + " " + ToUtf8(rule->Range) + " (" +
                ToUtf8(rule->Rule) + ")" + (rule->Count == 1 ? "" : " count " + std::to_string(rule->Count));
       }))
    if (!report.empty()) reports.push_back(report);
  return reports;
}

// A binary workbook the engine makes: on its first sheet "A1 > 7" in bold red and "between 1 and
// $C$1" with a fill on A1:A5, and "MOD(C1,2)=0" with a bottom border on C1:C3 and E5.
void AddBinaryRules(TXlsFile& file) {
  TSheet& sheet = *file.Workbook().Sheets[0];
  const auto block = [&](std::vector<TExcelRange> ranges) -> TCondFmt& {
    auto made = std::make_unique<TCondFmt>();
    for (const TExcelRange& r : ranges) made->RangeValuesList->AddRaw(std::make_unique<TExcelRange>(r));
    made->RecalcBounds();
    return sheet.ConditionalFormats.Add(std::move(made));
  };
  const auto rule = [&](TCondFmt& to, int32_t op, std::u16string first, std::u16string second) -> TCFRecord& {
    auto made = std::make_unique<TCFRecord>();
    made->FormulaCondition = op == 0;
    made->Operator = op;
    made->FirstFormula.Tokens = ParseRuleFormula(first, &file, true, to.Bounds.R1, to.Bounds.C1);
    if (!second.empty()) made->SecondFormula.Tokens = ParseRuleFormula(second, &file, true, to.Bounds.R1, to.Bounds.C1);
    to.Rules.push_back(std::move(made));
    return *to.Rules.back();
  };
  TCondFmt& values = block({TExcelRange(0, 0, 4, 0)});
  TConditionalFormatDefStandard& greater = *rule(values, 5, u"=7", u"").Format;
  greater.ApplyBoldAndItalic = true, greater.FontStyle = TVxlFontStyles::Bold;
  greater.ApplyFontColor = true, greater.FontColor = TExcelColor::FromBiffIndex(10);
  TConditionalFormatDefStandard& between = *rule(values, 1, u"=1", u"=$C$1").Format;
  between.ApplyBackgroundColor = true, between.BackgroundColor = TExcelColor::FromBiffIndex(13);
  TCondFmt& formulas = block({TExcelRange(0, 2, 2, 2), TExcelRange(4, 4, 4, 4)});
  TConditionalFormatDefStandard& even = *rule(formulas, 0, u"=MOD(C1,2)=0", u"").Format;
  even.ApplyBottomBorder = true, even.BottomBorder = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromBiffIndex(8));
  for (int32_t row = 1; row <= 5; ++row) file.SetCellValue(row, 1, TCellValue::CreateNumber(row * 2), -1);
}

// A package openpyxl makes: rules of every kind on Sheet1, and a rule whose format has a number
// format on Other.
const std::string kMakePackage = R"PY(
import openpyxl
from openpyxl.formatting.rule import CellIsRule, FormulaRule, ColorScaleRule, DataBarRule, IconSetRule, Rule
from openpyxl.styles import Font, PatternFill, Border, Side
from openpyxl.styles.differential import DifferentialStyle
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sheet1'
for row in range(1, 11):
    ws.cell(row, 1, row)
ws.conditional_formatting.add('A1:A10', CellIsRule(operator='greaterThan', formula=['7'], font=Font(bold=True, color='FF9C0006'), fill=PatternFill(bgColor='FFFFC7CE')))
ws.conditional_formatting.add('A1:A10', CellIsRule(operator='between', formula=['2', '$A$1+3'], border=Border(bottom=Side(style='thin'))))
ws.conditional_formatting.add('B1:B10 D2', FormulaRule(formula=['MOD(B1,2)=0'], stopIfTrue=True, font=Font(italic=True)))
text = Rule(type='containsText', operator='containsText', text='x', dxf=DifferentialStyle(font=Font(bold=True)))
text.formula = ['NOT(ISERROR(SEARCH("x",C1)))']
ws.conditional_formatting.add('C1:C10', text)
ws.conditional_formatting.add('E1:E10', ColorScaleRule(start_type='min', start_color='FFF8696B', end_type='max', end_color='FF63BE7B'))
ws.conditional_formatting.add('F1:F10', DataBarRule(start_type='min', end_type='max', color='FF638EC6'))
ws.conditional_formatting.add('G1:G10', IconSetRule('3Arrows', 'percent', [0, 33, 67]))
other = wb.create_sheet('Other')
other.conditional_formatting.add('A1', Rule(type='expression', formula=['A1>0'], dxf=DifferentialStyle(numFmt=openpyxl.styles.numbers.NumberFormat(numFmtId=164, formatCode='0.000'), font=Font(bold=True))))
wb.save(sys.argv[1])
print('made')
)PY";

TEST(CrossFormatCondFmts, BinaryRulesReachThePackageAndComeBack) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 0);
  AddBinaryRules(file);
  const std::string original = folder.File("rules.xls"), package = folder.File("rules.xlsx"),
                    back = folder.File("back.xls");
  file.Save(FromUtf8(original));
  const std::vector<std::string> before = Facts(original);
  ASSERT_EQ(FactsOf(before, "condfmt|"), std::vector<std::string>{"condfmt|2"});
  ASSERT_EQ(FactsOf(before, "cf|").size(), 3u);

  TXlsFile binary(true);
  binary.Open(FromUtf8(original));
  EXPECT_EQ(CondFmtReports([&] { binary.Save(FromUtf8(package)); }), std::vector<std::string>{});
  // Each rule with its range, condition, formats and the stop the binary form implies; the formula
  // of the second block is relative to its ranges' top-left cell.
  const std::vector<std::string> expected = {
      "rule|Sheet1|A1:A5|cellIs|greaterThan|7|1|True,indexed:10||",
      "rule|Sheet1|A1:A5|cellIs|between|1;$C$1|1||None,indexed:13|",
      "rule|Sheet1|C1:C3 E5|expression|None|MOD(C1,2)=0|1|||thin",
  };
  EXPECT_EQ(FactsOf(Facts(package), "rule|"), expected);

  // And back: the same records, byte for byte, in the same order, for the same cells.
  TXlsFile fromPackage(true);
  fromPackage.Open(FromUtf8(package));
  EXPECT_EQ(CondFmtReports([&] { fromPackage.Save(FromUtf8(back)); }), std::vector<std::string>{});
  EXPECT_EQ(Facts(back), before);
  TXlsFile again(true);
  again.Open(FromUtf8(back));
  const TSheet& kept = *again.Workbook().Sheets[0];
  ASSERT_EQ(kept.ConditionalFormats.Count(), 2);
  EXPECT_EQ(kept.ConditionalFormats[1].RangeValuesList->Count(), 2);
  EXPECT_EQ(kept.ConditionalFormats[0].Rules[0]->Format->Equals(file.Workbook().Sheets[0]->ConditionalFormats[0].Rules[0]->Format.get()), true);
  EXPECT_EQ(kept.ConditionalFormats[0].Rules[1]->Format->Equals(file.Workbook().Sheets[0]->ConditionalFormats[0].Rules[1]->Format.get()), true);
  EXPECT_EQ(kept.ConditionalFormats[1].Rules[0]->Format->Equals(file.Workbook().Sheets[0]->ConditionalFormats[1].Rules[0]->Format.get()), true);
}

TEST(CrossFormatCondFmts, PackageRulesReachTheBinaryFileAndTheRestIsReported) {
  InitializeEngine();
  TTempFolder folder;
  const std::string original = folder.File("made.xlsx"), binaryPath = folder.File("made.xls"),
                    again = folder.File("again.xlsx");
  ASSERT_EQ(RunPython(original, kMakePackage), "made\n");
  const std::vector<std::string> before = FactsOf(Facts(original), "rule|");
  ASSERT_EQ(before.size(), 8u);

  TXlsFile package(true);
  package.Open(FromUtf8(original));
  // The colour scale, data bar and icon set have no binary form; a rule's number format has no
  // place in a binary rule. The messages name the place after the text users know.
  EXPECT_EQ(CondFmtReports([&] { package.Save(FromUtf8(binaryPath)); }),
            (std::vector<std::string>{"rules Sheet1 E1:E10 (colorScale)", "rules Sheet1 F1:F10 (dataBar)",
                                      "rules Sheet1 G1:G10 (iconSet)", "parts Other A1 (expression)"}));
  const std::vector<std::string> messages = CondFmtReports([&] { package.Save(FromUtf8(binaryPath)); }, true);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "Conditional-format rules the file format cannot hold were left out of the save: "
                         "the dataBar rule on Sheet1 F1:F10.");
  EXPECT_EQ(messages[3], "Conditional-format rules were saved without parts of their formats the file format "
                         "cannot hold: the expression rule on Other A1.");
  const std::vector<std::string> records = Facts(binaryPath);
  EXPECT_EQ(FactsOf(records, "condfmt|"), std::vector<std::string>{"condfmt|4"});
  // Value rules (type 1, operator 5 greater than, 1 between) and formula rules (type 2).
  EXPECT_EQ(FactsOf(records, "cf|"), (std::vector<std::string>{"cf|1|1|5|1|0", "cf|1|1|1|1|1", "cf|1|2|0|1|0",
                                                               "cf|1|2|0|1|0", "cf|2|2|0|1|0"}));
  // The package itself still saves every rule.
  package.Save(FromUtf8(folder.File("same.xlsx")));
  EXPECT_EQ(FactsOf(Facts(folder.File("same.xlsx")), "rule|"), before);

  // The binary file read and saved as a package: the rules it holds, in their order.
  TXlsFile binary(true);
  binary.Open(FromUtf8(binaryPath));
  binary.Save(FromUtf8(again));
  const std::vector<std::string> after = FactsOf(Facts(again), "rule|");
  ASSERT_EQ(after.size(), 5u);
  EXPECT_TRUE(after[0].starts_with("rule|Sheet1|A1:A10|cellIs|greaterThan|7|1|True,")) << after[0];
  EXPECT_TRUE(after[1].starts_with("rule|Sheet1|A1:A10|cellIs|between|2;$A$1+3|1|")) << after[1];
  EXPECT_TRUE(after[1].ends_with("|thin")) << after[1];
  EXPECT_TRUE(after[2].starts_with("rule|Sheet1|B1:B10 D2|expression|None|MOD(B1,2)=0|1|False,")) << after[2];
  EXPECT_TRUE(after[3].starts_with("rule|Sheet1|C1:C10|expression|None|NOT(ISERROR(SEARCH(\"x\",C1)))|1|True,"))
      << after[3];
  EXPECT_TRUE(after[4].starts_with("rule|Other|A1|expression|None|A1>0|1|True,")) << after[4];
}

// The shape of a sheet Excel writes with newer rules: a data bar on C1:C10 whose options live in
// the x14 extensions (its main rule names the extension's rule by id), a colour scale on D1:D5 F2,
// and in the extension list beside the data bar's x14 rule an icon set on E1:E4 G7 written under
// other prefixes; and a formula rule on B1 in an element whose prefix is bound outside it. A
// package save keeps them all; a binary save writes the formula rule and reports each other rule.
const std::string kAddExtensionRules = R"PY(
import zipfile, shutil
source = sys.argv[1]
shutil.copy(source, source + '.tmp')
X14 = 'http://schemas.microsoft.com/office/spreadsheetml/2009/9/main'
XM = 'http://schemas.microsoft.com/office/excel/2006/main'
with zipfile.ZipFile(source + '.tmp') as zin, zipfile.ZipFile(source, 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == 'xl/worksheets/sheet1.xml':
            text = data.decode('utf-8')
            text = text.replace('<worksheet ', '<worksheet xmlns:p="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ', 1)
            rules = ('<p:conditionalFormatting sqref="B1"><p:cfRule type="expression" priority="9"><p:formula>B1&gt;0</p:formula></p:cfRule></p:conditionalFormatting>'
                     '<conditionalFormatting sqref="C1:C10"><cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/>'
                     '<color rgb="FF638EC6"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="' + X14 + '">'
                     '<x14:id>{00000000-0000-0000-0000-000000000001}</x14:id></ext></extLst></cfRule></conditionalFormatting>'
                     '<conditionalFormatting sqref="D1:D5 F2"><cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/>'
                     '<cfvo type="max"/><color rgb="FFF8696B"/><color rgb="FF63BE7B"/></colorScale></cfRule></conditionalFormatting>')
            text = text.replace('</sheetData>', '</sheetData>' + rules, 1)
            ext = ('<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" xmlns:x14="' + X14 + '">'
                   '<x14:conditionalFormattings><x14:conditionalFormatting xmlns:xm="' + XM + '">'
                   '<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000001}"><x14:dataBar>'
                   '<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/></x14:dataBar></x14:cfRule>'
                   '<xm:sqref>C1:C10</xm:sqref></x14:conditionalFormatting>'
                   '<y:conditionalFormatting xmlns:y="' + X14 + '" xmlns:m="' + XM + '">'
                   '<y:cfRule type="iconSet" priority="3" id="{00000000-0000-0000-0000-000000000002}"><y:iconSet iconSet="3Triangles">'
                   '<y:cfvo type="percent"><m:f>0</m:f></y:cfvo><y:cfvo type="percent"><m:f>50</m:f></y:cfvo></y:iconSet></y:cfRule>'
                   '<m:sqref>E1:E4 G7</m:sqref></y:conditionalFormatting></x14:conditionalFormattings>'
                   '</ext></extLst></worksheet>')
            text = text.replace('</worksheet>', ext)
            data = text.encode('utf-8')
        zout.writestr(item, data)
print('added')
)PY";

// The sheet part's conditionalFormatting elements in document order, those of the extensions too,
// as ElementTree reads them by local name: "ranges kinds".
const std::string kPackageRuleTexts = R"PY(
import zipfile
import xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))
local = lambda e: e.tag.rsplit('}', 1)[-1]
for cf in root.iter():
    if local(cf) == 'conditionalFormatting':
        sqref = cf.get('sqref') or ' '.join(c.text for c in cf if local(c) == 'sqref')
        print(sqref, ' '.join(r.get('type') for r in cf if local(r) == 'cfRule'))
)PY";

TEST(CrossFormatCondFmts, ExtensionRulesStayInPackagesAndAreReportedInBinaryFiles) {
  InitializeEngine();
  TTempFolder folder;
  const std::string original = folder.File("extension.xlsx");
  TXlsFile made(true);
  made.NewFile(1, 0);
  made.SetCellValue(1, 1, TCellValue::CreateNumber(5), -1);
  made.Save(FromUtf8(original));
  ASSERT_EQ(RunPython(original, kAddExtensionRules), "added\n");
  const std::string elements =
      "B1 expression\nC1:C10 dataBar\nD1:D5 F2 colorScale\nC1:C10 dataBar\nE1:E4 G7 iconSet\n";
  ASSERT_EQ(RunPython(original, kPackageRuleTexts), elements);

  TXlsFile package(true);
  package.Open(FromUtf8(original));
  const std::string same = folder.File("same.xlsx");
  EXPECT_EQ(CondFmtReports([&] { package.Save(FromUtf8(same)); }), std::vector<std::string>{});
  EXPECT_EQ(RunPython(same, kPackageRuleTexts), elements);
  const std::string binary = folder.File("extension.xls");
  // The data bar (one rule: its main rule names its extension's by id), the colour scale and the
  // icon set are left out, each named once; the prefixed formula rule is written.
  EXPECT_EQ(CondFmtReports([&] { package.Save(FromUtf8(binary)); }),
            (std::vector<std::string>{"rules Sheet1 C1:C10 (dataBar)", "rules Sheet1 D1:D5 F2 (colorScale)",
                                      "rules Sheet1 E1:E4 G7 (iconSet)"}));
  EXPECT_EQ(FactsOf(Facts(binary), "cf|"), std::vector<std::string>{"cf|1|2|0|1|0"});
}

// The rules a binary file keeps in CF12 records (data bars, colour scales, icon sets) have no
// package form here: a package save reports each, named by the ranges of the CONDFMT12 record before
// it, else by the range its own header names. The file: the engine's rules on Sheet1, and on Sheet2
// a CONDFMT12 of B2:C5 and E7 with a data bar and an icon set, then one that counts three ranges
// and holds one, with a colour scale whose header names D1:D9.
TEST(CrossFormatCondFmts, BinaryOnlyRulesAreReportedInAPackageSaveByTheirRanges) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(2, 0);
  AddBinaryRules(file);
  const std::string plain = folder.File("plain.xls"), original = folder.File("cf12.xls");
  file.Save(FromUtf8(plain));
  TXlsRecordFixture fixture(plain);
  fixture.InsertBefore(2, 0x000A,
                       {{0x0879, CondFmt12Body(2, {{1, 4, 1, 2}, {6, 6, 4, 4}}, 2)},
                        {0x087A, CF12Body(4, {1, 6, 1, 4})},
                        {0x087A, CF12Body(6, {1, 6, 1, 4})},
                        {0x0879, CondFmt12Body(1, {{1, 4, 1, 2}}, 3)},
                        {0x087A, CF12Body(3, {0, 8, 3, 3})}});
  fixture.Write(original);
  const std::vector<std::string> kept = FactsOf(Facts(original), "frt|");
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_TRUE(kept[1].starts_with("frt|2|87a|7a080100")) << kept[1];

  TXlsFile binary(true);
  binary.Open(FromUtf8(original));
  const std::string package = folder.File("cf12.xlsx");
  EXPECT_EQ(CondFmtReports([&] { binary.Save(FromUtf8(package)); }),
            (std::vector<std::string>{"rules Sheet2 B2:C5 E7 (dataBar)", "rules Sheet2 B2:C5 E7 (iconSet)",
                                      "rules Sheet2 D1:D9 (colorScale)"}));
  EXPECT_EQ(FactsOf(Facts(package), "rule|").size(), 3u);
  // The binary form keeps them, as read.
  const std::string again = folder.File("again.xls");
  EXPECT_EQ(CondFmtReports([&] { binary.Save(FromUtf8(again)); }), std::vector<std::string>{});
  EXPECT_EQ(FactsOf(Facts(again), "frt|"), kept);
}

// A damaged binary file's rule whose formula is malformed (a unary operator with no operand) has no
// text: a package save leaves that rule out and reports it, and writes the other rules and the rest
// of the workbook.
TEST(CrossFormatCondFmts, ARuleOfMalformedTokensIsLeftOutOfAPackageAndReported) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 0);
  AddBinaryRules(file);
  const std::string original = folder.File("rules.xls"), damaged = folder.File("damaged.xls");
  file.Save(FromUtf8(original));
  TXlsRecordFixture fixture(original);
  int32_t patched = 0;
  for (auto& [id, body] : fixture.Sections.at(1)) {
    const Bytes seven = {0x1E, 7, 0};  // "7" of the rule "A1 > 7", which ends its record
    if (id != 0x01B1 || body.size() < 3 || !std::equal(seven.begin(), seven.end(), body.end() - 3)) continue;
    std::fill(body.end() - 3, body.end(), uint8_t(0x12));  // three unary pluses of nothing
    ++patched;
  }
  ASSERT_EQ(patched, 1);
  fixture.Write(damaged);
  TXlsFile book(true);
  book.Open(FromUtf8(damaged));
  const std::string package = folder.File("damaged.xlsx");
  EXPECT_EQ(CondFmtReports([&] { book.Save(FromUtf8(package)); }),
            std::vector<std::string>{"rules Sheet1 A1:A5 (cellIs)"});
  const std::vector<std::string> rules = FactsOf(Facts(package), "rule|");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].substr(0, 28), "rule|Sheet1|A1:A5|cellIs|bet");
}

// The real packages that hold conditional formats, saved as .xls: every rule of a kind both forms
// hold is one CF record, the others are reported.
TEST(CrossFormatCondFmts, RealPackagesKeepTheirRulesInBinaryFiles) {
  InitializeEngine();
  TTempFolder folder;
  const std::string source = RealFixture("xlsxwriter/cond_format01.xlsx"), saved = folder.File("cond_format01.xls");
  const std::vector<std::string> rules = FactsOf(Facts(source), "rule|");
  ASSERT_EQ(rules, std::vector<std::string>{"rule|Sheet1|A1|cellIs|greaterThan|5|0|False,rgb:FF9C0006|None,rgb:FFFFC7CE|"});
  TXlsFile file(true);
  file.Open(FromUtf8(source));
  EXPECT_EQ(CondFmtReports([&] { file.Save(FromUtf8(saved)); }), std::vector<std::string>{});
  EXPECT_EQ(FactsOf(Facts(saved), "cf|"), std::vector<std::string>{"cf|1|1|5|1|0"});
  TXlsFile back(true);
  back.Open(FromUtf8(saved));
  back.Save(FromUtf8(folder.File("back.xlsx")));
  const std::vector<std::string> again = FactsOf(Facts(folder.File("back.xlsx")), "rule|");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0].starts_with("rule|Sheet1|A1|cellIs|greaterThan|5|1|False,")) << again[0];
}

}  // namespace
}  // namespace Vexilo::testing
