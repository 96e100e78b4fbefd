/*
 * Checks the values that formulas calculate with: single values, text, arrays and references.
 * Numbers and other simple kinds sit inline, while text reports a wrapped kind, so the tests watch
 * where a value acts like its content and where its form shows through. Arrays are made with
 * CreateArray before SetItem fills them, and copies share their items until one is changed. Errors
 * are compared by message through a helper that also tells library errors from platform errors.
 */
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/FakeWorkbook.h"

namespace Vexilo {
namespace {

// Turns the outcome of an action into text that can be compared. Platform errors get a prefix, so
// a range check cannot be mistaken for an error of the library, and an action that raises nothing
// gives a text of its own and fails the comparison. Other exceptions pass through to the test
// framework.
std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVexiloException& e) {
    return e.Message();
  } catch (const EPlatformError& e) {
    return u"platform: " + e.Message();
  }
  return u"(nothing raised)";
}

// AsNumber insists on the kind and raises for text, while TryGetNumber parses it: "12.5" gives
// 12.5, and "abc" gives false without raising.
TEST(FormulaValueTest, TextIsWrappedAndReadOnlyAsText) {
  const TFormulaValue v = TFormulaValue::FromString(u"12.5");
  EXPECT_EQ(v.Kind(), TFormulaValue::kWrapped);
  EXPECT_TRUE(v.IsString());
  EXPECT_FALSE(v.IsNumber());
  EXPECT_FALSE(v.IsArray());
  EXPECT_EQ(MessageOf([&] { v.AsNumber(); }), u"Wrong formula type.");
  double number = 0;
  ASSERT_TRUE(v.TryGetNumber(number, false));
  EXPECT_EQ(number, 12.5);
  EXPECT_FALSE(TFormulaValue::FromString(u"abc").TryGetNumber(number, true));
}

TEST(FormulaValueTest, TryGetNumberByKind) {
  // Empty values and missing arguments count as 0 and booleans as 0 or 1. A date is refused
  // although it holds a serial number, and so is an error.
  const struct {
    TFormulaValue value;
    bool ok;
    double number;
  } cases[] = {{TFormulaValue::FromDateTime(40000), false, 0}, {TFormulaValue(), true, 0},
               {[] { TFormulaValue m; m.SetMissingArg(); return m; }(), true, 0},
               {TFormulaValue::FromBoolean(false), true, 0},   {TFormulaValue::FromBoolean(true), true, 1},
               {TFormulaValue::FromNumber(-3.5), true, -3.5},  {TFormulaValue::FromError(7), false, 0}};
  for (const auto& c : cases) {
    // Starts at a number that no row expects, so a call that reports success without writing its
    // output is caught.
    double number = -99;
    EXPECT_EQ(c.value.TryGetNumber(number, false), c.ok) << c.value.Kind();
    if (c.ok) {
      EXPECT_EQ(number, c.number);
    }
  }
}

// A 1 by 1 array counts as array and scalar at once, and the kind tests and accessors look through
// to its element.
TEST(FormulaValueTest, OneByOneArrayBehavesAsItsElement) {
  TFormulaValue v;
  v.CreateArray(1, 1);
  v.SetItem(0, 0, TSingleFormulaValue::CreateNumber(5));
  EXPECT_TRUE(v.IsNumber());
  EXPECT_EQ(v.AsNumber(), 5);
  EXPECT_TRUE(v.IsArray());
  EXPECT_TRUE(v.IsScalar());
  EXPECT_EQ(v.GetLength(0), 1);
  EXPECT_EQ(v.GetLength(1), 1);
  EXPECT_EQ(v.ToText(), u"5");
  double number = 0;
  // With false as second argument the array is refused even though AsNumber reads it; with true
  // its element is used.
  EXPECT_FALSE(v.TryGetNumber(number, false));
  EXPECT_TRUE(v.TryGetNumber(number, true));
  // The message names the kind of the element, Number, and not the array around it.
  EXPECT_EQ(MessageOf([&] { v.AsString(); }), u"Formula value is of type Number and should be of type StringValue");
}

TEST(FormulaValueTest, ArrayShapeTextAndErrors) {
  TFormulaValue v;
  v.CreateArray(2, 2);
  // i / 2 is the row and i % 2 the column, so 1 to 4 fill the array row by row, and the text puts
  // a row in one pair of parentheses.
  for (int32_t i = 0; i < 4; ++i) v.SetItem(i / 2, i % 2, TSingleFormulaValue::CreateNumber(i + 1));
  EXPECT_EQ(v.ToText(), u"{(1, 2), (3, 4)}");
  EXPECT_FALSE(v.IsScalar());
  EXPECT_EQ(MessageOf([&] { v.ToSingle(); }), u"Formula value is an array. Expecting simple type.");
  EXPECT_EQ(MessageOf([&] { v.GetLength(2); }), u"Dimension must be 0 or 1");
  EXPECT_EQ(MessageOf([&] { v.GetItem(2, 0); }), u"platform: Range check error");
  // A value that is no array gives length 1 without checking the dimension, whereas the array
  // above raises for dimension 2.
  EXPECT_EQ(TFormulaValue::FromNumber(1).GetLength(2), 1);
  TFormulaValue none;
  none.CreateArray(0, 0);
  EXPECT_EQ(none.ToText(), u"{}");
}

// An inline value acts as a 1 by 1 array: item (0, 0) replaces the value and its kind, and any
// place beyond it is out of range.
TEST(FormulaValueTest, SetItemOnAnInlineValue) {
  TFormulaValue v = TFormulaValue::FromNumber(1);
  v.SetItem(0, 0, TSingleFormulaValue::CreateString(u"x"));
  EXPECT_TRUE(v.IsString());
  v.SetNumber(1);
  EXPECT_EQ(MessageOf([&] { v.SetItem(0, 1, TSingleFormulaValue::CreateNumber(2)); }), u"platform: Range check error");
}

TEST(FormulaValueTest, SharedArraysAreCopiedBeforeAChange) {
  TFormulaValue a;
  a.CreateArray(1, 2);
  TFormulaValue b = a;
  // The assignment left both values on the same items, so this write has to copy them first or a
  // would change as well.
  b.SetItem(0, 1, TSingleFormulaValue::CreateNumber(9));
  EXPECT_TRUE(a.GetItem(0, 1).IsEmpty());
  EXPECT_EQ(b.GetItem(0, 1).Number, 9);
}

// An empty array item on the left is looked up and matches an empty value, but an empty value on
// the left does not look into an array. Swapping the operands therefore changes the answer.
TEST(FormulaValueTest, EqualityIsAsymmetricForEmptyArrays) {
  TFormulaValue emptyArray;
  emptyArray.CreateArray(1, 1);
  const TFormulaValue empty;
  EXPECT_TRUE(emptyArray.Equals(empty));
  EXPECT_FALSE(empty.Equals(emptyArray));
  EXPECT_TRUE(TFormulaValue::FromNumber(2).Equals(TFormulaValue::FromNumber(2)));
  // The kind is compared before the number counts: 2 and the date of serial 2 differ.
  EXPECT_FALSE(TFormulaValue::FromNumber(2).Equals(TFormulaValue::FromDateTime(2)));
  EXPECT_TRUE(TFormulaValue::FromString(u"a").Equals(TFormulaValue::FromString(u"a")));
  EXPECT_FALSE(TFormulaValue::FromString(u"a").Equals(TFormulaValue::FromString(u"A")));
}

TEST(FormulaValueTest, ReferenceValuesCompareAndReadAsText) {
  TFakeWorkbook book({u"Sheet1", u"My Data"});
  const TAddress a1 = TAddress::CreateInFile(&book, 1, 1, 1);
  const TAddress b2 = TAddress::CreateInFile(&book, 1, 2, 2);
  const TAddress c3 = TAddress::CreateInFile(&book, 1, 3, 3);
  const TAddress d4 = TAddress::CreateInFile(&book, 2, 4, 4);
  TFormulaValue ranges;
  // Addresses are read in pairs. With true a pair is a range joined by a colon, so four addresses
  // make two ranges; with false they are separate cells. The name My Data is quoted in the text
  // because of its blank.
  ranges.SetAddresses({a1, b2, c3, d4}, true);
  EXPECT_TRUE(ranges.IsCellRange());
  EXPECT_EQ(ranges.ToText(), u"Sheet1!A1:Sheet1!B2, Sheet1!C3:'My Data'!D4");
  TFormulaValue same;
  same.SetAddresses({a1, b2, c3, d4}, true);
  TFormulaValue fewer;
  fewer.SetAddresses({a1, b2}, true);
  EXPECT_TRUE(ranges.Equals(same));
  // A list that matches only at its start is not equal; the number of addresses counts too.
  EXPECT_FALSE(ranges.Equals(fewer));
  TFormulaValue cells;
  cells.SetAddressPair(a1, b2, false);
  EXPECT_TRUE(cells.IsCellAddress());
  EXPECT_EQ(cells.ToText(), u"Sheet1!A1, Sheet1!B2");
  TFormulaValue range3d;
  range3d.SetSingle(TSingleFormulaValue::CreateRange3D(TXls3DRange::Create(1, 3, 1, 1, 2, 2)));
  EXPECT_TRUE(range3d.IsRange3D());
  EXPECT_EQ(range3d.ToText(), u"[1:3!A1:B2");
  EXPECT_EQ(range3d.AsRange3D(), TXls3DRange::Create(1, 3, 1, 1, 2, 2));
}

TEST(SingleFormulaValueTest, TextsByKind) {
  EXPECT_EQ(TSingleFormulaValue::CreateError(7).ToText(), u"#DIV/0!");
  // Code 3 is no known error, so its text is empty.
  EXPECT_EQ(TSingleFormulaValue::CreateError(3).ToText(), u"");
  // An average keeps sum and count apart until it is read: 5 over 2 gives 2.5, and a count of 0
  // gives the division error.
  EXPECT_EQ(TSingleFormulaValue::CreateAverage(5, 2).ToTextInvariant(), u"2.5");
  EXPECT_EQ(TSingleFormulaValue::CreateAverage(5, 0).ToTextInvariant(), u"#DIV/0!");
}

TEST(SingleFormulaValueTest, ToIntegerTruncatesAndChecksTheRange) {
  // Truncation goes towards zero, so -2.9 becomes -2 and not -3. Numbers past the 32-bit limit of
  // about 2.1e9 raise instead of being cut to it.
  EXPECT_EQ(TSingleFormulaValue::CreateNumber(-2.9).ToInteger(), -2);
  EXPECT_EQ(MessageOf([] { TSingleFormulaValue::CreateNumber(3e9).ToInteger(); }), u"platform: Range check error");
  EXPECT_EQ(MessageOf([] { TFormulaValue::FromNumber(-3e9).ToInteger(); }), u"platform: Range check error");
}

}  // namespace
}  // namespace Vexilo
