/*
 * Covers the small helpers for arrays, nullable values and object ownership. The array tests fix
 * argument order, inclusive bounds and the ranking of null, empty and shorter arrays. The nullable
 * test separates the flag from the stored value, and the ownership test counts destructor calls to
 * show when an object is freed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Core/streams/ArrayHelpers.h"
#include "Core/base/Nullable.h"
#include "Core/base/Ownership.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {
int Ordinal(const std::u16string& a, const std::u16string& b) { return a.compare(b); }
}  // namespace

TEST(ArrayHelpers, QuickSortStringsSortsTheGivenRange) {
  std::vector<std::u16string> items = {u"d", u"c", u"b", u"a", u"e"};
  // Both bounds are inclusive: indexes 1 to 3 turn c, b, a into a, b, c, while d and e keep their
  // places.
  QuickSortStrings(items, 1, 3, Ordinal);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"d", u"a", u"b", u"c", u"e"}));
  QuickSortStrings(items, 0, 4, [](const std::u16string& a, const std::u16string& b) { return -a.compare(b); });
  EXPECT_EQ(items, (std::vector<std::u16string>{u"e", u"d", u"c", u"b", u"a"}));

  std::vector<std::u16string> none;
  // For an empty array the last index is -1, so this range is accepted.
  QuickSortStrings(none, 0, -1, Ordinal);  // an empty array is left alone
  QuickSortStrings(items, 2, 2, Ordinal);  // one element
  // The last valid index is 4, so an upper bound of 5 is refused.
  EXPECT_THROW(QuickSortStrings(items, 0, 5, Ordinal), ERangeError);
  EXPECT_THROW(QuickSortStrings(items, -1, 2, Ordinal), ERangeError);
}

TEST(ArrayHelpers, ByteArrayOrderAndRanges) {
  const TBytes empty, a12 = {1, 2}, a13 = {1, 3}, a9 = {9}, a11 = {1, 1};
  struct Case { const TBytes* a; const TBytes* b; int32_t expected; };
  // Null ranks before an empty array, and length decides before content: {9} comes before {1, 1}
  // although 9 is larger than 1.
  const Case cases[] = {{nullptr, &empty, -1}, {nullptr, nullptr, 0}, {&empty, nullptr, 1}, {&a12, &a13, -1},
                        {&a9, &a11, -1},       {&a13, &a12, 1},       {&a12, &a12, 0},     {&empty, &empty, 0}};
  for (const Case& c : cases) EXPECT_EQ(CompareByteArrays(c.a, c.b), c.expected);
  const TBytes high = {0xFF}, low = {0x01};
  EXPECT_EQ(CompareByteArrays(&high, &low), 1);  // unsigned

  const std::vector<std::u16string> s1 = {u"a", u"b"}, s2 = {u"a", u"c"}, s3 = {u"z"};
  EXPECT_EQ(CompareStringArrays(&s1, &s2), -1);
  // The same length rule holds for strings: one element "z" ranks before the two elements "a",
  // "b".
  EXPECT_EQ(CompareStringArrays(&s3, &s1), -1);
  EXPECT_EQ(CompareStringArrays(&s2, &s1), 1);
  EXPECT_EQ(CompareStringArrays(nullptr, &s1), -1);
  EXPECT_EQ(CompareStringArrays(&s1, &s1), 0);

  const TBytes x = {1, 2, 3, 4}, y = {9, 3, 4};
  // The arguments are x, its start, y, the count, then the start in y. Here x[2..3] and y[1..2]
  // both hold 3, 4.
  EXPECT_TRUE(SameByteRanges(x, 2, y, 2, 1));   // ends exactly at the end of both
  EXPECT_FALSE(SameByteRanges(x, 2, y, 3, 1));  // one byte further
  EXPECT_FALSE(SameByteRanges(x, 0, y, 2, 1));
  // A count of 0 matches when both starts equal the array lengths, 4 and 3. A start of 5 in x is
  // outside even for no bytes.
  EXPECT_TRUE(SameByteRanges(x, 4, y, 0, 3));
  EXPECT_FALSE(SameByteRanges(x, 5, y, 0, 0));
  EXPECT_TRUE(SameByteArrays(TBytes{}, TBytes{}));
  EXPECT_FALSE(SameByteArrays(x, y));
}

TEST(ArrayHelpers, FloatModPositive) {
  // The result takes the sign of the divisor, so -1 gives 359 where std::fmod would give -1. Exact
  // multiples give 0, also from below.
  const double cases[][3] = {{-1, 360, 359}, {725, 360, 5}, {360, 360, 0}, {-720, 360, 0}, {0.5, 1, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FloatModPositive(c[0], c[1]), c[2]) << c[0];
}

TEST(ArrayHelpers, NullableTellsNotSetFromAValue) {
  Nullable<int32_t> fresh;
  EXPECT_FALSE(fresh.HasValue());
  try {
    (void)fresh.GetValue();
    ADD_FAILURE();
  } catch (const EPlatformError& e) {
    EXPECT_EQ(e.Message(), u"Invalid operation, Nullable type has no value");
  }
  EXPECT_EQ(fresh.GetValueOrDefault(), 0);
  Nullable<int32_t> zero = 0;  // a value of zero is a value
  EXPECT_TRUE(zero.HasValue());
  // Both sides give 0 from GetValueOrDefault, so it is the flag that makes them unequal.
  EXPECT_NE(zero, fresh);
  Nullable<double> d = Nullable<double>::Create(2.5);
  EXPECT_EQ(d.GetValue(), 2.5);
  d.Clear();
  EXPECT_FALSE(d.HasValue());
  EXPECT_EQ(d.Value, 2.5);  // the value field keeps its contents
  EXPECT_EQ(d.GetValueOrDefault(), 0.0);
  // Equality of two unset values must ignore the leftover 2.5 in the field.
  EXPECT_EQ(d, Nullable<double>());
  EXPECT_EQ(Nullable<std::u16string>(u"x").GetValue(), u"x");
}

namespace {
// Adds one to an outside counter when it is destroyed, if it was given one, and compares by value,
// so that two separate objects can be equal. The counter has to outlive the shape.
struct Shape {
  explicit Shape(int v, int* freed = nullptr) : value(v), freedCount(freed) {}
  ~Shape() {
    if (freedCount) ++*freedCount;
  }
  bool Equals(const Shape& other) const { return value == other.value; }
  int value;
  int* freedCount;
};
}  // namespace

TEST(Ownership, FreesOnceAndMovesOwnership) {
  int freed = 0;
  auto a = std::make_unique<Shape>(1, &freed);
  FreeAndNilObject(a);
  EXPECT_EQ(a, nullptr);
  FreeAndNilObject(a);  // a second disposal is harmless
  EXPECT_EQ(freed, 1);

  auto target = std::make_unique<Shape>(2, &freed);
  auto source = std::make_unique<Shape>(3, &freed);
  MoveOwnership(target, source);
  // The shape with value 2, which the target held before, is freed by the move, taking the count
  // from 1 to 2.
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(target->value, 3);
  // Moving an owner onto itself must keep the object. The final count of 3 confirms that nothing
  // was freed here: two earlier frees plus the one by FreeObject.
  MoveOwnership(target, target);
  EXPECT_EQ(target->value, 3);
  FreeObject(std::move(target));
  EXPECT_EQ(freed, 3);

  const Shape one(1), also(1), two(2);
  EXPECT_TRUE(ObjectsEqual<Shape>(nullptr, nullptr));
  EXPECT_FALSE(ObjectsEqual<Shape>(&one, nullptr));
  EXPECT_FALSE(ObjectsEqual<Shape>(nullptr, &one));
  EXPECT_TRUE(ObjectsEqual(&one, &also));
  EXPECT_FALSE(ObjectsEqual(&one, &two));
  // The two pointers differ in address, so the equality comes from Shape::Equals.
  EXPECT_TRUE(InterfacesEqual(std::make_shared<Shape>(4), std::make_shared<Shape>(4)));
  EXPECT_FALSE(InterfacesEqual(std::make_shared<Shape>(4), std::shared_ptr<Shape>()));
}
