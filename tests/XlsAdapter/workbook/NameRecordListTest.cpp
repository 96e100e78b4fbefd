// The defined-name list: lookups by scope and text, names added and replaced from the workbook
// interface, unique names, and deletions that renumber every name reference after the deleted one
// while names still in use stay.
#include <gtest/gtest.h>

#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/records/SheetsBook.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

class NameRecordListTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, because the tests create function-aware names
  // and hand formula text such as "=2" to the list.
  static void SetUpTestSuite() {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
  }
};

// A formula of name references (1-based indexes), added together.
std::unique_ptr<TParsedTokenList> NameRefs(std::initializer_list<int32_t> indexes) {
  // The indexes count from 1 while list positions count from 0, so NameRefs({2}) refers to
  // list[1].
  std::vector<TTokenPtr> tokens;
  for (int32_t index : indexes) tokens.emplace_back(new TNameToken(0x23, index));
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

// Refers to no name, so a name with this default formula never keeps another name in use.
std::unique_ptr<TParsedTokenList> Constant() {
  std::vector<TTokenPtr> tokens;
  tokens.emplace_back(new TIntDataToken(1));
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

// The default formula is built anew for each call, so every name owns its own tokens. Pass nullptr
// to get a name without a formula.
void AddName(TNameRecordList& list, int32_t scope, const char16_t* text,
             std::unique_ptr<TParsedTokenList> formula = Constant()) {
  list.Add(TNameRecord::CreateNew({.Name = text, .Scope = scope, .Formula = std::move(formula)}));
}

// Gives the referenced indexes in token order and skips other tokens, so a test can compare the
// numbering before and after a deletion.
std::vector<int32_t> NameIndexes(const TParsedTokenList& tokens) {
  std::vector<int32_t> indexes;
  for (int32_t i = 0; i < tokens.Count(); ++i)
    if (auto* name = dynamic_cast<TNameToken*>(&tokens.GetToken(i))) indexes.push_back(name->NameIndex);
  return indexes;
}

// Cell formulas by sheet, as the workbook would scan them.
struct TSheetFormulas : IDefinedNameUsers {
  // Each formula is paired with the 0-based index of its sheet, the same numbering as firstSheet
  // below.
  std::vector<std::pair<int32_t, std::unique_ptr<TParsedTokenList>>> Formulas;
  // The one hook this struct gives the list into the cell formulas. Formulas on the sheets being
  // deleted are left out: with firstSheet 2 and count 1, sheets 0 and 3 are visited and sheet 2 is
  // not. A count of 0 means that no sheet is going away, so every formula is visited.
  void ArrangeDeletedNames(int32_t firstSheet, int32_t count, TDeletedRanges& deleted) override {
    for (auto& [sheet, tokens] : Formulas)
      if (count == 0 || sheet < firstSheet || sheet >= firstSheet + count)
        UpdateNameRefsForDeletedRanges(*tokens, deleted, nullptr);
  }
};

// The names stand at positions 0 to 3: Tax and TAX on sheet 0, Rate with scope -1 for the
// workbook, and tax on sheet 1.
TEST_F(NameRecordListTest, LookupsMatchScopeExactlyAndTextIgnoringCase) {
  TNameRecordList list;
  AddName(list, 0, u"Tax");
  AddName(list, 0, u"TAX");
  AddName(list, -1, u"Rate");
  AddName(list, 1, u"tax");
  EXPECT_EQ(list.FindName(0, u"tax"), list[1]);  // the last match wins
  EXPECT_EQ(list.IndexOfName(-1, u"rATE"), 2);
  // Sheet 2 has no such name, and the lookup does not fall back to another scope. This -1 is the
  // "not found" result, not the workbook scope passed in the line above.
  EXPECT_EQ(list.IndexOfName(2, u"tax"), -1);
  EXPECT_FALSE(list.NameExists(-1, u"Tax"));
  EXPECT_TRUE(list.NameExists(1, u"TAX"));
  // The first argument is a position to leave out. Position 2 is Rate itself, the sole workbook
  // name, so nothing remains; leaving out position 0 instead still finds it.
  EXPECT_FALSE(list.GlobalNameExists(2, u"Rate"));  // the name itself does not count
  EXPECT_TRUE(list.GlobalNameExists(0, u"RATE"));

  // Through the interface the parser and the binary writer use.
  const INameRecordList& names = list;
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(names.GetName(3), u"tax");
  EXPECT_EQ(names.GetNameSheet(2), -1);
  EXPECT_FALSE(names.IsVbaFunction(0));

  // Sheet 0 already has this text twice. AddOrFind reports position 0, although FindName above
  // picks position 1, and the caller keeps its record because nothing was added.
  std::unique_ptr<TNameRecord> again = CreateEmptyNameRecord(u"tax", 0);
  int32_t index = -1;
  EXPECT_FALSE(list.AddOrFind(again, index));
  EXPECT_EQ(index, 0);  // searched from the first
  EXPECT_NE(again, nullptr);
  // No name of scope 2 exists, so the record is appended after the four present ones, at position
  // 4.
  std::unique_ptr<TNameRecord> fresh = CreateEmptyNameRecord(u"tax", 2);
  EXPECT_TRUE(list.AddOrFind(fresh, index));
  EXPECT_EQ(index, 4);
}

TEST_F(NameRecordListTest, NamedRangesReplaceTheFirstNameOfTheirScopeOrAreAppended) {
  Testing::TSheetsBook book(3);
  TWorkbookGlobals globals;
  TNameRecordList& list = globals.Names;
  AddName(list, 0, u"Tax");
  AddName(list, 0, u"TAX");
  // The interface counts sheets from 1, so sheet 1 is scope 0. Positions 0 and 1 both match; the
  // first is replaced and takes the new spelling, the second stays untouched.
  EXPECT_EQ(list.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"tax", 1, 0, u"=2"), book), 0);
  EXPECT_EQ(list[0]->Name, u"tax");
  EXPECT_EQ(list[1]->Name, u"TAX");
  // Sheet 0 stands for the workbook, stored as scope -1. No workbook name has this text yet, so
  // the name is appended at position 2.
  EXPECT_EQ(list.SetNamedRange(TXlsNamedRange::CreateFromFormula(u"tax", 0, 0, u"=3"), book), 2);
  EXPECT_EQ(list[2]->NameSheetIndex, -1);

  const std::pair<std::u16string, XlsErr> refused[] = {{u"1abc", XlsErr::InvalidRangeName},
                                                       {u"a b", XlsErr::InvalidRangeName}};
  for (const auto& [text, code] : refused) {
    try {
      list.SetNamedRange(TXlsNamedRange::CreateFromFormula(text, 0, 0, u"=1"), book);
      // Reached only when the call returns without throwing; without this line an accepted bad
      // name would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const EVexiloXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), int32_t(code));
    }
  }
  // A refused name must leave nothing behind: still the two names added at the start and the one
  // appended.
  EXPECT_EQ(list.Count(), 3);

  // A new built-in name drops the COUNTRY record read from the file; replacing it does not.
  const auto country = [] { return std::make_unique<TxBaseRecord>(0x008C, TBytes{1, 0, 49, 0}); };
  // The lambda makes a new record each time because adding the built-in name destroys the one
  // assigned here.
  globals.Country = country();
  // The text of a built-in name is one character, the code of the name.
  const std::u16string printArea(1, kBuiltInPrintArea);
  const int32_t at = list.SetNamedRange(TXlsNamedRange::CreateFromFormula(printArea, 1, 0, u"=4"), book);
  EXPECT_EQ(globals.Country, nullptr);
  EXPECT_TRUE(list[at]->IsBuiltIn());
  globals.Country = country();
  // Text and scope match the name just added, so it is replaced in place: the position is the same
  // and the COUNTRY record stays.
  EXPECT_EQ(list.SetNamedRange(TXlsNamedRange::CreateFromFormula(printArea, 1, 0, u"=5"), book), at);
  EXPECT_NE(globals.Country, nullptr);

  try {
    // The list holds four names by now, so position 9 is past its end.
    list.ModifyNamedRange(9, TXlsNamedRange::CreateFromFormula(u"ok", 0, 0, u"=1"), book);
    ADD_FAILURE() << "modified";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::PropertyIndexOutOfRange));
  }
  try {
    list.ModifyNamedRange(9, TXlsNamedRange::CreateFromFormula(u"1bad", 0, 0, u"=1"), book);
    ADD_FAILURE() << "modified";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::InvalidRangeName));  // the text is checked first
  }
  // Modifying may change text and scope together: interface sheet 2 becomes scope 1, and the name
  // keeps position 0.
  list.ModifyNamedRange(0, TXlsNamedRange::CreateFromFormula(u"Other", 2, 0, u"=1"), book);
  EXPECT_EQ(list[0]->Name, u"Other");
  EXPECT_EQ(list[0]->NameSheetIndex, 1);
}

TEST_F(NameRecordListTest, UniqueNamesTakeTheFirstFreeRefPrefix) {
  // Traced for the last case: Data is taken, ref?0_Data is taken too, so the counter goes on to 1.
  // The middle case shows that a name differing only in letter case also counts as taken.
  const struct {
    std::vector<const char16_t*> Globals;
    const char16_t* Expected;
  } cases[] = {{{}, u"Data"}, {{u"data"}, u"ref?0_Data"}, {{u"Data", u"ref?0_Data"}, u"ref?1_Data"}};
  for (const auto& c : cases) {
    TNameRecordList list;
    // Added first so that it has position 0, which the call below renames. Its scope is sheet 2,
    // so it does not clash by itself with the workbook names that follow.
    AddName(list, 2, u"Data");
    for (const char16_t* text : c.Globals) AddName(list, -1, text);
    list.MakeUniqueName(0);
    EXPECT_EQ(list[0]->Name, c.Expected);
  }
}

TEST_F(NameRecordListTest, DeletedSheetsTakeTheirUnusedNamesAlong) {
  // Names: 1 Rate (workbook), 2 Tax (sheet 2), 3 Unused (sheet 2), 4 Later (sheet 3), then the
  // case's workbook names. A formula on sheet 0 uses Tax and Later.
  const struct {
    std::vector<const char16_t*> Globals;
    const char16_t* TaxBecomes;
  } cases[] = {{{}, u"Tax"}, {{u"Tax"}, u"ref?0_Tax"}, {{u"Tax", u"ref?0_Tax"}, u"ref?1_Tax"}};
  for (const auto& c : cases) {
    TNameRecordList list;
    AddName(list, -1, u"Rate");
    AddName(list, 2, u"Tax");
    AddName(list, 2, u"Unused");
    AddName(list, 3, u"Later", NameRefs({1}));
    for (const char16_t* text : c.Globals) AddName(list, -1, text);
    TSheetFormulas cells;
    cells.Formulas.emplace_back(0, NameRefs({2, 4}));
    cells.Formulas.emplace_back(2, NameRefs({3}));  // on the deleted sheet: does not keep Unused

    // Tax is used from sheet 0, so it survives as a workbook name. Unused is referenced only from
    // the sheet being deleted and is removed. Later moves from scope 3 to 2, and its index drops
    // from 4 to 3.
    list.DeleteSheets(2, 1, &cells);

    // Four names less Unused, plus the workbook names of the case.
    ASSERT_EQ(list.Count(), 3 + int32_t(c.Globals.size()));
    // Moving to workbook scope can clash with a name already there, so the text is made unique
    // first: with Tax present it becomes ref?0_Tax, with both present ref?1_Tax.
    EXPECT_EQ(list[1]->Name, c.TaxBecomes);
    EXPECT_EQ(list[1]->NameSheetIndex, -1);
    EXPECT_EQ(list[2]->Name, u"Later");
    EXPECT_EQ(list[2]->NameSheetIndex, 2);
    // The reference to Tax stays 2 because nothing before it was removed; the one to Later, behind
    // the removed name, goes from 4 to 3.
    EXPECT_EQ(NameIndexes(*cells.Formulas[0].second), (std::vector<int32_t>{2, 3}));
    // Formulas of names are renumbered like those of cells. Rate stands before the removed name,
    // so its index 1 does not change.
    EXPECT_EQ(NameIndexes(list[2]->Formula()), (std::vector<int32_t>{1}));
  }
}

TEST_F(NameRecordListTest, DeletingANameInUseOnlyEmptiesItsFormula) {
  // 1 A uses 2 B; a cell uses A and C.
  const auto build = [](TNameRecordList& list, TSheetFormulas& cells) {
    // The reference to index 2 is made before B exists; only the finished list has to be
    // consistent.
    AddName(list, -1, u"A", NameRefs({2}));
    AddName(list, -1, u"B");
    AddName(list, -1, u"Free");
    AddName(list, -1, u"C");
    cells.Formulas.emplace_back(0, NameRefs({1, 4}));
  };
  {
    TNameRecordList list;
    TSheetFormulas cells;
    build(list, cells);
    // Positions are 0-based, so 1 is B, which A refers to as 2. The record has to stay, since
    // removing it would leave that reference without a target; no index changes.
    list.DeleteNamedRange(1, &cells);  // B: used through A
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[1]->Name, u"B");
    EXPECT_FALSE(list[1]->HasFormula());
    EXPECT_EQ(NameIndexes(*cells.Formulas[0].second), (std::vector<int32_t>{1, 4}));
  }
  {
    TNameRecordList list;
    TSheetFormulas cells;
    build(list, cells);
    // With Free gone, C moves from index 4 to 3 and the cell follows, while the reference of A to
    // index 2 lies before the gap and stays.
    list.DeleteNamedRange(2, &cells);  // Free: nothing uses it
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[2]->Name, u"C");
    EXPECT_EQ(NameIndexes(*cells.Formulas[0].second), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(NameIndexes(list[0]->Formula()), (std::vector<int32_t>{2}));
    try {
      // Position 3 was C before the deletion; with three names left it is past the end.
      list.DeleteNamedRange(3, &cells);
      ADD_FAILURE() << "deleted";
    } catch (const EVexiloXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::PropertyIndexOutOfRange));
    }
  }
  {
    // Before a save: the unused names without a formula go.
    TNameRecordList list;
    TSheetFormulas cells;
    AddName(list, -1, u"Empty", nullptr);
    AddName(list, -1, u"UsedEmpty", nullptr);
    AddName(list, -1, u"Kept");
    cells.Formulas.emplace_back(0, NameRefs({2, 3}));
    // Empty is dropped. UsedEmpty has no formula either but is referenced by the cell, and Kept
    // has one, so both stay and the references 2 and 3 become 1 and 2.
    list.DeleteUnusedNames(&cells);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->Name, u"UsedEmpty");
    EXPECT_EQ(NameIndexes(*cells.Formulas[0].second), (std::vector<int32_t>{1, 2}));
  }
}

TEST_F(NameRecordListTest, ALongChainOfNamesIsMarkedWithoutDeepRecursion) {
  // One unused name, N2 to N20000 and Last make 20001 names, so kNames are left after the
  // deletion.
  constexpr int32_t kNames = 20000;
  TNameRecordList list;
  AddName(list, -1, u"Unused");
  // Each name refers to the one right after it: N2 at index 2 refers to index 3, and N20000 refers
  // to Last at index 20001.
  for (int32_t i = 2; i <= kNames; ++i) AddName(list, -1, (u"N" + IntToString(i)).c_str(), NameRefs({i + 1}));
  AddName(list, -1, u"Last");
  TSheetFormulas cells;
  // The cell uses N2 alone; the other names are in use only through the chain. Following it with
  // one nested call per name would go about 20000 levels deep.
  cells.Formulas.emplace_back(0, NameRefs({2}));
  list.DeleteNamedRange(0, &cells);
  ASSERT_EQ(list.Count(), kNames);
  EXPECT_EQ(NameIndexes(*cells.Formulas[0].second), (std::vector<int32_t>{1}));
  // Position 19998 now holds N20000, whose reference to Last has moved from 20001 to 20000.
  EXPECT_EQ(NameIndexes(list[kNames - 2]->Formula()), (std::vector<int32_t>{kNames}));
}

TEST_F(NameRecordListTest, FunctionNamesAndCommentsFindTheirName) {
  TNameRecordList list;
  AddName(list, -1, u"MyFunc");  // not a function name
  // The plain name with the same text is passed over, so a function name is added at position 1.
  EXPECT_EQ(list.AddMacroFunctionName(u"myfunc", true), 1);
  // Found again ignoring letter case. The other flag value does not lead to a second entry.
  EXPECT_EQ(list.AddMacroFunctionName(u"MYFUNC", false), 1);
  EXPECT_TRUE(static_cast<const INameRecordList&>(list).IsVbaFunction(1));

  AddName(list, 0, u"Note");
  AddName(list, 1, u"Note");
  // A comment record is built from a text and a comment, without a scope, so it alone cannot tell
  // the two Note entries apart.
  const TNameCmtRecord first(u"NOTE", u"first"), second(u"note", u"second");
  // The order of the calls decides: the first comment goes to the first Note, the second to the
  // next one, whatever the letter case. A null record is ignored.
  list.ApplyNameComment(&first);
  list.ApplyNameComment(&second);
  list.ApplyNameComment(nullptr);
  EXPECT_EQ(list[2]->Comment, u"first");
  EXPECT_EQ(list[3]->Comment, u"second");
}

TEST_F(NameRecordListTest, InsertedSheetsShiftScopes) {
  TNameRecordList list;
  for (int32_t scope : {-1, 0, 1, 2, 3}) AddName(list, scope, u"N");
  // One sheet goes in at position 2, so scopes 2 and 3 become 3 and 4. Lower sheets and the
  // workbook scope -1 stay.
  list.ArrangeInsertSheets(2, 1);
  std::vector<int32_t> scopes;
  for (int32_t i = 0; i < list.Count(); ++i) scopes.push_back(list[i]->NameSheetIndex);
  EXPECT_EQ(scopes, (std::vector<int32_t>{-1, 0, 1, 3, 4}));
}

TEST_F(NameRecordListTest, TheGlobalsSheetOperationsCarryTheScopes) {
  TWorkbookGlobals globals;
  globals.InsertSheets(0, 0, 3, u"Sheet");
  AddName(globals.Names, 0, u"First");
  AddName(globals.Names, 1, u"Middle");
  AddName(globals.Names, 2, u"Last");
  // A sheet inserted at position 1 pushes Middle from scope 1 to 2 and Last from 2 to 3.
  globals.InsertSheets(1, 0, 1, u"Sheet");
  EXPECT_EQ(globals.Names[1]->NameSheetIndex, 2);
  EXPECT_EQ(globals.Names[2]->NameSheetIndex, 3);
  // Without the workbook's formulas every name counts as used: the deleted sheet's name stays.
  globals.DeleteSheets(2, 1);
  ASSERT_EQ(globals.Names.Count(), 3);
  EXPECT_EQ(globals.Names[1]->NameSheetIndex, -1);
  EXPECT_EQ(globals.Names[2]->NameSheetIndex, 2);
  // An empty set of formulas differs from having no users at all: the globals can now tell that
  // nothing refers to a name, so unused ones may go.
  TSheetFormulas none;
  globals.NameUsers = &none;
  // Sheet 2 now belongs to Last, which is dropped. First and Middle are just as unused but stay,
  // since they do not belong to the deleted sheet.
  globals.DeleteSheets(2, 1);
  ASSERT_EQ(globals.Names.Count(), 2);
  EXPECT_EQ(globals.Names[1]->Name, u"Middle");
}

}  // namespace
}  // namespace Vexilo
