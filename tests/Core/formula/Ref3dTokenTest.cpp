/*
 * Checks how sheet-qualified cell and area tokens resolve through EXTERNSHEET entries, both as
 * values and as addresses. TBooks sets up two fake workbooks and the entries; its Run wraps a
 * token in a list and evaluates it at one fixed formula cell, and Text turns that result into a
 * string. Cells hold their sheet and row in their number, so an expected value such as 203 shows
 * which cell was read. The tests also cover token identity, invalid marking and the relative
 * forms, whose coordinates are offsets from the formula's cell.
 */
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/tokens/Ref3dNToken.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/EvaluateList.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/TestSum.h"
#include "Core/formula/TestTokens.h"

namespace Vexilo {
namespace {

// Sheet1..Sheet3, each cell A1..A3 holding sheet * 100 + row; EXTERNSHEET entries for Sheet1,
// Sheet2:Sheet3, a missing sheet, a deleted sheet, an open workbook and a closed one.
struct TBooks {
  // Book is given this object's address in LinkFile, so Other is declared first and destroyed
  // after Book.
  TFakeWorkbook Other{{u"Rates"}};
  TFakeWorkbook Book{{u"Sheet1", u"Sheet2", u"Sheet3"}};
  int32_t Sheet1, Sheet2To3, Beyond, Deleted, Linked, Closed;
  TBooks() {
    for (int32_t sheet = 1; sheet <= 3; ++sheet)
      for (int32_t row = 1; row <= 3; ++row) Book.SetValue(sheet, row, 1, TCellValue::CreateNumber(sheet * 100 + row));
    Other.SetValue(1, 2, 2, TCellValue::CreateNumber(0.5));  // [Other.xlsx]Rates!B2
    Book.LinkFile(u"Other.xlsx", &Other);
    // Entries count sheets from 0, while SetValue and the addresses count from 1: entry (1, 2) is
    // Sheet2:Sheet3.
    Sheet1 = Book.AddExternSheet(0, 0);
    Sheet2To3 = Book.AddExternSheet(1, 2);
    Beyond = Book.AddExternSheet(5, 5);
    Deleted = Book.AddExternSheet(-1, -1);
    Linked = Book.AddExternalBook(u"Other.xlsx", 0, 0);
    Closed = Book.AddExternalBook(u"Closed.xlsx", 0, 0);
  }
  // Evaluated in a formula at Sheet1!E5 (0-based 4, 4).
  TFormulaValue Run(TBaseParsedToken* token, int32_t rowOffset = 0, bool asRef = false) {
    TParsedTokenList list = MakeList(token);
    return EvaluateListAt(&Book, list, 4, 4, rowOffset, asRef);
  }
  std::string Text(TBaseParsedToken* token, int32_t rowOffset = 0) { return ToUtf8(Run(token, rowOffset).ToText()); }
};

TBaseParsedToken* Cell3d(int32_t externSheet, int32_t row, bool rowAbsolute = false) {
  return new TRef3dToken(0x5A, externSheet, row, 0, rowAbsolute, false);
}

TEST(Ref3dToken, OnlyReferencesToTheFormulasOwnSheetMoveWithTheOffset) {
  TBooks b;
  // Sheet1!A1 with row offset 2 is A3; $A$1 stays.
  EXPECT_EQ(b.Text(Cell3d(b.Sheet1, 0), 2), "103");
  EXPECT_EQ(b.Text(Cell3d(b.Sheet1, 0, true), 2), "101");

  // SUM(Sheet2:Sheet3!A1:A2) with relative rows and row offset 1: still rows 1..2 of both sheets.
  TTestSumAggregate sum;
  // 201 + 202 + 301 + 302 = 1006; had the offset moved the rows to 2..3, the sum would be 1010.
  TParsedTokenList list =
      MakeList(new TArea3dToken(0x3B, b.Sheet2To3, {.FirstRow = 0, .FirstCol = 0, .LastRow = 1, .LastCol = 0}),
               new TTestSumToken(1, &sum));
  EXPECT_EQ(ToUtf8(EvaluateListAt(&b.Book, list, 4, 4, 1, false).ToText()), "1006");
  ASSERT_EQ(sum.Blocks.size(), 1u);
  // Both sheets reach the aggregate as one block: sheets 2..3, then row 1, column 1 to row 2,
  // column 1.
  EXPECT_EQ(sum.Blocks[0], (TTestBlock{2, 3, 1, 1, 2, 1}));

  // A reference into another workbook ignores the offset too and reads that workbook's cells.
  EXPECT_EQ(b.Text(new TRef3dToken(0x5A, b.Linked, 1, 1, false, false), 3), "0.5");
}

TEST(Ref3dToken, MissingWorkbooksSheetsAndCellsGiveErrors) {
  TBooks b;
  // A closed workbook is told apart from a bad reference: it gives #N/A and is recorded in
  // Unsupported. The #REF! cases below must add nothing there, hence the second size check at the
  // end.
  EXPECT_EQ(b.Text(Cell3d(b.Closed, 0)), "#N/A");
  ASSERT_EQ(b.Book.Unsupported.size(), 1u);
  EXPECT_EQ(b.Book.Unsupported[0], std::make_pair(4, std::u16string(u"Closed.xlsx")));

  struct Case {
    TBaseParsedToken* Token;
    const char* Why;
  };
  // Fully absolute, so the offset of 1 used below cannot be what causes its #REF!. The list needs
  // a heap token, so a released clone goes into the table instead of this local.
  TRef3dToken invalid(0x5A, b.Sheet1, 0, 0, true, true);
  invalid.MarkInvalid();
  const Case cases[] = {
      {Cell3d(b.Beyond, 0), "sheet beyond the workbook"},
      {Cell3d(b.Deleted, 0), "deleted sheet"},
      {Cell3d(99, 0), "no such EXTERNSHEET entry"},
      {invalid.Clone().release(), "invalid token"},
      {Cell3d(b.Sheet1, 1048575), "row moved off the sheet"},
      {new TArea3dToken(0x5B, b.Sheet2To3, AllAbsolute(0, 0, 0, 16384)), "column beyond the sheet"},
  };
  // The offset of 1 matters for the row case alone: 1048575 is the last 0-based row, and 1048576
  // is off the sheet. Column 16384 is already one past the last column, 16383.
  for (const Case& c : cases) EXPECT_EQ(b.Text(c.Token, 1), "#REF!") << c.Why;
  EXPECT_EQ(b.Book.Unsupported.size(), 1u);
}

TEST(Ref3dToken, ReferencesAnswerAddressesOnTheirSheets) {
  TBooks b;
  // Gives an empty list when the result is no address, so that the caller's ASSERT on the size
  // stops the test before an element is read. The lambda returns a value, which rules out ASSERT
  // inside it.
  auto addresses = [&](TBaseParsedToken* token) {
    const TFormulaValue value = b.Run(token, 0, true);
    EXPECT_TRUE(value.IsCellAddress()) << ToUtf8(value.ToText());
    return value.IsCellAddress() ? value.AsCellAddress() : std::vector<TAddress>();
  };
  const std::vector<TAddress> one = addresses(new TRef3dToken(0x3A, b.Sheet1, 2, 1, true, true));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], TAddress::Create(&b.Book, u"", 1, 3, 2));

  // One cell over a sheet range needs two addresses, one on the first sheet and one on the last,
  // with the same row and column.
  const std::vector<TAddress> acrossSheets = addresses(new TRef3dToken(0x3A, b.Sheet2To3, 2, 1, true, true));
  ASSERT_EQ(acrossSheets.size(), 2u);
  EXPECT_EQ(acrossSheets[0], TAddress::Create(&b.Book, u"", 2, 3, 2));
  EXPECT_EQ(acrossSheets[1], TAddress::Create(&b.Book, u"", 3, 3, 2));

  const std::vector<TAddress> area = addresses(new TArea3dToken(0x3B, b.Sheet1, AllAbsolute(0, 0, 4, 2)));
  ASSERT_EQ(area.size(), 2u);
  EXPECT_EQ(area[0], TAddress::Create(&b.Book, u"", 1, 1, 1));
  EXPECT_EQ(area[1], TAddress::Create(&b.Book, u"", 1, 5, 3));

  const std::vector<TAddress> other = addresses(new TRef3dToken(0x3A, b.Linked, 1, 1, true, true));
  ASSERT_EQ(other.size(), 1u);
  // An address in a linked workbook carries that workbook's pointer and file name; those in the
  // formula's own workbook have an empty name.
  EXPECT_EQ(other[0], TAddress::Create(&b.Other, u"Other.xlsx", 1, 2, 2));
}

TEST(Ref3dToken, MarkingAndCloningKeepTheEntry) {
  TBooks b;
  TRef3dToken cell(0x5A, b.Sheet1, 0, 0, true, true);
  cell.MarkInvalid();
  // Marking turns 0x5A into 0x5C and keeps the 0x40 bit. A second call must leave the id alone,
  // not add 2 again.
  EXPECT_EQ(cell.GetTokenId(), 0x5C);
  cell.MarkInvalid();
  EXPECT_EQ(cell.GetTokenId(), 0x5C);
  TArea3dToken area(0x3B, b.Sheet2To3, AllAbsolute(0, 0, 1, 1));
  EXPECT_TRUE(area.Clone()->SameToken(&area));
  // Same id and corners are not enough for equality: the entry must match too, and a plain area
  // token differs from a 3-D one.
  EXPECT_FALSE(TArea3dToken(0x3B, b.Sheet1, AllAbsolute(0, 0, 1, 1)).SameToken(&area));
  EXPECT_FALSE(TAreaToken(0x3B, AllAbsolute(0, 0, 1, 1)).SameToken(&area));
  area.MarkInvalid();
  EXPECT_EQ(area.GetTokenId(), 0x3D);
  EXPECT_EQ(area.Clone()->GetTokenId(), 0x3D);
  EXPECT_EQ(area.Clone()->GetExternSheet(), b.Sheet2To3);
}

TEST(Ref3dNToken, RelativePartsCountFromTheFormulasCellOnEverySheet) {
  TBooks b;
  const int32_t sheet2 = b.Book.AddExternSheet(1, 1);
  // BIFF8 offsets: row 65534 is two rows up, column 252 four columns left; from E5 that is A3.
  auto upLeft = [](int32_t externSheet) { return new TRef3dNToken(0x5A, 1, externSheet, 65534, 252, false, false); };
  EXPECT_EQ(b.Text(upLeft(sheet2)), "203");
  EXPECT_EQ(b.Text(upLeft(sheet2), 1), "203");       // another sheet: the offset does not apply
  // From row index 4, two up and one more for the offset is index 1, so A2 is read.
  EXPECT_EQ(b.Text(upLeft(b.Sheet1), -1), "102");    // the formula's own sheet: it does
  EXPECT_EQ(b.Text(new TRef3dNToken(0x5A, 2, sheet2, 0, 0, true, true), 1), "201");  // absolute parts stay

  TTestSumAggregate sum;
  TParsedTokenList list =
      MakeList(new TArea3dNToken(0x3B, 2, b.Sheet2To3, {.FirstRow = -4, .FirstCol = -4, .LastRow = -2, .LastCol = -4}),
               new TTestSumToken(1, &sum));
  // Rows 4 - 4 = 0 to 4 - 2 = 2 in column A of both sheets: 201 + 202 + 203 + 301 + 302 + 303 =
  // 1512.
  EXPECT_EQ(ToUtf8(EvaluateListAt(&b.Book, list, 4, 4, 0, false).ToText()), "1512");

  TRef3dNToken relative(0x3A, 1, sheet2, 65535, 0, false, true);
  // The constructor has already turned the stored 65535 into the signed offset -1.
  EXPECT_EQ(relative.Row, -1);
  EXPECT_TRUE(relative.IsRelative());
  try {  // the 3-D relative forms are never made absolute for one cell
    relative.ToAbsoluteToken(4, 4, 1);
    FAIL();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  const TTokenPtr copy = relative.CloneIfMutable();
  // A relative token answers with a separate but equal object, not with itself.
  EXPECT_NE(copy.get(), &relative);
  EXPECT_TRUE(copy->SameToken(&relative));
  relative.MarkInvalid();
  EXPECT_EQ(relative.GetTokenId(), 0x3C);
  TArea3dNToken relativeArea(0x7B, 2, sheet2, {.FirstRow = 0, .FirstCol = 0, .LastRow = 1, .LastCol = 1});
  relativeArea.MarkInvalid();
  EXPECT_EQ(relativeArea.GetTokenId(), 0x7D);
}

}  // namespace
}  // namespace Vexilo
