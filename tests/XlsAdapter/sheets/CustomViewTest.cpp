// Custom views: the records of a USERSVIEWBEGIN .. USERSVIEWEND block go to the view, which writes
// them back in its own block; views are found by their GUID.
#include <gtest/gtest.h>

#include "XlsAdapter/sheets/settings/Biff8PageBreakRecord.h"
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"
#include "XlsAdapter/sheets/settings/PageSetupRecords.h"
#include "XlsAdapter/sheets/SheetTestHost.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using Records = std::vector<std::pair<int32_t, Bytes>>;

Bytes BeginBody(uint8_t guidByte) {
  Bytes body(64, 0);
  body[0] = guidByte;
  body[20] = 0x55;  // the rest of the body is kept as read
  return body;
}

const Bytes kSelection = {3, 2, 0, 1, 0, 0, 0, 1, 0, 2, 0, 2, 0, 1, 1};
const Bytes kBreaks = Le16({1, 12, 0, 255});

// A view block as a spreadsheet program writes it.
Bytes ViewBlock(uint8_t guidByte) {
  Bytes stream;
  AppendRecord(stream, kUserSViewBeginRecordId, BeginBody(guidByte));
  AppendRecord(stream, kSelectionRecordId, kSelection);
  AppendRecord(stream, kHPageBreaksRecordId, kBreaks);
  AppendRecord(stream, 0x14, {1, 0, 0, 'V'});
  AppendRecord(stream, 0x9D, Le16({3}));
  AppendRecord(stream, 0x9E, Le16({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  AppendRecord(stream, kUserSViewEndRecordId, Le16({1}));
  return stream;
}

TEST(CustomViews, BlocksLoadIntoTheirViewAndWriteBack) {
  TSheetTestHost sheet;
  Bytes stream = ViewBlock(1);
  const Bytes second = ViewBlock(2);
  stream.insert(stream.end(), second.begin(), second.end());
  AppendRecord(stream, kHPageBreaksRecordId, Le16({1, 30, 0, 255}));  // after the views: the sheet's
  sheet.LoadStream(stream);
  EXPECT_EQ(sheet.State.CustomView, nullptr);
  ASSERT_EQ(sheet.CustomViews().Count(), 2);

  TCustomView& view = sheet.CustomViews().GetItem(0);
  EXPECT_EQ(view.Selection.GetSelection(3), (std::vector<TXlsCellRange>{TXlsCellRange::Create(2, 1, 2, 1)}));
  EXPECT_EQ(sheet.Window().Selection.Pane(3), nullptr);
  EXPECT_TRUE(view.HBreaks.HasBreak(12));
  EXPECT_FALSE(sheet.SheetGlobals().HPageBreaks.HasBreak(12));
  EXPECT_TRUE(sheet.SheetGlobals().HPageBreaks.HasBreak(30));
  EXPECT_EQ(view.PageSetup.HeaderAndFooter.DefaultHeader, u"V");
  EXPECT_EQ(sheet.PageSetup().HeaderAndFooter.DefaultHeader, u"");
  EXPECT_EQ(view.AutoFilter.ColumnCount, 3);
  EXPECT_EQ(view.AutoFilter.Records.Count(), 1);
  EXPECT_EQ(sheet.SortAndFilter().AutoFilter.ColumnCount, -1);

  const Bytes written = WrittenBy([&](IDataStream& s) { sheet.CustomViews().SaveToStream(s, nullptr, nullptr); });
  EXPECT_EQ(int64_t(written.size()), sheet.CustomViews().TotalSize(nullptr));
  const Records records = SplitRecords(written);
  std::vector<int32_t> ids;
  for (const auto& [id, body] : records) ids.push_back(id);
  // The view's selection stays in memory; the SETUP and the other page-setup records follow the breaks.
  const std::vector<int32_t> block = {kUserSViewBeginRecordId, kHPageBreaksRecordId, 0x14, 0x15, 0x83, 0x84, 0xA1, 0x9D, 0x9E,
                                      kUserSViewEndRecordId};
  std::vector<int32_t> expected = block;
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(records[0].second, BeginBody(1));
  EXPECT_EQ(records[1].second, kBreaks);
  EXPECT_EQ(records[9].second, Le16({1}));
}

TEST(CustomViews, FoundByGuidAlsoInCopies) {
  TCustomViewList views;
  TViewGuid guid{};
  guid[0] = 7;
  TCustomView& first = views.AddView(std::make_unique<TUserSViewBeginRecord>(kUserSViewBeginRecordId, BeginBody(7)));
  EXPECT_EQ(views.TryGetView(guid), &first);
  TCustomView& second = views.AddView(std::make_unique<TUserSViewBeginRecord>(kUserSViewBeginRecordId, BeginBody(7)));
  EXPECT_EQ(views.TryGetView(guid), &second) << "the later view with the GUID is found";
  EXPECT_EQ(views.Count(), 2);
  EXPECT_EQ(views.TryGetView(TViewGuid{}), nullptr);

  second.HBreaks.AddBreak(4, false);
  const auto copy = views.CopyForSheet(nullptr);
  ASSERT_EQ(copy->Count(), 2);
  TCustomView* found = copy->TryGetView(guid);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, &second);
  EXPECT_TRUE(found->HBreaks.HasBreak(4));
  EXPECT_EQ(WrittenBy([&](IDataStream& s) { copy->SaveToStream(s, nullptr, nullptr); }),
            WrittenBy([&](IDataStream& s) { views.SaveToStream(s, nullptr, nullptr); }));
}

TEST(CustomViews, RecordsNamingAViewByGuid) {
  TSheetTestHost sheet;
  sheet.LoadStream(ViewBlock(5));
  TViewGuid guid{};
  guid[0] = 5;
  // AUTOFILTER12 of a view (list id 0xFFFFFFFF) joins that view's filter wherever it stands; one for a
  // view the sheet lacks is dropped; any other is a table feature.
  Bytes forView(60, 0);
  PutUInt32At(forView, 40, 0xFFFFFFFFu);
  forView[44] = 5;
  sheet.Load(kAutoFilter12RecordId, forView);
  Bytes unknown = forView;
  unknown[44] = 6;
  sheet.Load(kAutoFilter12RecordId, unknown);
  sheet.Load(kAutoFilter12RecordId, Bytes(60, 0));
  EXPECT_EQ(sheet.CustomViews().TryGetView(guid)->AutoFilter.Records.Count(), 2);
  EXPECT_EQ(sheet.TableFeatureRecords().Count(), 1);
  EXPECT_EQ(sheet.SortAndFilter().AutoFilter.Records.Count(), 0);

  // HEADERFOOTER for the view.
  Bytes headerFooter(38, 0);
  PutUInt16At(headerFooter, 0, kHeaderFooterRecordId);
  headerFooter[12] = 5;
  headerFooter[28] = 0x0C;  // scale with document, align with margins
  sheet.Load(kHeaderFooterRecordId, headerFooter);
  EXPECT_TRUE(sheet.CustomViews().TryGetView(guid)->PageSetup.HeaderAndFooter.AlignMargins);
  EXPECT_FALSE(sheet.PageSetup().HeaderAndFooter.AlignMargins);
  const Records written = SplitRecords(
      WrittenBy([&](IDataStream& s) { sheet.CustomViews().GetItem(0).PageSetup.SaveToStream(s, nullptr, guid); }));
  EXPECT_EQ(written.back().second, headerFooter) << "written with the view's GUID";
}

}  // namespace
}  // namespace Vexilo
