// Data validation: DV and DVAL records both ways, the rules a sheet sets, and how rules follow the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/SheetsBook.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"

namespace Vexilo {
namespace {

using testing::A1;
using testing::Block;
using testing::Bytes;
using testing::RangeListBody;
using testing::TRangeSheet;

// Builds a rule from what decides its validity: type, condition and the two formulas. The other
// fields keep their defaults, so two calls with equal arguments give equal rules, which the
// joining tests rely on.
TDataValidationInfo Info(int32_t type, int32_t condition, std::u16string first, std::u16string second = u"") {
  TDataValidationInfo info;
  info.ValidationType = type;
  info.Condition = condition;
  info.FirstFormula = std::move(first);
  info.SecondFormula = std::move(second);
  return info;
}

// Every field set to something other than its default.
TDataValidationInfo FullInfo() {
  // Condition 0 of type 1 needs both formulas, so a rule with one of them left out could not be
  // set.
  TDataValidationInfo info = Info(1, 0, u"=$A$1+1", u"=$B$1*2");
  info.IgnoreEmptyCells = true;
  info.ExplicitList = true;
  info.ShowErrorBox = true;
  info.ErrorBoxCaption = u"Wrong";
  // The Cyrillic letters do not fit 8-bit characters, so this text has to travel in the 16-bit
  // string form while the plain ones can use the short form.
  info.ErrorBoxText = u"Ошибка: enter a whole number";
  info.ShowInputBox = true;
  info.InputBoxCaption = u"";
  // Longer than the file allows on purpose: of these 300 characters 255 are expected back.
  info.InputBoxText = std::u16string(300, u'i');
  info.ErrorIcon = 1;
  info.ImeMode = 4;
  return info;
}

// Pairs the sheet with a one-sheet workbook, which the rule list needs to parse formula text.
// Tests write through Set, save to records, load those into a second instance and compare there.
struct TValidationSheet : TRangeSheet {
  Testing::TSheetsBook Book{1};

  void Set(const char* block, const TDataValidationInfo& info) {
    // With these last arguments an incomplete rule is refused at once. The test of missing
    // formulas passes 0, 0, true, true instead, which lets such a rule into the list.
    Sheet.DataValidations.SetValidation(Block(block), info, &Book, -1, -1, false, true);
  }
  // Reads the rule covering the top left cell of the given block. The range that was hit is handed
  // out only when the caller passes a pointer for it.
  TDataValidationInfo InfoAt(const char* cell, TXlsCellRange* range = nullptr) const {
    TDataValidationInfo info;
    TXlsCellRange found;
    const TXlsCellRange c = Block(cell);
    Sheet.DataValidations.GetValidationAt(c.Top, c.Left, TFormulaTextOptions(), false, info, found);
    if (range) *range = found;
    return info;
  }
  // Every rule's ranges, rules apart by "|".
  std::string Ranges() const {
    // Rules and ranges appear in list order, so expected strings fix that order too. A list
    // without rules gives an empty string.
    std::string text;
    for (int32_t i = 0; i < Sheet.DataValidations.Count(); ++i) {
      if (i) text += " | ";
      std::string ranges;
      for (const TXlsCellRange& r : Sheet.DataValidations[i].GetRanges(false)) ranges += (ranges.empty() ? "" : " ") + A1(r);
      text += ranges;
    }
    return text;
  }
};

TEST(DataValidation, ARuleIsWrittenAndReadBackWithItsTextsCutToTheirLimits) {
  TValidationSheet sheet;
  sheet.Set("B2:C5", FullInfo());
  TValidationSheet back;
  std::vector<std::pair<int32_t, Bytes>> records;
  // Keeps the order of the save, in which DVAL comes before DV; that is why the rule is records[1]
  // below.
  for (auto& record : sheet.Saved())
    if (record.first == kDValRecordId || record.first == kDVRecordId) records.push_back(record);
  ASSERT_EQ(records.size(), 2u);
  back.Load(records);
  TXlsCellRange range;
  TDataValidationInfo expected = FullInfo();
  expected.InputBoxText.resize(255);
  EXPECT_EQ(back.InfoAt("C3", &range), expected);
  // The found range counts rows and columns from 1: B2:C5 is rows 2 to 5 and columns 2 to 3. The
  // ranges this file passes in count from 0, where row 4 is 3.
  EXPECT_EQ(range, TXlsCellRange::Create(2, 2, 5, 3));
  // The empty input title is one zero character on file: count 1, 8-bit flags, a zero.
  const Bytes& dv = records[1].second;
  // The first four bytes are the flags word; the input title is the first text after it.
  EXPECT_EQ(Bytes(dv.begin() + 4, dv.begin() + 8), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(back.SavedBodies(kDVRecordId), std::vector<Bytes>{dv});
}

TEST(DataValidation, TheImeModeIsStoredInTheFileNumbering) {
  // Open XML numbers "off" 1 and "on" 2; the DV field has 1 for on and 2 for off.
  const std::pair<int32_t, uint32_t> cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 4}, {10, 10}};
  for (const auto& [mode, stored] : cases) {
    SCOPED_TRACE(mode);
    TValidationSheet sheet;
    // Type 0 needs no formulas, so the rule is valid and the mode is the one thing that differs
    // between cases.
    TDataValidationInfo info = Info(0, 0, u"");
    info.ImeMode = mode;
    sheet.Set("A1", info);
    const std::vector<Bytes> dv = sheet.SavedBodies(kDVRecordId);
    ASSERT_EQ(dv.size(), 1u);
    // The mode takes the eight bits from bit 10 of the flags. Mode 1 is stored as 2, so it adds 2
    // << 10 = 0x800.
    EXPECT_EQ(GetUInt32At(dv[0], 0) >> 10 & 0xFF, stored);
    TValidationSheet back;
    back.Load({{kDVRecordId, dv[0]}});
    EXPECT_EQ(back.InfoAt("A1").ImeMode, mode);
  }
}

TEST(DataValidation, ManyRangesRepeatTheRuleAndDvalCountsTheRecords) {
  TValidationSheet sheet;
  sheet.Set("A1", Info(3, 0, u"=$Z$1:$Z$3"));
  TDataValidation& rule = sheet.Sheet.DataValidations[0];
  std::vector<TXlsCellRange> ranges = {Block("A1")};
  for (int32_t i = 1; i < 1000; ++i) {
    // Using even rows only leaves an empty row between neighbours, so no two ranges touch and the
    // count stays at 1000.
    ranges.push_back(TXlsCellRange::Create(2 * i, 0, 2 * i, 0));
    rule.AddRange(ranges.back());
  }
  const std::vector<Bytes> dv = sheet.SavedBodies(kDVRecordId);
  ASSERT_EQ(dv.size(), 3u);
  // A DV record takes at most 432 ranges here, so 1000 split into 432 + 432 + 136.
  const std::vector<int32_t> counts = {432, 432, 136};
  size_t first = 0;
  for (size_t k = 0; k < 3; ++k) {
    // What precedes the range list: the body less its 2-byte count and 432 ranges of 8 bytes, 3458
    // bytes together. This part must be the same in all three records.
    const size_t ruleSize = dv[0].size() - 2 - 8 * 432;
    EXPECT_EQ(Bytes(dv[k].begin(), dv[k].begin() + int64_t(ruleSize)), Bytes(dv[0].begin(), dv[0].begin() + int64_t(ruleSize)));
    EXPECT_EQ(Bytes(dv[k].begin() + int64_t(ruleSize), dv[k].end()),
              RangeListBody({ranges.begin() + int64_t(first), ranges.begin() + int64_t(first + size_t(counts[k]))}));
    first += size_t(counts[k]);
  }
  const std::vector<Bytes> dval = sheet.SavedBodies(kDValRecordId);
  ASSERT_EQ(dval.size(), 1u);
  // The count at offset 14 is of DV records, so it is 3 although the list holds a single rule.
  EXPECT_EQ(GetUInt32At(dval[0], 14), 3u);
  // Read again, the three records are three rules with the same ranges.
  TValidationSheet back;
  back.Load({{kDValRecordId, dval[0]}, {kDVRecordId, dv[0]}, {kDVRecordId, dv[1]}, {kDVRecordId, dv[2]}});
  EXPECT_EQ(back.Sheet.DataValidations.Count(), 3);
  EXPECT_EQ(back.SavedBodies(kDVRecordId), dv);
}

// Formula bytes as a cell stores them: array constants keep their values after the tokens.
TBiff8FormulaBytes FormulaBytes(Testing::TSheetsBook& book, std::u16string_view text) {
  TFormulaConvertTextToInternal parser(&book, 1, text);
  parser.Parse();
  return ConvertTokensToBiff8(nullptr, *parser.GetParsedTokens(), TFormulaKind::Cell);
}

TEST(DataValidation, FormulasWithExtraDataAreReadUpToTheNextFormula) {
  Testing::TSheetsBook book(1);
  Bytes body = {0x06, 0, 0, 0};                                     // text length, between
  // An empty text is written as one zero character: count 1, 8-bit flag, zero.
  for (int i = 0; i < 4; ++i) body.insert(body.end(), {1, 0, 0, 0});  // four empty texts
  for (const char16_t* text : {u"={1,2;3,4}", u"=LEN(\"ab\")*10"}) {
    const TBiff8FormulaBytes f = FormulaBytes(book, text);
    // The size word covers the tokens alone, though Data may run on with array values. The reader
    // has to find the end of those values itself, or the second formula and the ranges would be
    // read from the wrong place. The word 0x1234 after the size carries no meaning for the test
    // except that it must survive a save.
    body.insert(body.end(), {uint8_t(f.TokenLength), uint8_t(f.TokenLength >> 8), 0x34, 0x12});
    body.insert(body.end(), f.Data.begin(), f.Data.end());
  }
  // Guards the test itself: unless the array formula really has bytes beyond its tokens, nothing
  // would be skipped and the checks below would prove little.
  ASSERT_GT(FormulaBytes(book, u"={1,2;3,4}").Data.size(), size_t(FormulaBytes(book, u"={1,2;3,4}").TokenLength));
  const Bytes ranges = RangeListBody({Block("A1:A3")});
  body.insert(body.end(), ranges.begin(), ranges.end());
  TValidationSheet sheet;
  sheet.Load({{kDVRecordId, body}});
  const TDataValidationInfo info = sheet.InfoAt("A2");
  EXPECT_EQ(info.FirstFormula, u"={1,2;3,4}");
  EXPECT_EQ(info.SecondFormula, u"=LEN(\"ab\")*10");
  EXPECT_EQ(sheet.Ranges(), "A1:A3");
  // Unchanged, the formulas are written back as read, kept words included.
  EXPECT_EQ(sheet.SavedBodies(kDVRecordId), std::vector<Bytes>{body});
}

TEST(DataValidation, MissingFormulasAreRefusedWhereTheRuleNeedsThem) {
  struct Case {
    int32_t Type, Condition;
    std::u16string First, Second;
    // The expected error code, or -1 when the rule is accepted. 75 reports a missing first formula
    // and 76 a missing second one, which type 1 needs for conditions 0 and 1 but not for 2. Types
    // 3 and 7 manage with one formula even at condition 0.
    int32_t Error;
  } cases[] = {
      {1, 0, u"=1", u"", 76}, {1, 1, u"=1", u"", 76}, {1, 2, u"=1", u"", -1}, {3, 0, u"=$A$1:$A$2", u"", -1},
      {7, 0, u"=A1>0", u"", -1}, {0, 0, u"", u"", -1}, {2, 4, u"", u"", 75}, {4, 0, u"", u"=1", 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type * 10 + c.Condition);
    TValidationSheet sheet;
    EXPECT_EQ(testing::XlsErrorOf([&] { sheet.Set("A1", Info(c.Type, c.Condition, c.First, c.Second)); }), c.Error);
    // A rule read from somewhere else is refused when written.
    if (c.Error < 0) continue;
    TValidationSheet loose;
    loose.Sheet.DataValidations.SetValidation(Block("A1"), Info(c.Type, c.Condition, c.First, c.Second), &loose.Book,
                                              0, 0, true, true);
    EXPECT_EQ(testing::XlsErrorOf([&] { loose.Saved(); }), c.Error);
  }
  TValidationSheet sheet;
  // With the equals sign the text is 256 characters long. The same length gives 73 for the first
  // formula and 74 for the second.
  EXPECT_EQ(testing::XlsErrorOf([&] { sheet.Set("A1", Info(7, 0, u"=" + std::u16string(255, u'1'))); }), 73);
  EXPECT_EQ(testing::XlsErrorOf([&] { sheet.Set("A1", Info(1, 0, u"=1", u"=" + std::u16string(255, u'1'))); }), 74);
}

// Setting an equal rule extends the existing one, and touching ranges merge into one block. A
// different rule takes its cells away from the old: A1:C3 less B2 leaves four pieces of 3 + 2 + 2
// + 1 = 8 cells.
TEST(DataValidation, SettingRulesJoinsEqualOnesAndCutsOthers) {
  const TDataValidationInfo list = Info(3, 0, u"=$Z$1:$Z$3"), whole = Info(1, 2, u"=5");
  struct Case {
    std::vector<std::pair<const char*, const TDataValidationInfo*>> Sets;
    const char* Expected;
  } cases[] = {
      {{{"A1:A3", &list}, {"C1:C3", &list}}, "A1:A3 C1:C3"},
      {{{"A1:A3", &list}, {"B1:B3", &list}}, "A1:B3"},
      {{{"A1:A3", &list}, {"A4:A6", &list}}, "A1:A6"},
      {{{"A1:C3", &list}, {"B2", &whole}}, "C1:C3 A3:B3 A1:A2 B1 | B2"},
      {{{"A1:A3", &list}, {"A1:A3", &whole}}, "A1:A3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TValidationSheet sheet;
    for (const auto& [block, info] : c.Sets) sheet.Set(block, *info);
    EXPECT_EQ(sheet.Ranges(), c.Expected);
  }
  // The last case above looks the same whichever rule survived, so the formula is read to show
  // that the later one did.
  TValidationSheet sheet;
  sheet.Set("A1:A3", list);
  sheet.Set("A1:A3", whole);
  EXPECT_EQ(sheet.InfoAt("A2").FirstFormula, u"=5");
}

TEST(DataValidation, DvalIsWrittenOnlyWithRulesThatHaveRanges) {
  TValidationSheet sheet;
  EXPECT_TRUE(sheet.SavedBodies(kDValRecordId).empty());
  sheet.Set("A1:B2", Info(3, 0, u"=$Z$1:$Z$3"));
  // A new list's first rule brings DVAL data with no drop-down object.
  const std::vector<Bytes> dval = sheet.SavedBodies(kDValRecordId);
  ASSERT_EQ(dval.size(), 1u);
  EXPECT_EQ(dval[0], (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
  sheet.Sheet.DataValidations.SetWindowLeft(300);
  sheet.Sheet.DataValidations.SetPromptBoxesClosed(true);
  // The closed prompt box sets bit 0 of the first word, and 300 is 0x012C, stored low byte first
  // as 2C 01.
  EXPECT_EQ(sheet.SavedBodies(kDValRecordId)[0], (Bytes{1, 0, 0x2C, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
  EXPECT_THROW(sheet.Sheet.DataValidations.SetWindowTop(65536), EVexiloException);
  // Rules that lost their ranges write nothing.
  sheet.Sheet.DataValidations[0].RangeValuesList->ClearRange(Block("A1:B2"));
  EXPECT_TRUE(sheet.SavedBodies(kDValRecordId).empty());
  EXPECT_TRUE(sheet.SavedBodies(kDVRecordId).empty());
}

// A change must move both the rule's own cells and the cells its formula names. Row 4 lies inside
// B3:C6 and Z1:Z5, so deleting it shortens both by one row. Moving Z1:Z5 touches only the formula,
// since the rule's cells lie elsewhere.
TEST(DataValidation, RulesAndTheirFormulasFollowTheCells) {
  const TSheetInfo info = testing::SameSheetInfo();
  struct Case {
    const char* Name;
    std::function<void(TDataValidationList&)> Change;
    const char* Ranges;
    std::u16string Formula;
  } cases[] = {
      {"2 rows inserted at row 2", [&](TDataValidationList& l) {
         l.InsertAndCopyRange(TXlsCellRange::Create(1, 0, 1, 16383), 1, &info, 2, 2, 0, 2, 0);
       }, "B5:C8", u"=$Z$1:$Z$7"},
      {"row 4 deleted", [&](TDataValidationList& l) { l.DeleteRange(TXlsCellRange::Create(3, 0, 3, 16383), 1, &info, 0); },
       "B3:C5", u"=$Z$1:$Z$4"},
      {"rows 1-8 deleted", [&](TDataValidationList& l) { l.DeleteRange(TXlsCellRange::Create(0, 0, 7, 16383), 1, &info, 0); },
       "", u""},
      {"Z1:Z5 moved to Y11", [&](TDataValidationList& l) { l.MoveRange(Block("Z1:Z5"), 10, info, 24); }, "B3:C6",
       u"=$Y$11:$Y$15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TValidationSheet sheet;
    sheet.Set("B3:C6", Info(3, 0, u"=$Z$1:$Z$5"));
    c.Change(sheet.Sheet.DataValidations);
    EXPECT_EQ(sheet.Ranges(), c.Ranges);
    // Once the deletion has removed the rule there is no formula left to read.
    if (sheet.Sheet.DataValidations.Count() == 0) continue;
    TDataValidationInfo read;
    sheet.Sheet.DataValidations[0].GetInfo(TFormulaTextOptions(), false, read);
    EXPECT_EQ(read.FirstFormula, c.Formula);
    // What is written is the changed formula.
    TValidationSheet back;
    back.Load({{kDVRecordId, sheet.SavedBodies(kDVRecordId).at(0)}});
    back.Sheet.DataValidations[0].GetInfo(TFormulaTextOptions(), false, read);
    EXPECT_EQ(read.FirstFormula, c.Formula);
  }
}

TEST(DataValidation, CopiesOwnTheirRulesAndFormulas) {
  TValidationSheet sheet;
  sheet.Set("A1:A4", Info(3, 0, u"=$Z$1:$Z$5"));
  const std::unique_ptr<TSheet> copy = sheet.Sheet.CopyTo(sheet.Workbook, nullptr);
  const TSheetInfo info = testing::SameSheetInfo();
  // Deletes rows 1 and 2 of the copy only. Its formula shrinks from five rows to three, while a
  // shared rule or token list would show the change in the original as well.
  copy->DataValidations.DeleteRange(TXlsCellRange::Create(0, 0, 1, 16383), 1, &info, 0);
  copy->DataValidations.SetWindowTop(7);
  TDataValidationInfo original, copied;
  sheet.Sheet.DataValidations[0].GetInfo(TFormulaTextOptions(), false, original);
  copy->DataValidations[0].GetInfo(TFormulaTextOptions(), false, copied);
  EXPECT_EQ(original.FirstFormula, u"=$Z$1:$Z$5");
  EXPECT_EQ(copied.FirstFormula, u"=$Z$1:$Z$3");
  EXPECT_EQ(sheet.Ranges(), "A1:A4");
  EXPECT_EQ(sheet.Sheet.DataValidations.GetWindowTop(), 0);
}

TEST(DataValidation, RelativeFormulasReadFromTheRulesCorner) {
  TValidationSheet sheet;
  // Row 1 and column 1, counted from 0, are B2, the corner of the block. The relative references
  // are taken from that cell, so reading from the same corner must return the text unchanged.
  sheet.Sheet.DataValidations.SetValidation(Block("B2:B5"), Info(7, 0, u"=B2>A2"), &sheet.Book, 1, 1, true, true);
  TDataValidationInfo info;
  sheet.Sheet.DataValidations[0].GetInfo(TFormulaTextOptions(), true, info);
  EXPECT_EQ(info.FirstFormula, u"=B2>A2");
}

}  // namespace
}  // namespace Vexilo
