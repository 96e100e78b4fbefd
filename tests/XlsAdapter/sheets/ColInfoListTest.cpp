// Column settings of a sheet: runs of equal columns changed through the setters, the default and
// standard widths, structure changes, and the BIFF8 and Pocket Excel forms.
#include <gtest/gtest.h>

#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoRecord.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"
#include "XlsAdapter/sheets/SheetTestHost.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using testing::XlsErrorOf;

// A plain copy of one run, with zero-based inclusive columns. The defaulted operator compares all
// five fields, so a whole list can be checked with one EXPECT_EQ.
struct ColRun {
  int32_t First, Last, Width, XF, Options;
  bool operator==(const ColRun&) const = default;
};

// Keeps the list's own order and cuts, so comparing the result also proves that the runs are
// sorted as expected and that equal neighbours were joined.
std::vector<ColRun> Runs(const TColInfoList& list) {
  std::vector<ColRun> runs;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TColInfo& c = list.GetItem(i);
    runs.push_back({c.First, c.Last, c.Width, c.XF, c.Options});
  }
  return runs;
}

// Spans all rows, 0 to 1048575, so that the range stands for whole columns.
TXlsCellRange Cols(int32_t first, int32_t last) { return TXlsCellRange::Create(0, first, 1048575, last); }

TEST(ColInfoList, DefaultWidthFollowsCharactersOrTheStandardWidth) {
  TColInfoList list(false);
  EXPECT_EQ(list.GetDefaultColWidth(), 2340);
  // 2925 is kept as 10 characters, or 292.5 units each, and reads back unchanged. At the same rate
  // the starting 2340 is 8 characters.
  list.SetDefaultColWidth(2925);
  EXPECT_EQ(list.DefaultWidthChars(), 10);
  EXPECT_EQ(list.GetDefaultColWidth(), 2925);

  // With the standard-width flag the width is kept as it is; runs that showed the default follow it.
  TColInfoList standard(true);
  standard.SetColHidden(3, 3, true);  // a run of the default width, not set by the user
  // 3000 is no whole number of characters (3000 / 292.5 is about 10.3), yet it is returned exactly
  // and the character count stays 8.
  standard.SetDefaultColWidth(3000);
  EXPECT_EQ(standard.GetDefaultColWidth(), 3000);
  EXPECT_EQ(standard.DefaultWidthChars(), 8);
  EXPECT_EQ(Runs(standard), (std::vector<ColRun>{{3, 3, 2340, 0, ColInfoOptions::Hidden | ColInfoOptions::CustomWidth}}))
      << "the standard width did not apply before, so the run keeps its width as its own";
  // Column 5 gets its run while 3000 is the default and has no CustomWidth flag, so the next
  // change of the default takes it along to 2000.
  standard.SetColHidden(5, 5, true);
  standard.SetDefaultColWidth(2000);
  EXPECT_EQ(standard.GetColInfo(5)->Width, 2000) << "now the standard width applied: the run follows";

  TColInfoList fixed(true);
  fixed.SetFixedDefault(true);
  // The fixed default wins over the standard-width flag that this list also has.
  EXPECT_EQ(fixed.GetDefaultColWidth(), 256);
}

TEST(ColInfoList, SettersSplitAndJoinRuns) {
  TColInfoList list(false);
  list.SetColWidth(2, 5, 3000);
  list.SetColWidth(6, 8, 3000);
  // The runs 2-5 and 6-8 touch and have equal settings, so they become one. Option value 2 marks a
  // width set by the user.
  EXPECT_EQ(Runs(list), (std::vector<ColRun>{{2, 8, 3000, 0, 2}}));
  list.SetColWidth(4, 4, 2340);  // the default width: the run stays, with the width set by the user
  // Changing one column inside a run cuts it in three: 2-3 before, 4 alone, 5-8 after.
  EXPECT_EQ(Runs(list), (std::vector<ColRun>{{2, 3, 3000, 0, 2}, {4, 4, 2340, 0, 2}, {5, 8, 3000, 0, 2}}));
  list.SetColWidth(20, 21, 2340);
  EXPECT_EQ(list.Count(), 3) << "no run for the default width on columns without one";

  TColInfoList hidden(false);
  hidden.SetColHidden(10, 10, true);
  EXPECT_EQ(Runs(hidden), (std::vector<ColRun>{{10, 10, 2340, 0, 1}}));
  hidden.SetColHidden(10, 10, false);
  // Showing the column again clears the hidden bit but leaves the run in place, while the next
  // call shows that columns without a run get none.
  EXPECT_EQ(Runs(hidden), (std::vector<ColRun>{{10, 10, 2340, 0, 0}}));
  hidden.SetColHidden(11, 12, false);
  EXPECT_EQ(hidden.Count(), 1);

  TColInfoList formats(false);
  formats.SetColFormat(0, 3, -1);
  EXPECT_EQ(formats.Count(), 0);
  formats.SetColWidth(0, 1, 500);
  formats.SetColFormat(0, 3, -1);
  // Format -1 makes no run for columns 2 and 3, and the existing run keeps XF 0.
  EXPECT_EQ(Runs(formats), (std::vector<ColRun>{{0, 1, 500, 0, 2}}));
  formats.SetColFormat(1, 2, 7);
  // Column 1 is split off and keeps its width of 500. Column 2 had no run, so it gets one with the
  // default width and no user-width bit; column 3 is untouched.
  EXPECT_EQ(Runs(formats), (std::vector<ColRun>{{0, 0, 500, 0, 2}, {1, 1, 500, 7, 2}, {2, 2, 2340, 7, 0}}));

  TColInfoList outline(false);
  outline.SetColOutlineLevel(3, 4, 2);
  outline.SetColOutlineLevel(5, 6, 0);
  // The outline level sits in the high byte of the options: level 2 gives 2 << 8 = 0x0200. Level 0
  // on columns 5 and 6 makes no run.
  EXPECT_EQ(Runs(outline), (std::vector<ColRun>{{3, 4, 2340, 0, 0x0200}}));
  TGutsRecord guts(kGutsRecordId, Bytes(8, 0));
  outline.CalcGuts(guts);
  // The last word is the deepest column level plus one, 2 + 1 = 3; the row words stay 0.
  EXPECT_EQ(guts.Data, Le16({0, 53, 0, 3}));

  TColInfoList keep(false);
  keep.KeepColsTogether(0, 4, 2, false);
  keep.KeepColsTogether(3, 6, 1, false);
  EXPECT_EQ(keep.GetKeepColsTogether(4), 2) << "the higher level stays";
  EXPECT_EQ(keep.GetKeepColsTogether(5), 1);
  keep.KeepColsTogether(10, 12, 0, false);
  EXPECT_FALSE(keep.HasKeepColsTogether(11)) << "a level below 1 makes no new run";
  // With the last argument true the level is replaced even by a lower one, so column 4 drops from
  // 2 to 1; with false it could only rise.
  keep.KeepColsTogether(3, 6, 1, true);
  EXPECT_EQ(keep.GetKeepColsTogether(4), 1);
  EXPECT_TRUE(keep.HasKeepColsTogether(6));
}

TEST(ColInfoList, AutofitRequestsKeepTheirFlags) {
  TColInfoList list(false);
  EXPECT_TRUE(list.GetAutofitFlag(3)) << "no request: autofit";
  EXPECT_FALSE(list.HasAutofitInfo(3));
  list.AddAutofitInfo(3, 1, 1.5, 1, 2, 3, true);
  // Column 4 repeats the values of column 3, and column 3 is read again afterwards, so a second
  // request must leave the first intact.
  list.AddAutofitInfo(4, 1, 1.5, 1, 2, 3, true);
  EXPECT_FALSE(list.GetAutofitFlag(4));
  EXPECT_TRUE(list.HasAutofitInfo(4));
  EXPECT_EQ(list.GetAutofitInfo(3).Factor, 1.5);
  EXPECT_EQ(list.GetAutofitInfo(3).Value3, 3);
}

TEST(ColInfoList, ColInfoRecordsLoadAndWriteBack) {
  TSheetTestHost sheet;
  sheet.Load(kDefColWidthRecordId, Le16({10}));
  sheet.Load(kColInfoRecordId, Le16({1, 2, 3000, 17, 0x0102, 0}));
  // A last column of 255 is the end of a BIFF8 sheet and is loaded as 16384, one past the
  // zero-based last column 16383, so the run covers the wider sheet too.
  sheet.Load(kColInfoRecordId, Le16({7, 255, 500, 15, 1, 0}));
  sheet.Load(kColInfoRecordId, Le16({9, 8, 500, 15, 1, 0}));      // impossible: ignored
  // The column records, the impossible one included, are taken up by the column list and do not
  // land among the sheet's other records.
  EXPECT_TRUE(sheet.Others.Count() == 0);
  const TColInfoList& columns = sheet.Columns();
  EXPECT_EQ(Runs(columns), (std::vector<ColRun>{{1, 2, 3000, 17, 0x0102}, {7, 16384, 500, 15, 1}}));
  EXPECT_EQ(columns.DefaultWidthChars(), 10);
  EXPECT_TRUE(columns.GetColInfo(16383)->IsHidden());
  // The run that reaches the end is not counted: the last column of the other run is 2, which
  // makes 3 columns.
  EXPECT_EQ(columns.ColCount(), 3);
  EXPECT_EQ(columns.LastColumn(), 16384);

  const Bytes written = WrittenBy([&](IDataStream& s) { columns.SaveToStream(s, nullptr, nullptr); });
  EXPECT_EQ(int64_t(written.size()), columns.TotalSize(nullptr));
  const auto records = SplitRecords(written);
  // One default-width record comes first, followed by one record for each of the two runs.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (std::pair<int32_t, Bytes>{kDefColWidthRecordId, Le16({10})}));
  EXPECT_EQ(records[1].second, Le16({1, 2, 3000, 17, 0x0102, 0}));
  EXPECT_EQ(records[2].second, Le16({7, 256, 500, 15, 1, 0})) << "a run to the end is written to 256";

  // A range cuts the runs to its columns.
  const TXlsCellRange range = TXlsCellRange::Create(0, 2, 10, 8);
  const auto inRange = SplitRecords(WrittenBy([&](IDataStream& s) { columns.SaveToStream(s, nullptr, &range); }));
  ASSERT_EQ(inRange.size(), 3u);
  // Columns 2 to 8 are asked for, so run 1-2 shrinks to column 2 and the run to the end stops at
  // 8.
  EXPECT_EQ(inRange[1].second, Le16({2, 2, 3000, 17, 0x0102, 0}));
  EXPECT_EQ(inRange[2].second, Le16({7, 8, 500, 15, 1, 0}));
  // The default-width record takes 4 header bytes and 2 of data; each run takes 4 and 12, the six
  // words of its body.
  EXPECT_EQ(columns.TotalSize(&range), 6 + 2 * 16);

  // Columns beyond the file's last one are kept but not written.
  TSheetTestHost far;
  far.Load(kColInfoRecordId, Le16({300, 310, 500, 15, 1, 0}));
  EXPECT_EQ(Runs(far.Columns()), (std::vector<ColRun>{{300, 16384, 500, 15, 1}}));
  // The single record left is the default width.
  EXPECT_EQ(SplitRecords(WrittenBy([&](IDataStream& s) { far.Columns().SaveToStream(s, nullptr, nullptr); })).size(), 1u);
}

TEST(ColInfoList, DefColWidthIsClampedToAByte) {
  // Each pair holds the count that is set and the byte expected in the file.
  for (const auto& [chars, written] : {std::pair{300, 255}, std::pair{-1, 0}, std::pair{8, 8}}) {
    TColInfoList list(false);
    list.SetDefaultWidthChars(chars);
    EXPECT_EQ(WrittenBy([&](IDataStream& s) { list.SaveToStream(s, nullptr, nullptr); }),
              (Bytes{0x55, 0, 2, 0, uint8_t(written), 0}));
  }
}

TEST(ColInfoList, StandardWidthAndDialogSheets) {
  TSheetTestHost sheet;
  sheet.Load(kStandardWidthRecordId, Le16({2600}));
  EXPECT_EQ(sheet.Columns().GetDefaultColWidth(), 2600);
  // 2600 is 0x0A28, stored low byte first as 28 0A after the four header bytes.
  EXPECT_EQ(WrittenBy([&](IDataStream& s) { sheet.Columns().SaveStandardWidth(s); }), (Bytes{0x99, 0, 2, 0, 0x28, 0x0A}));
  EXPECT_EQ(sheet.Columns().StandardWidthSize(), 6);
  // Set before the WSBOOL record is loaded, so that the checks below can see the record switch it
  // off together with the standard-width flag and bring back 2340.
  sheet.Columns().SetFixedDefault(true);
  sheet.Load(0x81, Le16({0x04D1}));  // WSBOOL of a dialog sheet
  EXPECT_FALSE(sheet.Columns().StandardWidthFlag());
  EXPECT_FALSE(sheet.Columns().FixedDefault());
  EXPECT_EQ(sheet.Columns().StandardWidthSize(), 0);
  EXPECT_EQ(sheet.Columns().GetDefaultColWidth(), 2340);
}

TEST(ColInfoList, PocketExcelCoversEveryColumn) {
  TColInfoList list(false);
  list.SetColWidth(3, 4, 4000);
  list.SetColHidden(4, 4, true);
  TMemoryStream out;
  TPxlStream pxl(out);
  TPxlSaveData saveData(10);
  list.SaveToPxl(pxl, &saveData);
  Bytes expected = {0x55, 0, 0, 0, 8, 0, 0};
  // Columns without a run are written too: 0-2 and 5-255 fill the gaps with width 2304. Column 4
  // shares the width of column 3 but needs its own entry because it is hidden.
  for (const auto& [first, last, width, hidden] :
       {std::tuple{0, 2, 2304, 0}, std::tuple{3, 3, 4000, 0}, std::tuple{4, 4, 4000, 1}, std::tuple{5, 255, 2304, 0}}) {
    expected.push_back(0x7D);
    const Bytes words = Le16({uint16_t(first), uint16_t(last), uint16_t(width), 0});
    expected.insert(expected.end(), words.begin(), words.end());
    expected.push_back(uint8_t(hidden));
  }
  EXPECT_EQ(out.Bytes(), expected);
}

TEST(ColInfoList, InsertDeleteMoveAndCopyColumns) {
  TColInfoList list(false);
  list.SetColWidth(0, 0, 1000);
  list.SetColWidth(1, 1, 1100);
  list.SetColWidth(2, 2, 1200);
  // Source 0-2 and target 1-3 overlap, so every width must survive until it has been moved; column
  // 0 is left without a run.
  list.MoveCols(Cols(0, 2), 1, nullptr);
  EXPECT_EQ(Runs(list), (std::vector<ColRun>{{1, 1, 1000, 0, 2}, {2, 2, 1100, 0, 2}, {3, 3, 1200, 0, 2}}));

  // Column 1 is copied twice in a row, starting at column 10.
  list.CopyColsInSheet(Cols(1, 1), 10, 2);
  EXPECT_EQ(list.GetColInfo(10)->Width, 1000);
  EXPECT_EQ(list.GetColInfo(11)->Width, 1000);

  EXPECT_EQ(XlsErrorOf([&] { list.InsertOrDeleteCols(Cols(16383, 16383), 1, nullptr); }),
            int32_t(XlsErr::TooManyColumns));
  // The range is two columns wide and is inserted once, so the width at column 1 moves to 3. The
  // deletion with count -1 brings it back.
  list.InsertOrDeleteCols(Cols(0, 1), 1, nullptr);
  EXPECT_EQ(list.GetColInfo(3)->Width, 1000);
  list.InsertOrDeleteCols(Cols(0, 1), -1, nullptr);
  EXPECT_EQ(list.GetColInfo(1)->Width, 1000);

  TSheetInfo elsewhere;
  // The two indexes differ, which marks the operation as belonging to another sheet; the null used
  // above applies the change unconditionally.
  elsewhere.SheetIndex = 1;
  elsewhere.SourceIndex = 2;
  list.InsertOrDeleteCols(Cols(0, 1), -1, &elsewhere);
  EXPECT_EQ(list.GetColInfo(1)->Width, 1000) << "columns change only on the sheet of the operation";

  TColInfoList toEnd(false);
  toEnd.AddColInfo(std::make_unique<TColInfo>(5, 16384, 700, 3, 0, true));
  toEnd.DeleteCols(0, 2);
  // Two columns fewer move the start from 5 to 3, but the end stays at 16384 because the run still
  // reaches the edge of the sheet.
  EXPECT_EQ(Runs(toEnd), (std::vector<ColRun>{{3, 16384, 700, 3, 0}}));
  EXPECT_EQ(toEnd.TrailingXF(), 3);
  EXPECT_EQ(toEnd.ColCount(), 0);
}

TEST(ColInfoList, FormattedColumnsAndBlocks) {
  TColInfoList list(false);
  EXPECT_EQ(list.FirstFormattedCol(), -1);
  list.SetColFormat(2, 3, 5);
  list.SetColFormat(6, 6, 9);
  EXPECT_EQ(list.FirstFormattedCol(), 2);
  EXPECT_EQ(list.LastFormattedCol(), 6);
  const std::vector<TColumnBlock> blocks = list.GetColumnBlocks(3, 100);
  ASSERT_EQ(blocks.size(), 2u);
  // The zero-based runs 2-3 and 6-6 come back as 3-4 and 7-7.
  EXPECT_EQ(blocks[0].First, 3);  // 1-based, the run is not cut to the range
  EXPECT_EQ(blocks[0].Last, 4);
  EXPECT_EQ(blocks[1].First, 7);
  EXPECT_EQ(blocks[1].XF, 9);

  TColInfoList trailing(false);
  trailing.SetColFormat(4, 16384, 8);
  // A format that runs to the last column is left out of the formatted span. The first column then
  // lies after the last, which means an empty span, and the last is the column just before the
  // run.
  EXPECT_EQ(trailing.FirstFormattedCol(), 16385);
  EXPECT_EQ(trailing.LastFormattedCol(), 3);
}

TEST(ColInfoList, CopyFromTakesWidthsAndRuns) {
  TColInfoList source(true);
  source.SetColWidth(1, 2, 900);
  source.SetStandardWidth(2500);
  TColInfoList copy(true);
  copy.CopyFrom(source);
  EXPECT_EQ(Runs(copy), Runs(source));
  EXPECT_EQ(copy.GetDefaultColWidth(), 2500);
  // Copying a list onto itself is refused with an error instead of being treated as a no-op.
  EXPECT_EQ(XlsErrorOf([&] { copy.CopyFrom(copy); }), int32_t(XlsErr::InternalError));
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  // A cleared list reports -1 characters, not the 8 that a new list starts with.
  EXPECT_EQ(copy.DefaultWidthChars(), -1);
}

}  // namespace
}  // namespace Vexilo
