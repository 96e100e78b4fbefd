// Sort and filter records: where each goes while a sheet loads, and what the holders write back.
#include <gtest/gtest.h>

#include "XlsAdapter/sheets/SheetTestHost.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using Records = std::vector<std::pair<int32_t, Bytes>>;

Bytes SortData(int32_t kind, uint8_t tag) {
  Bytes body(20, 0);
  PutUInt16At(body, 0, kSortDataRecordId);
  PutUInt16At(body, 12, uint16_t(kind << 3));
  body[19] = tag;
  return body;
}

Records Saved(const TSortAndFilter& holder, bool macroSheet) {
  const Bytes written = WrittenBy([&](IDataStream& s) { holder.SaveToStream(s, nullptr, macroSheet); });
  EXPECT_EQ(int64_t(written.size()), holder.TotalSize(macroSheet));
  return SplitRecords(written);
}

TEST(SortAndFilter, RecordsGoToTheirHolders) {
  TSheetTestHost sheet;
  // SORT: its options, no key texts (three counts of 0), a byte nothing reads.
  sheet.Load(kSortRecordId, Bytes{1, 0, 0, 0, 0, 0});
  sheet.Load(kFilterModeRecordId, Bytes{});
  sheet.Load(kDropDownObjIdsRecordId, Le16({9}));
  sheet.Load(kAutoFilterInfoRecordId, Le16({2}));
  sheet.Load(kAutoFilterRecordId, Le16({0, 1}));
  for (int32_t kind = 0; kind < 5; ++kind) sheet.Load(kSortDataRecordId, SortData(kind, uint8_t(kind)));
  sheet.Load(kSortDataRecordId, SortData(2, 99));  // the filter has its SORTDATA already: dropped
  EXPECT_EQ(sheet.TableFeatureRecords().Count(), 1);
  EXPECT_EQ(sheet.QueryTables().Records.Count(), 1);
  EXPECT_EQ(sheet.Others.Count(), 1);
  const TSortAndFilter& holder = sheet.SortAndFilter();
  EXPECT_EQ(Saved(holder, false), (Records{{kSortRecordId, Bytes{1, 0, 0, 0, 0, 0}},
                                           {kSortDataRecordId, SortData(0, 0)},
                                           {kFilterModeRecordId, {}},
                                           {kDropDownObjIdsRecordId, Le16({9})},
                                           {kAutoFilterInfoRecordId, Le16({2})},
                                           {kAutoFilterRecordId, Le16({0, 1})},
                                           {kSortDataRecordId, SortData(2, 2)}}));
  EXPECT_EQ(Saved(holder, true).size(), 6u) << "a macro sheet writes no FILTERMODE";
  EXPECT_EQ(Saved(*holder.CopyForSheet(nullptr), false), Saved(holder, false));
}

TEST(SortAndFilter, AnAutoFilterWithoutColumnsStillWritesItsRecords) {
  for (int32_t columns : {0, -1}) {
    TSortAndFilter holder;
    holder.AutoFilter.ColumnCount = columns;
    holder.AutoFilter.Records.Add(std::make_unique<TAutoFilterRecord>(kAutoFilterRecordId, Le16({3})));
    EXPECT_EQ(Saved(holder, false), (Records{{kAutoFilterRecordId, Le16({3})}}));
  }
}

// A condition's number of no finite value (a NaN, an infinity, by RK or by double) is damage: the
// criteria holding it do not read, so that they are left out and reported rather than written as "nan".
TEST(SortAndFilter, ACriterionOfNoFiniteNumberDoesNotRead) {
  TAutoFilterCriteria criteria;
  criteria.Conditions[0].Kind = TFilterValueKind::Number;
  criteria.Conditions[0].Operator = TFilterOperator::Greater;
  criteria.Conditions[0].Number = 5;
  const TBytes whole = criteria.ToBody();
  TAutoFilterCriteria read;
  ASSERT_TRUE(TAutoFilterCriteria::FromBody(whole, read));
  EXPECT_EQ(read.Conditions[0].Number, 5);
  const size_t value = 4 + 2;  // the first condition's value, after its kind and sign bytes
  struct TCase {
    const char* what;
    uint8_t kind;
    uint64_t bits;
  };
  const TCase cases[] = {
      {"a quiet NaN", 4, 0x7FF8000000000000ull},
      {"a negative NaN", 4, 0xFFF8000000000000ull},
      {"an infinity", 4, 0x7FF0000000000000ull},
      {"an RK of a NaN's high bits", 2, 0x7FF80000ull},
  };
  for (const TCase& c : cases) {
    TBytes body = whole;
    body[4] = c.kind;
    for (size_t i = 0; i < 8; ++i) body[value + i] = c.kind == 2 && i >= 4 ? 0 : uint8_t(c.bits >> (8 * i));
    EXPECT_FALSE(TAutoFilterCriteria::FromBody(body, read)) << c.what;
  }
}

}  // namespace
}  // namespace Vexilo
