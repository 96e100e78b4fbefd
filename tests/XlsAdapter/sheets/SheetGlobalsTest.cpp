// The sheet settings holder: the setting records it takes while a sheet loads and the records it
// writes, in order and with the size it reports.
#include <gtest/gtest.h>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/sheets/settings/PrintOptionRecords.h"
#include "XlsAdapter/sheets/SheetTestHost.h"
#include "XlsAdapter/sheets/settings/WsBoolRecord.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using testing::XlsErrorOf;

using Records = std::vector<std::pair<int32_t, Bytes>>;

// Saves the holder and splits the output into id and body pairs. The size check runs on every
// call, so a test that compares records also tests TotalSize for that state.
Records GlobalsSaved(const TSheetGlobals& globals) {
  const Bytes written = WrittenBy([&](IDataStream& s) { globals.SaveToStream(s, nullptr, nullptr); });
  EXPECT_EQ(int64_t(written.size()), globals.TotalSize(nullptr));
  return SplitRecords(written);
}

// EnsureRecords makes the records a sheet cannot do without and ApplyGuts fills GUTS. SYNC, LPR
// and the page breaks are optional and do not appear.
TEST(SheetGlobals, ANewSheetWritesTheDefaults) {
  TSheetGlobals globals;
  globals.EnsureRecords();
  TColInfoList columns(true);
  globals.ApplyGuts(0, columns);
  EXPECT_EQ(GlobalsSaved(globals), (Records{{0x2A, Le16({0})},
                                     {0x2B, Le16({0})},
                                     {0x82, Le16({1})},
                                     {0x80, Le16({0, 0, 0, 0})},
                                     {0x225, Le16({0, 255})},
                                     {0x81, Le16({0x04C1})}}));
}

TEST(SheetGlobals, GutsFollowTheOutlineLevels) {
  struct Case {
    int32_t rowLevel, colLevel;
    Bytes guts;
  };
  // The words are row gutter, column gutter, row levels and column levels. A level n above 0 gives
  // a gutter of 29 + 12 * n and a count of n + 1: level 2 gives 53 and 3, level 1 gives 41 and 2.
  // Level 0 gives 0 for both, and 9 is cut to 7, hence 113 and 8.
  for (const Case& c : {Case{2, 0, Le16({53, 0, 3, 0})}, Case{7, 1, Le16({113, 41, 8, 2})}, Case{9, 7, Le16({113, 113, 8, 8})}}) {
    TSheetGlobals globals;
    globals.EnsureRecords();
    TColInfoList columns(true);
    columns.SetColOutlineLevel(1, 1, c.colLevel);
    globals.ApplyGuts(c.rowLevel, columns);
    EXPECT_EQ(globals.Guts->Data, c.guts) << c.rowLevel;
    // Applying the levels clears the mark, so the next save has nothing left to recompute.
    EXPECT_FALSE(globals.Guts->NeedsRecalc);
  }
  // A GUTS record read from a file is written as it was until an outline level changes.
  TSheetTestHost sheet;
  // Row level 5 would give 89 and 6, so unchanged words show that ApplyGuts left the loaded record
  // alone.
  sheet.Load(0x80, Le16({29, 0, 2, 0}));
  sheet.SheetGlobals().ApplyGuts(5, sheet.Columns());
  EXPECT_EQ(sheet.SheetGlobals().Guts->Data, Le16({29, 0, 2, 0}));
}

TEST(SheetGlobals, RecordsLoadIntoTheHolder) {
  TSheetTestHost sheet;
  sheet.Load(0x2A, Le16({1}));
  sheet.Load(0x2B, Le16({1}));
  sheet.Load(0x82, Le16({0}));
  sheet.Load(0x80, Le16({0, 0, 0, 0}));
  sheet.Load(0x225, Le16({1, 300}));
  sheet.Load(0x81, Le16({0x0C00}));
  sheet.Load(0x97, Le16({12, 3}));
  sheet.Load(0x98, Bytes{});
  // Nothing fell through to the sheet's list of other records, where it would be written outside
  // the holder.
  EXPECT_EQ(sheet.Others.Count(), 0);
  const Records saved = GlobalsSaved(sheet.SheetGlobals());
  EXPECT_EQ(saved, (Records{{0x2A, Le16({1})},
                            {0x2B, Le16({1})},
                            {0x82, Le16({0})},
                            {0x80, Le16({0, 0, 0, 0})},
                            {0x225, Le16({1, 300})},
                            {0x81, Le16({0x0400})},  // bit 11 reads as outline symbols and is written as bit 10
                            {0x97, Le16({12, 3})},
                            {0x98, Bytes{}}}));
  EXPECT_TRUE(sheet.SheetGlobals().GetWsBoolOption(TWsBoolOption::DisplayGuts));

  // The copy is compared by what it writes, which covers the optional SYNC and LPR as well.
  const auto copy = sheet.SheetGlobals().CopyForSheet(nullptr);
  EXPECT_EQ(GlobalsSaved(*copy), saved);

  // SYNC stores its row in 16 bits, so 70000 does not fit and the save has to fail instead of
  // writing a wrapped row. This stands last because the holder cannot be saved afterwards.
  sheet.SheetGlobals().Sync->SyncRow = 70000;
  EXPECT_EQ(XlsErrorOf([&] { GlobalsSaved(sheet.SheetGlobals()); }), int32_t(XlsErr::TooManyRows));
}

TEST(SheetGlobals, WsBoolWords) {
  // These words hold none of the dropped bits, so they must survive the round trip exactly; 0xF5F1
  // has every kept bit set.
  for (uint16_t word : {uint16_t(0x04C1), uint16_t(0xF5F1), uint16_t(0)})
    EXPECT_EQ(WsBoolOptionsToWord(WsBoolOptionsFromWord(word)), word);
  EXPECT_EQ(WsBoolOptionsToWord(WsBoolOptionsFromWord(0xFFFF)), 0xF5F1) << "bits 1-3, 9 and 11 are written as 0";
  EXPECT_EQ(XlsErrorOf([] { TWsBoolRecord(kWsBoolRecordId, Bytes{1}); }), int32_t(XlsErr::ErrorReadingRecords))
      << "a body too short for its option word is damaged input";
  // Value records are never written or copied as records.
  TPrintHeadersRecord printHeaders(kPrintHeadersRecordId, Le16({1}));
  // Cloning still works, since it only duplicates the value in memory.
  EXPECT_ANY_THROW(printHeaders.DoCopyTo(nullptr));
  EXPECT_ANY_THROW(printHeaders.TotalSize());
  EXPECT_TRUE(static_cast<TPrintHeadersRecord&>(*printHeaders.Clone()).Value);
  // Of the words tried here only 1 reads as true. A body of one byte reads as false without an
  // error, unlike the short WSBOOL above.
  EXPECT_FALSE(TPrintHeadersRecord(kPrintHeadersRecordId, Le16({2})).Value);
  EXPECT_FALSE(TPrintHeadersRecord(kPrintHeadersRecordId, Bytes{1}).Value);
}

TEST(SheetGlobals, DefaultRowHeightInPocketExcel) {
  TSheetGlobals globals;
  globals.EnsureRecords();
  globals.DefaultRowHeight->SetFlags(3);
  globals.DefaultRowHeight->SetHeight(0x1234);
  TMemoryStream out;
  TPxlStream pxl(out);
  globals.SaveToPxl(pxl, nullptr);
  // The height 0x1234 is written low byte first, as 0x34, 0x12.
  EXPECT_EQ(out.Bytes(), (Bytes{0x25, 1, 0, 0x34, 0x12}));
  TSheetGlobals other;
  // Ownership moves to the other holder and the source is left with null, so the source has to be
  // saved before this call.
  other.TakeDefaultRowHeight(globals);
  EXPECT_EQ(globals.DefaultRowHeight, nullptr);
  EXPECT_EQ(other.DefaultRowHeight->GetHeight(), 0x1234);
}

}  // namespace
}  // namespace Vexilo
