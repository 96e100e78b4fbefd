/*
 * Checks the worksheet function table and the macro command table by looking entries up by name
 * and by number. Freshly built tables are counted and cross-checked, while the lookup functions
 * are compared by address, so both ways in must lead to the same entry. Numbers the tables lack
 * take one of two paths: TryGetFunctionById and GetFunctionById report them, whereas
 * GetFunctionDataLocked makes an entry and hands the same one to later callers. Those made-up
 * entries stay invisible to the other lookups.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/MacroFunctionTable.h"
#include "support/CoreErrorCode.h"

using namespace Vexilo;

using Vexilo::testing::CoreErrorOf;

TEST(FunctionTable, HoldsEveryFunctionOnceByNameAndByNumber) {
  std::unique_ptr<TCellFunctionDataDictionary> byName = BuildFunctionTable();
  EXPECT_EQ(byName->Count(), 392);
  // The index points at the entries of byName instead of holding copies, as the address comparison
  // below shows, so byName has to stay alive while byId is read.
  const TFunctionTableById byId = BuildFunctionTableById(*byName);
  int32_t filled = 0;
  for (int32_t id = 0; id < kFunctionIdSlots; ++id) {
    if (byId[size_t(id)] == nullptr) continue;
    ++filled;
    EXPECT_EQ(byId[size_t(id)]->Id, id);
    // The name must lead back to this very object. If two numbers carried the same name, GetItem
    // could return just one of them and the other would fail here.
    EXPECT_EQ(byName->GetItem(byId[size_t(id)]->Name), byId[size_t(id)]);
  }
  // Equal to the count by name: two functions with the same number would share one slot and leave
  // 391 here.
  EXPECT_EQ(filled, 392);
  // Some of the numbers the table leaves out.
  for (int32_t id : {103, 104, 110, 122, 132, 139, 166, 202, 249, 333, 368, 479, 485, 511, 557, 559})
    EXPECT_EQ(byId[size_t(id)], nullptr) << id;
}

TEST(FunctionTable, EntriesCarryCountsClassesAndFlags) {
  struct Case {
    const char16_t* Name;
    int32_t Id, MinArgs, MaxArgs, ReturnClass;
    // The two last flags are independent columns: IFERROR and AVERAGEIFS set only IsFuture, while
    // CEILING.PRECISE and Z.TEST set both.
    bool Volatile, KeepArrayArgs, IsFuture, IsFutureInXlsx;
  };
  const Case cases[] = {
      {u"COUNT", 0, 0, 255, 0, false, false, false, false},
      {u"SUM", 4, 0, 255, 0, false, false, false, false},
      {u"IF", 1, 2, 3, 1, false, false, false, false},
      {u"AVERAGE", 5, 1, 255, 0, false, false, false, false},
      {u"INDEX", 29, 2, 4, 1, false, false, false, false},
      {u"LINEST", 49, 1, 4, 2, false, false, false, false},
      {u"RAND", 63, 0, 0, 0, true, false, false, false},
      {u"OFFSET", 78, 3, 5, 1, true, false, false, false},
      {u"TYPE", 86, 1, 1, 0, false, true, false, false},
      {u"DIALOG.BOX", 161, 1, 1, 0, false, true, false, false},
      {u"COUNTA", 169, 0, 255, 0, false, false, false, false},
      {u"PRODUCT", 183, 0, 255, 0, false, false, false, false},
      {u"TODAY", 221, 0, 0, 0, true, false, false, false},
      {u"FOR.CELL", 226, 1, 3, 0, true, false, false, false},
      {u"FREQUENCY", 252, 2, 2, 2, false, false, false, false},
      {u"USER.DEFINED", 255, 0, 255, 0, false, false, false, false},
      {u"SUMSQ", 321, 0, 255, 0, false, false, false, false},
      {u"CONCATENATE", 336, 0, 255, 0, false, false, false, false},
      {u"VARA", 367, 1, 255, 0, false, false, false, false},
      {u"IFERROR", 480, 2, 2, 0, false, false, true, false},
      {u"AVERAGEIFS", 484, 3, 255, 0, false, false, true, false},
      {u"CEILING.PRECISE", 512, 1, 2, 0, false, false, true, true},
      {u"Z.TEST", 556, 2, 3, 0, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    const TCellFunctionData* data = FindFunctionByName(c.Name);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Id, c.Id);
    EXPECT_EQ(data->Name, c.Name);
    EXPECT_EQ(data->MinArgs, c.MinArgs);
    EXPECT_EQ(data->MaxArgCount(), c.MaxArgs);
    EXPECT_EQ(data->ReturnClass, c.ReturnClass);
    EXPECT_EQ(data->Volatile, c.Volatile);
    EXPECT_EQ(data->KeepArrayArgs, c.KeepArrayArgs);
    EXPECT_EQ(data->IsFuture, c.IsFuture);
    EXPECT_EQ(data->IsFutureInXlsx, c.IsFutureInXlsx);
    // Compares addresses, not contents, so the lookups by name and by number have to read one
    // shared table.
    EXPECT_EQ(&GetFunctionById(c.Id), data);
  }
  // These five need at least one argument although their maximum is open, unlike SUM, COUNT and
  // PRODUCT, which accept none.
  for (const char16_t* name : {u"AVERAGE", u"MIN", u"MAX", u"AND", u"OR"})
    EXPECT_EQ(FindFunctionByName(name)->MinArgs, 1) << ToUtf8(name);
}

TEST(FunctionTable, NamesAreExactUpperCaseKeysWithoutPrefix) {
  EXPECT_EQ(FindFunctionByName(u"SUM")->Id, 4);
  EXPECT_EQ(FindFunctionByName(u"sum"), nullptr);
  EXPECT_EQ(FindFunctionByName(u"_xlfn.IFERROR"), nullptr);
  EXPECT_EQ(FindFunctionByName(u"BEEP"), nullptr);  // macro commands are known by number only
  EXPECT_EQ(FindFunctionByName(u""), nullptr);
  // The prefix follows IsFuture alone: IFERROR gets one although its IsFutureInXlsx is false. A
  // function with neither flag, such as SUM, gives an empty text.
  EXPECT_EQ(FindFunctionByName(u"IFERROR")->FuturePrefixName(), u"_xlfn.IFERROR");
  EXPECT_EQ(FindFunctionByName(u"NORM.S.INV")->FuturePrefixName(), u"_xlfn.NORM.S.INV");
  EXPECT_EQ(FindFunctionByName(u"SUM")->FuturePrefixName(), u"");
}

TEST(FunctionTable, ParameterClassesRepeatTheLastLetterOrTheGroup) {
  struct Case {
    const char16_t* Name;
    const char* Expected;  // classes of positions 0, 1, 2, ...
  };
  // IF ends in class 1, which then repeats for every later position. SUMIFS has one leading class
  // and then the pair 1, 0 over and over: position 9 is (9 - 1) % 2 = 0, the first of the pair, so
  // 1. COUNTIFS repeats its pair from position 0.
  const Case cases[] = {
      {u"IF", "011111"},          {u"NA", "000"},           {u"COUNTIFS", "10101010"},
      {u"SUMIFS", "1101010101"},  {u"MMULT", "2222"},       {u"NPV", "01111"},
      {u"SUMPRODUCT", "2222"},    {u"AGGREGATE", "001111"}, {u"AVERAGEIFS", "11010101"},
  };
  for (const Case& c : cases) {
    const TCellFunctionData* data = FindFunctionByName(c.Name);
    ASSERT_NE(data, nullptr);
    const std::string expected = c.Expected;
    // Positions run past what a function accepts: IF takes three arguments at most, yet positions
    // 3 to 5 still answer 1, because GetParamClass extends the pattern and does not check the
    // count.
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_EQ(data->GetParamClass(int32_t(k)), expected[k] - '0') << ToUtf8(c.Name) << " argument " << k;
  }
}

TEST(FunctionTable, UnknownParameterLettersAreInternalErrors) {
  // Position 3 lies beyond the end of each of these strings, so the repetition has to be resolved:
  // to an unknown letter, to nothing at all, and to a group with nothing in it.
  for (const char16_t* classes : {u"VX", u"", u"V()"}) {
    // Create accepts the bad class string; the error comes only when a class is asked for, which
    // is why this line stands outside the try.
    const TCellFunctionData data = TCellFunctionData::Create(9999, u"X", 0, 255, true, 0, classes);
    try {
      data.GetParamClass(3);
      ADD_FAILURE() << ToUtf8(classes);
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 0);
    }
  }
  const TCellFunctionData data = TCellFunctionData::Create(9999, u"X", 0, 255, true, 0, u"V");
  // The letter is valid here, so the position alone causes the exception.
  EXPECT_THROW(data.GetParamClass(-1), EVexiloCoreException);
}

TEST(FunctionTable, LookupByNumberReportsMissingNumbers) {
  const TCellFunctionData* data = nullptr;
  // 559 and 368 are gaps inside the table. 0x10000 has sixteen zero low bits: a lookup that cut
  // the number to 16 bits would wrongly find COUNT, whose number is 0.
  for (int32_t id : {559, 368, 560, -1, 1000, 0x10000}) {
    EXPECT_FALSE(TryGetFunctionById(id, data)) << id;
    EXPECT_EQ(data, nullptr);
  }
  EXPECT_EQ(CoreErrorOf([] { GetFunctionById(560); }), 5);
  try {
    GetFunctionById(368);
  } catch (const EVexiloCoreException& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Function id"), std::string::npos) << message;
    EXPECT_NE(message.find("559"), std::string::npos) << message;
  }
}

TEST(FunctionTable, MacroCommandsByNumberWithBit0x8000) {
  struct Case {
    int32_t Id;
    const char16_t* Name;  // null: no entry
  };
  // Command n is asked for as 0x8000 + n. 0x8329 is 0x8000 + 809, one past HIDEALL.INKANNOTS, and
  // 0x18000 would turn into BEEP if the number were cut to 16 bits. The space at the end of
  // "WORKSPACE " belongs to the stored name.
  const Case cases[] = {
      {0x8000, u"BEEP"},           {0x8000 + 808, u"HIDEALL.INKANNOTS"},
      {0x8000 + 95, u"WORKSPACE "}, {0x8000 + 324, u"VBAActivate"},
      {0x8012, nullptr},           {0x8329, nullptr},
      {0x18000, nullptr},
  };
  for (const Case& c : cases) {
    const TCellFunctionData* data = nullptr;
    const bool found = TryGetFunctionById(c.Id, data);
    EXPECT_EQ(found, c.Name != nullptr) << c.Id;
    if (!found) {
      EXPECT_THROW(GetFunctionById(c.Id), EVexiloCoreException);
      continue;
    }
    EXPECT_EQ(data->Name, c.Name);
    // The entry keeps the full number with bit 0x8000, not the bare command number.
    EXPECT_EQ(data->Id, c.Id);
    EXPECT_EQ(data->MinArgs, 0);
    EXPECT_EQ(data->MaxArgCount(), 255);
    EXPECT_EQ(data->GetParamClass(7), TCellFunctionData::kValueClass);
    EXPECT_FALSE(data->IsFuture);
  }
  std::unique_ptr<TMacroFuncContainer> commands = BuildMacroFunctionTable();
  int32_t filled = 0;
  // The container itself is indexed by the bare command number, without 0x8000. Each filled slot
  // adds 1 and each gap 0.
  for (int32_t n = 0; n < kMacroCommandSlots; ++n) filled += commands->Command(n) != nullptr;
  EXPECT_EQ(filled, 396);
}

TEST(FunctionTable, UnknownNumbersGetOneSharedEntryFromAnyThread) {
  const TCellFunctionData& first = GetFunctionDataLocked(1000);
  EXPECT_EQ(&GetFunctionDataLocked(1000), &first);
  EXPECT_EQ(first.Id, 1000);
  EXPECT_EQ(first.Name, u"Unknown1000");
  EXPECT_EQ(first.MinArgs, 0);
  EXPECT_EQ(first.MaxArgCount(), 255);
  EXPECT_EQ(first.GetParamClass(4), TCellFunctionData::kValueClass);
  EXPECT_FALSE(first.Volatile);
  // The made-up entry stays out of the tables by name and by number.
  const TCellFunctionData* data = nullptr;
  EXPECT_FALSE(TryGetFunctionById(1000, data));
  EXPECT_EQ(FindFunctionByName(u"Unknown1000"), nullptr);
  // A number the table knows gives its own entry.
  EXPECT_EQ(&GetFunctionDataLocked(4), FindFunctionByName(u"SUM"));

  // One slot per thread, sized before the threads start: each thread writes only its own element,
  // so the vector needs no lock.
  std::vector<const TCellFunctionData*> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&seen, t] { seen[t] = &GetFunctionDataLocked(2000 + int32_t(t % 2)); });
  // Joining first makes the pointers written by the threads visible to the reads below.
  for (std::thread& thread : threads) thread.join();
  const std::set<const TCellFunctionData*> distinct(seen.begin(), seen.end());
  // Even threads ask for 2000 and odd ones for 2001, so eight racing calls must end in two
  // entries. A number created twice would show up as a third address.
  EXPECT_EQ(distinct.size(), 2u);
  EXPECT_EQ(GetFunctionDataLocked(2001).Name, u"Unknown2001");
}
