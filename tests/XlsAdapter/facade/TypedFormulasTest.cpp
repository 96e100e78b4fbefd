// Formulas typed cell by cell down a column, as a program fills a sheet: a formula that repeats its
// column's last one with other rows takes that one's tokens instead of a parse, shared when its rows
// moved with the cell. Whichever way a cell got its tokens, it reads, calculates and saves as the
// text typed into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/FormulaRecord.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

struct TTypedCase {
  const char16_t* Text;  // typed into column C of the row (1-based: the case's place + 1)
  bool Shares;           // the cell shares the tokens of one typed above it
  double Value;          // with A = row and B = 10 * row in every row; Rate is A1
};

// Column C, typed top down.
const TTypedCase kCases[] = {
    {u"=A1*2+B1", false, 1 * 2 + 10},     // the first of its shape: parsed
    {u"=A2*2+B2", true, 2 * 2 + 20},      // the rows moved with the cell
    {u"=A3*2+B3", true, 3 * 2 + 30},
    {u"=A1*2+B4", false, 1 * 2 + 40},     // A1 stayed while the cell moved: a copy with its rows
    {u"=A5*2+B5", true, 5 * 2 + 50},      // the shape's tokens are still shared
    {u"=$A$1*2+B6", false, 1 * 2 + 60},   // another text: parsed
    {u"=$A$1*2+B7", true, 1 * 2 + 70},    // the absolute row stays, the relative one moves
    {u"=SUM(A1:A8)", false, 36},          // areas: both rows of each corner
    {u"=SUM(A2:A9)", true, 44},
    {u"=SUM(A1:A10)", false, 55},         // the first corner stayed
    {u"=Rate*A11", false, 1 * 11},        // a name: parsed every time, never kept
    {u"=Rate*A12", false, 1 * 12},
    {u"=A13&\"x\"", false, 0},            // a text result (checked by its text below)
    {u"=A14&\"x\"", true, 0},
    {u"=A15 * 2", false, 30},             // spaces are part of the shape
    {u"=A16*2", false, 32},
    {u"=A17 * 2", false, 34},             // the shape of two rows up is gone: only the last is kept
};

std::u16string TextAfterEquals(const char16_t* text) { return std::u16string(text + 1); }

class TypedFormulas : public ::testing::Test {
 protected:
  void SetUp() override {
    book.NewFile(1, 3);
    book.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 0, 0, u"=Sheet1!$A$1"));
    for (int32_t row = 1; row <= int32_t(std::size(kCases)); ++row) {
      book.SetCellValue(row, 1, TCellValue::CreateNumber(row), -1);
      book.SetCellValue(row, 2, TCellValue::CreateNumber(10.0 * row), -1);
    }
    for (int32_t row = 1; row <= int32_t(std::size(kCases)); ++row)
      book.SetCellValue(row, 3, TCellValue::CreateFormula(TFormula::CreateFromText(kCases[row - 1].Text)), -1);
  }

  const TFormulaRecord& Formula(int32_t row) const {
    const TCell& cell = book.GetSheetCells(1)->GetCell(row - 1, 2);
    return *cell.Payload.Record->AsFormulaRecord();
  }

  TXlsFile book;
};

TEST_F(TypedFormulas, ARepeatedShapeSharesItsTokensAndEveryCellReadsAsTyped) {
  for (int32_t row = 1; row <= int32_t(std::size(kCases)); ++row) {
    const TTypedCase& c = kCases[row - 1];
    EXPECT_EQ(Formula(row).SharesTokens(), c.Shares) << ToUtf8(c.Text);
    int32_t xf = 0;
    EXPECT_EQ(book.GetCellValue(row, 3, xf).Text.ToString(), c.Text) << "row " << row;
  }
}

// The tokens a cell took without a parse are those a parse of its text in its cell gives.
TEST_F(TypedFormulas, TokensTakenWithoutAParseAreThoseOfAParse) {
  for (int32_t row = 1; row <= int32_t(std::size(kCases)); ++row) {
    TFormulaConvertTextToInternal parser(&book, 1, kCases[row - 1].Text);
    parser.SetRelativeMode(true);
    parser.SetBaseCell(row - 1, 2);
    parser.Parse();
    std::unique_ptr<TParsedTokenList> parsed = parser.GetParsedTokens();
    parsed->MakeRelativeReferencesAbsolute(row - 1, 2, 2, true);
    const TParsedTokenList* own = Formula(row).Tokens();  // a copy of its own for a shared list
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->SameTokens(*parsed)) << ToUtf8(kCases[row - 1].Text);
    EXPECT_EQ(own->TextLength, parsed->TextLength) << ToUtf8(kCases[row - 1].Text);
  }
}

TEST_F(TypedFormulas, SharedTokensCalculateForTheirOwnCell) {
  book.Recalc(true);
  for (int32_t row = 1; row <= int32_t(std::size(kCases)); ++row) {
    int32_t xf = 0;
    const TCellValue value = book.GetCellValue(row, 3, xf);
    if (row == 13 || row == 14) {
      EXPECT_EQ(value.Result.Text, FromUtf8(std::to_string(row)) + u"x") << "row " << row;
      continue;
    }
    EXPECT_EQ(value.Result.Number, kCases[row - 1].Value) << ToUtf8(kCases[row - 1].Text);
  }
}

// The package holds every cell's own text (read by openpyxl), and writing it copied no shared
// tokens; the defined name used by unshared formulas only is kept.
TEST_F(TypedFormulas, APackageSaveWritesSharedTokensAsEachCellsTextWithoutCopyingThem) {
  TTempFolder folder;
  const std::string path = folder.File("typed.xlsx");
  book.Save(FromUtf8(path));
  for (int32_t row = 1; row <= int32_t(std::size(kCases)); ++row)
    EXPECT_EQ(Formula(row).SharesTokens(), kCases[row - 1].Shares) << ToUtf8(kCases[row - 1].Text);
  std::string expected;
  for (const TTypedCase& c : kCases) expected += ToUtf8(TextAfterEquals(c.Text)) + "\n";
  EXPECT_EQ(RunPython(path,
                      "import openpyxl\n"
                      "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in sheet.iter_rows(min_col=3, max_col=3):\n"
                      "    print(row[0].value[1:])\n"
                      "print([d.name for d in openpyxl.load_workbook(sys.argv[1]).defined_names.definedName])"),
            expected + "['Rate']\n");
}

// A long text constant is refused or not by the workbook's setting, not by the text: such a
// formula is parsed every time.
TEST(TypedFormulasLongText, AFormulaWithATextConstantPastTheLimitIsParsedEachTime) {
  TXlsFile book;
  book.NewFile(1, 3);
  const std::u16string longText(300, u'y');
  for (int32_t row = 1; row <= 3; ++row) {
    const std::u16string text = u"=A" + FromUtf8(std::to_string(row)) + u"&\"" + longText + u"\"";
    book.SetCellValue(row, 3, TCellValue::CreateFormula(TFormula::CreateFromText(text)), -1);
  }
  for (int32_t row = 1; row <= 3; ++row) {
    const TCell& cell = book.GetSheetCells(1)->GetCell(row - 1, 2);
    EXPECT_FALSE(cell.Payload.Record->AsFormulaRecord()->SharesTokens()) << row;
  }
}

}  // namespace
}  // namespace Vexilo
