/*
 * Checks small value types and constants of the engine: addresses, averages kept as a sum and a
 * count, the whitespace stack and parse states, sheet and formula limits, and system colours. Each
 * test builds its own values and shares no fixture. Edge cases get the most weight: unset against
 * zero, empty operands, an empty stack, and integer overflow, which must throw instead of
 * wrapping.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Core/cells/Address.h"
#include "Core/formula/AverageValue.h"
#include "Core/base/EngineLimits.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/ParseState.h"
#include "Core/colors/SystemColors.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/WhiteSpaceStack.h"

using namespace Vexilo;

TEST(Address, NullAndEquality) {
  EXPECT_TRUE(TAddress::Init().IsNull());
  EXPECT_FALSE(TAddress::CreateInFile(nullptr, -1, 0, -1).IsNull());  // row 0 is an address
  TAddress a = TAddress::Create(nullptr, u"Sheet1", 1, 2, 3);
  EXPECT_TRUE(a.IsNotNull());
  EXPECT_TRUE(a.Equals(TAddress::Create(nullptr, u"Sheet1", 1, 2, 3)));
  EXPECT_TRUE(a.NotEquals(TAddress::Create(nullptr, u"SHEET1", 1, 2, 3)));  // names compare exactly
  EXPECT_TRUE(a.NotEquals(TAddress::Create(nullptr, u"Sheet1", 1, 2, 4)));
  a.Clear();
  EXPECT_EQ(a.SheetName, u"");
  EXPECT_EQ(a.Row, 0);
  EXPECT_FALSE(a.IsNull());  // cleared to zeros, not to the unset state
}

TEST(AverageValue, TextAddAndMultiply) {
  // Estonian writes a decimal comma, so 10 / 4 shows whether ToString follows the system settings
  // while ToStringInvariant keeps the point.
  TScopedSystemFormatSettings estonian("et-EE");
  const TAverageValue tenOverFour = TAverageValue::Create(10, 4);
  EXPECT_EQ(tenOverFour.ToString(), u"2,5");
  EXPECT_EQ(tenOverFour.ToStringInvariant(), u"2.5");
  // A sum over a count of zero has no average, so the text is the error in both forms.
  EXPECT_EQ(TAverageValue::Create(5, 0).ToString(), u"#DIV/0!");
  EXPECT_EQ(TAverageValue::Create(5, 0).ToStringInvariant(), u"#DIV/0!");

  const TAverageValue empty = TAverageValue::Create(0, 0);
  const TAverageValue six = TAverageValue::Create(6, 2);
  // An empty average (sum 0, count 0) is neutral on either side: multiplying the sums plainly
  // would give 6 * 0 = 0 and lose the other operand.
  EXPECT_TRUE(TAverageValue::Multiply(empty, six).Equals(six));
  EXPECT_TRUE(TAverageValue::Multiply(six, empty).Equals(six));
  // Only the sums are multiplied or added; the counts are added in both cases: 6 * 10 = 60 or 6 +
  // 10 = 16, each over 2 + 4 = 6.
  EXPECT_TRUE(TAverageValue::Multiply(six, tenOverFour).Equals(TAverageValue::Create(60, 6)));
  EXPECT_TRUE(TAverageValue::Add(six, tenOverFour).Equals(TAverageValue::Create(16, 6)));
  // The count is already the largest int64_t, so adding the 2 of six overflows it.
  const TAverageValue huge = TAverageValue::Create(1, std::numeric_limits<int64_t>::max());
  EXPECT_THROW(TAverageValue::Add(huge, six), EIntOverflow);
  EXPECT_THROW(TAverageValue::AddForModDiff(huge, six), EIntOverflow);
  TAverageValue cleared = six;
  cleared.Clear();
  EXPECT_TRUE(cleared.Equals(empty));
}

TEST(WhiteSpaceStack, PushPopAndTrimTop) {
  TWhiteSpaceStack stack;
  EXPECT_THROW(stack.Pop(), EArgumentOutOfRange);
  EXPECT_THROW(stack.TrimTop(), EArgumentOutOfRange);
  // Catching by ERangeError also shows that the error thrown can be handled as that base type.
  try {
    stack.Pop();
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), u"Index out of bounds");
  }
  stack.Push(TWhiteSpace{2, 1, 3, 0});
  stack.Push(TWhiteSpace{0, 3, 4, 2});
  // Trimming changes the top entry in place and removes nothing: its counts 0 and 4 stay, while
  // its kinds 3 and 2 become 1 and 0. The entry below keeps its 2 line breaks.
  stack.TrimTop();
  EXPECT_EQ(stack.Count(), 2);
  const TWhiteSpace top = stack.Pop();
  EXPECT_EQ(top.LineBreakCount, 0);
  EXPECT_EQ(top.LineBreakKind, 1);
  EXPECT_EQ(top.SpaceCount, 4);
  EXPECT_EQ(top.SpaceKind, 0);
  EXPECT_EQ(stack.Pop().LineBreakCount, 2);
  EXPECT_EQ(stack.Count(), 0);
}

TEST(ParseState, CopiesAndStartState) {
  const TParseState s = TParseState::Create(1, 4, 0);
  // WithFlag and NextLevel return changed copies, so s stays at level 4 and every check starts
  // from the same state.
  EXPECT_EQ(s.WithFlag(1).InArguments, 1);
  EXPECT_EQ(s.WithFlag(1).Level, 4);
  EXPECT_EQ(s.NextLevel().Level, 5);
  EXPECT_EQ(s.NextLevel().ForceArray, 1);
  EXPECT_THROW(TParseState::Create(0, std::numeric_limits<int32_t>::max(), 0).NextLevel(), EIntOverflow);
  const TParseNumState n = TParseNumState::Init();
  EXPECT_EQ(n.IsNumber, 1);
  EXPECT_EQ(n.AtStart, 1);
  EXPECT_EQ(n.WasNumber + n.SignAllowed + n.ExponentCount + n.DotCount, 0);
}

TEST(EngineLimits, LastRowAndColumn) {
  // The limits are zero-based last indexes, so one more gives the number of rows and columns.
  EXPECT_EQ(MaxRowIndex() + 1, 1048576);
  EXPECT_EQ(MaxColumnIndex() + 1, 16384);
  EXPECT_EQ(MaxFormulaLengthXls(), 1024);
  EXPECT_EQ(MaxFormulaStringLength(), 255);
  // An inch has 1440 twips, and 1440 / 96 dots per inch = 15.
  EXPECT_DOUBLE_EQ(TwipsPerScreenPixel(), 15.0);
  EXPECT_DOUBLE_EQ(ScreenDpi(), 96.0);
}

// The system colours of drawings resolve through the Windows colour indexes, some sharing one.
TEST(SystemColors, ResolveThroughTheWindowsIndexes) {
  struct Case {
    TSystemColor a, b;
  };
  const Case sameColour[] = {{6, 7}, {1, 9}, {2, 17}};
  for (const auto& c : sameColour) EXPECT_EQ(SystemColorToUIColor(c.a).ToArgb(), SystemColorToUIColor(c.b).ToArgb());
  EXPECT_EQ(SystemColorToUIColor(6).ToArgb(), 0xFFF0F0F0u);   // button face
  EXPECT_EQ(SystemColorToUIColor(10).ToArgb(), 0xFF000000u);  // button text
  // The top byte of the ARGB value is alpha: each index from 1 to 30 must give an opaque colour.
  for (TSystemColor c = 1; c <= 30; ++c) EXPECT_EQ(SystemColorToUIColor(c).ToArgb() >> 24, 0xFFu) << c;
}
