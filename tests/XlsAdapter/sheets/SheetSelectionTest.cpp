// Selections of the panes: SELECTION records merged on load, split into records of at most 1367
// ranges on save, the panes a window writes, and the Pocket Excel form.
#include <gtest/gtest.h>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"
#include "XlsAdapter/sheets/SheetTestHost.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using testing::XlsErrorOf;

// Gives count different single-cell ranges running down a diagonal, so a lost or reordered range
// shows when the list is compared. The column wraps at 256 to stay within the one byte a record
// has for it: range 300 is row 300, column 44.
std::vector<TXlsCellRange> ManyRanges(int32_t count) {
  std::vector<TXlsCellRange> ranges;
  for (int32_t i = 0; i < count; ++i) ranges.push_back(TXlsCellRange::Create(i, i % 256, i, i % 256));
  return ranges;
}

TEST(SheetSelection, LongSelectionsSplitIntoRecordsAndReadBack) {
  TWindow window;
  window.EnsureWindow2(false);
  // The last two arguments are the active cell, column before row: 2, 1 is C2. Swapping them would
  // still compile.
  window.Selection.Select(3, ManyRanges(3000), 7, 2, 1);
  const Bytes written = WrittenBy([&](IDataStream& s) { window.Selection.SaveToStream(s, nullptr, &window); });
  EXPECT_EQ(int64_t(written.size()), window.Selection.TotalSize(nullptr, &window));
  const auto records = SplitRecords(written);
  ASSERT_EQ(records.size(), 3u);
  // 3000 ranges fill two records of 1367 and leave 266 for the third.
  const int32_t counts[] = {1367, 1367, 266};
  TSheetTestHost sheet;
  for (size_t i = 0; i < 3; ++i) {
    // A body is 9 fixed bytes plus 6 for each range (two 16-bit rows, two 8-bit columns), so the
    // last one takes 9 + 6 * 266 = 1605 bytes.
    EXPECT_EQ(records[i].second.size(), size_t(9 + 6 * counts[i]));
    // Each record repeats the pane, active row and column, and active range index, but has its own
    // count: 1367 is stored as 0x57, 0x05. The index 7 refers to the merged list, not to the
    // ranges of one record.
    EXPECT_EQ(Bytes(records[i].second.begin(), records[i].second.begin() + 9),
              (Bytes{3, 1, 0, 2, 0, 7, 0, uint8_t(counts[i]), uint8_t(counts[i] >> 8)}));
    sheet.Load(kSelectionRecordId, records[i].second);
  }
  EXPECT_EQ(sheet.Window().Selection.GetSelection(3), ManyRanges(3000));
  EXPECT_EQ(sheet.Window().Selection.GetActiveRangeIndex(3), 7);
  EXPECT_EQ(sheet.Window().Selection.GetActiveCell(3).GetA1Text(), u"C2");

  TSaveData dump;
  dump.DumpFlags = 0x02;
  // The size reported has to follow the same save data as the writing, so both are checked with
  // the flag set.
  EXPECT_TRUE(WrittenBy([&](IDataStream& s) { window.Selection.SaveToStream(s, &dump, &window); }).empty());
  EXPECT_EQ(window.Selection.TotalSize(&dump, &window), 0);
}

TEST(SheetSelection, WholeColumnsAndRowsAndLimits) {
  TWindow window;
  // An end on the last row or column of the large grid becomes the last one of the old grid:
  // 1048575 is written as 0xFFFF and 16383 as 0xFF. With -1, -1 for the active cell, the first
  // range's top left cell is stored.
  window.Selection.Select(3, {TXlsCellRange::Create(0, 0, 1048575, 1), TXlsCellRange::Create(4, 0, 4, 16383)}, 0, -1, -1);
  const auto records = SplitRecords(WrittenBy([&](IDataStream& s) { window.Selection.SaveToStream(s, nullptr, &window); }));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].second, (Bytes{3, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0, 1, 4, 0, 4, 0, 0, 0xFF}));

  // Row 70000 is neither within 0..65535 nor the last row of the grid, so it raises an error
  // instead of being cut to fit.
  window.Selection.Select(3, {TXlsCellRange::Create(70000, 0, 70000, 0)}, 0, -1, -1);
  EXPECT_EQ(XlsErrorOf([&] { WrittenBy([&](IDataStream& s) { window.Selection.SaveToStream(s, nullptr, &window); }); }),
            int32_t(XlsErr::TooManyRows));
  window.Selection.Select(3, {TXlsCellRange::Create(0, 300, 0, 300)}, 0, -1, -1);
  EXPECT_EQ(XlsErrorOf([&] { WrittenBy([&](IDataStream& s) { window.Selection.SaveToStream(s, nullptr, &window); }); }),
            int32_t(XlsErr::TooManyColumns));
}

TEST(SheetSelection, ThePanesAWindowWrites) {
  struct Case {
    bool frozen;
    int32_t x, y;  // -1: no PANE record
    std::vector<int32_t> written;
  };
  // Without freezing, the panes the splits create are written, pane 3 first. With freezing, a
  // single pane comes out, or none when there is no PANE record.
  const Case cases[] = {
      {false, -1, -1, {3}},       {false, 0, 4, {3, 2}},  {false, 5, 4, {3, 1, 2, 0}},
      {true, -1, -1, {}},         {true, 5, 4, {0}},      {true, 0, 4, {2}},
  };
  for (const Case& c : cases) {
    TWindow window;
    window.EnsureWindow2(false);
    window.Window2->SetFrozen(c.frozen);
    if (c.x >= 0) {
      window.Pane = std::make_unique<TPaneRecord>();
      window.Pane->X = c.x;
      window.Pane->Y = c.y;
    }
    // All four panes get a selection, so a pane missing from the output was left out by the
    // window's rules and not for want of data.
    for (int32_t pane = 0; pane < 4; ++pane) window.Selection.Select(pane, {TXlsCellRange::Create(pane, 0, pane, 0)}, 0, -1, -1);
    std::vector<int32_t> written;
    for (const auto& [id, body] :
         SplitRecords(WrittenBy([&](IDataStream& s) { window.Selection.SaveToStream(s, nullptr, &window); })))
      written.push_back(body[0]);
    EXPECT_EQ(written, c.written) << c.frozen << " " << c.x << "," << c.y;
  }
  TSheetSelection selection;
  selection.Select(3, {TXlsCellRange::Create(1, 1, 1, 1)}, 0, -1, -1);
  EXPECT_EQ(selection.TotalSize(nullptr, nullptr), 0) << "a custom view's selection is not written";
}

TEST(SheetSelection, SelectMergeAndMovePanes) {
  TSheetSelection selection;
  // An empty range list stores nothing, so the pane stays null.
  selection.Select(3, {}, 0, -1, -1);
  EXPECT_EQ(selection.Pane(3), nullptr);
  selection.Select(4, {TXlsCellRange::Create(1, 1, 1, 1)}, 0, -1, -1);
  selection.Select(3, {TXlsCellRange::Create(4, 2, 6, 3)}, 0, -1, -1);
  // No active cell was given, so it falls to the top left of the range, C5. Panes without a
  // selection answer with an empty cell, index 0 and no ranges rather than failing.
  EXPECT_EQ(selection.GetActiveCell(3).GetA1Text(), u"C5");
  EXPECT_TRUE(selection.GetActiveCell(1).IsEmpty());
  EXPECT_EQ(selection.GetActiveRangeIndex(1), 0);
  EXPECT_TRUE(selection.GetSelection(9).empty());

  // The selection moves from pane 3 to pane 0 and leaves nothing behind; the opposite call brings
  // it back with its active cell.
  selection.MovePanes(true);
  EXPECT_EQ(selection.Pane(3), nullptr);
  EXPECT_EQ(selection.GetSelection(0), (std::vector<TXlsCellRange>{TXlsCellRange::Create(4, 2, 6, 3)}));
  selection.MovePanes(false);
  EXPECT_EQ(selection.Pane(0), nullptr);
  EXPECT_EQ(selection.GetActiveCell(3).GetA1Text(), u"C5");

  // A pane number outside 0..3 is dropped; a count larger than the body is a damaged record.
  TSheetTestHost sheet;
  sheet.Load(kSelectionRecordId, Bytes{7, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1});
  for (int32_t pane = 0; pane < 4; ++pane) EXPECT_EQ(sheet.Window().Selection.Pane(pane), nullptr);
  EXPECT_ANY_THROW(sheet.Load(kSelectionRecordId, Bytes{3, 1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 0}));
}

TEST(SheetSelection, PocketExcelWritesTheFirstRangeOfPane3) {
  struct Case {
    TXlsCellRange range;
    int32_t activeRow, activeCol;
    Bytes expected;
  };
  // The form is the id byte, then the range as row, column, row, column, then the active cell,
  // with 16-bit rows and 8-bit columns. If the active cell itself does not fit, nothing is
  // written.
  const Case cases[] = {
      {TXlsCellRange::Create(1, 2, 3, 4), 2, 3, {0x1D, 1, 0, 2, 3, 0, 4, 2, 0, 3}},
      {TXlsCellRange::Create(1, 2, 20000, 4), 2, 3, {0x1D, 2, 0, 3, 2, 0, 3, 2, 0, 3}},  // does not fit: the active cell
      {TXlsCellRange::Create(1, 2, 3, 4), 20000, 3, {}},
  };
  for (const Case& c : cases) {
    TSheetSelection selection;
    selection.Select(3, {c.range}, 0, c.activeCol, c.activeRow);
    TMemoryStream out;
    TPxlStream pxl(out);
    selection.SaveToPxl(pxl);
    EXPECT_EQ(out.Bytes(), c.expected);
  }
}

}  // namespace
}  // namespace Vexilo
