// Sort and filter records: where each goes while a sheet loads, and what the holders write back.
#include <gtest/gtest.h>

#include "XlsAdapter/sheets/SheetTestHost.h"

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

}  // namespace
}  // namespace Vexilo
