// The workbook window, BOOKEXT, the calculation options and the sheet's tab colour record.
#include <gtest/gtest.h>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/settings/BookExtRecord.h"
#include "XlsAdapter/sheets/SheetTestHost.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::DoubleBytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::Written;
using testing::WrittenBy;
using Records = std::vector<std::pair<int32_t, Bytes>>;

// Checks how workbook and sheet setting records are made new, read from raw bodies, corrected and
// written back. A test builds a record from scratch or from bytes, asks its getters and setters,
// then compares the saved stream, mostly split into pairs of id and body, with expected bytes. The
// calculation options and the short tab colour body go in through a sheet host's Load instead.
// Bodies shorter than the full record recur because missing fields must neither be read as set nor
// be added by a setter.
TEST(Window1Record, NewAndCorrectedBodies) {
  const auto fresh = TWindow1Record::CreateNew();
  // The body is nine little-endian words; the last, 0x58 0x02, is 0x0258 = 600, the tab ratio.
  EXPECT_EQ(fresh->Data, (Bytes{0, 0, 0, 0, 0xF9, 0x51, 0x47, 0x31, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02}));
  EXPECT_EQ(fresh->GetTabRatio(), 600);

  // The words are left, top, width, height, option bits, active sheet, first visible tab, selected
  // tabs and tab ratio. uint16_t(-20) is stored as 0xFFEC, so GetLeft has to read it as signed.
  TWindow1Record read(kWindow1RecordId, Le16({uint16_t(-20), 10, 0, 300, 0x2338, 2, 1, 3, 500}));
  EXPECT_EQ(read.GetLeft(), -20);
  EXPECT_EQ(read.GetWidth(), 1);
  EXPECT_EQ(SplitRecords(Written(read))[0].second, Le16({uint16_t(-20), 10, 1, 300, 0x0038, 2, 1, 3, 500}))
      << "a width of 0 is written as 1; option bits 8-15 as 0";
  // Activating a sheet also resets the first visible tab from 1 to 0 and the selected count from 3
  // to 1.
  read.SetActiveSheet(4);
  EXPECT_EQ(read.GetActiveSheet(), 4);
  EXPECT_EQ(read.GetFirstVisibleTab(), 0);
  EXPECT_EQ(read.GetSelectedTabs(), 1);

  TSaveData dump;
  dump.DumpFlags = kDumpLeavesOutWindow1;
  EXPECT_TRUE(WrittenBy([&](IDataStream& s) { read.SaveToStream(s, &dump, 0); }).empty());
  TMemoryStream out;
  TPxlStream pxl(out);
  read.SaveToPxl(pxl, nullptr);
  EXPECT_EQ(out.Bytes(), (Bytes{0x3D, 0, 0, 4, 0}));
  // A body cut short is written as it was.
  EXPECT_EQ(SplitRecords(Written(TWindow1Record(kWindow1RecordId, Bytes{1, 2, 3})))[0].second, (Bytes{1, 2, 3}));
}

TEST(BookExtRecord, FlagsBeyondAShortBody) {
  const auto fresh = TBookExtRecord::CreateNew();
  // Byte 12 holds the record size, 22, and the 2 in byte 20 is the ink annotation flag, on by
  // default.
  EXPECT_EQ(fresh->Data, (Bytes{0x63, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
  EXPECT_TRUE(fresh->ShowInkAnnotation());
  fresh->SetFilterPrivacy(true);
  fresh->SetShowPivotChartFilter(true);
  EXPECT_EQ(fresh->Data[16], 0x04);
  EXPECT_EQ(fresh->Data[21], 0x04);

  // Twenty bytes end just before bytes 20 and 21. Every bit present is set, yet flags of the
  // missing bytes read as false, and setting one neither lengthens the body nor takes effect.
  TBookExtRecord shortBody(kBookExtRecordId, Bytes(20, 0xFF));
  EXPECT_TRUE(shortBody.HidePivotFieldList());
  EXPECT_FALSE(shortBody.PromptedSolutions());
  EXPECT_FALSE(shortBody.PublishItems());
  shortBody.SetShowInkAnnotation(true);
  EXPECT_EQ(shortBody.Data.size(), 20u);
  EXPECT_FALSE(shortBody.ShowInkAnnotation());
}

TEST(CalcOptions, RecordsLoadIntoTheWorkbooksOptions) {
  TCalcOptions defaults;
  const Records defaultRecords = SplitRecords(WrittenBy([&](IDataStream& s) { defaults.SaveToStream(s); }));
  EXPECT_EQ(defaultRecords, (Records{{0x0D, Le16({1})},
                                     {0x0C, Le16({100})},
                                     {0x0F, Le16({1})},
                                     {0x11, Le16({0})},
                                     {0x10, DoubleBytes(0.001)},
                                     {0x5F, Le16({1})}}));
  // Six 4-byte headers, five 2-byte bodies and one 8-byte double: 24 + 10 + 8 = 42 bytes.
  EXPECT_EQ(WrittenBy([&](IDataStream& s) { defaults.SaveToStream(s); }).size(), size_t(TCalcOptions::TotalSize()));

  TSheetTestHost sheet;
  // The records stand in the order SaveToStream writes them, because the saved list is compared
  // with this one as a whole.
  const Records file = {{0x0D, Le16({0xFFFF})}, {0x0C, Le16({50})}, {0x0F, Le16({0})},
                        {0x11, Le16({1})},      {0x10, DoubleBytes(0.5)}, {0x5F, Le16({0})}};
  for (const auto& [id, body] : file) sheet.Load(id, body);
  const TCalcOptions& options = *sheet.CalcOptions();
  EXPECT_EQ(options.CalcMode, kCalcModeAutoNoTable) << "automatic except tables";
  EXPECT_EQ(options.IterationCount, 50);
  EXPECT_FALSE(options.A1RefMode);
  EXPECT_TRUE(options.Iterate);
  EXPECT_EQ(options.MaxChange, 0.5);
  EXPECT_FALSE(options.RecalcBeforeSave);
  EXPECT_EQ(SplitRecords(WrittenBy([&](IDataStream& s) { options.SaveToStream(s); })), file)
      << "mode 2 goes back to the file as 0xFFFF, never as 2";
  // The mapping is not one to one: word 2 reads as mode 1, and mode 2 comes from 0xFFFF.
  for (const auto& [word, mode] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}, std::pair{0xFFFF, 2}})
    EXPECT_EQ(CalcModeFromWord(uint16_t(word)), mode) << word;
}

TEST(SheetExtRecord, TabColours) {
  // A short body keeps only the palette colour and is written in the 40-byte form.
  Bytes shortBody(20, 0);
  PutUInt16At(shortBody, 0, kSheetExtRecordId);
  // The index at 16 is the last field a 20-byte body has room for.
  PutUInt16At(shortBody, 16, 10);
  TSheetTestHost sheet;
  sheet.Load(kSheetExtRecordId, shortBody);
  ASSERT_NE(sheet.SheetExt, nullptr);
  EXPECT_TRUE(sheet.SheetExt->GetTabColor() == TExcelColor::FromBiffIndex(10));
  const Bytes written = SplitRecords(Written(*sheet.SheetExt))[0].second;
  ASSERT_EQ(written.size(), 40u);
  EXPECT_EQ(GetUInt32At(written, 16), 10u);
  // The second index field carries the flag 0x80 beside the colour: 10 | 0x80 = 0x8A. The 1 at 24
  // marks a palette colour, where an RGB colour has 2.
  EXPECT_EQ(GetUInt32At(written, 20), 10u | 0x80u) << "CondFmtCalc";
  EXPECT_EQ(GetUInt32At(written, 24), 1u);

  // An RGB colour writes red, green, blue and 0xFF; read back it is the same colour.
  const auto rgb = TSheetExtRecord::CreateNew(TExcelColor::FromArgb(0xFF336699));
  const Bytes rgbBody = SplitRecords(Written(*rgb))[0].second;
  EXPECT_EQ(Bytes(rgbBody.begin() + 28, rgbBody.begin() + 32), (Bytes{0x33, 0x66, 0x99, 0xFF}));
  EXPECT_EQ(GetUInt32At(rgbBody, 24), 2u);
  EXPECT_TRUE(TSheetExtRecord(kSheetExtRecordId, rgbBody).GetTabColor() == TExcelColor::FromArgb(0xFF336699));

  // When the index at 20 differs from the one at 16 the extended colour is ignored.
  Bytes differs = rgbBody;
  // Only the index at 16 changes, so the RGB bytes are still there but no longer count: the result
  // is palette colour 12.
  PutUInt32At(differs, 16, 12);
  EXPECT_TRUE(TSheetExtRecord(kSheetExtRecordId, differs).GetTabColor() == TExcelColor::FromBiffIndex(12));

  // A palette colour below 8 (one of the fixed colours) writes 127 in both index fields.
  const auto fixed = TSheetExtRecord::CreateNew(TExcelColor::FromBiffIndex(5));
  const Bytes fixedBody = SplitRecords(Written(*fixed))[0].second;
  EXPECT_EQ(GetUInt32At(fixedBody, 16), 127u);
  // The mask takes off the 0x80 flag, leaving the 7-bit index.
  EXPECT_EQ(GetUInt32At(fixedBody, 20) & 0x7F, 127u);
}

}  // namespace
}  // namespace Vexilo
