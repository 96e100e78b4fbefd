// The conditional-format rules a save in the other file form leaves out, or writes without parts of
// their format, each named by its cells and its kind: a package's rules on their way into blocks
// (including elements the reader cannot take and the rules of the extension list, whatever their
// prefixes), and a binary sheet's CF12 rules by the CONDFMT12 before them or their own header.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"

namespace Vexilo::testing::condfmt_losses {
namespace {

// The rules as "range|kind" lines.
std::vector<std::string> Lines(const std::vector<TCondFmtRuleLoss>& rules) {
  std::vector<std::string> lines;
  for (const TCondFmtRuleLoss& rule : rules) lines.push_back(ToUtf8(rule.Range) + "|" + ToUtf8(rule.Rule));
  return lines;
}

const std::u16string kX14 = u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::u16string kXm = u"http://schemas.microsoft.com/office/excel/2006/main";

TEST(XlsxCondFmtLosses, EachPackageRuleLeftOutOrCutNamesItsRangeAndKind) {
  TXlsFile book(true);
  book.NewFile(1, 0);
  // The styles' differential formats: one with a number format, which a binary rule cannot hold.
  const std::vector<std::u16string> dxfs = {u"<dxf><numFmt numFmtId=\"164\" formatCode=\"0.000\"/><font><b/></font></dxf>"};
  struct TCase {
    const char* Name;
    std::vector<std::u16string> Elements, Extensions;
    std::vector<std::string> LeftOut, Cut;
    int32_t Blocks;
  } cases[] = {
      {"a kind without a binary form beside a rule that has one",
       {u"<conditionalFormatting sqref=\"A1:B4 D2\"><cfRule type=\"dataBar\" priority=\"2\"><dataBar><cfvo type=\"min\"/>"
        u"<cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar></cfRule><cfRule type=\"cellIs\" priority=\"1\" "
        u"operator=\"equal\"><formula>1</formula></cfRule></conditionalFormatting>",
        u"<conditionalFormatting sqref=\"C1:C10\"><cfRule type=\"top10\" priority=\"3\" rank=\"3\"/>"
        u"<cfRule type=\"aboveAverage\" priority=\"4\"/></conditionalFormatting>"},
       {},
       {"A1:B4 D2|dataBar", "C1:C10|top10", "C1:C10|aboveAverage"},
       {},
       1},
      // Rules that read, but whose element has no ranges, are named by their kind alone; the one
      // that does not read is named as it is met.
      {"an element without ranges",
       {u"<conditionalFormatting sqref=\"\"><cfRule type=\"expression\" priority=\"1\"><formula>A1&gt;0</formula></cfRule>"
        u"<cfRule type=\"colorScale\" priority=\"2\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/>"
        u"<color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule></conditionalFormatting>"},
       {},
       {"|colorScale", "|expression"},
       {},
       0},
      {"a formula that does not parse, and a rule written without its number format",
       {u"<conditionalFormatting sqref=\"E5\"><cfRule type=\"expression\" priority=\"1\"><formula>SUM(</formula></cfRule>"
        u"</conditionalFormatting>",
        u"<conditionalFormatting sqref=\"F1:F3\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" operator=\"greaterThan\">"
        u"<formula>5</formula></cfRule></conditionalFormatting>"},
       {},
       {"E5|expression"},
       {"F1:F3|cellIs"},
       1},
      // An element whose markup does not read (an end tag that closes no element): all its rules are
      // left out, named from its text; one with no rule of its own is named by its cells alone.
      {"elements that do not read",
       {u"<p:conditionalFormatting sqref=\"G1:G9 H2\"><p:cfRule type=\"cellIs\" operator=\"equal\" priority=\"1\">"
        u"<p:formula>1</p:formula></p:cfRule><p:cfRule type=\"iconSet\" priority=\"2\"></p:formula></p:conditionalFormatting>",
        u"<conditionalFormatting sqref=\"J1\"></cfRule></conditionalFormatting>"},
       {},
       {"G1:G9 H2|cellIs", "G1:G9 H2|iconSet", "J1|"},
       {},
       0},
      // The extension list's rules by their local names: the x14 prefix Excel writes, other prefixes,
      // and none; a rule's formula and another extension's ranges (a validation) are no rules.
      {"the rules of the extension list",
       {},
       {u"<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"" + kX14 + u"\"><x14:conditionalFormattings>"
        u"<x14:conditionalFormatting xmlns:xm=\"" + kXm + u"\"><x14:cfRule type=\"dataBar\" id=\"{1}\"><x14:dataBar>"
        u"<x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/></x14:dataBar></x14:cfRule><xm:sqref>A1:A10</xm:sqref>"
        u"</x14:conditionalFormatting><x14:conditionalFormatting xmlns:xm=\"" + kXm + u"\">"
        u"<x14:cfRule type=\"iconSet\" priority=\"3\" id=\"{2}\"><x14:iconSet iconSet=\"3Triangles\"><x14:cfvo type=\"percent\">"
        u"<xm:f>0</xm:f></x14:cfvo></x14:iconSet></x14:cfRule><x14:cfRule type=\"expression\" priority=\"4\" id=\"{3}\">"
        u"<xm:f>Other!A1&gt;0</xm:f></x14:cfRule><xm:sqref> B1:B5 C7 </xm:sqref></x14:conditionalFormatting>"
        u"</x14:conditionalFormattings></ext>",
        u"<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns=\"" + kX14 + u"\"><conditionalFormattings>"
        u"<conditionalFormatting><cfRule type='colorScale' priority='5'/><m:sqref xmlns:m=\"" + kXm + u"\">D1:D4</m:sqref>"
        u"</conditionalFormatting></conditionalFormattings></ext>",
        u"<ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" xmlns:x14=\"" + kX14 + u"\"><x14:dataValidations count=\"1\">"
        u"<x14:dataValidation type=\"list\"><x14:formula1><xm:f>Other!A1:A3</xm:f></x14:formula1><xm:sqref>E1</xm:sqref>"
        u"</x14:dataValidation></x14:dataValidations></ext>"},
       {"A1:A10|dataBar", "B1:B5 C7|iconSet", "B1:B5 C7|expression", "D1:D4|colorScale"},
       {},
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBinaryCondFmts converted = BinaryCondFmts(c.Elements, c.Extensions, dxfs, &book);
    EXPECT_EQ(Lines(converted.RulesLeftOut), c.LeftOut);
    EXPECT_EQ(Lines(converted.FormatsCut), c.Cut);
    EXPECT_EQ(int32_t(converted.Blocks.size()), c.Blocks);
  }
}

// A CF12 rule is named by the ranges of the CONDFMT12 before it, else (none before it, or one whose
// ranges are damaged) by the range of its own header, else by nothing; its kind by its type byte.
// Short and damaged bodies name what they hold.
TEST(XlsxCondFmtLosses, EachCF12RuleIsNamedByItsBlockOrItsOwnRange) {
  struct TCase {
    const char* Name;
    TRecordList Records;
    std::vector<std::string> Rules;
  } cases[] = {
      {"a rule before any block: its own range",
       {{0x087A, CF12Body(5, {0, 2, 0, 0})}},
       {"A1:A3|top10"}},
      {"the rules of a block: its ranges",
       {{0x0879, CondFmt12Body(2, {{1, 4, 1, 2}, {6, 6, 4, 4}}, 2)},
        {0x087A, CF12Body(4, {1, 6, 1, 4})},
        {0x087A, CF12Body(6, {1, 6, 1, 4})}},
       {"B2:C5 E7|dataBar", "B2:C5 E7|iconSet"}},
      {"each rule by the last block before it",
       {{0x0879, CondFmt12Body(1, {{0, 0, 0, 0}}, 1)},
        {0x087A, CF12Body(1, {0, 0, 0, 0})},
        {0x0879, CondFmt12Body(1, {{9, 9, 3, 3}}, 1)},
        {0x087A, CF12Body(2, {9, 9, 3, 3})}},
       {"A1|cellIs", "D10|expression"}},
      // A last row of 65535 is the sheet's last row, as in a block's ranges.
      {"a whole column", {{0x0879, CondFmt12Body(1, {{0, 65535, 2, 2}}, 1)}, {0x087A, CF12Body(3, {0, 65535, 2, 2})}},
       {"C1:C1048576|colorScale"}},
      {"a block that counts more ranges than it holds",
       {{0x0879, CondFmt12Body(1, {{1, 4, 1, 2}}, 3)}, {0x087A, CF12Body(3, {0, 8, 3, 3})}},
       {"D1:D9|colorScale"}},
      {"a block whose range ends before it starts",
       {{0x0879, CondFmt12Body(1, {{5, 1, 0, 0}}, 1)}, {0x087A, CF12Body(4, {0, 8, 3, 3})}},
       {"D1:D9|dataBar"}},
      {"a block of no ranges, and one cut in its header",
       {{0x0879, CondFmt12Body(1, {}, 0)},
        {0x087A, CF12Body(2, {2, 3, 0, 1})},
        {0x0879, Bytes{0x79, 0x08, 0, 0}},
        {0x087A, CF12Body(6, {4, 4, 4, 4})}},
       {"A3:B4|expression", "E5|iconSet"}},
      {"a rule whose own range is damaged or cut, and a type no rule has",
       {{0x087A, CF12Body(4, {7, 2, 0, 0})},
        {0x087A, Bytes{0x7A, 0x08, 0, 0, 1, 0}},
        {0x087A, FrtRefHeader(0x087A, {0, 0, 1, 1})},
        {0x087A, CF12Body(9, {0, 0, 1, 1})}},
       {"|dataBar", "|", "B1|", "B1|"}},
      {"no rule", {{0x0879, CondFmt12Body(1, {{1, 4, 1, 2}}, 1)}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.NewFile(1, 0);
    TSheet& sheet = *book.Workbook().Sheets[0];
    for (const auto& [id, body] : c.Records) sheet.OtherRecords.Add(std::make_unique<TxBaseRecord>(id, body));
    EXPECT_EQ(Lines(BinaryOnlyRules(sheet)), c.Rules);
  }
}

}  // namespace
}  // namespace Vexilo::testing::condfmt_losses
