// Merged blocks: their records, the sheet's merge and unmerge rules, and how they follow the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"

namespace Vexilo {
namespace {

using testing::A1;
using testing::Block;
using testing::Bytes;
using testing::RangeListBody;
using testing::TRangeSheet;

// Every block of the sheet in order, as A1 texts.
std::string Blocks(const TSheet& sheet) {
  std::string text;
  for (int32_t i = 0; i < sheet.CellMergedListCount(); ++i)
    text += (text.empty() ? "" : " ") + A1(sheet.CellMergedList(i).ToZeroBased());
  return text;
}

// n distinct 2x2 blocks down column A..B, 3 rows apart.
std::vector<TXlsCellRange> Ladder(int32_t n) {
  std::vector<TXlsCellRange> blocks;
  for (int32_t i = 0; i < n; ++i) blocks.push_back(TXlsCellRange::Create(3 * i, 0, 3 * i + 1, 1));
  return blocks;
}

TEST(MergedCells, ManyBlocksAreWrittenAt513PerRecordAndReadBack) {
  TRangeSheet sheet;
  for (const TXlsCellRange& b : Ladder(1000)) sheet.Sheet.MergeCells(b.Top, b.Left, b.Bottom, b.Right);
  ASSERT_EQ(sheet.Sheet.MergedCells.Count(), 1);
  EXPECT_EQ(sheet.Sheet.MergedCells[0].TotalSize(), 8012);

  const std::vector<Bytes> bodies = sheet.SavedBodies(kMergedCellsRecordId);
  ASSERT_EQ(bodies.size(), 2u);
  const std::vector<TXlsCellRange> ladder = Ladder(1000);
  EXPECT_EQ(bodies[0], RangeListBody({ladder.begin(), ladder.begin() + 513}));
  EXPECT_EQ(bodies[1], RangeListBody({ladder.begin() + 513, ladder.end()}));

  // Read again, each record is a merged-cell record of its own with the same blocks in order.
  TRangeSheet again;
  again.Load({{kMergedCellsRecordId, bodies[0]}, {kMergedCellsRecordId, bodies[1]}});
  EXPECT_EQ(again.Sheet.MergedCells.Count(), 2);
  EXPECT_EQ(Blocks(again.Sheet), Blocks(sheet.Sheet));
  EXPECT_EQ(again.SavedBodies(kMergedCellsRecordId), bodies);
}

TEST(MergedCells, SavingACellRangeWritesOnlyTheBlocksInsideIt) {
  TMergedCells merged;
  for (const TXlsCellRange& b : Ladder(600)) merged.MergeCells(b.Top, b.Left, b.Right, b.Bottom);
  struct Case {
    const char* Range;
    int32_t Inside;
  } cases[] = {{"A1:B30", 10}, {"A1:A30", 0}, {"A5:B1000", 331}, {"C1:D2000", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Range);
    const TXlsCellRange range = Block(c.Range);
    const Bytes written = TRangeSheet::WrittenBy([&](IDataStream& s) { merged.SaveRangeToStream(s, nullptr, range); });
    EXPECT_EQ(merged.TotalRangeSize(range), int64_t(written.size()));
    if (c.Inside == 0) {
      EXPECT_TRUE(written.empty());
      continue;
    }
    EXPECT_EQ(int64_t(written.size()), 6 + 8 * c.Inside);
    std::vector<TXlsCellRange> expected;
    for (const TXlsCellRange& b : Ladder(600))
      if (b.Top >= range.Top && b.Bottom <= range.Bottom && b.Left >= range.Left && b.Right <= range.Right)
        expected.push_back(b);
    const auto records = testing::SplitRecords(written);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].second, RangeListBody(expected));
  }
}

void Merge(TSheet& sheet, const char* text) {
  const TXlsCellRange b = Block(text);
  sheet.MergeCells(b.Top, b.Left, b.Bottom, b.Right);
}

TEST(MergedCells, MergingSwallowsTheBlocksItTouches) {
  struct Case {
    std::vector<const char*> Merges;  // merged in this order
    const char* Expected;             // the blocks left, in list order
  } cases[] = {
      {{"A1:B2", "B2:C3"}, "A1:C3"},
      {{"A1:B2", "D4:E5", "F1:F2"}, "A1:B2 D4:E5 F1:F2"},
      {{"A1:B2", "D1:E2", "B1:D1"}, "A1:E2"},
      // A2:B3 touches only A1:C2; grown to A1:C3 it reaches C3:D4, which the pass had already passed over.
      {{"A1:C2", "C3:D4", "A2:B3"}, "A1:D4"},
      {{"A1:C2", "E5:F6", "C3:D4", "A2:B3"}, "E5:F6 A1:D4"},
      {{"B2"}, ""},  // a single cell merges nothing
      {{"A1:B2", "A1"}, "A1:B2"},
      {{"A1:B2", "A1:B2"}, "A1:B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TRangeSheet sheet;
    for (const char* merge : c.Merges) Merge(sheet.Sheet, merge);
    EXPECT_EQ(Blocks(sheet.Sheet), c.Expected);
  }
  TRangeSheet sheet;
  sheet.Sheet.MergeCells(2, 2, 1, 1);  // corners in any order
  sheet.Sheet.MergeCells(5, 0, 1048576, 1);  // beyond the last row
  sheet.Sheet.MergeCells(5, 3, 6, 16384);  // beyond the last column
  EXPECT_EQ(Blocks(sheet.Sheet), "B2:C3");
  TMergedCells merged;
  merged.MergeCells(2, 2, 1, 1);  // the record itself takes corners as they are
  merged.MergeCells(3, 3, 3, 3);
  EXPECT_EQ(merged.MergedCount(), 0);
}

TEST(MergedCells, UnmergingRemovesEqualInsideOrIntersectingBlocks) {
  const std::vector<const char*> start = {"A1:B2", "C3:D4", "B5:E6", "G1:H9"};
  struct Case {
    const char* Range;
    int Mode;  // 0 equal blocks, 1 blocks inside, 2 blocks sharing a cell
    const char* Expected;
  } cases[] = {
      {"C3:D4", 0, "A1:B2 B5:E6 G1:H9"}, {"D4:C3", 0, "A1:B2 B5:E6 G1:H9"}, {"A1:D4", 0, "A1:B2 C3:D4 B5:E6 G1:H9"},
      {"A1:D4", 1, "B5:E6 G1:H9"},       {"A1:D5", 1, "B5:E6 G1:H9"},       {"A1:D5", 2, "G1:H9"},
      {"B2", 2, "C3:D4 B5:E6 G1:H9"},    {"F1:F9", 2, "A1:B2 C3:D4 B5:E6 G1:H9"}, {"A1:H9", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Range) + " " + std::to_string(c.Mode));
    TRangeSheet sheet;
    // Two records, so that a record left empty is dropped and the other stays.
    sheet.Load({{kMergedCellsRecordId, RangeListBody({Block(start[0]), Block(start[1])})},
                {kMergedCellsRecordId, RangeListBody({Block(start[2]), Block(start[3])})}});
    const TXlsCellRange r = Block(c.Range);
    const std::string text(c.Range);
    // "D4:C3" passes its corners reversed.
    const int32_t r1 = text == "D4:C3" ? r.Bottom : r.Top, c1 = text == "D4:C3" ? r.Right : r.Left;
    const int32_t r2 = text == "D4:C3" ? r.Top : r.Bottom, c2 = text == "D4:C3" ? r.Left : r.Right;
    if (c.Mode == 0) sheet.Sheet.UnMergeCells(r1, c1, r2, c2);
    else sheet.Sheet.UnMergeRange(r1, c1, c.Mode == 1, r2, c2);
    EXPECT_EQ(Blocks(sheet.Sheet), c.Expected);
    for (int32_t i = 0; i < sheet.Sheet.MergedCells.Count(); ++i) EXPECT_GT(sheet.Sheet.MergedCells[i].MergedCount(), 0);
  }
}

TEST(MergedCells, LoadedBlocksStayAsTheFileHasThem) {
  // Overlapping blocks and a single cell are kept, and the first block holding a cell answers.
  TRangeSheet sheet;
  sheet.Load({{kMergedCellsRecordId, RangeListBody({Block("B2:C3"), Block("A1:B2"), Block("E5")})}});
  EXPECT_EQ(Blocks(sheet.Sheet), "B2:C3 A1:B2 E5");
  struct Case {
    const char* Cell;
    bool Found;
    const char* Bounds;
  } cases[] = {{"B2", true, "B2:C3"}, {"A1", true, "A1:B2"}, {"E5", true, "E5"}, {"D4", false, "D4"}, {"C1", false, "C1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cell);
    const TXlsCellRange cell = Block(c.Cell);
    TXlsCellRange bounds;
    EXPECT_EQ(sheet.Sheet.CellMergedBounds(cell.Top, cell.Left, bounds), c.Found);
    EXPECT_EQ(A1(bounds), c.Bounds);
    TXlsCellRange untouched = TXlsCellRange::Create(7, 7, 7, 7);
    EXPECT_EQ(sheet.Sheet.MergedCells[0].CheckCell(cell.Top, cell.Left, untouched), c.Found);
    if (!c.Found) {
      EXPECT_EQ(untouched, TXlsCellRange::Create(7, 7, 7, 7));
    }
  }
  EXPECT_EQ(sheet.SavedBodies(kMergedCellsRecordId),
            std::vector<Bytes>{RangeListBody({Block("B2:C3"), Block("A1:B2"), Block("E5")})});
}

TEST(MergedCells, BlocksAreWalkedThroughTheRecordsInOrder) {
  TRangeSheet sheet;
  sheet.Load({{kMergedCellsRecordId, RangeListBody({Block("A1:B2"), Block("C3:D4")})},
              {kMergedCellsRecordId, RangeListBody({})},
              {kMergedCellsRecordId, RangeListBody({Block("F6:G7")})}});
  std::string walked;
  TSheet::TMergedPosition position;
  for (TXlsCellRange r = sheet.Sheet.NextMergedRange(position); !r.IsNull(); r = sheet.Sheet.NextMergedRange(position))
    walked += A1(r.ToZeroBased()) + " ";
  EXPECT_EQ(walked, "A1:B2 C3:D4 F6:G7 ");
  EXPECT_EQ(Blocks(sheet.Sheet), "A1:B2 C3:D4 F6:G7");
  EXPECT_TRUE(sheet.Sheet.CellMergedList(3).IsNull());
}

TEST(MergedCells, ColumnSpansOfARowFollowItsBlocks) {
  TRangeSheet sheet;
  sheet.Load({{kMergedCellsRecordId, RangeListBody({Block("B1:C2"), Block("E2:G2"), Block("A3:B3")})}});
  struct Case {
    int32_t Row, First, Last;
    std::vector<std::pair<int32_t, int32_t>> Spans;
  } cases[] = {
      {1, 0, 7, {{0, 0}, {1, 2}, {3, 3}, {4, 6}, {7, 7}}},
      {1, 2, 5, {{4, 6}, {3, 3}}},  // C2 lies in B1:C2, which starts left of the scan
      {0, 0, 3, {{0, 0}, {1, 2}, {3, 3}}},
      {5, 2, 4, {{2, 2}, {3, 3}, {4, 4}}},
      {2, 1, 2, {{2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    auto spans = sheet.Sheet.GetMergedColumnSpans(c.Row, c.First, c.Last);
    std::sort(spans.begin(), spans.end());
    auto expected = c.Spans;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(spans, expected);
  }
}

TEST(MergedCells, BlocksFollowInsertedDeletedAndMovedCells) {
  const TSheetInfo info = testing::SameSheetInfo();
  const TXlsCellRange rows2To3 = TXlsCellRange::Create(1, 0, 2, 16383);
  struct Case {
    const char* Name;
    std::function<void(TSheet&)> Change;
    const char* Expected;  // the blocks in list order (pieces cut off are appended)
  } cases[] = {
      {"delete row 3", [&](TSheet& s) { s.MergedCells.DeleteRange(Block("A3:XFD3"), 1, &info, 0); },
       "A2:B2 D2:E4 G3:H7"},
      {"delete rows 2-3", [&](TSheet& s) { s.MergedCells.DeleteRange(rows2To3, 1, &info, 0); }, "D2:E3 G2:H6"},
      {"insert 2 rows at 5 in E:G only",
       [&](TSheet& s) { s.MergedCells.InsertAndCopyRange(Block("E5:G5"), 4, &info, 4, 2, 0, 2, 4); },
       "A2:B3 D2:D5 G4:G10 H4:H8 E2:E7"},
      {"insert a copy of rows 2-3 at row 2",
       [&](TSheet& s) { s.MergedCells.InsertAndCopyRange(rows2To3, 1, &info, 2, 0, 0, 1, 0); },
       "A4:B5 D4:E7 G6:H10 A2:B3"},
      {"insert rows 2-3 at row 2 without copying",
       [&](TSheet& s) { s.MergedCells.InsertAndCopyRange(rows2To3, 1, &info, 2, 2, 0, 1, 0); },
       "A4:B5 D4:E7 G6:H10"},
      {"delete column B", [&](TSheet& s) { s.MergedCells.DeleteRange(Block("B1:B1048576"), 0, &info, 1); },
       "A2:A3 C2:D5 F4:G8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRangeSheet sheet;
    sheet.Load({{kMergedCellsRecordId, RangeListBody({Block("A2:B3"), Block("D2:E5"), Block("G4:H8")})}});
    c.Change(sheet.Sheet);
    EXPECT_EQ(Blocks(sheet.Sheet), c.Expected);
  }
  // Moving B2:E3 to E5: the cut pieces stay, the moved ones go along, what lay under E5:H6 is cut away.
  TRangeSheet moved;
  moved.Load({{kMergedCellsRecordId, RangeListBody({Block("A2:B3"), Block("D2:E5"), Block("G4:H8")})}});
  moved.Sheet.MergedCells.MoveRange(Block("B2:E3"), 4, info, 4);
  std::vector<std::string> blocks;
  for (int32_t i = 0; i < moved.Sheet.CellMergedListCount(); ++i)
    blocks.push_back(A1(moved.Sheet.CellMergedList(i).ToZeroBased()));
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(blocks, (std::vector<std::string>{"A2:A3", "D4:E5", "E5:E6", "G4:H4", "G5:H6", "G7:H8"}));
}

// Every answer of the sheet's lookups (a cell's block over A1:L24, the block at each index, the
// count) as text, and the same found by walking the records themselves.
std::string Lookups(const TSheet& sheet) {
  std::string text = std::to_string(sheet.CellMergedListCount()) + ":";
  for (int32_t i = 0; i <= sheet.CellMergedListCount(); ++i) text += " " + A1(sheet.CellMergedList(i).ToZeroBased());
  for (int32_t row = 0; row < 24; ++row)
    for (int32_t col = 0; col < 12; ++col) {
      TXlsCellRange bounds;
      if (sheet.CellMergedBounds(row, col, bounds)) text += " " + A1(TXlsCellRange::Create(row, col, row, col)) + "=" + A1(bounds);
    }
  return text;
}

std::string WalkedLookups(const TSheet& sheet) {
  std::vector<TXlsCellRange> blocks;
  for (int32_t r = 0; r < sheet.MergedCells.Count(); ++r)
    for (int32_t i = 0; i < sheet.MergedCells[r].MergedCount(); ++i) blocks.push_back(sheet.MergedCells[r].MergedCell(i));
  std::string text = std::to_string(blocks.size()) + ":";
  for (const TXlsCellRange& b : blocks) text += " " + A1(b.ToZeroBased());
  text += " " + A1(TXlsCellRange::CreateNull().ToZeroBased());
  for (int32_t row = 0; row < 24; ++row)
    for (int32_t col = 0; col < 12; ++col)
      for (const TXlsCellRange& b : blocks) {
        const TXlsCellRange z = b.ToZeroBased();
        if (z.Top <= row && row <= z.Bottom && z.Left <= col && col <= z.Right) {
          text += " " + A1(TXlsCellRange::Create(row, col, row, col)) + "=" + A1(z);
          break;
        }
      }
  return text;
}

TEST(MergedCells, LookupsFollowEveryChangeOfTheBlocks) {
  // One sheet through a series of changes, asked after each, so that an answer kept from before a
  // change shows. The expected blocks after a step are in list order.
  const TSheetInfo info = testing::SameSheetInfo();
  struct Step {
    const char* Name;
    std::function<void(TSheet&)> Change;
    const char* Blocks;
  } steps[] = {
      {"merge apart", [](TSheet& s) { Merge(s, "A1:B2"); Merge(s, "D1:E3"); Merge(s, "A10:L10"); },
       "A1:B2 D1:E3 A10:L10"},
      {"merge swallowing", [](TSheet& s) { Merge(s, "B2:D2"); }, "A10:L10 A1:E3"},
      {"merge a tall block", [](TSheet& s) { Merge(s, "K12:K20000"); }, "A10:L10 A1:E3 K12:K20000"},
      {"insert 2 rows at 5",
       [&](TSheet& s) { s.MergedCells.InsertAndCopyRange(Block("A5:XFD5"), 4, &info, 2, 2, 0, 2, 0); },
       "A12:L12 A1:E3 K14:K20002"},
      {"delete column A", [&](TSheet& s) { s.MergedCells.DeleteRange(Block("A1:A1048576"), 0, &info, 1); },
       "A12:K12 A1:D3 J14:J20002"},
      {"move A1:D3 to F5", [&](TSheet& s) { s.MergedCells.MoveRange(Block("A1:D3"), 4, info, 5); },
       "A12:K12 F5:I7 J14:J20002"},
      {"unmerge one", [](TSheet& s) { s.UnMergeCells(11, 0, 11, 10); }, "F5:I7 J14:J20002"},
      {"unmerge inside", [](TSheet& s) { s.UnMergeRange(4, 5, true, 6, 8); }, "J14:J20002"},
      {"merge after unmerging", [](TSheet& s) { Merge(s, "B20:C21"); }, "J14:J20002 B20:C21"},
      {"unmerge intersecting", [](TSheet& s) { s.UnMergeRange(0, 9, false, 15, 9); }, "B20:C21"},
      {"clear", [](TSheet& s) { s.MergedCells.ClearAll(); }, ""},
      {"merge into an empty list", [](TSheet& s) { Merge(s, "C3:D4"); }, "C3:D4"},
  };
  TRangeSheet sheet;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change(sheet.Sheet);
    EXPECT_EQ(Blocks(sheet.Sheet), step.Blocks);
    EXPECT_EQ(Lookups(sheet.Sheet), WalkedLookups(sheet.Sheet));
  }
  // A copy answers with its own blocks, and a saved and read sheet with the same.
  const std::unique_ptr<TSheet> copy = sheet.Sheet.CopyTo(sheet.Workbook, nullptr);
  Merge(*copy, "F6:G7");
  EXPECT_EQ(Lookups(sheet.Sheet), WalkedLookups(sheet.Sheet));
  EXPECT_EQ(Blocks(*copy), "C3:D4 F6:G7");
  EXPECT_EQ(Lookups(*copy), WalkedLookups(*copy));
  TRangeSheet again;
  again.Load({{kMergedCellsRecordId, sheet.SavedBodies(kMergedCellsRecordId).at(0)}});
  EXPECT_EQ(Lookups(again.Sheet), Lookups(sheet.Sheet));
}

TEST(MergedCells, ManyBlocksAreFoundByCellAndByIndex) {
  // Blocks of every size, so that they sit at different levels of the index: small ones on a grid,
  // wide and tall bands, and blocks loaded overlapping, where the first in list order answers.
  TRangeSheet sheet;
  std::vector<TXlsCellRange> blocks;
  for (int32_t row = 0; row < 400; row += 2)
    for (int32_t col = 0; col < 60; col += 3) blocks.push_back(TXlsCellRange::Create(row, col, row + 1, col + 1));
  // A binary sheet's blocks end at its last column, IV.
  blocks.push_back(TXlsCellRange::Create(500, 0, 500, 255));
  blocks.push_back(TXlsCellRange::Create(600, 70, 65535, 70));  // the last row a record holds
  blocks.push_back(TXlsCellRange::Create(700, 100, 60000, 200));
  blocks.push_back(TXlsCellRange::Create(1, 1, 2, 2));  // overlaps two grid blocks; they come first
  blocks.push_back(TXlsCellRange::Create(0, 2, 1, 2));  // the column between two grid blocks
  std::vector<Bytes> records;
  for (size_t first = 0; first < blocks.size(); first += 513)
    records.push_back(RangeListBody({blocks.begin() + first, blocks.begin() + std::min(blocks.size(), first + 513)}));
  std::vector<std::pair<int32_t, Bytes>> loaded;
  for (const Bytes& body : records) loaded.push_back({kMergedCellsRecordId, body});
  sheet.Load(loaded);
  ASSERT_EQ(sheet.Sheet.CellMergedListCount(), int32_t(blocks.size()));
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(sheet.Sheet.CellMergedList(int32_t(i)).ToZeroBased(), blocks[i]);
  struct Case {
    const char* Cell;
    const char* Bounds;  // empty when no block holds the cell
  } cases[] = {
      {"A1", "A1:B2"},       {"B2", "A1:B2"},   {"C1", "C1:C2"},
      {"C2", "B2:C3"},  // B2:C3 comes before C1:C2 in the list
      {"C3", "B2:C3"},       {"D3", "D3:E4"},   {"C4", ""},                {"BG400", "BF399:BG400"},
      {"BH400", ""},         {"A501", "A501:IV501"}, {"IV501", "A501:IV501"}, {"BS601", "BS601:BS65536"},
      {"BS65536", "BS601:BS65536"}, {"BS600", ""}, {"CW701", "CW701:GS60001"}, {"GS60001", "CW701:GS60001"},
      {"GT60001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cell);
    const TXlsCellRange cell = Block(c.Cell);
    TXlsCellRange bounds;
    EXPECT_EQ(sheet.Sheet.CellMergedBounds(cell.Top, cell.Left, bounds), *c.Bounds != 0);
    EXPECT_EQ(A1(bounds), *c.Bounds ? c.Bounds : c.Cell);
  }
  // Merges touching none of them are appended (one reaching most of the sheet); one touching the
  // band swallows it.
  Merge(sheet.Sheet, "A2000:B2001");
  Merge(sheet.Sheet, "A70000:XFD1048576");
  Merge(sheet.Sheet, "IU501:IV502");
  const struct {
    int32_t Row, Col;
    const char* Bounds;
  } after[] = {{1999, 1, "A2000:B2001"}, {1048575, 16383, "A70000:XFD1048576"}, {69999, 0, "A70000:XFD1048576"},
               {500, 0, "A501:IV502"}, {501, 255, "A501:IV502"}, {398, 0, "A399:B400"}};
  for (const auto& c : after) {
    SCOPED_TRACE(c.Bounds);
    TXlsCellRange bounds;
    EXPECT_TRUE(sheet.Sheet.CellMergedBounds(c.Row, c.Col, bounds));
    EXPECT_EQ(A1(bounds), c.Bounds);
  }
  EXPECT_EQ(sheet.Sheet.CellMergedListCount(), int32_t(blocks.size()) + 2);
}

TEST(MergedCells, ACopiedSheetOwnsItsBlocks) {
  TRangeSheet sheet;
  Merge(sheet.Sheet, "A1:B2");
  const std::unique_ptr<TSheet> copy = sheet.Sheet.CopyTo(sheet.Workbook, nullptr);
  Merge(*copy, "D4:E5");
  sheet.Sheet.UnMergeCells(0, 0, 1, 1);
  EXPECT_EQ(Blocks(*copy), "A1:B2 D4:E5");
  EXPECT_EQ(Blocks(sheet.Sheet), "");
}

TEST(MergedCells, BlocksBeyondTheFileLimitsAreNotWritten) {
  struct Case {
    const char* Block;
    int32_t Error;
  } cases[] = {{"A65536:B65537", 49}, {"IV1:IW2", 50}, {"A65535:B65536", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Block);
    TRangeSheet sheet;
    Merge(sheet.Sheet, c.Block);
    EXPECT_EQ(testing::XlsErrorOf([&] { sheet.Saved(); }), c.Error);
  }
}

}  // namespace
}  // namespace Vexilo
