/*
 * Exercises a list of cell ranges, as used for merged cells and rules, through joining, loading,
 * saving and sheet edits. Each test builds a TRangeValuesList, applies one operation and compares
 * the whole list, in order, with a text of A1 ranges, so a change in list order fails a test just
 * as a wrong corner does. The helpers take 1-based corners and turn them into the 0-based ones the
 * list works with; bare numbers passed straight to list methods are 0-based. The last test reaches
 * the same operations through a TRangeEntry that owns its list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/RangeEntry.h"
#include "XlsAdapter/records/RangeRecord.h"
#include "XlsAdapter/records/SheetInfo.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

constexpr int32_t kMaxRow = 1048575, kMaxCol = 16383;

std::string ColumnName(int32_t col) {
  std::string name;
  // Column letters have no zero digit, so 1 is subtracted before both the remainder and the
  // division. Column 27 becomes 28, gives 'B' from 27 % 26 = 1, then 27 / 26 = 1 gives 'A': "AB".
  for (++col; col > 0; col = (col - 1) / 26) name.insert(name.begin(), char('A' + (col - 1) % 26));
  return name;
}

// Both corners are written even for a single cell, so one cell reads "A1:A1".
std::string Text(const TExcelRange& r) {
  return ColumnName(r.C1) + std::to_string(r.R1 + 1) + ":" + ColumnName(r.C2) + std::to_string(r.R2 + 1);
}

// The ranges in list order, as A1 texts separated by blanks.
std::string Ranges(const TRangeValuesList& list) {
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) text += (i ? " " : "") + Text(*list.GetItem(i));
  return text;
}

// A range from 1-based A1-style corners given as (row, column) numbers.
std::unique_ptr<TExcelRange> Range(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return std::make_unique<TExcelRange>(row1 - 1, col1 - 1, row2 - 1, col2 - 1);
}

// Takes the same 1-based row, column order as Range, but makes the block that edits work on.
TXlsCellRange Block(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return TXlsCellRange::Create(row1 - 1, col1 - 1, row2 - 1, col2 - 1);
}

TXlsCellRange WholeColumns(int32_t col1, int32_t col2) { return TXlsCellRange::Create(0, col1 - 1, kMaxRow, col2 - 1); }
TXlsCellRange WholeRows(int32_t row1, int32_t row2) { return TXlsCellRange::Create(row1 - 1, 0, row2 - 1, kMaxCol); }

TEST(RangeValuesList, AddJoinsTouchingRangesOnceWhenAllowed) {
  struct Case {
    std::vector<std::unique_ptr<TExcelRange>> (*ranges)();
    bool join;
    std::string expected;
  };
  const auto run = [](bool join, std::initializer_list<std::array<int32_t, 4>> ranges) {
    TRangeValuesList list(513, join, true);
    for (auto r : ranges) list.Add(Range(r[0], r[1], r[2], r[3]));
    return Ranges(list);
  };
  // Ranges join only when their union is a rectangle without gaps: A1:A3 and A4:A6 share an edge
  // and a column, while A5:A6 leaves row 4 open and stays apart.
  EXPECT_EQ(run(true, {{1, 1, 3, 1}, {4, 1, 6, 1}}), "A1:A6");
  EXPECT_EQ(run(true, {{1, 1, 3, 1}, {1, 2, 3, 2}}), "A1:B3");
  EXPECT_EQ(run(true, {{1, 1, 3, 1}, {5, 1, 6, 1}}), "A1:A3 A5:A6");
  EXPECT_EQ(run(true, {{1, 1, 1, 1}, {1, 3, 1, 3}, {1, 2, 1, 2}}), "A1:A1 B1:C1");  // one join per add
  EXPECT_EQ(run(false, {{1, 1, 3, 1}, {4, 1, 6, 1}}), "A1:A3 A4:A6");
}

TEST(RangeValuesList, Biff8LimitsExpandOnReadAndShrinkOnWrite) {
  // A body is a 16-bit count, then for each range first row, last row, first column and last
  // column, 16 bits each with the low byte first. The range is returned by value because the list
  // ends with the lambda.
  const auto load = [](bool biff8Limits, Bytes body) {
    TRangeValuesList list(513, true, biff8Limits);
    list.Load(TxBaseRecord(0x01B0, body), 0);
    return list.Count() ? *list.GetItem(0) : TExcelRange();
  };
  const TExcelRange wholeColumn = load(true, Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
  EXPECT_EQ(wholeColumn.R2, kMaxRow);
  // A last row of 65535 alone does not widen a range: this one also starts there, so it stays a
  // single row, while the range from row 0 above grew to the full sheet.
  EXPECT_EQ(load(true, Bytes{1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}).R2, 65535);
  EXPECT_EQ(load(true, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0}).C2, kMaxCol);
  EXPECT_EQ(load(false, Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}).R2, 65535);

  Bytes out(8);
  wholeColumn.Save(true, out);
  EXPECT_EQ(out, (Bytes{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(XlsErrorOf([&] { TExcelRange(70000, 0, 70000, 0).Save(false, out); }), 49);
  // Column 300 would fit into 16 bits; it is refused because the format ends at column 255. Rows
  // and columns have separate error codes.
  EXPECT_EQ(XlsErrorOf([&] { TExcelRange(0, 300, 0, 300).Save(false, out); }), 50);
}

TEST(RangeValuesList, LoadFollowsContinuationsAndRejectsShortData) {
  // The record breaks off in the middle of a number: the 3 that ends it and the 0 that opens the
  // continuation form the first column of range one. Rows 1 to 2 and columns 3 to 4 give D2:E3.
  TxBaseRecord record(0x00E5, Bytes{2, 0, 1, 0, 2, 0, 3});
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{0, 4, 0, 5, 0, 5, 0, 6, 0, 7, 0}));
  TRangeValuesList list(1026, false, false);
  list.Load(record, 0);
  EXPECT_EQ(Ranges(list), "D2:E3 G6:H6");
  TRangeValuesList damaged(1026, false, false);
  // The count announces 65535 ranges but only two bytes follow, so loading must raise an error.
  EXPECT_EQ(XlsErrorOf([&] { damaged.Load(TxBaseRecord(0x00E5, Bytes{0xFF, 0xFF, 1, 0}), 0); }), 14);
}

TEST(RangeValuesList, ManyRangesAreSplitOverRecords) {
  TRangeValuesList list(513, false, false);
  for (int32_t i = 0; i < 1000; ++i) list.AddRaw(std::make_unique<TExcelRange>(i, 0, i, 1));
  // At 513 ranges a record, 1000 ranges need two, holding 513 and 487. An empty list still counts
  // as one record. Each record costs 6 bytes on top of 8 per range.
  EXPECT_EQ(list.RepeatCountR(1000), 2);
  EXPECT_EQ(list.RepeatCountR(0), 1);
  EXPECT_EQ(list.TotalSizeR(1000, 0), 2 * 6 + 8000);
  EXPECT_EQ(list.RecordSizeR(1, 1000, 4), 8 * 487 + 4 + 2);

  const TXlsCellRange all = TXlsCellRange::Create(0, 0, 65535, 255);
  ASSERT_EQ(list.CountRangeRecords(all), 1000);
  MemOle2 stream;
  // The last argument is the 0-based record number, so this writes the second record: a 2-byte
  // count and 487 ranges, without a record header.
  list.SaveRangeToStreamR(stream, nullptr, all, 1000, 1);
  const Bytes written = stream.GetBytes();
  ASSERT_EQ(written.size(), 2u + 8 * 487);
  EXPECT_EQ(GetUInt16At(written, 0), 487);
  EXPECT_EQ(GetUInt16At(written, 2), 513);  // the 514th range's first row
  EXPECT_EQ(GetUInt16At(written, written.size() - 8), 999);

  // Only the ranges inside the written block count.
  const TXlsCellRange part = TXlsCellRange::Create(10, 0, 19, 1);
  EXPECT_EQ(list.CountRangeRecords(part), 10);
  // The search starts after the given index: 12 leads to 13, and after 19 the next range lies
  // below the block, which gives -1.
  EXPECT_EQ(list.NextRangeInside(part, 12), 13);
  EXPECT_EQ(list.NextRangeInside(part, 19), -1);
}

// One edit and its outcome: the 1-based corners of the starting ranges, the operation, and the
// list text expected afterwards. The label is printed when the case fails.
struct TEditCase {
  const char* what;
  bool join;
  std::vector<std::array<int32_t, 4>> start;
  std::function<void(TRangeValuesList&)> change;
  std::string expected;
};

void RunEditCases(std::initializer_list<TEditCase> cases) {
  for (const auto& c : cases) {
    TRangeValuesList list(1026, c.join, false);
    for (auto r : c.start) list.AddRaw(Range(r[0], r[1], r[2], r[3]));
    c.change(list);
    EXPECT_EQ(Ranges(list), c.expected) << c.what;
  }
}

TEST(RangeValuesList, InsertingAndDeletingRowsAndColumns) {
  TSheetInfo info;
  const auto rows = [&](TXlsCellRange block, int32_t count) {
    // The block and count are copied because the returned function outlives this call; info is
    // shared and lives until the cases have run. A count of n inserts n times the block's height,
    // and a negative count deletes.
    return [=, &info](TRangeValuesList& l) { l.ArrangeInsertRange(block, count, &info, 0); };
  };
  const auto cols = [&](TXlsCellRange block, int32_t count) {
    return [=, &info](TRangeValuesList& l) { l.ArrangeInsertRange(block, 0, &info, count); };
  };
  // An insertion that covers only some columns of a range splits it: two rows put into B:C turn
  // A4:D8 into A4:A8, D4:D8 and the longer B4:C10. Lists that do not join, as for merged cells,
  // drop a range that shrinks to one cell, while joining lists keep it. The last case would move
  // A1048570 by ten rows, past the sheet's end, so both corners stop at the last row.
  RunEditCases({
      {"delete both merged columns", false, {{2, 2, 3, 3}}, cols(WholeColumns(2, 3), -1), ""},
      {"delete one merged column", false, {{2, 2, 3, 3}}, cols(WholeColumns(2, 2), -1), "B2:B3"},
      {"insert a column inside", false, {{2, 2, 3, 3}}, cols(WholeColumns(3, 3), 1), "B2:D3"},
      {"delete the last merged row", false, {{2, 1, 3, 2}}, rows(WholeRows(3, 3), -1), "A2:B2"},
      {"delete all merged rows", false, {{2, 1, 3, 2}}, rows(WholeRows(2, 3), -1), ""},
      {"a merged range that becomes one cell goes", false, {{2, 1, 3, 1}}, rows(WholeRows(3, 3), -1), ""},
      {"deleting rows over a range's end keeps its start", false, {{2, 1, 5, 1}}, rows(WholeRows(4, 7), -1),
       "A2:A3"},
      {"deleting rows over a range's start keeps its end", true, {{5, 1, 10, 1}}, rows(WholeRows(3, 6), -1),
       "A3:A6"},
      {"a rule that becomes one cell stays", true, {{2, 1, 3, 1}}, rows(WholeRows(3, 3), -1), "A2:A2"},
      {"insert 2 rows into columns B:C only", false, {{4, 1, 8, 4}}, rows(Block(5, 2, 6, 3), 1),
       "A4:A8 D4:D8 B4:C10"},
      {"insert rows over the first columns", false, {{4, 2, 8, 4}}, rows(Block(5, 1, 5, 2), 1), "B4:B9 C4:D8"},
      {"insert rows over the last columns", false, {{4, 1, 8, 3}}, rows(Block(5, 3, 5, 4), 1), "A4:B8 C4:C9"},
      {"ranges above the band stay", false, {{1, 1, 2, 2}}, rows(WholeRows(5, 5), 3), "A1:B2"},
      {"ranges below move down, clamped to the sheet", true, {{1048570, 1, 1048576, 1}},
       rows(WholeRows(1, 1), 10), "A1048576:A1048576"},
  });
}

TEST(RangeValuesList, MovingClearingAndCopying) {
  TSheetInfo same;
  same.SheetIndex = same.DestIndex = 0;
  // With a destination on a different sheet, the move must leave this list's ranges alone.
  TSheetInfo other;
  other.SheetIndex = 0;
  other.DestIndex = 1;
  // Clearing B2 out of A1:C3 leaves four pieces that cover the other eight cells without overlap.
  // In the inserted-columns case the block still names the place before the insertion, A2:B2,
  // while its range already stands at C2:D2; the copy then fills A2:B2.
  RunEditCases({
      {"move onto another merged range", false, {{2, 2, 3, 3}, {5, 5, 6, 6}},
       [&](TRangeValuesList& l) { l.ArrangeMoveRange(Block(2, 2, 3, 3), 4, same, 4); }, "E5:F6"},
      {"another sheet's ranges stay", false, {{2, 2, 3, 3}},
       [&](TRangeValuesList& l) { l.ArrangeMoveRange(Block(2, 2, 3, 3), 4, other, 4); }, "B2:C3"},
      {"move the part inside the block", true, {{1, 1, 3, 1}},
       [&](TRangeValuesList& l) { l.ArrangeMoveRange(Block(1, 1, 2, 1), 0, same, 2); }, "C1:C2 A3:A3"},
      {"clear the middle of a range", true, {{1, 1, 3, 3}},
       [](TRangeValuesList& l) { EXPECT_TRUE(l.ClearRange(Block(2, 2, 2, 2))); }, "C1:C3 A3:B3 A1:A2 B1:B1"},
      {"clear a block nothing touches", true, {{1, 1, 1, 2}},
       [](TRangeValuesList& l) { EXPECT_FALSE(l.ClearRange(Block(5, 5, 6, 6))); }, "A1:B1"},
      {"copies of a merged range for inserted rows", false, {{1, 1, 1, 2}},
       [](TRangeValuesList& l) { l.CopyRangesInBlock(Block(1, 1, 1, 2), 3, 0, 2, 0); }, "A1:B1 A4:B4 A5:B5"},
      {"copies for inserted columns, source moved by the insertion", false, {{2, 3, 2, 4}},
       [](TRangeValuesList& l) { l.CopyRangesInBlock(Block(2, 1, 2, 2), 1, 1, 0, 0); }, "C2:D2 A2:B2"},
      {"pre-add swallows what it overlaps", true, {{1, 1, 2, 2}, {5, 5, 5, 5}},
       [](TRangeValuesList& l) {
         // PreAddNewRange must run first: it removes the overlapped A1:B2 and widens these
         // variables from B2:B5 to A1:B5, which AddNewRange then appends.
         int32_t r1 = 1, c1 = 1, r2 = 4, c2 = 1;
         l.PreAddNewRange(r1, c1, r2, c2);
         l.AddNewRange(r1, c1, r2, c2);
         l.AddNewRange(7, 7, 7, 7);      // a single cell is not added
         l.AddNewRange(3, 3, 2, 3);      // nor an invalid range
       },
       "E5:E5 A1:B5"},
  });
  TRangeValuesList list(513, true, true);
  // The two-row source copied to the last row would end one row below the sheet, which raises the
  // row error.
  EXPECT_EQ(XlsErrorOf([&] {
              list.AddRaw(Range(1, 1, 2, 1));
              list.CopyRangesInBlock(Block(1, 1, 2, 1), kMaxRow, 0, 1, 0);
            }),
            49);
  // Copying a list onto itself, while it still holds A1:A2, must go through without an error.
  EXPECT_EQ(XlsErrorOf([&] { list.CopyFrom(list); }), 0);
}

TEST(RangeValuesList, InsertedCopiesGrowAlignedRulesAndCopyTheOthers) {
  const auto insert = [](std::array<int32_t, 4> rule, TXlsCellRange source, int32_t destRow, int32_t destCol,
                         int32_t rowCount, std::string& bounds) {
    TRangeValuesList list(432, true, true);
    list.AddRaw(Range(rule[0], rule[1], rule[2], rule[3]));
    TXlsCellRange b;
    // The call moves no existing range; it expects rules to stand where the insertion left them.
    // With two copies at 0-based row 3, filling rows 4 and 5, a rule at A6:A8 grows to A4:A8 and
    // its end stays put.
    list.InsertAndCopyRange(source, destRow, b, 0, rowCount, destCol);
    // A null block means that no rule was changed or added, shown here as an empty text.
    bounds = b.IsNull() ? "" : Text(TExcelRange(b.Top, b.Left, b.Bottom, b.Right));
    return Ranges(list);
  };
  std::string bounds;
  // A rule on A1:A3, row 3 copied twice right below it.
  EXPECT_EQ(insert({1, 1, 3, 1}, Block(3, 1, 3, 1), 3, 0, 2, bounds), "A1:A5");
  // For a rule that grew, the bounds cover the whole rule and not just the new rows.
  EXPECT_EQ(bounds, "A1:A5");
  // The same copied to column C: the rule gets copies there instead.
  EXPECT_EQ(insert({1, 1, 3, 1}, Block(3, 1, 3, 1), 3, 2, 2, bounds), "A1:A3 C4:C5");
  EXPECT_EQ(bounds, "C4:C5");
  // A rule below the insertion that starts right after the copies grows upwards.
  EXPECT_EQ(insert({6, 1, 8, 1}, Block(4, 1, 4, 1), 3, 0, 2, bounds), "A4:A8");
  // A rule that the copies do not touch gets nothing.
  EXPECT_EQ(insert({1, 2, 3, 2}, Block(3, 1, 3, 1), 3, 0, 2, bounds), "B1:B3");
  EXPECT_EQ(bounds, "");
}

// The least a TRangeEntry needs to be created: the saving and size methods do nothing, as the test
// looks only at the ranges.
class TTestEntry : public TRangeEntry {
 public:
  TTestEntry() { RangeValuesList = std::make_unique<TRangeValuesList>(1026, false, false); }
  std::unique_ptr<TRangeEntry> Clone() const override {
    auto copy = std::make_unique<TTestEntry>();
    // The constructor has already made an empty list; the clone gives it up, and CopyTo supplies
    // the copied ranges.
    copy->RangeValuesList.reset();
    return copy;
  }
  void SaveToStream(IDataStream&, TSaveData*) const override {}
  void SaveRangeToStream(IDataStream&, TSaveData*, const TXlsCellRange&) const override {}
  int64_t TotalSize() const override { return 0; }
  int64_t TotalRangeSize(const TXlsCellRange&) const override { return 0; }
};

TEST(RangeEntry, CopiesOwnTheirRangesAndOperationsReachThem) {
  TTestEntry entry;
  entry.RangeValuesList->AddRaw(Range(2, 2, 3, 3));
  std::unique_ptr<TRangeEntry> copy = TRangeEntry::CopyTo(&entry, nullptr);
  // Deleting column C from the copy must not reach the original, which proves that the two lists
  // are separate.
  copy->DeleteRange(WholeColumns(3, 3), 0, nullptr, 1);
  EXPECT_EQ(Ranges(*copy->RangeValuesList), "B2:B3");
  EXPECT_EQ(Ranges(*entry.RangeValuesList), "B2:C3");

  // Insert modes 0 and 1 insert nothing; mode 2 inserts whole rows at the destination.
  entry.InsertAndCopyRange(Block(1, 5, 1, 5), 0, nullptr, 1, 0, 0, 1, 7);
  EXPECT_EQ(Ranges(*entry.RangeValuesList), "B2:C3");
  // The source is the whole first row, inserted once at row 0, so B2:C3 moves down by one.
  entry.InsertAndCopyRange(TXlsCellRange::Create(0, 0, 0, kMaxCol), 0, nullptr, 2, 0, 0, 1, 7);
  EXPECT_EQ(Ranges(*entry.RangeValuesList), "B3:C4");
  EXPECT_TRUE(entry.ClearRange(Block(3, 2, 4, 3)));
  EXPECT_EQ(entry.RangeValuesList->Count(), 0);
  EXPECT_EQ(TRangeEntry::CopyTo(nullptr, nullptr), nullptr);
  // Cloning keeps the record id and does not need a valid body: one byte is too short even for the
  // count.
  EXPECT_EQ(TRangeRecord(0x00E5, Bytes{1}).Clone()->GetId(), 0x00E5);
}

}  // namespace
}  // namespace Vexilo
