/*
 * Pins the exact behaviour of the growable lists, stack, dictionaries and hash set: capacities
 * after growth, slot reuse, error texts and who frees stored objects. Ownership is observed
 * through a static count of live objects, which the tests that use it share and set to zero before
 * they create anything. Index errors go through one helper that checks both the exception type and
 * its message, so a changed text fails here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/collections/HashSet.h"
#include "Core/text/OrdinalStringComparer.h"
#include "Core/collections/UDictionary.h"
#include "Core/collections/UInt32List.h"
#include "Core/collections/UList.h"
#include "Core/collections/UObjectList.h"
#include "Core/collections/UStack.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {
// An object that counts how many of its kind are alive, to see which list frees what.
struct Tracked {
  // Only this constructor counts up. A copy made by the implicit copy constructor would not be
  // counted, yet its destructor would count down, so the tests pass these objects by pointer.
  explicit Tracked(int v) : value(v) { ++alive; }
  ~Tracked() { --alive; }
  int value;
  static inline int alive = 0;
};

// Passes only if the action raises the index error with this exact text. An exception of another
// type is not caught here and fails the calling test instead.
void ExpectOutOfBounds(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const EArgumentOutOfRange& e) {
    EXPECT_EQ(e.Message(), u"Index out of bounds");
  }
}
}  // namespace

TEST(Collections, GrowListCapacityDoublesThenGrowsByHalf) {
  // Small lists double, with 4 as the first step; from 1000 on they grow by half, so 999 gives
  // 1998 but 1000 gives only 1500. Near the top the result is capped at INT32_MAX, and a list
  // already at that size cannot grow, which raises.
  const std::pair<int32_t, int32_t> cases[] = {{0, 4}, {4, 8}, {16, 32}, {999, 1998}, {1000, 1500}, {3000, 4500},
                                               {INT32_MAX - 1, INT32_MAX}};
  for (auto [n, expected] : cases) EXPECT_EQ(GrowListCapacity(n), expected) << n;
  EXPECT_THROW(GrowListCapacity(INT32_MAX), ERangeError);

  TuList<int> list;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 17; ++i) {
    list.Add(i);
    // Records a capacity only when it changes, so 17 additions leave just the growth steps.
    if (capacities.empty() || capacities.back() != list.GetCapacity()) capacities.push_back(list.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 16, 32}));
  list.SetCapacity(3);  // never below the count
  EXPECT_EQ(list.GetCapacity(), 17);
  list.Clear();
  EXPECT_EQ(list.GetCapacity(), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(Collections, ListChecksIndexesAgainstTheCount) {
  TuList<int> list;
  list.Add(10);
  list.Add(20);
  ASSERT_EQ(list.GetCapacity(), 4);
  ExpectOutOfBounds([&] { (void)list.GetItem(2); });  // inside the capacity, past the count
  ExpectOutOfBounds([&] { list.SetItem(-1, 0); });
  ExpectOutOfBounds([&] { list.Insert(3, 0); });
  ExpectOutOfBounds([&] { list.Delete(2); });
  // Index 1 is valid, but 1 + 2 reaches past the count of 2, so the end of the range is checked as
  // well as its start.
  ExpectOutOfBounds([&] { list.DeleteRange(1, 2); });
  ExpectOutOfBounds([&] { list.DeleteRange(0, -1); });
  list.Insert(2, 30);  // at the count appends
  list.Insert(0, 5);
  EXPECT_EQ(list.ToArray(), (std::vector<int>{5, 10, 20, 30}));
  EXPECT_EQ(list.GetCapacity(), 4);
  list.DeleteRange(1, 2);
  list.DeleteRange(5, 0);  // nothing to do, no check
  EXPECT_EQ(list.ToArray(), (std::vector<int>{5, 30}));
  EXPECT_EQ(list.GetCapacity(), 2);  // ToArray trims
}

TEST(Collections, SortOrdersAndSurvivesHostileInput) {
  TuList<int> list;
  for (int v : {5, 3, 9, 1, 5, 7, 0}) list.Add(v);
  list.Sort();
  EXPECT_EQ(list.ToArray(), (std::vector<int>{0, 1, 3, 5, 5, 7, 9}));
  // Swapping the operands gives descending order. Subtraction works as a comparer for these small
  // values; for ints far apart it would overflow.
  list.Sort([](int a, int b) { return b - a; });
  EXPECT_EQ(list.ToArray(), (std::vector<int>{9, 7, 5, 5, 3, 1, 0}));

  // Sorted, reversed and all-equal runs of 200000 keep the recursion shallow; a comparer that
  // is not consistent must not walk outside the list.
  for (int pattern = 0; pattern < 3; ++pattern) {
    TuList<int> big;
    // Pattern 0 is ascending, 1 descending and 2 all equal, the shapes on which a quicksort with a
    // poor pivot choice recurses once per element.
    for (int i = 0; i < 200000; ++i) big.Add(pattern == 0 ? i : pattern == 1 ? -i : 7);
    big.Sort();
    // ASSERT stops at the first wrong pair; EXPECT could print up to 200000 failures.
    for (int i = 1; i < big.Count(); ++i) ASSERT_LE(big[i - 1], big[i]);
  }
  TuList<int> chaos;
  for (int i = 0; i < 1000; ++i) chaos.Add(i);
  // These comparers contradict themselves, since both (a, b) and (b, a) get the same answer. No
  // order can be expected afterwards, so only the count is checked.
  chaos.Sort([](int, int) { return -1; });
  chaos.Sort([](int, int) { return 1; });
  EXPECT_EQ(chaos.Count(), 1000);
}

TEST(Collections, ObjectListFreesWhatItOwns) {
  Tracked::alive = 0;
  {
    TuObjectList<Tracked> owning;
    for (int i = 0; i < 4; ++i) owning.Add(std::make_unique<Tracked>(i));
    owning.Delete(0);
    EXPECT_EQ(Tracked::alive, 3);
    // After Delete(0) the list holds the values 1, 2 and 3, so index 1 is the object made third.
    Tracked* third = owning[1];
    EXPECT_EQ(owning.IndexOf(third), 1);
    // Remove frees the object, so from here on the pointer serves only as a search key and must
    // not be dereferenced.
    owning.Remove(third);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(owning.IndexOf(third), -1);
    // SetItem does not free the replaced object: the caller gets it back.
    std::unique_ptr<Tracked> old = owning.SetItem(0, std::make_unique<Tracked>(9));
    EXPECT_EQ(old->value, 1);
    EXPECT_EQ(Tracked::alive, 3);
    old.reset();
    // Growing the count fills the new places with null; shrinking it to 1 frees what falls off the
    // end, here the object with value 3.
    owning.SetCount(5);
    EXPECT_EQ(owning[4], nullptr);
    owning.SetCount(1);
    EXPECT_EQ(Tracked::alive, 1);
    owning.Clear();
    EXPECT_EQ(Tracked::alive, 0);
    // A raw pointer is taken over just like a unique_ptr. It is left in the list on purpose, for
    // the destructor to free.
    owning.Add(new Tracked(1));
  }
  EXPECT_EQ(Tracked::alive, 0);  // the destructor frees

  Tracked kept(1);
  {
    // The false turns ownership off. The tracked object lives on the stack, so the list must not
    // free it on Delete, on replacement or in its destructor.
    TuObjectList<Tracked> borrowing(0, false);
    borrowing.Add(&kept);
    borrowing.Delete(0);
    borrowing.Add(&kept);
    // The replaced object is not handed back as a unique_ptr, because that would give the caller
    // ownership the list never had.
    EXPECT_EQ(borrowing.SetItem(0, nullptr), nullptr);
    borrowing.Add(&kept);
  }
  EXPECT_EQ(Tracked::alive, 1);

  TFVList<Tracked> fv;
  EXPECT_EQ(fv.GetCapacity(), 4);
  fv.Add(std::make_unique<Tracked>(2));
  fv.SetItem(0, std::make_unique<Tracked>(3));  // frees the replaced one
  // The two alive are the borrowed object from above and the one with value 3.
  EXPECT_EQ(Tracked::alive, 2);
  ExpectOutOfBounds([&] { (void)fv.GetItem(1); });
  int sum = 0;
  for (Tracked* t : fv) sum += t->value;
  EXPECT_EQ(sum, 3);
}

TEST(Collections, StackPopsInReverseAndRaisesWhenEmpty) {
  TuStack<std::u16string> stack;
  stack.Push(u"a");
  stack.Push(u"b");
  EXPECT_EQ(stack.Peek(), u"b");
  EXPECT_EQ(stack.Pop(), u"b");
  EXPECT_EQ(stack.Pop(), u"a");
  EXPECT_EQ(stack.Count(), 0);
  ExpectOutOfBounds([&] { stack.Pop(); });
  ExpectOutOfBounds([&] { (void)stack.Peek(); });
}

TEST(Collections, DictionaryGrowsAndReusesFreedSlots) {
  TuDictionary<int32_t, std::u16string> dict;
  EXPECT_EQ(dict.BucketCount(), 17);
  EXPECT_EQ(dict.EntryCapacity(), 17);
  // The 17 keys fill the 17 entries exactly, and growth waits until an 18th key arrives.
  for (int32_t k = 0; k < 17; ++k) dict.Add(k * 31, u"v");
  EXPECT_EQ(dict.BucketCount(), 17);
  dict.Add(1000, u"18th");
  EXPECT_EQ(dict.BucketCount(), 26);  // 17 x 1.5 + 1 = 26.5, half to even
  EXPECT_EQ(dict.EntryCapacity(), 26);
  EXPECT_EQ(dict.Count(), 18);
  // Growing changes the bucket count and with it the bucket of many keys, so every old key is
  // looked up again.
  for (int32_t k = 0; k < 17; ++k) EXPECT_TRUE(dict.ContainsKey(k * 31)) << k;

  // Key 31 was added second and sits in slot 1. Removing it lowers the count but not the number of
  // slots used, and the next new key takes the hole.
  EXPECT_TRUE(dict.Remove(31));
  EXPECT_FALSE(dict.Remove(31));
  EXPECT_EQ(dict.Count(), 17);
  EXPECT_EQ(dict.SlotCount(), 18);
  dict.Add(-5, u"reused");
  EXPECT_EQ(dict.IndexOfKey(-5), 1);  // the freed slot
  EXPECT_EQ(dict.SlotCount(), 18);

  // Iteration follows the slots, not the order of insertion: -5 was added last but comes second.
  std::vector<int32_t> order;
  for (auto& e : dict) order.push_back(e.Key);
  ASSERT_EQ(order.size(), 18u);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], -5);
  EXPECT_EQ(order[17], 1000);

  // The size is capacity x 1.5 + 1, rounded half to even and at least 17: 10 gives 16, raised to
  // 17; 11 gives 17.5, so 18; 101 gives 152.5, so 152.
  const std::pair<int32_t, int32_t> sizes[] = {{0, 17}, {10, 17}, {11, 18}, {17, 26}, {100, 151}, {101, 152}};
  for (auto [capacity, buckets] : sizes) EXPECT_EQ(TuBaseDictionary::BucketCountFor(capacity), buckets) << capacity;
}

TEST(Collections, DictionaryAddSetGetAndErrors) {
  TuDictionary<std::u16string, int> dict;
  dict.Add(u"Sheet1", 1);
  try {
    dict.Add(u"Sheet1", 2);
    ADD_FAILURE();
  } catch (const EPlatformError& e) {
    EXPECT_EQ(e.Message(), u"Duplicated key in uDictionary");
  }
  // The refused Add left the first value in place.
  EXPECT_EQ(dict.GetItem(u"Sheet1"), 1);
  EXPECT_FALSE(dict.ContainsKey(u"SHEET1"));  // the default comparer is exact
  dict.SetItem(u"Sheet1", 3);
  dict.SetItem(u"Sheet2", 4);
  int value = -1;
  EXPECT_TRUE(dict.TryGetValue(u"Sheet1", value));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(dict.TryGetValue(u"Sheet3", value));
  // A failed lookup overwrites the output with the default value, so the earlier 3 does not
  // survive.
  EXPECT_EQ(value, 0);
  try {
    (void)dict.GetItem(u"Sheet3");
    ADD_FAILURE();
  } catch (const EPlatformError& e) {
    EXPECT_EQ(e.Message(), u"Key not found in uDictionary");
  }
  dict.Clear();
  EXPECT_EQ(dict.Count(), 0);
  EXPECT_EQ(dict.SlotCount(), 0);
  EXPECT_EQ(dict.begin() != dict.end(), false);
  dict.Add(u"Sheet1", 5);
  EXPECT_EQ(dict.GetItem(u"Sheet1"), 5);

  // A comparer of the caller's: case-insensitive ASCII.
  struct AsciiNoCase {
    static std::u16string Fold(std::u16string s) {
      for (auto& c : s) if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
      return s;
    }
    // Equality and hash use the same folding. If they differed, equal keys could land in different
    // buckets and a duplicate would go unnoticed.
    bool Equals(const std::u16string& a, const std::u16string& b) const { return Fold(a) == Fold(b); }
    int32_t GetHashCode(const std::u16string& s) const { return HashString(Fold(s)); }
  };
  TuDictionary<std::u16string, int, AsciiNoCase> names;
  names.Add(u"Print_Area", 1);
  EXPECT_TRUE(names.ContainsKey(u"PRINT_AREA"));
  EXPECT_THROW(names.Add(u"print_area", 2), EPlatformError);
}

TEST(Collections, NameDictionaryWithTheSharedIgnoreCaseComparer) {
  // The comparer is passed in through a reference wrapper, and unlike the ASCII folding above it
  // also matches õ with Õ.
  TuDictionary<std::u16string, int, TComparerRef<TVxlOrdinalStringComparer>> names(0, IgnoreCaseKeyComparer());
  names.Add(u"Tõlked", 1);
  EXPECT_TRUE(names.ContainsKey(u"TÕLKED"));
  EXPECT_THROW(names.Add(u"tõlked", 2), EPlatformError);
  names.SetItem(u"TÕLKED", 3);
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(names.GetItem(u"tõlked"), 3);
  // Comparing addresses shows that both functions return one shared object.
  EXPECT_EQ(&IgnoreCaseComparer(), &IgnoreCaseStringComparer());
}

TEST(Collections, OwningDictionaryFreesReplacedAndRemovedValues) {
  Tracked::alive = 0;
  {
    TFVDictionary<std::u16string, Tracked> dict;
    dict.Add(u"a", std::make_unique<Tracked>(1));
    dict.Add(u"b", new Tracked(2));
    // The dictionary takes the new object over before it finds the duplicate, so it has to free it
    // when it raises.
    EXPECT_THROW(dict.Add(u"a", std::make_unique<Tracked>(3)), EPlatformError);
    EXPECT_EQ(Tracked::alive, 2);  // the rejected value was freed, the stored one kept
    EXPECT_EQ(dict.GetItem(u"a")->value, 1);
    dict.SetItem(u"a", std::make_unique<Tracked>(4));
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(dict.GetItem(u"a")->value, 4);
    dict.Remove(u"b");
    EXPECT_EQ(Tracked::alive, 1);
    Tracked* found = nullptr;
    EXPECT_TRUE(dict.TryGetValue(u"a", found));
    EXPECT_EQ(found->value, 4);
    EXPECT_FALSE(dict.TryGetValue(u"b", found));
    EXPECT_EQ(found, nullptr);
    dict.Add(u"c", std::make_unique<Tracked>(5));
    dict.Clear();
    EXPECT_EQ(Tracked::alive, 0);
    dict.Add(u"d", std::make_unique<Tracked>(6));
  }
  EXPECT_EQ(Tracked::alive, 0);

  Tracked kept(7);
  {
    // With ownership off, storing the same pointer again, under one key or two, must not free it.
    TFVDictionary<int, Tracked> borrowing(0, {}, false);
    borrowing.Add(1, &kept);
    borrowing.SetItem(1, &kept);
    borrowing.Add(2, &kept);
    borrowing.Remove(2);
  }
  EXPECT_EQ(Tracked::alive, 1);
}

TEST(Collections, HashSetAndUInt32List) {
  HashSet<std::u16string> set;
  EXPECT_TRUE(set.Add(u"x"));
  EXPECT_FALSE(set.Add(u"x"));
  EXPECT_TRUE(set.Contains(u"x"));
  EXPECT_FALSE(set.Contains(u"X"));
  EXPECT_TRUE(set.Remove(u"x"));
  EXPECT_EQ(set.Count(), 0);

  UInt32List list;
  list.AddRepeated(7, 0);
  // A repeat count of zero or less adds nothing and raises nothing.
  list.AddRepeated(7, -3);
  EXPECT_EQ(list.Count(), 0);
  list.AddRepeated(0xFFFFFFFE, 3);
  EXPECT_EQ(list.GetCapacity(), 6);  // grown once to GrowListCapacity(0 + 3)
  const uint32_t more[] = {1, 2, 3, 4, 5};
  list.AddRange(more);
  // 3 + 5 gives 8 needed places, and growing from 8 gives 16 in a single step.
  EXPECT_EQ(list.GetCapacity(), 16);
  EXPECT_EQ(list.ToArray(), (std::vector<uint32_t>{0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 1, 2, 3, 4, 5}));
}
