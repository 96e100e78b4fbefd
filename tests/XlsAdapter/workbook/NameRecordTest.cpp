// Defined-name records: NAME bodies read field by field (the texts after a formula with array
// constants included), written with the shortcut, scope and length bytes the format wants, with
// their comment in a NAMECMT record, and copied without sharing the formula.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/workbook/NameRecord.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::SplitRecords;

class NameRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
  }
};

// A NAME body: the 14 fixed bytes, an 8-bit name, then whatever follows it.
Bytes NameBody(uint16_t options, uint8_t shortcut, const std::string& name, uint16_t cce, uint16_t itab,
               const uint8_t (&textLengths)[4], const Bytes& rest) {
  // 16-bit values go in low byte first. Offset 2 holds the shortcut, 3 the name length, 4 the
  // formula length, 8 the sheet number and 10 to 13 the lengths of the four texts. The lengths of
  // formula and texts come from the caller, so a test can make them disagree with the bytes that
  // follow.
  Bytes body = {uint8_t(options), uint8_t(options >> 8), shortcut, uint8_t(name.size()), uint8_t(cce),
                uint8_t(cce >> 8), 0, 0, uint8_t(itab), uint8_t(itab >> 8),
                textLengths[0], textLengths[1], textLengths[2], textLengths[3]};
  // The 0 says that the characters take 8 bits each. The name length does not count this byte, and
  // an empty name has neither flag nor characters.
  if (!name.empty()) {
    body.push_back(0);
    body.insert(body.end(), name.begin(), name.end());
  }
  body.insert(body.end(), rest.begin(), rest.end());
  return body;
}

std::unique_ptr<TNameRecord> Read(const Bytes& body) {
  return TNameRecord::CreateFromData(kNameRecordId, body, nullptr, nullptr, nullptr);
}

// Its single token takes three bytes in a body, the token id and a 16-bit value, hence the formula
// length 3 in the tests.
std::unique_ptr<TParsedTokenList> IntFormula(int32_t value) {
  std::vector<TTokenPtr> tokens;
  tokens.emplace_back(new TIntDataToken(value));
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

TEST_F(NameRecordTest, ReadsTheFieldsOfANameBody) {
  // ptgArray with its 7 reserved bytes; its extra data: 1 column, 1 row, the number 2.5.
  Bytes arrayFormula = {0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
  // A little-endian double: the sign, the exponent and the start of the fraction are in the last
  // two bytes, 0x4004, which makes 1.25 * 2 = 2.5.
  const Bytes two = {0, 0, 0, 0, 0, 0, 0x04, 0x40};
  arrayFormula.insert(arrayFormula.end(), two.begin(), two.end());
  Bytes arrayThenDescription = arrayFormula;
  // A text starts with its own flag byte for 8-bit characters. Its length counts characters only,
  // so "Hi" has length 2 but takes three bytes.
  arrayThenDescription.insert(arrayThenDescription.end(), {0, 'H', 'i'});
  struct Case {
    const char* What;
    Bytes Body;
    int32_t Tokens;
    std::u16string Description, Shortcut;
    int32_t Scope;
  };
  // The formula length of the array case is 8, the token alone; its 12 bytes of extra data are not
  // counted, so the reader has to step over them to find the texts. The sheet number is 1-based
  // with 0 for the workbook: 3 gives scope 2, and 0 gives -1.
  const Case cases[] = {
      {"body ends after the name", NameBody(0, 0, "abc", 0, 0, {0, 0, 0, 0}, {}), 0, u"", u"", -1},
      // The length bytes are 0: the bytes after the formula are no texts.
      {"no text lengths", NameBody(0, 0, "abc", 3, 0, {0, 0, 0, 0}, {0x1E, 5, 0, 'x', 'y', 'z'}), 1, u"", u"", -1},
      // The description stands after the array's extra data, where writers put it.
      {"texts after extra data", NameBody(0, 0, "abc", 8, 0, {0, 2, 0, 0}, arrayThenDescription), 1, u"Hi", u"",
       -1},
      {"shortcut and third sheet", NameBody(0, 'q', "abc", 3, 3, {0, 0, 0, 0}, {0x1E, 5, 0}), 1, u"", u"q", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto record = Read(c.Body);
    EXPECT_EQ(record->Name, u"abc");
    EXPECT_EQ(record->Formula().Count(), c.Tokens);
    EXPECT_EQ(record->Description, c.Description);
    // No case gives these three texts a length, so they must stay empty even where bytes follow
    // the formula.
    EXPECT_TRUE(record->CustomMenu.empty() && record->HelpTopic.empty() && record->StatusBar.empty());
    EXPECT_EQ(record->KeyboardShortcut, c.Shortcut);
    EXPECT_EQ(record->NameSheetIndex, c.Scope);
    EXPECT_FALSE(record->FormulaPending());
  }
}

TEST_F(NameRecordTest, WritesShortcutScopeAndNameLengthBytes) {
  struct Case {
    std::u16string Shortcut;
    int32_t Scope;
    uint8_t ShortcutByte;
    uint16_t Itab;
  };
  // Of these shortcuts only the single ASCII letters are written. A digit, a letter outside ASCII
  // and a text of two characters all give byte 0 and do not fail. The sheet number is the scope
  // plus one, so -1 becomes 0 and 2 becomes 3.
  const Case cases[] = {{u"q", -1, 0x71, 0}, {u"Z", 2, 'Z', 3}, {u"1", 0, 0, 1}, {u"\u00E4", -1, 0, 0},
                        {u"ab", -1, 0, 0}};
  for (const Case& c : cases) {
    auto record = TNameRecord::CreateNew(
        {.Name = u"Total", .Scope = c.Scope, .Formula = IntFormula(7), .KeyboardShortcut = c.Shortcut});
    const Bytes body = record->NameBody(nullptr);
    EXPECT_EQ(body[2], c.ShortcutByte);
    // Counts the characters of "Total", without the flag byte in front of them.
    EXPECT_EQ(body[3], 5);
    EXPECT_EQ(GetUInt16At(body, 8), c.Itab);
    EXPECT_EQ(GetUInt16At(body, 4), 3);  // ptgInt
  }
}

TEST_F(NameRecordTest, WritesNameAndCommentAndReadsThemBack) {
  // 16-bit characters in the name, an array constant before the four texts.
  auto formula = Read(NameBody(0, 0, "x", 8, 0, {0, 0, 0, 0},
                               {0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0x04, 0x40}));
  auto record = TNameRecord::CreateNew({.Name = u"Z\u00E4hler\u4E00",
                                        .Scope = 1,
                                        .OptionFlags = 0x0001,
                                        .KeyboardShortcut = u"k",
                                        .Comment = u"Why it is there",
                                        .Description = u"described",
                                        .HelpTopic = u"help",
                                        .StatusBar = u"status",
                                        .CustomMenu = u"menu"});
  // The tokens are moved out of the helper record, array constant included. From here on only
  // record holds the formula, so the comparisons below use that one.
  record->SetFormula(std::move(formula->Formula()));
  MemOle2 out;
  record->Save(out, nullptr);
  const Bytes written = out.GetBytes();
  // TotalSize has to cover both records, the name and its comment; a size that left out the
  // comment would not match the stream.
  EXPECT_EQ(int64_t(written.size()), record->TotalSize());
  const auto records = SplitRecords(written);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[0].first, kNameRecordId);
  ASSERT_EQ(records[1].first, kNameCmtRecordId);
  // The body of a comment record begins with its own record id once more.
  EXPECT_EQ(GetUInt16At(records[1].second, 0), kNameCmtRecordId);

  // The first record alone does not carry the comment, so the second one is read by itself. It
  // repeats the name, which is how a comment finds its owner.
  const auto again = Read(records[0].second);
  const TNameCmtRecord comment(kNameCmtRecordId, records[1].second);
  EXPECT_EQ(again->Name, record->Name);
  EXPECT_EQ(again->OptionFlags, 0x0001);
  EXPECT_EQ(again->NameSheetIndex, 1);
  EXPECT_EQ(again->KeyboardShortcut, u"k");
  EXPECT_EQ(again->CustomMenu, u"menu");
  EXPECT_EQ(again->Description, u"described");
  EXPECT_EQ(again->HelpTopic, u"help");
  EXPECT_EQ(again->StatusBar, u"status");
  EXPECT_TRUE(again->Formula().SameTokens(record->Formula()));
  EXPECT_EQ(comment.Name, record->Name);
  EXPECT_EQ(comment.Comment, u"Why it is there");
}

TEST_F(NameRecordTest, TextsOver255CharactersFailTheSave) {
  // 255 is the largest length that fits the one-byte length fields of a name body; 256 is the
  // first that does not.
  const std::u16string long256(256, u'c'), long255(255, u'c');
  const std::function<void(TNameRecord&)> changes[] = {
      [&](TNameRecord& r) { r.Comment = long256; },
      [&](TNameRecord& r) { r.Name = long256; },
      [&](TNameRecord& r) { r.Description = long256; },
      [&](TNameRecord& r) { r.StatusBar = long256; },
  };
  for (const auto& change : changes) {
    // A new record for each change, so that exactly one text is too long at a time.
    auto record = CreateEmptyNameRecord(u"Tax", -1);
    change(*record);
    MemOle2 out;
    // Assigning a long text is accepted; the length is checked when the record is saved. The error
    // is the core exception, not the one of the adapter.
    try {
      record->Save(out, nullptr);
      ADD_FAILURE() << "saved";
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), int32_t(VxlErr::NameTooLong));
    }
  }
  // The limit itself is allowed: 255 characters are written, and the computed size still matches.
  auto fits = CreateEmptyNameRecord(u"Tax", -1);
  fits->Comment = long255;
  MemOle2 out;
  fits->Save(out, nullptr);
  EXPECT_EQ(int64_t(out.GetBytes().size()), fits->TotalSize());
}

TEST_F(NameRecordTest, RenameIgnoresAChangeOfLetterCaseOnly) {
  // The first target equals the old name except for letter case, so the old spelling is kept. The
  // other two differ in a letter or in length and are taken over as given.
  const struct {
    const char16_t* From;
    const char16_t* To;
    const char16_t* Result;
  } cases[] = {{u"abc", u"ABC", u"abc"}, {u"abc", u"abd", u"abd"}, {u"abc", u"abcd", u"abcd"}};
  for (const auto& c : cases) {
    auto record = CreateEmptyNameRecord(c.From, -1);
    record->Rename(c.To);
    EXPECT_EQ(record->Name, c.Result);
  }
}

TEST_F(NameRecordTest, InsertedAndRemovedSheetsMoveScopesAtOrAfterThePosition) {
  // A scope at or after First moves by Delta, others stay. A negative Delta removes sheets: with
  // First 2 and Delta -2, sheets 2 and 3 go and scope 4 becomes 2. The workbook scope -1 stays
  // even when sheets go in at 0.
  const struct {
    int32_t Scope, First, Delta, Expected;
  } cases[] = {{2, 2, 1, 3}, {5, 2, 1, 6}, {1, 2, 1, 1}, {0, 2, 1, 0}, {-1, 0, 1, -1}, {4, 2, -2, 2},
               {65530, 0, 1, 65531}};
  for (const auto& c : cases) {
    auto record = CreateEmptyNameRecord(u"N", c.Scope);
    record->ArrangeInsertSheets(c.First, c.Delta);
    EXPECT_EQ(record->NameSheetIndex, c.Expected) << c.Scope;
  }
  // 65531 is the highest scope accepted, as the last case above reaches it; one more sheet in
  // front would make it 65532.
  auto full = CreateEmptyNameRecord(u"N", 65531);
  try {
    full->ArrangeInsertSheets(0, 1);
    ADD_FAILURE() << "moved past the last sheet";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::TooManySheets));
  }
  // The failed call must not leave a half-done change, so the scope is still the old one.
  EXPECT_EQ(full->NameSheetIndex, 65531);
}

TEST_F(NameRecordTest, CopiesOwnTheirFormula) {
  auto record = TNameRecord::CreateNew(
      {.Name = u"Rate", .Scope = 0, .Formula = IntFormula(4), .Comment = u"c", .Description = u"d"});
  // Clone returns the base type. The cast down is valid because the source is a TNameRecord.
  std::unique_ptr<TBaseRecord> clone = record->Clone();
  auto& copy = static_cast<TNameRecord&>(*clone);
  EXPECT_EQ(copy.Name, u"Rate");
  EXPECT_EQ(copy.Comment, u"c");
  EXPECT_EQ(copy.Description, u"d");
  ASSERT_EQ(copy.Formula().Count(), 1);
  // Different token objects with equal content: the formula was duplicated, not shared.
  EXPECT_NE(&copy.Formula().GetToken(0), &record->Formula().GetToken(0));
  EXPECT_TRUE(copy.Formula().SameTokens(record->Formula()));
  // Emptying the formula of the copy must leave the one token of the original in place.
  copy.SetFormula(TParsedTokenList());
  EXPECT_EQ(record->Formula().Count(), 1);
  record.reset();  // the copy outlives the record it came from
  // Built without a formula because the copy has just lost its own. Equal bytes show that the
  // other fields were copied completely.
  const auto same = TNameRecord::CreateNew({.Name = u"Rate", .Scope = 0, .Comment = u"c", .Description = u"d"});
  EXPECT_EQ(testing::Written(copy), testing::Written(*same));

  // The source is a temporary that is gone after this statement, so the result has to own all it
  // holds. Scope and options are kept, only the formula is left out.
  auto withoutFormula =
      TNameRecord::CreateNew({.Name = u"R", .Scope = 3, .OptionFlags = 1, .Formula = IntFormula(1)})
          ->CopyWithoutFormula();
  EXPECT_FALSE(withoutFormula->HasFormula());
  EXPECT_EQ(withoutFormula->NameSheetIndex, 3);
  EXPECT_EQ(withoutFormula->OptionFlags, 1);
}

// The flag selects between two kinds of name. Both have the option bits 0x000A and report
// IsVbaFunction. With true, bit 0x0001 and a formula of one token are added; with false, bit
// 0x0004 and no formula.
TEST_F(NameRecordTest, FunctionNamesCarryTheirOptionsAndFormula) {
  auto unknown = CreateMacroFunctionName(u"MyFunc", true);
  EXPECT_EQ(unknown->OptionFlags, 0x000B);
  EXPECT_TRUE(unknown->IsVbaFunction());
  ASSERT_EQ(unknown->Formula().Count(), 1);
  EXPECT_EQ(unknown->NameSheetIndex, -1);
  auto macro = CreateMacroFunctionName(u"MyFunc", false);
  EXPECT_EQ(macro->OptionFlags, 0x000E);
  EXPECT_TRUE(macro->IsVbaFunction());
  EXPECT_FALSE(macro->HasFormula());
  EXPECT_FALSE(CreateEmptyNameRecord(u"x", -1)->IsVbaFunction());
}

TEST_F(NameRecordTest, DamagedBodiesAreEngineErrors) {
  // The bodies fail at different stages: reading the fixed fields, taking 9 formula bytes where 6
  // or fewer follow, and looking up the token id.
  const Bytes bodies[] = {
      {0, 0, 0, 3},                                              // cut inside the fixed part
      NameBody(0, 0, "abc", 9, 0, {0, 0, 0, 0}, {0x1E, 5, 0}),  // cce beyond the body
      NameBody(0, 0, "abc", 1, 0, {0, 0, 0, 0}, {0xFF}),        // no such token
  };
  // The base exception is expected, so any error class of the engine will do, but an exception of
  // another kind fails the test.
  for (const Bytes& body : bodies) EXPECT_THROW(Read(body), EVexiloException);
  // A comment whose texts run past the record.
  EXPECT_THROW(TNameCmtRecord(kNameCmtRecordId, Bytes{0x94, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 'a'}),
               EVexiloException);
}

}  // namespace
}  // namespace Vexilo
