// Manual page breaks: sorted lists read from and written to their records, pinned breaks, breaks
// moving with inserted and deleted rows, and the 1023-break limit of a record.
#include <gtest/gtest.h>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/settings/Biff8PageBreakRecord.h"
#include "XlsAdapter/sheets/SheetTestHost.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using testing::XlsErrorOf;

// Exercises the lists of manual page breaks, THPageBreakList for rows and TVPageBreakList for
// columns. Some tests edit a list directly and compare its positions; others load record bodies
// into a test sheet and check the bytes its lists save. A list works with the limits of the large
// sheet, while its record has narrower ones, so ends are widened on loading and narrowed on
// saving, and a break that does not fit makes saving fail.
std::vector<int32_t> Positions(const TPageBreakList& list) {
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < list.Count(); ++i) positions.push_back(list.GetItem(i).Position);
  return positions;
}

TEST(PageBreakList, AddFindAndDelete) {
  THPageBreakList list;
  // The result tells whether a break was already there, so false means that it was added.
  EXPECT_FALSE(list.AddBreak(20, false));
  EXPECT_FALSE(list.AddBreak(10, false));
  EXPECT_TRUE(list.AddBreak(10, true)) << "a break at the row exists: nothing changes";
  EXPECT_FALSE(list.GetItem(0).Pinned);
  EXPECT_EQ(list.GetItem(0).Last, 16383);
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{10, 20}));
  list.DeleteBreak(10);
  EXPECT_FALSE(list.HasBreak(10));
  list.Add(5, 0, false, 3);  // appended unsorted, sorted by the next search
  EXPECT_TRUE(list.HasBreak(5));
  EXPECT_EQ(Positions(list), (std::vector<int32_t>{5, 20}));
  // Copying a list onto itself is refused with an error.
  EXPECT_EQ(XlsErrorOf([&] { list.CopyFrom(&list); }), int32_t(XlsErr::InternalError));
}

TEST(PageBreakList, InsertAndDeleteMoveBreaks) {
  struct Case {
    bool insert;
    int32_t row, count;
    bool pinFirst;
    std::vector<int32_t> before, after;
  };
  const Case cases[] = {
      {true, 10, 5, false, {10, 20}, {15, 25}},
      {true, 10, 5, true, {10, 20}, {10, 25}},
      {false, 8, 4, false, {10, 20}, {16}},
      {false, 8, 4, true, {8, 20}, {8, 16}},
      // A break pushed past the last row has no page to start: it is dropped, and nothing fails.
      {true, 0, 10, false, {5, 1048570}, {15}},
  };
  // Inserting 5 rows at 10 moves a break at 10 to 15, unless it is pinned. Deleting rows 8 to 11
  // drops the break at 10 and moves 20 to 16, but a pinned break at 8 stays although its row goes.
  for (const Case& c : cases) {
    THPageBreakList list;
    for (size_t i = 0; i < c.before.size(); ++i) list.AddBreak(c.before[i], c.pinFirst && i == 0);
    if (c.insert) list.ArrangeInsertRows(c.row, c.count);
    else list.ArrangeDeleteRows(c.row, c.count);
    EXPECT_EQ(Positions(list), c.after) << c.insert << " " << c.row << " " << c.count;
  }
  TVPageBreakList columns;
  columns.AddBreak(16380, false);
  columns.AddBreak(3, false);
  columns.ArrangeInsertCols(2, 5);
  // Five columns inserted at 2 move 3 to 8, while 16380 would become 16385, past the last column
  // 16383, and is dropped.
  EXPECT_EQ(Positions(columns), (std::vector<int32_t>{8}));
}

TEST(PageBreakList, RecordsLoadIntoTheSheetAndWriteBack) {
  TSheetTestHost sheet;
  // The body is a count followed by position, first and last for each break. Row 20 comes twice,
  // and the entry read first wins: it is written back ending at 255, not 100.
  const Bytes horizontal = Le16({3, 20, 0, 255, 10, 0, 255, 20, 0, 100});
  sheet.Load(kHPageBreaksRecordId, horizontal);
  sheet.Load(kVPageBreaksRecordId, Le16({1, 4, 0, 65535}));
  const THPageBreakList& rows = sheet.SheetGlobals().HPageBreaks;
  EXPECT_EQ(Positions(rows), (std::vector<int32_t>{10, 20})) << "a row listed twice is one break";
  EXPECT_EQ(rows.GetItem(0).Last, 16383);
  EXPECT_EQ(sheet.SheetGlobals().VPageBreaks.GetItem(0).Last, 1048575);

  const auto written = SplitRecords(WrittenBy([&](IDataStream& s) { rows.SaveToStream(s, nullptr, nullptr); }));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].second, Le16({2, 10, 0, 255, 20, 0, 255}));
  // 4 bytes of record header, 2 for the count and 6 for each of the two breaks.
  EXPECT_EQ(rows.TotalSize(nullptr), 18);
  EXPECT_EQ(SplitRecords(WrittenBy([&](IDataStream& s) { sheet.SheetGlobals().VPageBreaks.SaveToStream(s, nullptr, nullptr); }))[0].second,
            Le16({1, 4, 0, 65535}));

  const TXlsCellRange range = TXlsCellRange::Create(15, 0, 30, 255);
  int32_t first, count;
  // Gives the index of the first break in the range and how many follow from it. Rows 15 to 30
  // hold just the break at 20, so the size falls to 4 + 2 + 6 = 12.
  rows.GetRangeIndexes(range, first, count);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rows.TotalSize(&range), 12);
  const TXlsCellRange none = TXlsCellRange::Create(11, 0, 19, 255);
  EXPECT_EQ(rows.TotalSize(&none), 0);
  // With no break in the range no record is written at all, not one with a count of 0, which
  // agrees with the size of 0.
  EXPECT_TRUE(WrittenBy([&](IDataStream& s) { rows.SaveToStream(s, nullptr, &none); }).empty());

  // The count promises 5 breaks but the body holds one, so loading must fail.
  EXPECT_ANY_THROW(sheet.Load(kHPageBreaksRecordId, Le16({5, 1, 0, 255})));
}

TEST(PageBreakList, AtMost1023BreaksAreWritten) {
  THPageBreakList list;
  // Added from row 1100 down to 1, so the list has to be sorted before it is cut, or the wrong
  // breaks would be left out.
  for (int32_t row = 0; row < 1100; ++row) list.Add(1100 - row, 0, false, 255);
  std::vector<std::u16string> reports;
  const bool tracing = TraceEnabled();
  // Tracing is global, so its earlier state is put back afterwards. The handler refers to a local
  // vector and must be taken off before the test ends.
  SetTraceEnabled(true);
  SetOnTraceError([&](const TVexiloErrorInfo& info) { reports.push_back(info.ErrorMessage()); });
  const auto written = SplitRecords(WrittenBy([&](IDataStream& s) { list.SaveToStream(s, nullptr, nullptr); }));
  SetOnTraceError(nullptr);
  SetTraceEnabled(tracing);
  ASSERT_EQ(written.size(), 1u);
  // 2 bytes for the count and 1023 breaks of 6 bytes; the header brings TotalSize to 6144.
  EXPECT_EQ(written[0].second.size(), 6140u);
  EXPECT_EQ(GetUInt16At(written[0].second, 2), 1) << "the first breaks in order";
  EXPECT_EQ(list.TotalSize(nullptr), 6144);
  EXPECT_EQ(reports.size(), 1u);

  TSaveData strict;
  // With this setting the surplus breaks are an error; without save data they were cut and
  // reported once.
  strict.ErrorActions = 1;
  EXPECT_EQ(XlsErrorOf([&] { WrittenBy([&](IDataStream& s) { list.SaveToStream(s, &strict, nullptr); }); }),
            int32_t(XlsErr::TooManyPageBreaks));
}

TEST(PageBreakList, BreaksReadPastTheSheetAreLeftOut) {
  TSheetTestHost sheet;
  // Columns end at index 16383, so 16384 is the first one out and only 4 is kept.
  sheet.Load(kVPageBreaksRecordId, Le16({3, 65535, 0, 65535, 4, 0, 65535, 16384, 0, 100}));
  sheet.Load(kHPageBreaksRecordId, Le16({1, 65535, 0, 255}));  // the last row of a binary file is in the sheet
  EXPECT_EQ(Positions(sheet.SheetGlobals().VPageBreaks), (std::vector<int32_t>{4}));
  EXPECT_EQ(Positions(sheet.SheetGlobals().HPageBreaks), (std::vector<int32_t>{65535}));
  EXPECT_EQ(SplitRecords(WrittenBy([&](IDataStream& s) { sheet.SheetGlobals().VPageBreaks.SaveToStream(s, nullptr, nullptr); }))[0].second,
            Le16({1, 4, 0, 65535}));
}

TEST(PageBreakList, BreaksBeyondTheFileLimits) {
  THPageBreakList rows;
  // The list accepts row 70000, as the sheet has 1048576 rows; saving fails because a record's row
  // has to fit in 16 bits.
  rows.AddBreak(70000, false);
  EXPECT_EQ(XlsErrorOf([&] { WrittenBy([&](IDataStream& s) { rows.SaveToStream(s, nullptr, nullptr); }); }),
            int32_t(XlsErr::TooManyRows));
  TVPageBreakList columns;
  columns.AddBreak(300, false);
  const Bytes written = WrittenBy([&](IDataStream& s) {
    // The error is caught inside the writing callback, so the stream can still be checked
    // afterwards. Being empty, it shows that the column is tested before the header goes out.
    EXPECT_EQ(XlsErrorOf([&] { columns.SaveToStream(s, nullptr, nullptr); }), int32_t(XlsErr::TooManyColumns));
  });
  EXPECT_TRUE(written.empty()) << "nothing of the record is written";
}

}  // namespace
}  // namespace Vexilo
