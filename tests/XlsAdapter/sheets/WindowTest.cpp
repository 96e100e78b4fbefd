// The sheet window: WINDOW2 and its effective options, the zoom, the panes and the window's records
// written in order with the size it reports.
#include <gtest/gtest.h>

#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"
#include "XlsAdapter/sheets/SheetTestHost.h"
#include "XlsAdapter/xlsx/sheets/SheetViewAttributes.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::Written;
using testing::WrittenBy;
using testing::XlsErrorOf;

TEST(Window2Record, NewRecordsOfWorksheetsAndChartSheets) {
  // The first four bytes are the record id and the body size. A worksheet's body has 18 bytes and
  // a chart sheet's 10, both starting with the options 0x00B6 and with colour index 64 in the
  // fourth word.
  EXPECT_EQ(Written(*TWindow2Record::CreateNew(false)),
            (Bytes{0x3E, 0x02, 18, 0, 0xB6, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto chart = TWindow2Record::CreateNew(true);
  EXPECT_EQ(Written(*chart), (Bytes{0x3E, 0x02, 10, 0, 0xB6, 0, 0, 0, 0, 0, 64, 0, 0, 0}));
  EXPECT_EQ(chart->TotalSize(), 14);
}

TEST(Window2Record, ReadBodiesWriteBackByteForByte) {
  // The words are the options, top row, left column, grid colour, an unused word, then the two
  // zooms; the 90 in the seventh is the normal view's. The body size read is also the size
  // written.
  const Bytes body18 = Le16({0x0696, 3, 2, 10, 0, 60, 90, 0, 0});
  const Bytes body10 = Le16({0x02B6, 0, 0, 64, 0});
  for (const Bytes& body : {body18, body10}) {
    TWindow2Record record(kWindow2RecordId, body);
    Bytes expected = {0x3E, 0x02, uint8_t(body.size()), 0};
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(Written(record), expected);
  }
  TWindow2Record read(kWindow2RecordId, body18);
  EXPECT_EQ(read.TopRow, 3);
  EXPECT_EQ(read.LeftCol, 2);
  EXPECT_EQ(read.ScaleNormal, 90);
  // The sizes tried lie around the two accepted ones, 10 and 18, so a body cut short or too long
  // is refused rather than partly read.
  for (size_t size : {0u, 8u, 12u, 20u})
    EXPECT_EQ(XlsErrorOf([&] { TWindow2Record(kWindow2RecordId, Bytes(size, 0)); }),
              int32_t(XlsErr::ErrorReadingRecords))
        << size;
}

TEST(Window2Record, OptionsAreTheEffectiveWord) {
  TWindow2Record record(kWindow2RecordId, Le16({0x0000, 0, 0, 64, 0, 0, 0, 0, 0}));
  // The kept bits are 0x0008, 0x0100, 0x0200 and 0x0400, all clear here, and the top four bits are
  // dropped: 0xFFFF becomes 0x08F7.
  record.SetOptions(0xFFFF);
  EXPECT_EQ(record.Options, 0x08F7) << "frozen, frozen without split, selected and active stay as they were";
  record.SetFrozen(true);
  record.SetSelected(true);
  // Freezing adds 0x0008, while selecting adds both 0x0200 and 0x0400, the selected and active
  // bits.
  EXPECT_EQ(record.Options, 0x0EFF);
  record.SetOptions(0);
  // The same protected bits survive a word of 0, which leaves 0x0608. To freeze or select a sheet,
  // use the setters and not SetOptions.
  EXPECT_EQ(record.Options, 0x0608);
  EXPECT_TRUE(record.GetHideZeroValues());
  record.SetHideZeroValues(false);
  // Bit 0x0010 means that zeros are shown, the opposite sense of the method's name, so turning
  // hiding off sets it.
  EXPECT_EQ(record.Options, 0x0618);

  // A chart sheet's stored word counts only for the selected bit; zeros always show.
  TSheetTestHost chart(true);
  chart.Load(kWindow2RecordId, Le16({0x02FF, 0, 0, 64, 0}));
  const TWindow2Record& window2 = *chart.Window().Window2;
  EXPECT_TRUE(window2.IsChartSheet);
  EXPECT_FALSE(window2.GetShowGridLines());
  EXPECT_FALSE(window2.GetHideZeroValues());
  EXPECT_TRUE(window2.GetSelected());
  // Although the sheet is selected, the effective word holds only the show-zeros bit; the selected
  // state has to be asked through GetSelected.
  EXPECT_EQ(window2.GetOptions(), 0x0010);

  // A copy for another sheet is neither selected nor active.
  TWindow2Record selected(kWindow2RecordId, Le16({0x06B6, 0, 0, 64, 0}));
  const auto copy = selected.DoCopyTo(nullptr);
  EXPECT_EQ(static_cast<const TWindow2Record&>(*copy).Options, 0x00B6);
}

TEST(Window2Record, GridLineColour) {
  // 0x00B6 contains 0x0020, the default-colour bit, so the stored index 12 is ignored until a
  // colour is set. Setting one clears that bit, giving 0x0096.
  TWindow2Record record(kWindow2RecordId, Le16({0x00B6, 0, 0, 12, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(record.GetGridLinesColor() == TExcelColor::FromBiffIndex(64)) << "the default-colour bit wins";
  record.SetGridLinesColor(TExcelColor::FromBiffIndex(12));
  EXPECT_EQ(record.Options, 0x0096);
  EXPECT_TRUE(record.GetGridLinesColor() == TExcelColor::FromBiffIndex(12));
  // Byte 10 is the low byte of the colour word: 4 header bytes plus 6 for the options, row and
  // column.
  EXPECT_EQ(Written(record)[10], 12);
}

TEST(SCLRecord, ZoomAsAFraction) {
  struct Case {
    uint16_t numerator, denominator;
    int32_t zoom;
  };
  // The zoom is numerator * 100 / denominator with the fraction cut off: 1/8 gives 12 and 1/200
  // gives 0. A denominator of 0 gives 100 instead of a division by zero, and so does an empty
  // body.
  for (const Case& c : {Case{3, 4, 75}, Case{1, 0, 100}, Case{130, 100, 130}, Case{1, 8, 12}, Case{1, 200, 0}}) {
    EXPECT_EQ(TSCLRecord(kSCLRecordId, Le16({c.numerator, c.denominator})).GetZoom(), c.zoom)
        << c.numerator << "/" << c.denominator;
  }
  EXPECT_EQ(TSCLRecord(kSCLRecordId, Bytes{}).GetZoom(), 100);
  // A new record always has the denominator 100, and the percentage is held within 10..400 before
  // it is stored.
  for (const auto& [percent, stored] : {std::pair{5, 10}, std::pair{150, 150}, std::pair{900, 400}}) {
    const auto record = TSCLRecord::CreateWithZoom(percent);
    EXPECT_EQ(record->Data, Le16({uint16_t(stored), 100}));
  }
}

TEST(PlvRecord, FieldsAfterTheFutureRecordHeader) {
  Bytes body(16, 0);
  body[12] = 85;
  // The zoom follows the 12 header bytes and the flags come at offset 14. In 0x05, bit 0 turns
  // page layout on and bit 2 hides the white space, while bit 1, the ruler, is clear.
  body[14] = 0x05;
  TPlvRecord plv(kPlvRecordId, body);
  EXPECT_EQ(plv.GetZoom(), 85);
  EXPECT_TRUE(plv.GetPageLayoutView());
  EXPECT_FALSE(plv.GetRulerVisible());
  EXPECT_FALSE(plv.GetWhiteSpaceVisible());
  const auto fresh = TPlvRecord::CreateNew();
  EXPECT_FALSE(fresh->GetPageLayoutView());
  EXPECT_TRUE(fresh->GetRulerVisible());
  EXPECT_TRUE(fresh->GetWhiteSpaceVisible());
  // A body too short for its fields reads as zoom 0, and a setter first extends it to the full 16
  // bytes, so neither runs past the end of the data.
  TPlvRecord cut(kPlvRecordId, Bytes(4, 0));
  EXPECT_EQ(cut.GetZoom(), 0);
  cut.SetWhiteSpaceVisible(false);
  EXPECT_EQ(cut.Data.size(), 16u);
  EXPECT_FALSE(cut.GetWhiteSpaceVisible());
}

TEST(PaneRecord, ActivePanesFollowTheSplits) {
  struct Case {
    int32_t x, y, defaultPane;
    std::vector<int32_t> panes;
  };
  // Pane 3 is the top left and exists without any split. A split in y adds pane 2 below it, one in
  // x adds pane 1 to its right, and both together add pane 0. The default is the pane furthest to
  // the bottom right.
  for (const Case& c : {Case{0, 0, 3, {3}}, Case{0, 4, 2, {2, 3}}, Case{5, 0, 1, {1, 3}}, Case{5, 4, 0, {0, 1, 2, 3}}}) {
    TPaneRecord pane;
    pane.X = c.x;
    pane.Y = c.y;
    EXPECT_EQ(pane.DefaultActivePane(), c.defaultPane);
    std::vector<int32_t> existing;
    for (int32_t p = 0; p < 4; ++p)
      if (pane.PaneExists(p)) existing.push_back(p);
    EXPECT_EQ(existing, c.panes);
    // Whatever pane number was stored, the fix has to end on a pane that the splits really create.
    for (int32_t active = 0; active < 4; ++active) {
      pane.ActivePane = active;
      pane.FixActivePane();
      EXPECT_TRUE(pane.PaneExists(pane.ActivePane)) << c.x << "," << c.y << " from " << active;
    }
  }
  TPaneRecord horizontal;
  horizontal.Y = 3;
  // Pane 0 needs both splits. With only the horizontal one, the fix picks pane 2, which is still
  // below the split.
  horizontal.ActivePane = 0;
  horizontal.FixActivePane();
  EXPECT_EQ(horizontal.ActivePane, 2);
}

TEST(PaneRecord, FrozenSplitsFollowWholeRowsAndColumns) {
  const TXlsCellRange rows = TXlsCellRange::Create(1, 0, 4, 16383);  // rows 1..4, whole rows
  struct Case {
    int32_t count;
    bool frozen;
    int32_t y;
  };
  // Y = 3 freezes rows 0..2. A count of -1 deletes rows 1..4, of which rows 1 and 2 are frozen, so
  // Y falls to 1. A count of 0 or an unfrozen split changes nothing. TopRow has to move with Y.
  for (const Case& c : {Case{0, true, 3}, Case{1, false, 3}, Case{-1, true, 1}}) {
    TPaneRecord pane;
    pane.Y = pane.TopRow = 3;
    pane.ArrangeInsert(rows, c.count, c.frozen, 0);
    EXPECT_EQ(pane.Y, c.y);
    EXPECT_EQ(pane.TopRow, c.y);
  }
  TPaneRecord pane;
  pane.Y = pane.TopRow = 3;
  // One insertion of a two-row range above the split adds two rows: 3 + 2 = 5.
  pane.ArrangeInsert(TXlsCellRange::Create(1, 0, 2, 16383), 1, true, 0);
  EXPECT_EQ(pane.Y, 5);
  pane.X = pane.LeftCol = 2;
  // The last argument counts insertions of columns. One whole column inserted three times inside
  // the frozen part moves X from 2 to 5.
  pane.ArrangeInsert(TXlsCellRange::Create(0, 1, 1048575, 1), 0, true, 3);
  EXPECT_EQ(pane.X, 5);
  pane.ArrangeInsert(TXlsCellRange::Create(0, 4, 10, 4), 0, true, 3);
  EXPECT_EQ(pane.X, 5) << "not whole columns";
}

TEST(PaneRecord, WritesAndChecksTheFirstVisibleCell) {
  // The words are X, Y, top row, left column and active pane.
  TPaneRecord pane(kPaneRecordId, Le16({2, 3, 3, 2, 0}));
  EXPECT_EQ(Written(pane), (Bytes{0x41, 0, 10, 0, 2, 0, 3, 0, 3, 0, 2, 0, 0, 0}));
  // Here the active pane is a single byte, so the reader must not ask for a full word at offset 8.
  EXPECT_EQ(TPaneRecord(kPaneRecordId, Bytes{1, 0, 2, 0, 3, 0, 4, 0, 2}).ActivePane, 2) << "a 9-byte body";
  // The fields can hold positions of the larger grid; the limits of 65535 rows and 255 columns are
  // checked only on writing. TopRow goes back to 0 before the second check so that only the column
  // can fail.
  pane.TopRow = 70000;
  EXPECT_EQ(XlsErrorOf([&] { Written(pane); }), int32_t(XlsErr::TooManyRows));
  pane.TopRow = 0;
  pane.LeftCol = 300;
  EXPECT_EQ(XlsErrorOf([&] { Written(pane); }), int32_t(XlsErr::TooManyColumns));
}

TEST(Window, WritesItsRecordsInOrderWithTheirSize) {
  TSheetTestHost sheet;
  // 0x06BE has the frozen bit 0x0008 set, which decides below how many selections are written.
  sheet.Load(kWindow2RecordId, Le16({0x06BE, 0, 0, 64, 0, 0, 0, 0, 0}));
  sheet.Load(kPlvRecordId, Bytes(16, 0));
  sheet.Load(kSCLRecordId, Le16({3, 4}));
  sheet.Load(kPaneRecordId, Le16({0, 3, 3, 0, 2}));
  // Panes 2 and 3 both get a selection, so that one of them has to be left out on save.
  sheet.Load(kSelectionRecordId, Bytes{2, 5, 0, 0, 0, 0, 0, 1, 0, 5, 0, 5, 0, 0, 0});
  sheet.Load(kSelectionRecordId, Bytes{3, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1});
  EXPECT_EQ(sheet.Others.Count(), 0);
  const TWindow& window = sheet.Window();
  const Bytes written = WrittenBy([&](IDataStream& s) { window.SaveToStream(s, nullptr, false); });
  EXPECT_EQ(int64_t(written.size()), window.TotalSize(nullptr, false));
  std::vector<int32_t> ids;
  for (const auto& [id, body] : SplitRecords(written)) ids.push_back(id);
  // Frozen with a horizontal split: only the active pane 2's selection.
  EXPECT_EQ(ids, (std::vector<int32_t>{kWindow2RecordId, kPlvRecordId, kSCLRecordId, kPaneRecordId, kSelectionRecordId}));
  const Bytes dialog = WrittenBy([&](IDataStream& s) { window.SaveToStream(s, nullptr, true); });
  EXPECT_EQ(int64_t(dialog.size()), window.TotalSize(nullptr, true));
  // A dialog sheet gets neither PLV, which takes 4 + 16 = 20 bytes, nor SCL, which takes 4 + 4 =
  // 8. TotalSize needs the same flag as SaveToStream to agree with it.
  EXPECT_EQ(dialog.size(), written.size() - 20 - 8);

  const auto copy = window.CopyForSheet(nullptr);
  EXPECT_FALSE(copy->Window2->GetSelected());
  EXPECT_EQ(copy->Selection.GetSelection(2), window.Selection.GetSelection(2));
  EXPECT_EQ(copy->Scl->GetZoom(), 75);

  TMemoryStream out;
  TPxlStream pxl(out);
  window.SaveToPxl(pxl, nullptr);
  // Only the window and the pane are written here, with one-byte ids and no sizes. Of the options
  // 0x06BE, just the frozen bit 0x0008 is kept.
  EXPECT_EQ(out.Bytes(), (Bytes{0x3E, 0, 0, 0, 0x08, 0, 0x41, 0, 0, 3, 0, 3, 0, 0, 0, 2}));
}

TEST(Window, TakesTheRecordsOfAnotherWindow) {
  TWindow window, other;
  other.EnsureWindow2(false);
  other.Pane = std::make_unique<TPaneRecord>();
  window.EnsureWindow2(true);
  // The records change owner: the 10-byte chart WINDOW2 is replaced by the 18-byte one, and the
  // source is left with null pointers. Its WINDOW2 must be created again before anything reads it.
  window.TakeWindowRecords(other);
  EXPECT_EQ(window.Window2->DataSize, 18);
  EXPECT_NE(window.Pane, nullptr);
  EXPECT_EQ(other.Window2, nullptr);
  EXPECT_EQ(other.Pane, nullptr);
}

// Joins the attributes in the order they are returned, each followed by a space, so one comparison
// checks names, values and order. The expected texts therefore end with a space.
std::u16string WrittenViewAttributes(const TWindow& window, bool chartSheet) {
  std::u16string written;
  for (const TXmlAtt& a : SheetViewAttributes(window, chartSheet)) written += a.Name + u"=" + a.Value + u" ";
  return written;
}

TEST(SheetViewAttributes, ReadIntoTheWindowRecords) {
  // Booleans come both as 0 or 1 and as words, here "false" for the ruler. The cell C5 is stored
  // from zero, as row 4 and column 2.
  const std::vector<TXmlAtt> attributes = {{u"showGridLines", u"0", {}},     {u"tabSelected", u"1", {}},
                                           {u"view", u"pageLayout", {}},     {u"topLeftCell", u"C5", {}},
                                           {u"zoomScale", u"85", {}},        {u"zoomScaleNormal", u"85", {}},
                                           {u"zoomScaleSheetLayoutView", u"60", {}},
                                           {u"zoomScalePageLayoutView", u"70", {}}, {u"showRuler", u"false", {}}};
  TWindow window;
  ReadSheetViewAttributes(window, attributes);
  EXPECT_EQ(window.Window2->DataSize, 18);
  EXPECT_FALSE(window.Window2->GetShowGridLines());
  EXPECT_TRUE(window.Window2->GetSelected());
  EXPECT_EQ(window.Window2->TopRow, 4);
  EXPECT_EQ(window.Window2->LeftCol, 2);
  EXPECT_EQ(window.Scl->GetZoom(), 85);
  EXPECT_TRUE(window.Plv->GetPageLayoutView());
  EXPECT_FALSE(window.Plv->GetRulerVisible());
  // Each zoom lands in the record of its own view, as binary files keep them: the page break
  // preview's (the schema's "sheet layout view") in WINDOW2, the page layout view's in PLV.
  EXPECT_EQ(window.Window2->ScalePageBreakPreview, 60);
  EXPECT_EQ(window.Plv->GetZoom(), 70);
  // No attributes: the defaults, a PLV record and no SCL.
  TWindow plain;
  ReadSheetViewAttributes(plain, {});
  EXPECT_EQ(plain.Window2->Options, 0x00B6);
  // Code that uses the window after reading has to test Scl for null, since it exists only when a
  // zoom calls for it.
  EXPECT_EQ(plain.Scl, nullptr);
  EXPECT_NE(plain.Plv, nullptr);
}

// Attributes at their defaults are left out; the others come in the schema's order whatever the
// order they were read in.
TEST(SheetViewAttributes, WrittenInTheSchemaOrder) {
  // The top left cell is the exception: a worksheet writes it even as A1, and a chart sheet never
  // does. zoomToFit works the other way round, so the worksheet case reads it but does not expect
  // it back. A zoomScale of 100 is the default and is dropped.
  struct Case {
    const char* What;
    std::vector<TXmlAtt> Read;
    bool ChartSheet;
    std::u16string Written;
  } cases[] = {
      {"defaults", {}, false, u"topLeftCell=A1 "},
      {"every attribute, read backwards",
       {{u"zoomToFit", u"1", {}}, {u"zoomScalePageLayoutView", u"70", {}}, {u"zoomScaleSheetLayoutView", u"60", {}},
        {u"zoomScaleNormal", u"90", {}}, {u"zoomScale", u"85", {}}, {u"colorId", u"10", {}}, {u"topLeftCell", u"C5", {}},
        {u"view", u"pageLayout", {}}, {u"showWhiteSpace", u"0", {}}, {u"defaultGridColor", u"0", {}},
        {u"showOutlineSymbols", u"0", {}}, {u"showRuler", u"0", {}}, {u"tabSelected", u"1", {}},
        {u"rightToLeft", u"1", {}}, {u"showZeros", u"0", {}}, {u"showRowColHeaders", u"0", {}},
        {u"showGridLines", u"0", {}}, {u"showFormulas", u"1", {}}},
       false,
       u"showFormulas=1 showGridLines=0 showRowColHeaders=0 showZeros=0 rightToLeft=1 tabSelected=1 showRuler=0 "
       u"showOutlineSymbols=0 defaultGridColor=0 showWhiteSpace=0 view=pageLayout topLeftCell=C5 colorId=10 "
       u"zoomScale=85 zoomScaleNormal=90 zoomScaleSheetLayoutView=60 zoomScalePageLayoutView=70 "},
      {"page break preview wins over page layout",
       {{u"view", u"pageBreakPreview", {}}, {u"zoomScale", u"100", {}}}, false, u"view=pageBreakPreview topLeftCell=A1 "},
      {"chart sheet: no cell to scroll to, zoom to fit",
       {{u"topLeftCell", u"C5", {}}, {u"zoomToFit", u"1", {}}, {u"zoomScale", u"120", {}}}, true,
       u"zoomScale=120 zoomToFit=1 "},
  };
  for (const Case& c : cases) {
    // A new window for each case keeps records made by one set of attributes from showing up in
    // the next.
    TWindow window;
    ReadSheetViewAttributes(window, c.Read);
    EXPECT_EQ(WrittenViewAttributes(window, c.ChartSheet), c.Written) << c.What;
  }
}

}  // namespace
}  // namespace Vexilo
