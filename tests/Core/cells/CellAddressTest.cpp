/*
 * Checks how cell addresses, ranges and whole references are read from text and written back, in
 * A1 and R1C1 notation. Valid rows run from 1 to 1048576 and valid columns from 1 to 16384, and
 * many cases sit right at or just past those limits. Most tests walk a table of texts beside the
 * expected numbers, while refusals show as a false result or as an error code. The reference tests
 * also resolve sheet and file names through fake workbooks.
 */
#include <gtest/gtest.h>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/ReferenceText.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/formula/FakeWorkbook.h"
#include "support/CoreErrorCode.h"

namespace Vexilo {
namespace {

using testing::CoreErrorOf;

// Letters act as digits worth 1 to 26, with no zero. So 27 is 1*26+1, AA; 702 is 26*26+26, ZZ; 703
// needs a third letter; and 16384 is 24*676+6*26+4, XFD.
TEST(ColumnLettersTest, BijectiveBase26WithoutZeroDigit) {
  const struct {
    int32_t col;
    const char16_t* letters;
  } cases[] = {{1, u"A"},    {26, u"Z"},    {27, u"AA"},   {52, u"AZ"},
               {53, u"BA"},  {702, u"ZZ"},  {703, u"AAA"}, {16384, u"XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnLetters(c.col), c.letters) << c.col;
    // Parsing from position 0 returns how many letters were taken, and the column comes back
    // through the last argument.
    int32_t col = 0;
    EXPECT_EQ(ParseColumnLetters(c.letters, 0, col), int32_t(std::u16string_view(c.letters).size()));
    EXPECT_EQ(col, c.col);
  }
}

TEST(CellAddressTest, A1TextQuotesSheetNamesThatNeedIt) {
  const struct {
    const char16_t* sheet;
    const char16_t* text;
  } cases[] = {{u"Sheet 1", u"'Sheet 1'!B$3"}, {u"Data", u"Data!B$3"},         {u"It's", u"'It''s'!B$3"},
               {u"2019", u"'2019'!B$3"},       {u"My_Sheet.2", u"My_Sheet.2!B$3"}, {u"[Book1]Sheet1", u"[Book1]Sheet1!B$3"},
               {u"[Book1", u"'[Book1'!B$3"},   {u"\u00c4pfel", u"'\u00c4pfel'!B$3"}};
  for (const auto& c : cases) {
    // The order is sheet, row, column, row absolute, column absolute, so 3, 2, true, false gives
    // B$3.
    EXPECT_EQ(TCellAddress::CreateFull(c.sheet, 3, 2, true, false).GetA1Text(), c.text);
  }
  EXPECT_EQ(TCellAddress::Create(10, 28).GetA1Text(), u"AB10");
}

TEST(CellAddressTest, SheetNamesUnquoteAndSplit) {
  EXPECT_EQ(UnquoteSheetName(u"'It''s'"), u"It's");
  EXPECT_EQ(UnquoteSheetName(u"Plain"), u"Plain");
  // The closing quote need not end the text: it is dropped and what follows is kept.
  EXPECT_EQ(UnquoteSheetName(u"'a'!B1"), u"a!B1");
  std::u16string name;
  int32_t position = 0;
  ASSERT_TRUE(SplitQuotedSheetName(u"'It''s'!A1", name, position));
  EXPECT_EQ(name, u"It's");
  // The position is that of the exclamation mark, not the one after it: the quoted name fills 0 to
  // 6.
  EXPECT_EQ(position, 7);
  ASSERT_TRUE(SplitQuotedSheetName(u"Sheet1!A1", name, position));
  EXPECT_EQ(name, u"Sheet1");
  EXPECT_EQ(position, 6);
  EXPECT_FALSE(SplitQuotedSheetName(u"'", name, position));
  EXPECT_FALSE(SplitQuotedSheetName(u"", name, position));
  std::u16string book;
  std::u16string sheet;
  SplitBookAndSheet(u"'[Book 1.xlsx]Data'", book, sheet);
  EXPECT_EQ(book, u"Book 1.xlsx");
  EXPECT_EQ(sheet, u"Data");
  // Without a bracketed book the old value of book must be emptied, or the earlier name would
  // linger.
  SplitBookAndSheet(u"Data", book, sheet);
  EXPECT_EQ(book, u"");
  EXPECT_EQ(sheet, u"Data");
}

TEST(CellAddressTest, TryParseAcceptsA1CellsInsideTheSheet) {
  TCellAddress a;
  ASSERT_TRUE(a.TryParse(u"xfd1048576"));
  EXPECT_EQ(a.Col, 16384);
  EXPECT_EQ(a.Row, 1048576);
  EXPECT_FALSE(a.RowAbsolute);
  ASSERT_TRUE(a.TryParse(u"$a$1"));
  EXPECT_TRUE(a.RowAbsolute && a.ColAbsolute);
  ASSERT_TRUE(a.TryParse(u"'My Sheet'!b2"));
  // The sheet name comes back in upper case. As equality is case-sensitive, this address would not
  // equal one created with the name as typed.
  EXPECT_EQ(a.Sheet, u"MY SHEET");
  EXPECT_EQ(a.Row, 2);
  EXPECT_EQ(a.Col, 2);
  // XFE is column 16385 and A1048577 is one row too far; the others have a zero row, too many
  // letters, a missing part or a trailing space.
  for (const char16_t* bad : {u"XFE1", u"A0", u"A1048577", u"A", u"1", u"AAAAA1", u"A1 ", u"", u"A$", u"$1"}) {
    EXPECT_FALSE(a.TryParse(bad)) << std::u16string(bad).size();
  }
  EXPECT_EQ(CoreErrorOf([] { TCellAddress::CreateFromText(u"A0"); }), int32_t(VxlErr::InvalidCell));
}

TEST(CellAddressTest, EmptyMeansNoValueNotZero) {
  TCellAddress a;
  EXPECT_TRUE(a.IsEmpty());
  // Row 0 and column 0 still count as a value, so emptiness can't be judged from the numbers.
  EXPECT_FALSE(TCellAddress::Create(0, 0).IsEmpty());
  a = TCellAddress::Create(1, 1);
  a.Clear();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(CellAddressTest, SettersCheckTheSheetLimitsAndKeepTheOldValue) {
  TCellAddress a = TCellAddress::Create(5, 5);
  EXPECT_EQ(CoreErrorOf([&] { a.SetRow(0); }), int32_t(VxlErr::InvalidRow));
  EXPECT_EQ(CoreErrorOf([&] { a.SetRow(1048577); }), int32_t(VxlErr::InvalidRow));
  EXPECT_EQ(CoreErrorOf([&] { a.SetCol(16385); }), int32_t(VxlErr::InvalidColumn));
  // The setters check before they write, so three refusals leave both numbers at 5.
  EXPECT_EQ(a.Row, 5);
  EXPECT_EQ(a.Col, 5);
  a.SetRow(1048576);
  EXPECT_EQ(a.Row, 1048576);
}

TEST(CellAddressTest, EqualityAndHashAgreeAndIgnoreTheHasValueMark) {
  const TCellAddress a = TCellAddress::CreateFull(u"S", 2, 3, true, false);
  // Filling b field by field leaves its value mark unset, while CreateFull marks a as having one.
  TCellAddress b;
  b.Row = 2;
  b.Col = 3;
  b.RowAbsolute = true;
  b.Sheet = u"S";
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a == TCellAddress::CreateFull(u"s", 2, 3, true, false));
  EXPECT_FALSE(a == TCellAddress::CreateFull(u"S", 2, 3, false, false));
}

// The base counts from 0 and the address from 1, so an offset is value - base - 1. Row 2 from base
// -1 gives 2, row 3 from base 4 gives -2, and row 5 from base 4 gives 0, which is written without
// brackets. Absolute parts ignore the base.
TEST(CellAddressTest, R1C1TextsAreMeasuredFromTheBase) {
  EXPECT_EQ(TCellAddress::Create(2, 3).GetR1C1Text(-1, -1), u"R[2]C[3]");
  EXPECT_EQ(TCellAddress::CreateAbs(2, 3, true, true).GetR1C1Text(-1, -1), u"R2C3");
  EXPECT_EQ(TCellAddress::Create(5, 5).GetR1C1Text(4, 4), u"RC");
  EXPECT_EQ(TCellAddress::Create(3, 5).GetR1C1Text(4, 4), u"R[-2]C");
  EXPECT_EQ(TCellAddress::CreateFull(u"It's", 1, 1, true, true).GetR1C1Text(0, 0), u"'It''s'!R1C1");
}

// Relative parts start from row 1, column 5 here. R[-1] reaches row 0 and wraps to 1048576, C[-5]
// reaches column 0 and wraps to 16384, and an offset of a full sheet comes back to where it began.
TEST(CellAddressTest, R1C1ParsingWrapsRelativePartsAroundTheSheet) {
  const struct {
    const char16_t* text;
    int32_t row, col;
    bool rowAbs, colAbs, wholeRow, wholeColumn;
  } cases[] = {
      {u"R[-1]C", 1048576, 5, false, false, false, false},
      {u"R2C3", 2, 3, true, true, false, false},
      {u"C3", -1, 3, false, true, false, true},
      {u"r2", 2, -1, true, false, true, false},
      {u"RC[-5]", 1, 16384, false, false, false, false},
      {u"R[1048576]C[16384]", 1, 5, false, false, false, false},
      {u"rc  ", 1, 5, false, false, false, false},
  };
  for (const auto& c : cases) {
    TCellAddress a;
    bool wholeRow = false;
    bool wholeColumn = false;
    ASSERT_TRUE(a.TryParseEx(c.text, 1, 1, 5, wholeRow, wholeColumn)) << std::u16string(c.text).size();
    EXPECT_EQ(a.Row, c.row);
    EXPECT_EQ(a.Col, c.col);
    EXPECT_EQ(a.RowAbsolute, c.rowAbs);
    EXPECT_EQ(a.ColAbsolute, c.colAbs);
    // A part absent from the text is reported as -1 with its flag set: C3 is all of column 3, so
    // its row is -1.
    EXPECT_EQ(wholeRow, c.wholeRow);
    EXPECT_EQ(wholeColumn, c.wholeColumn);
  }
  TCellAddress a;
  bool wholeRow = false;
  bool wholeColumn = false;
  // Absolute parts do not wrap: row 0 and row 1048577 are refused.
  for (const char16_t* bad : {u"R[1C1", u"R1048577C1", u"X1", u"R1C1X", u"R0C1", u""}) {
    EXPECT_FALSE(a.TryParseEx(bad, 1, 1, 5, wholeRow, wholeColumn));
  }
}

// Whole rows given backwards are put in order, so 5:3 becomes rows 3 to 5, but cell corners stay
// as written: B2:A1 keeps top 2 and bottom 1. Surrounding spaces are ignored.
TEST(CellRangeTest, CreateFromTextWidensWholeRowsAndColumns) {
  const struct {
    const char16_t* text;
    int32_t top, left, bottom, right;
  } cases[] = {{u"  B:D ", 1, 2, 1048576, 4}, {u"5:3", 3, 1, 5, 16384}, {u"B2:A1", 2, 2, 1, 1},
               {u"$C$3", 3, 3, 3, 3},         {u"$b:$b", 1, 2, 1048576, 2}};
  for (const auto& c : cases) {
    const TXlsCellRange r = TXlsCellRange::CreateFromText(c.text);
    EXPECT_TRUE(r.HasValue);
    EXPECT_EQ(r.Top, c.top);
    EXPECT_EQ(r.Left, c.left);
    EXPECT_EQ(r.Bottom, c.bottom);
    EXPECT_EQ(r.Right, c.right);
  }
  // A sheet prefix or a third corner counts as a bad cell, while only the empty text here gives
  // the range error.
  EXPECT_EQ(CoreErrorOf([] { TXlsCellRange::CreateFromText(u"Sheet1!A1"); }), int32_t(VxlErr::InvalidCell));
  EXPECT_EQ(CoreErrorOf([] { TXlsCellRange::CreateFromText(u""); }), int32_t(VxlErr::InvalidRange));
  EXPECT_EQ(CoreErrorOf([] { TXlsCellRange::CreateFromText(u"A1:B2:C3"); }), int32_t(VxlErr::InvalidCell));
}

TEST(CellRangeTest, MovesKeepTheSize) {
  const TXlsCellRange r = TXlsCellRange::Create(3, 2, 5, 6);
  EXPECT_EQ(r.RowCount(), 3);
  EXPECT_EQ(r.ColCount(), 5);
  // The far corner follows from the size: 10+3-1 is 12 and 20+5-1 is 24.
  EXPECT_EQ(r.OffsetTo(10, 20), TXlsCellRange::Create(10, 20, 12, 24));
  // Mode 3 pins the rows at 0 and moves the columns; mode 2 does the reverse. The size stays 3 by
  // 5 in both.
  EXPECT_EQ(r.OffsetToForInsertMode(10, 20, 3), TXlsCellRange::Create(0, 20, 2, 24));
  EXPECT_EQ(r.OffsetToForInsertMode(10, 20, 2), TXlsCellRange::Create(10, 0, 12, 4));
  EXPECT_EQ(r.ToZeroBased().ToOneBased(), r);
  EXPECT_TRUE(TXlsCellRange::CreateNull().IsNull());
  EXPECT_EQ(TXlsCellRange::CreateNull().Top, -1);
  EXPECT_TRUE(TXls3DRange::Create(2, 2, 1, 1, 1, 1).IsSingleCell());
  // One differing number in the first pair is enough to make it more than a single cell.
  EXPECT_FALSE(TXls3DRange::Create(2, 3, 1, 1, 1, 1).IsSingleCell());
}

TEST(ReferenceTextTest, SheetPrefixesResolveThroughTheWorkbook) {
  TFakeWorkbook book({u"Sheet1", u"It's", u"Sheet3"});
  TFakeWorkbook linked({u"Data"});
  book.LinkFile(u"Other.xlsx", &linked);
  TParsedReference ref;
  ASSERT_TRUE(TryParseReferenceText(&book, u"'It''s'!B2:C4", -1, ref));
  EXPECT_EQ(ref.FirstSheet, 2);
  EXPECT_EQ(ref.LastSheet, 2);
  EXPECT_EQ(ref.FirstRow, 2);
  EXPECT_EQ(ref.LastCol, 3);
  ASSERT_TRUE(TryParseReferenceText(&book, u"Sheet1:Sheet3!2:5", -1, ref));
  EXPECT_EQ(ref.FirstSheet, 1);
  EXPECT_EQ(ref.LastSheet, 3);
  EXPECT_EQ(ref.FirstRow, 2);
  EXPECT_EQ(ref.LastCol, 16384);
  ASSERT_TRUE(TryParseReferenceText(&book, u"[Other.xlsx]Data!A1", -1, ref));
  // The result points at the linked workbook, and the sheet number then counts in that one.
  EXPECT_EQ(ref.Workbook, &linked);
  EXPECT_EQ(ref.FirstSheet, 1);
  // The third argument stands in when the text names no sheet. It is not checked against the book,
  // which has three sheets.
  ASSERT_TRUE(TryParseReferenceText(&book, u"A1", 7, ref));
  EXPECT_EQ(ref.FirstSheet, 7);
  for (const char16_t* bad : {u"Nope!A1", u"Sheet1!", u"[Missing]Data!A1", u"A:B:C", u"Sheet1:Sheet2:Sheet3!A1"}) {
    EXPECT_FALSE(TryParseReferenceText(&book, bad, -1, ref));
  }
  // A sheet name can't be resolved without a workbook, though a plain reference can, as the next
  // test shows.
  EXPECT_FALSE(TryParseReferenceText(nullptr, u"Sheet1!A1", -1, ref));
}

TEST(ReferenceTextTest, R1C1ReferencesWithMissingParts) {
  TParsedReference ref;
  // Read as R1C1, this means columns 2 and 3 in full, not two cells of column C.
  ASSERT_TRUE(TryParseReferenceTextEx(nullptr, u"C2:C3", -1, 1, 1, 1, ref));
  EXPECT_EQ(ref.FirstRow, 1);
  EXPECT_EQ(ref.LastRow, 1048576);
  EXPECT_EQ(ref.FirstCol, 2);
  EXPECT_EQ(ref.LastCol, 3);
  ASSERT_TRUE(TryParseReferenceTextEx(nullptr, u"R[1]", -1, 1, 1, 1, ref));
  EXPECT_EQ(ref.FirstRow, 2);
  EXPECT_EQ(ref.FirstCol, 1);
  EXPECT_EQ(ref.LastCol, 16384);
}

}  // namespace
}  // namespace Vexilo
