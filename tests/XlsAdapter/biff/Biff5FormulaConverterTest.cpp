// Formula tokens between the Excel 95 / Pocket Excel layout and BIFF8, as byte tables.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/biff/Biff5FormulaConverter.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"
#include "XlsAdapter/workbook/References.h"

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;
using Testing::XlsErrorOf;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Zeros(size_t count) { return Bytes(count, 0); }

// Converts the tokens with any array values placed directly behind them. The converter is told the
// length of the tokens alone, which is how it knows where the extra data begins. The tokenSize
// output is the converted length without that extra data.
Bytes ToBiff8(const Bytes& tokens, TExternSheetList& sheets, const Bytes& extra = {}, int64_t* tokenSize = nullptr) {
  const Bytes data = Join({tokens, extra});
  TBiff5FormulaConverter converter;
  converter.ConvertToBiff8(data, 0, TTextEncoding::FromCodePage(1251), TBiff5FormulaConverter::TStringForm::CodePage,
                           sheets, int64_t(tokens.size()));
  if (tokenSize) *tokenSize = converter.ResultSize() - converter.ExtraSize();
  return converter.Result();
}

TEST(Biff5FormulaConverter, ReadingRewritesTheOperandsWhoseLayoutDiffers) {
  // In the older layout the top two bits of the row word are the relative flags. In the B$2:$D7
  // row, bytes 1, 0x40 hold row 1 with flag 0x4000; the flag moves to the column, so column 1
  // becomes the word 0x4001 and the row becomes plain 1.
  struct TCase {
    const char* Name;
    // For shared formulas the row flag decides how the low 14 bits are read: 0xFFFF is relative,
    // so 0x3FFF means -1 and widens to 0xFFFF, while 0x7FFF is absolute and stays row 0x3FFF, or
    // 16383.
    Bytes Biff5, Biff8;
  } cases[] = {
      // =A1+1: the flags move from the row word to a column word, so the formula grows a byte.
      {"A1+1", {0x24, 0x00, 0xC0, 0x00, 0x1E, 1, 0, 0x03}, {0x24, 0, 0, 0, 0xC0, 0x1E, 1, 0, 0x03}},
      {"$C$5", {0x44, 4, 0, 2}, {0x44, 4, 0, 2, 0}},
      {"B$2:$D7 relative parts", {0x25, 1, 0x40, 6, 0x80, 1, 3}, {0x25, 1, 0, 6, 0, 1, 0x40, 3, 0x80}},
      // Shared formulas: a relative row is a signed 14-bit offset, widened to 16 bits with its sign.
      {"ptgRefN one row up", {0x2C, 0xFF, 0xFF, 0xFE}, {0x2C, 0xFF, 0xFF, 0xFE, 0xC0}},
      {"ptgRefN at absolute row 16384", {0x2C, 0xFF, 0x7F, 0xFE}, {0x2C, 0xFF, 0x3F, 0xFE, 0x40}},
      {"ptgAreaN two rows up to one down", {0x2D, 0xFE, 0xFF, 0x01, 0xC0, 0, 1}, {0x2D, 0xFE, 0xFF, 1, 0, 0, 0xC0, 1, 0xC0}},
      {"ptgRef at row 16384", {0x24, 0xFF, 0xFF, 0}, {0x24, 0xFF, 0x3F, 0, 0xC0}},
      {"name", Join({{0x23, 5, 0}, Zeros(12)}), {0x23, 5, 0, 0, 0}},
      {"#REF! cell and area", {0x2A, 1, 2, 3, 0x2B, 1, 2, 3, 4, 5, 6}, Join({{0x2A}, Zeros(4), {0x2B}, Zeros(8)})},
      {"name of another book", Join({{0x39, 0xFE, 0xFF}, Zeros(8), {7, 0}, Zeros(12)}), {0x39, 0, 0, 7, 0, 0, 0}},
      {"3-D reference of another book becomes #REF!",
       Join({{0x3A, 1, 0}, Zeros(8), {0, 0, 0, 0, 2, 0xC0, 3}}), {0x3C, 0, 0, 2, 0, 3, 0xC0}},
      {"3-D area of another book becomes #REF!",
       Join({{0x5B, 1, 0}, Zeros(8), Zeros(4), {0, 0, 1, 0, 0, 1}}), {0x5D, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
      // IF's jumps are dropped, its function token stays; an attribute SUM stays.
      {"IF jumps", {0x1D, 1, 0x19, 0x02, 4, 0, 0x1E, 1, 0, 0x19, 0x08, 3, 0, 0x42, 2, 1, 0},
       {0x1D, 1, 0x1E, 1, 0, 0x42, 2, 1, 0}},
      {"CHOOSE table", {0x1E, 1, 0, 0x19, 0x04, 1, 0, 8, 0, 9, 0, 0x1E, 2, 0}, {0x1E, 1, 0, 0x1E, 2, 0}},
      {"attribute SUM", {0x19, 0x10, 0, 0}, {0x19, 0x10, 0, 0}},
      // Strings in the code page (1251 here) become BIFF8 short strings.
      {"string", {0x17, 2, 0xC4, 0xE0, 0x17, 1, 'x'}, {0x17, 2, 1, 0x14, 0x04, 0x30, 0x04, 0x17, 1, 0, 'x'}},
      {"memory tokens dropped", {0x26, 0, 0, 0, 0, 4, 0, 0x24, 0, 0, 0, 0x29, 4, 0}, {0x24, 0, 0, 0, 0}},
      {"numbers, errors, functions kept", Join({{0x1F}, Zeros(8), {0x1C, 7, 0x21, 1, 0, 0x22, 2, 4, 0, 0x15}}),
       Join({{0x1F}, Zeros(8), {0x1C, 7, 0x21, 1, 0, 0x22, 2, 4, 0, 0x15}})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh list per case keeps sheet indexes from one formula out of the next.
    TExternSheetList sheets;
    EXPECT_EQ(ToBiff8(c.Biff5, sheets), c.Biff8);
  }
}

TEST(Biff5FormulaConverter, EqualSheetRangesShareAnXtiIndexInTheOrderTheyAreMet) {
  // Builds a 3-D cell reference at row 0, column 0. The index 0xFFFF marks sheets of this
  // workbook, and the first and last sheet follow eight unused bytes.
  auto ref3d = [](uint8_t first, uint8_t last) { return Join({{0x3A, 0xFF, 0xFF}, Zeros(8), {first, 0, last, 0, 0, 0, 0}}); };
  // One list is shared by all the conversions here, because the numbering across formulas is what
  // is being checked.
  TExternSheetList sheets;
  const std::pair<uint8_t, uint8_t> ranges[] = {{1, 1}, {0, 2}, {1, 1}, {2, 2}, {0, 2}};
  // Sheets 1-1 get index 0 and 0-2 get 1; 1-1 again finds 0, 2-2 adds 2, and 0-2 finds 1. Five
  // references leave three entries.
  const uint8_t expected[] = {0, 1, 0, 2, 1};
  for (size_t i = 0; i < std::size(ranges); ++i)
    EXPECT_EQ(ToBiff8(ref3d(ranges[i].first, ranges[i].second), sheets), Join({{0x3A, expected[i], 0}, Zeros(4)}));
  // An assertion that ends the test, since the lines below read entry 1.
  ASSERT_EQ(sheets.Count(), 3);
  EXPECT_EQ(sheets.GetItem(1).FirstSheet, 0);
  EXPECT_EQ(sheets.GetItem(1).LastSheet, 2);
}

TEST(Biff5FormulaConverter, ArrayConstantsGetCountsOneSmallerAndUnicodeStrings) {
  double one = 1;
  Bytes number(8);
  std::memcpy(number.data(), &one, 8);
  // The array token takes 8 bytes and the function token 4, which gives the token size of 12
  // checked at the end.
  const Bytes tokens = Join({{0x60}, Zeros(7), {0x42, 1, 4, 0}});
  // The counts 2 and 1 are stored as 1 and 0 in BIFF8. The string's two bytes are Cyrillic letters
  // in code page 1251 and come out as a 16-bit length, a flag of 1 for two-byte characters, and
  // the units 0x0414 and 0x0430.
  const Bytes extra = Join({{2, 1, 0, 1}, number, {2, 2, 0xC4, 0xE0}});
  TExternSheetList sheets;
  int64_t tokenSize = 0;
  EXPECT_EQ(ToBiff8(tokens, sheets, extra, &tokenSize),
            Join({tokens, {1, 0, 0, 1}, number, {2, 2, 0, 1, 0x14, 0x04, 0x30, 0x04}}));
  EXPECT_EQ(tokenSize, 12);  // the array values are not counted with the tokens
}

TEST(Biff5FormulaConverter, TokensThatCannotBeReadAreXlsError10) {
  const Bytes cases[] = {
      {0x18},                    // no such token
      {0x00},                    // nor this
      {0x2E, 0, 0, 0, 0, 0, 0},  // ptgMemAreaN
      {0x24, 0},                 // a reference cut short
      {0x17, 5, 'a'},            // a string cut short
      Join({{0x60}, Zeros(7)}),  // an array without its values
  };
  for (const Bytes& tokens : cases) {
    TExternSheetList sheets;
    // The first token byte labels a failing case, as these rows carry no name.
    EXPECT_EQ(XlsErrorOf([&] { ToBiff8(tokens, sheets); }), 10) << int(tokens[0]);
  }
}

TEST(Biff5FormulaConverter, WritingToPocketExcelConvertsWhatItCanHoldAndNamesTheFirstTokenItCannot) {
  TReferences references;
  // The table below writes reference indexes 0 (this workbook) and 1 (another workbook) as raw
  // bytes, so the test stops if the list numbers them differently.
  ASSERT_EQ(references.AddLocalRef(3, 0, 1), 0);
  ASSERT_EQ(references.AddExternalRef(u"other.xls", u"S", u"S"), 1);
  struct TCase {
    const char* Name;
    Bytes Biff8;
    // Empty when the whole formula converts; otherwise the byte of the first token that the target
    // format cannot hold. Row 20000 is stored as 19999, above the 16383 that fits in 14 bits, so
    // its reference token 0x44 is reported.
    std::optional<int32_t> Failure;
    Bytes Pxl;
  } cases[] = {
      {"A1+1", {0x24, 0, 0, 0, 0xC0, 0x1E, 1, 0, 0x03}, std::nullopt, {0x24, 0x00, 0xC0, 0x00, 0x1E, 1, 0, 0x03}},
      {"row 16384 (0-based 16383)", {0x44, 0xFF, 0x3F, 2, 0}, std::nullopt, {0x44, 0xFF, 0x3F, 2}},
      {"row 20000", {0x44, 0x1F, 0x4E, 2, 0}, 0x44, {}},
      {"area", {0x25, 1, 0, 6, 0, 1, 0x40, 3, 0x80}, std::nullopt, {0x25, 1, 0x40, 6, 0x80, 1, 3}},
      {"3-D reference of this workbook", {0x3A, 0, 0, 4, 0, 2, 0xC0}, std::nullopt,
       Join({{0x3A, 0xFF, 0xFF}, Zeros(8), {0, 0, 1, 0, 4, 0xC0, 2}})},
      {"another workbook", {0x3A, 1, 0, 4, 0, 2, 0}, 0x3A, {}},
      {"name of another book", {0x39, 1, 0, 7, 0, 0, 0}, std::nullopt, Join({{0x39, 0xFF, 0xFF}, Zeros(8), {7, 0}, Zeros(12)})},
      {"array constant", Join({{0x60}, Zeros(7)}), 0x60, {}},
      {"shared formula", {0x01, 0, 0, 0, 0}, 0x01, {}},
      {"IF jumps", {0x1D, 1, 0x19, 0x02, 4, 0, 0x1E, 1, 0, 0x42, 2, 1, 0}, std::nullopt, {0x1D, 1, 0x1E, 1, 0, 0x42, 2, 1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBiff5FormulaConverter converter;
    EXPECT_EQ(converter.ConvertToPxl(c.Biff8, 0, references), c.Failure);
    // The output is compared after a success alone; the failing rows leave Pxl empty as a filler.
    if (!c.Failure) { EXPECT_EQ(converter.Result(), c.Pxl); }
  }
}

TEST(Biff5FormulaConverter, AResultCopiedIntoASpaceOfAnotherSizeIsAnAssertionFailure) {
  TExternSheetList sheets;
  TBiff5FormulaConverter converter;
  const Bytes tokens = {0x1E, 1, 0};
  converter.ConvertToBiff8(tokens, 0, TTextEncoding{}, TBiff5FormulaConverter::TStringForm::CodePage, sheets, 3);
  Bytes target(5);
  // The space from the offset to the end must match the result exactly: offset 1 leaves 4 bytes
  // for 3, offset 2 leaves 3.
  EXPECT_THROW(converter.CopyResultTo(target, 1), EAssertionFailed);
  converter.CopyResultTo(target, 2);
  // The zero at index 1 also shows that the refused copy wrote nothing there.
  EXPECT_EQ(target, (Bytes{0, 0, 0x1E, 1, 0}));
}

}  // namespace
}  // namespace Vexilo
