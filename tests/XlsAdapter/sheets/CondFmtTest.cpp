// Conditional formats: CONDFMT and CF records both ways, rules tested through the formula engine and
// applied to a cell's format, and blocks following the cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/SheetsBook.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/CondFmtRowIndex.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"

namespace Vexilo {
namespace {

using testing::A1;
using testing::Block;
using testing::Bytes;
using testing::RangeListBody;
using testing::TRangeSheet;

// Pairs the sheet that stores and saves the blocks with a separate one-sheet book that supplies
// cell values. Rules are parsed and evaluated against Book, so a test must put the cells a rule
// looks at into Book.Cells().
struct TCondSheet : TRangeSheet {
  Testing::TSheetsBook Book{1};

  std::unique_ptr<TParsedTokenList> Parse(std::u16string_view text) {
    TFormulaConvertTextToInternal parser(&Book, 1, text);
    parser.Parse();
    return parser.GetParsedTokens();
  }
  // A value rule (operator 1..8) or, with op 0, a formula rule.
  std::unique_ptr<TCFRecord> Rule(int32_t op, std::u16string_view first, std::u16string_view second = u"") {
    // An empty second text leaves SecondFormula unset, which Text shows as an empty string.
    // Operators 1 and 2 need both formulas.
    auto rule = std::make_unique<TCFRecord>();
    rule->FormulaCondition = op == 0;
    rule->Operator = op;
    rule->FirstFormula.Tokens = Parse(first);
    if (!second.empty()) rule->SecondFormula.Tokens = Parse(second);
    return rule;
  }
  TCondFmt& AddBlock(std::vector<const char*> ranges) {
    auto block = std::make_unique<TCondFmt>();
    for (const char* r : ranges) {
      const TXlsCellRange b = Block(r);
      block->RangeValuesList->AddRaw(std::make_unique<TExcelRange>(b.Top, b.Left, b.Bottom, b.Right));
    }
    // The ranges were added straight to the list, so the bounds have to be worked out from them
    // before the block is used. The returned reference points to the block now owned by the sheet.
    block->RecalcBounds();
    return Sheet.ConditionalFormats.Add(std::move(block));
  }
  std::string Text(const TKeptFormula& formula) const {
    // Relative references would be written as seen from A1; the tests read back absolute ones,
    // whose text does not depend on that cell.
    return formula.IsSet() ? ToUtf8(TokensToFormulaText(*formula.Tokens, 0, 0, TFormulaTextOptions())) : "";
  }
};

// Pairs each Apply flag with its value, since a value counts only when its flag is set. The top
// and right borders and the background colour stay unset, so a round trip covers absent parts as
// well. Each call builds a new object, which lets the same definition serve as input and as
// expected result.
TConditionalFormatDefStandard FullDefinition() {
  TConditionalFormatDefStandard d;
  d.ApplySize = true, d.Size20 = 240;
  d.ApplyBoldAndItalic = true, d.ApplyStrikeOut = true, d.ApplyScript = true;
  d.FontStyle = TVxlFontStyles::Bold | TVxlFontStyles::StrikeOut | TVxlFontStyles::Subscript;
  d.ApplyUnderline = true, d.Underline = TVxlUnderline::DoubleAccounting;
  d.ApplyFontColor = true, d.FontColor = TExcelColor::FromBiffIndex(10);
  d.ApplyLeftBorder = true, d.LeftBorder = TVxlOneBorder::Create(TVxlBorderStyle::Thick, TExcelColor::FromBiffIndex(12));
  d.ApplyBottomBorder = true, d.BottomBorder = TVxlOneBorder::Create(TVxlBorderStyle::Dashed, TExcelColor::FromBiffIndex(8));
  d.ApplyPattern = true, d.Pattern = TVxlPatternStyle::Gray25;
  d.ApplyPatternColor = true, d.PatternColor = TExcelColor::FromBiffIndex(13);
  return d;
}

TEST(CondFmt, RulesAreWrittenAndReadBack) {
  TCondSheet sheet;
  TCondFmt& block = sheet.AddBlock({"B2:C5", "E1"});
  // The second formula mixes an absolute reference with arithmetic, so its text shows whether the
  // tokens survive the trip through the record.
  auto between = sheet.Rule(1, u"=1", u"=$A$1*10");
  *between->Format = FullDefinition();
  block.Rules.push_back(std::move(between));
  auto formula = sheet.Rule(0, u"=MOD(ROW(),2)=0");
  formula->Format->ApplyBackgroundColor = true, formula->Format->BackgroundColor = TExcelColor::FromBiffIndex(9);
  block.Rules.push_back(std::move(formula));
  std::vector<std::pair<int32_t, Bytes>> records;
  for (auto& record : sheet.Saved())
    if (record.first == kCondFmtRecordId || record.first == kCFRecordId) records.push_back(record);
  // One CONDFMT record for the block and one CF record for each of its two rules; the two ranges
  // add no record.
  ASSERT_EQ(records.size(), 3u);
  TCondSheet back;
  back.Load(records);
  ASSERT_EQ(back.Sheet.ConditionalFormats.Count(), 1);
  const TCondFmt& read = back.Sheet.ConditionalFormats[0];
  ASSERT_EQ(read.Rules.size(), 2u);
  EXPECT_EQ(read.Rules[0]->Operator, 1);
  EXPECT_FALSE(read.Rules[0]->FormulaCondition);
  EXPECT_EQ(back.Text(read.Rules[0]->FirstFormula), "=1");
  EXPECT_EQ(back.Text(read.Rules[0]->SecondFormula), "=$A$1*10");
  const TConditionalFormatDefStandard full = FullDefinition();
  EXPECT_TRUE(read.Rules[0]->Format->Equals(&full));
  EXPECT_TRUE(read.Rules[1]->FormulaCondition);
  EXPECT_EQ(back.Text(read.Rules[1]->FirstFormula), "=MOD(ROW(),2)=0");
  EXPECT_TRUE(read.Rules[1]->Format->ApplyBackgroundColor);
  // Only the background colour was set on this rule, so reading it must not invent font settings.
  EXPECT_FALSE(read.Rules[1]->Format->HasFontFormat());
  // Read rules write back as they were read.
  std::vector<std::pair<int32_t, Bytes>> again;
  for (auto& record : back.Saved())
    if (record.first == kCondFmtRecordId || record.first == kCFRecordId) again.push_back(record);
  // Compares bytes, so this also catches differences that the field checks above do not look at.
  EXPECT_EQ(again, records);
}

// A CONDFMT body: rule count, options, bounding range, ranges.
Bytes CondFmtBody(uint16_t rules, const TXlsCellRange& bounds, const std::vector<TXlsCellRange>& ranges) {
  // Only the low byte of the rule count is filled, so it must stay below 256. The options word is
  // 5, which the reading test expects back in Options.
  Bytes body = {uint8_t(rules), 0, 0x05, 0x00};
  // The file wants both rows before both columns, unlike the Top, Left, Bottom, Right order of
  // TXlsCellRange::Create; each value goes out low byte first.
  for (int32_t v : {bounds.Top, bounds.Bottom, bounds.Left, bounds.Right}) body.insert(body.end(), {uint8_t(v), uint8_t(v >> 8)});
  const Bytes list = RangeListBody(ranges);
  body.insert(body.end(), list.begin(), list.end());
  return body;
}

// A value rule "greater than" a reference, with format flags that other writers set (bits 22-25).
Bytes ForeignRule(uint8_t row) {
  Bytes body = {1, 5, 5, 0, 0, 0, 0xFF, 0xFF, 0xFD, 0x23, 0x02, 0x80};
  // pattern block: solid, foreground 10
  body.insert(body.end(), {0x00, 0x00, 0x0A, 0x00});
  // first formula: =$A$<row+1> as ptgRef, absolute
  body.insert(body.end(), {0x44, row, 0x00, 0x00, 0x00});
  return body;
}

TEST(CondFmt, ReadBlocksKeepTheirFormatBytesAndTakeBoundsFromTheirRanges) {
  TCondSheet sheet;
  const Bytes rule = ForeignRule(0);
  // The stored bounding range A1:Z99 disagrees with the ranges on purpose; the bounds checked
  // below are B3:D7, the smallest box around B3:C4 and D7.
  sheet.Load({{kCondFmtRecordId, CondFmtBody(1, Block("A1:Z99"), {Block("B3:C4"), Block("D7")})},
              {kCFRecordId, rule}});
  ASSERT_EQ(sheet.Sheet.ConditionalFormats.Count(), 1);
  const TCondFmt& block = sheet.Sheet.ConditionalFormats[0];
  EXPECT_EQ(A1(TXlsCellRange::Create(block.Bounds.R1, block.Bounds.C1, block.Bounds.R2, block.Bounds.C2)), "B3:D7");
  EXPECT_EQ(block.Options, 5);
  // Rows inserted above: the ranges and the formula move, the format bytes stay as read.
  const TSheetInfo info = testing::SameSheetInfo();
  // Rows 0 and 1 are inserted once at the top, so everything moves down by two: B3:C4 to B5:C6, D7
  // to D9 and $A$1 to $A$3.
  sheet.Sheet.ConditionalFormats.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 1, 16383), 0, &info, 2, 2, 0, 1, 0);
  EXPECT_EQ(sheet.Text(block.Rules[0]->FirstFormula), "=$A$3");
  const std::vector<Bytes> cf = sheet.SavedBodies(kCFRecordId);
  ASSERT_EQ(cf.size(), 1u);
  Bytes moved = rule;
  // The rule ends with the five-byte reference token: its code, then two bytes of row and two of
  // column. The low row byte is therefore the fourth from the end, and it is the single byte
  // allowed to change.
  moved[moved.size() - 4] = 2;
  EXPECT_EQ(cf[0], moved);
  EXPECT_EQ(sheet.SavedBodies(kCondFmtRecordId), std::vector<Bytes>{CondFmtBody(1, Block("B5:D9"), {Block("B5:C6"), Block("D9")})});
  // A CONDFMT whose rules are not all there is left out, with the rule that follows it; the sheet
  // reads on.
  TCondSheet damaged;
  damaged.Load({{kCondFmtRecordId, CondFmtBody(2, Block("A1"), {Block("A1")})}, {kCFRecordId, rule}});
  EXPECT_EQ(damaged.Sheet.ConditionalFormats.Count(), 0);
  EXPECT_TRUE(damaged.SavedBodies(kCFRecordId).empty());
}

TEST(CondFmt, ManyRangesRepeatTheBlockWithItsRules) {
  TCondSheet sheet;
  std::vector<const char*> none;
  TCondFmt& block = sheet.AddBlock(none);
  // Single cells in every second row leave gaps, so no two ranges touch and all 600 stay separate.
  for (int32_t i = 0; i < 600; ++i)
    block.RangeValuesList->AddRaw(std::make_unique<TExcelRange>(2 * i, 0, 2 * i, 0));
  block.RecalcBounds();
  block.Rules.push_back(sheet.Rule(5, u"=1"));
  block.Rules.push_back(sheet.Rule(6, u"=0"));
  std::vector<std::string> order;
  std::vector<int32_t> counts;
  for (const auto& [id, body] : sheet.Saved()) {
    // The range count follows the rule count (2 bytes), the options (2) and the bounding range
    // (8), hence offset 12.
    if (id == kCondFmtRecordId) order.push_back("CONDFMT"), counts.push_back(GetUInt16At(body, 12));
    if (id == kCFRecordId) order.push_back("CF");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"CONDFMT", "CF", "CF", "CONDFMT", "CF", "CF"}));
  // One record takes at most 513 ranges, so the remaining 600 - 513 = 87 go into a second CONDFMT,
  // which needs both rules again after it.
  EXPECT_EQ(counts, (std::vector<int32_t>{513, 87}));
  // A saved range holding none of the ranges writes nothing of the block.
  const TXlsCellRange elsewhere = Block("B1:C10");
  EXPECT_EQ(block.TotalRangeSize(elsewhere), 0);
  EXPECT_TRUE(TRangeSheet::WrittenBy([&](IDataStream& s) { block.SaveRangeToStream(s, nullptr, elsewhere); }).empty());
  const TXlsCellRange some = Block("A1:A10");
  const Bytes written = TRangeSheet::WrittenBy([&](IDataStream& s) { block.SaveRangeToStream(s, nullptr, some); });
  EXPECT_EQ(int64_t(written.size()), block.TotalRangeSize(some));
  // A1:A10 holds rows 0 to 9, and the block has cells in rows 0, 2, 4, 6 and 8, so 5 ranges are
  // written. The extra 4 skips the record header, which this output still contains.
  EXPECT_EQ(GetUInt16At(written, 4 + 12), 5);
}

TEST(CondFmt, ValueRulesCompareTheCellWithTheirFormulas) {
  struct Case {
    // As the cases show, 1 is between and 2 not between, both including the bounds in the inner
    // range; 3 is equal, 4 not equal, 5 greater and 8 less or equal.
    int32_t Op;
    std::u16string First, Second;
    // Cell values, each with whether the rule must hold for it.
    std::vector<std::pair<TCellValue, bool>> Cells;
  } cases[] = {
      {1, u"=1", u"=10",
       {{TCellValue::CreateNumber(0), false}, {TCellValue::CreateNumber(1), true}, {TCellValue::CreateNumber(5), true},
        {TCellValue::CreateNumber(10), true}, {TCellValue::CreateNumber(11), false}}},
      {1, u"=10", u"=1", {{TCellValue::CreateNumber(5), true}, {TCellValue::CreateNumber(11), false}}},  // bounds either way
      {2, u"=1", u"=10", {{TCellValue::CreateNumber(0), true}, {TCellValue::CreateNumber(5), false}}},
      {5, u"=5", u"", {{TCellValue::CreateNumber(6), true}, {TCellValue::CreateNumber(5), false},
                      {TCellValue::CreateError(kErrorNA), false}}},
      {8, u"=5", u"", {{TCellValue::CreateNumber(5), true}, {TCellValue::CreateNumber(6), false}}},
      {3, u"=\"abc\"", u"", {{TCellValue::CreateString(u"ABC"), true}, {TCellValue::CreateString(u"abd"), false}}},
      {4, u"=1/0", u"", {{TCellValue::CreateNumber(1), false}}},  // an error formula never holds
      {5, u"=$B$1", u"", {{TCellValue::CreateNumber(4), true}, {TCellValue::CreateNumber(2), false}}},
  };
  for (const Case& c : cases) {
    for (const auto& [value, holds] : c.Cells) {
      SCOPED_TRACE(std::to_string(c.Op) + " " + ToUtf8(c.First) + " " + std::to_string(value.Number));
      // A new sheet for every value, so no cell or earlier result carries over from the previous
      // check.
      TCondSheet sheet;
      // Gives the $B$1 case its limit: 4 is greater than 3 and holds, 2 is not.
      sheet.Book.Cells().SetNumber(0, 1, 3);  // B1
      sheet.Book.Cells().SetValue(4, 2, value);
      EXPECT_EQ(sheet.Rule(c.Op, c.First, c.Second)->Evaluate(&sheet.Book, 1, 4, 2), holds);
    }
  }
  // A formula rule holds when its formula gives TRUE (or a number other than 0).
  TCondSheet sheet;
  sheet.Book.Cells().SetNumber(0, 0, 4);
  // The tested cell H8 is empty; the outcome depends on A1 alone, because a formula rule does not
  // compare the cell's own value.
  EXPECT_TRUE(sheet.Rule(0, u"=$A$1>3")->Evaluate(&sheet.Book, 1, 7, 7));
  EXPECT_FALSE(sheet.Rule(0, u"=$A$1>4")->Evaluate(&sheet.Book, 1, 7, 7));
  // An error result counts as not holding and does not stop the evaluation; text, as in the next
  // check, does not count as true either.
  EXPECT_FALSE(sheet.Rule(0, u"=NA()")->Evaluate(&sheet.Book, 1, 7, 7));
  EXPECT_FALSE(sheet.Rule(0, u"=\"x\"")->Evaluate(&sheet.Book, 1, 7, 7));
}

TEST(CondFmt, TheFirstRuleThatHoldsFormatsTheCell) {
  TCondSheet sheet;
  TCondFmt& block = sheet.AddBlock({"A1:A10"});
  auto big = sheet.Rule(5, u"=5");
  big->Format->ApplyFontColor = true, big->Format->FontColor = TExcelColor::FromBiffIndex(10);
  auto bigger = sheet.Rule(5, u"=7");
  bigger->Format->ApplyFontColor = true, bigger->Format->FontColor = TExcelColor::FromBiffIndex(12);
  bigger->Format->ApplySize = true, bigger->Format->Size20 = 400;
  // Order decides here: 9 satisfies both rules, so the one added first must win although the
  // second is stricter.
  block.Rules.push_back(std::move(big));
  block.Rules.push_back(std::move(bigger));
  sheet.AddBlock({"A1:B2"}).Rules.push_back(sheet.Rule(5, u"=0"));  // a later block holding A1 too
  sheet.Book.Cells().SetNumber(0, 0, 9);
  sheet.Book.Cells().SetNumber(1, 0, 1);
  TVxlFormat base;
  base.InitDefault();
  // Differs from the 400 of the second rule, so the size check below can tell the base format from
  // a rule that should not have been applied.
  base.Font.Size20 = 300;
  TVxlFormat format;
  sheet.Sheet.GetCellConditionalFormat(&sheet.Book, 1, format, 0, 0, base);
  EXPECT_TRUE(format.Font.Color == TExcelColor::FromBiffIndex(10));
  EXPECT_EQ(format.Font.Size20, 300);  // the second rule's size is not applied
  EXPECT_EQ(format.Font.Name, base.Font.Name);
  // No rule holds: the base format; no block holds the cell: a cleared format with an empty font.
  sheet.Sheet.GetCellConditionalFormat(&sheet.Book, 1, format, 0, 1, base);
  EXPECT_TRUE(format.Font.Color == base.Font.Color);
  EXPECT_EQ(format.Font.Size20, 300);
  // F6 lies outside both blocks. The font without a name and the size -1 let a caller tell this
  // apart from a block whose rules do not hold.
  sheet.Sheet.GetCellConditionalFormat(&sheet.Book, 1, format, 5, 5, base);
  EXPECT_TRUE(format.Font.HasNoName());
  EXPECT_EQ(format.Font.Size20, -1);
}

// The row index answers what a walk over the blocks in file order answers, with overlapping
// blocks, after the list changed, and for rows beyond those it was built for.
TEST(CondFmt, TheRowIndexFindsTheFirstBlockHoldingTheCell) {
  TCondSheet sheet;
  sheet.AddBlock({"C3:F6", "A10:B12"});
  sheet.AddBlock({"B2:D4"});           // overlaps the first, starts left of it
  sheet.AddBlock({"E1:E20", "D5:H5"});  // starts right of both, reaches beyond the index
  sheet.AddBlock({"C3:C3"});           // inside the first: never the first holder
  // The plain reference answer: the number of the first block in list order that contains the
  // cell, or -1 when none does.
  const auto walk = [&](int32_t row, int32_t col) {
    for (int32_t i = 0; i < sheet.Sheet.ConditionalFormats.Count(); ++i)
      if (sheet.Sheet.ConditionalFormats[i].Contains(row, col)) return i;
    return -1;
  };
  // The same index serves all three stages, so it has to notice by itself that the list has
  // changed since it was built.
  TCondFmtRowIndex index;
  // Tests rows 0 to 23 although 12 is passed to the index, so half of the rows lie beyond it. A
  // failed ASSERT leaves only this lambda, and the later stages still run.
  const auto check = [&](const char* stage) {
    SCOPED_TRACE(stage);
    for (int32_t row = 0; row < 24; ++row)
      for (int32_t col = 0; col < 10; ++col)
        ASSERT_EQ(index.FindBlock(sheet.Sheet.ConditionalFormats, 12, row, col), walk(row, col))
            << "row " << row << " col " << col;
  };
  check("built");
  // Looking up a cell has brought the index up to date and marked the list as current; a later
  // change must undo that mark for the index to be rebuilt.
  EXPECT_EQ(sheet.Sheet.ConditionalFormats.Changed, TRangeListState::Current);
  const TSheetInfo info = testing::SameSheetInfo();
  sheet.Sheet.ConditionalFormats.DeleteRange(TXlsCellRange::Create(2, 0, 3, 16383), 1, &info, 0);
  check("after rows 3-4 were deleted");
  // Covers all the cells that are checked, so -1 can no longer be right. As the last block it may
  // answer only where no earlier one contains the cell.
  sheet.AddBlock({"A1:J24"});
  check("after a block was added");
}

TEST(CondFmt, AFillWithoutAPatternKeepsTheCellsPatternOrIsSolid) {
  // The pattern a cell has before the rule is applied and the one it must have afterwards.
  struct Case {
    TVxlPatternStyle Base;
    TVxlPatternStyle Expected;
  } cases[] = {{TVxlPatternStyle(0), TVxlPatternStyle::Solid}, {TVxlPatternStyle::None, TVxlPatternStyle::Solid},
               {TVxlPatternStyle::Gray50, TVxlPatternStyle::Gray50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Base));
    TCFRecord rule;
    // Sets a pattern colour but no pattern. A cell with no pattern of its own would not show the
    // colour, so it becomes solid, while Gray50 is kept.
    rule.Format->ApplyPatternColor = true, rule.Format->PatternColor = TExcelColor::FromBiffIndex(10);
    TVxlFormat format;
    format.FillPattern.Pattern = c.Base;
    rule.ApplyFormat(format);
    EXPECT_EQ(format.FillPattern.Pattern, c.Expected);
    EXPECT_TRUE(format.FillPattern.FgColor == TExcelColor::FromBiffIndex(10));
  }
}

TEST(CondFmt, ACopiedSheetOwnsItsRules) {
  TCondSheet sheet;
  sheet.AddBlock({"A1:A3"}).Rules.push_back(sheet.Rule(5, u"=$C$1"));
  const std::unique_ptr<TSheet> copy = sheet.Sheet.CopyTo(sheet.Workbook, nullptr);
  const TSheetInfo info = testing::SameSheetInfo();
  // Inserts one row above the block in the copy only. Its formula moves to $C$2 and its top row to
  // 1, while the source keeps $C$1 and 0; shared rules or ranges would move in both sheets.
  copy->ConditionalFormats.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 0, 16383), 0, &info, 2, 2, 0, 1, 0);
  EXPECT_EQ(sheet.Text(copy->ConditionalFormats[0].Rules[0]->FirstFormula), "=$C$2");
  EXPECT_EQ(sheet.Text(sheet.Sheet.ConditionalFormats[0].Rules[0]->FirstFormula), "=$C$1");
  EXPECT_EQ(sheet.Sheet.ConditionalFormats[0].Bounds.R1, 0);
  EXPECT_EQ(copy->ConditionalFormats[0].Bounds.R1, 1);
}

}  // namespace
}  // namespace Vexilo
