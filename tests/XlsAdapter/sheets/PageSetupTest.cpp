// Page setup: the print records a sheet (or custom view) keeps, the SETUP body and its printer data,
// and the header and footer records.
#include <gtest/gtest.h>

#include "XlsAdapter/sheets/settings/PageSetupRecords.h"
#include "XlsAdapter/sheets/SheetTestHost.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::DoubleBytes;
using testing::Le16;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using testing::XlsErrorOf;
using Records = std::vector<std::pair<int32_t, Bytes>>;

// This body is both the expected output of a new page setup and a record loaded from a file in the
// write-back test, so a changed default has to be changed here too.
const Bytes kNewSetup = {0x00, 0x00, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x04, 0x01, 0x00, 0x01, 0x01, 0x01, 0,
                         0,    0,    0,    0,    0,    0xE0, 0x3F, 0,    0,    0,    0,    0,    0,    0xE0, 0x3F, 0x01, 0x00};

// Each call also checks that TotalSize() gives exactly the bytes written, record headers included,
// so every test using this helper covers both. The check is non-fatal, and the records are
// returned even when it fails.
Records PageSetupSaved(const TPageSetup& pageSetup, const TViewGuid& guid = {}) {
  const Bytes written = WrittenBy([&](IDataStream& s) { pageSetup.SaveToStream(s, nullptr, guid); });
  EXPECT_EQ(int64_t(written.size()), pageSetup.TotalSize());
  return SplitRecords(written);
}

TEST(PageSetup, ANewPageSetupWritesTheDefaults) {
  TPageSetup pageSetup;
  // A new page setup writes five records. Margins and the print size get a record only once they
  // are set.
  EXPECT_EQ(PageSetupSaved(pageSetup), (Records{{0x14, {}}, {0x15, {}}, {0x83, Le16({0})}, {0x84, Le16({0})}, {0xA1, kNewSetup}}));
  pageSetup.LeftMargin = 60;
  pageSetup.TopMargin = 0.75;
  // A negative margin counts as unset and gets no record. The five default records plus left
  // margin, top margin and print size make the eight expected below.
  pageSetup.BottomMargin = -3;
  pageSetup.PrintSize = 3;
  const Records saved = PageSetupSaved(pageSetup);
  ASSERT_EQ(saved.size(), 8u);
  EXPECT_EQ(saved[4], (std::pair<int32_t, Bytes>{0x26, DoubleBytes(49)})) << "a margin is at most 49 inches";
  EXPECT_EQ(saved[5], (std::pair<int32_t, Bytes>{0x28, DoubleBytes(0.75)}));
  EXPECT_EQ(saved[7], (std::pair<int32_t, Bytes>{0x33, Le16({3})}));
}

TEST(SetupRecord, PrinterDataAndRanges) {
  // While the record has no printer data, the getters answer with defaults instead of reading the
  // body, and GetLandscape() returns its argument.
  auto setup = TSetupRecord::CreateNew();
  EXPECT_TRUE(setup->NoPrinterData());
  EXPECT_EQ(setup->GetPrintScale(), 100);
  EXPECT_EQ(setup->GetPaperSize(), 0);
  EXPECT_EQ(setup->GetPrintCopies(), 1);
  EXPECT_TRUE(setup->GetLandscape(true));
  // Setting one printer value turns the whole group on. Paper size goes from 0 to 1, both
  // resolutions read 600, and GetLandscape() stops using its argument.
  setup->SetPrintScale(80);
  EXPECT_FALSE(setup->NoPrinterData());
  EXPECT_EQ(setup->GetPrintScale(), 80);
  EXPECT_EQ(setup->GetPaperSize(), 1);
  EXPECT_EQ(setup->GetPrintXResolution(), 600);
  EXPECT_EQ(setup->GetPrintYResolution(), 600);
  EXPECT_EQ(setup->GetPrintCopies(), 1);
  EXPECT_FALSE(setup->GetLandscape(true)) << "portrait once the printer data is there";
  setup->SetLandscape(true);
  EXPECT_TRUE(setup->GetLandscape(false));

  EXPECT_EQ(setup->GetPageStart(), std::nullopt);
  // The start page is a signed 16-bit word: -5 is stored as 65536 - 5 = 0xFFFB, which the raw
  // check at offset 4 reads back.
  setup->SetPageStart(-5);
  EXPECT_EQ(setup->GetPageStart(), -5);
  setup->SetPageStart(std::nullopt);
  EXPECT_FALSE(setup->UsesPageStart());
  EXPECT_EQ(GetUInt16At(setup->Data, 4), 0xFFFB) << "the number stays; only the flag goes";
  // The snapshot shows that a refused setter leaves the body untouched. 40000 is above the signed
  // 16-bit maximum of 32767, and 70000 does not fit 16 bits at all.
  const Bytes before = setup->Data;
  EXPECT_EQ(XlsErrorOf([&] { setup->SetPageStart(40000); }), int32_t(XlsErr::PropertyIndexOutOfRange));
  EXPECT_EQ(XlsErrorOf([&] { setup->SetPrintCopies(-1); }), int32_t(XlsErr::PropertyIndexOutOfRange));
  EXPECT_EQ(XlsErrorOf([&] { setup->SetPrintNumberHorizontalPages(70000); }), int32_t(XlsErr::PropertyIndexOutOfRange));
  EXPECT_EQ(setup->Data, before);
  setup->SetHeaderMargin(0.3);
  EXPECT_EQ(setup->GetHeaderMargin(), 0.3);
  EXPECT_EQ(setup->GetFooterMargin(), 0.5);
  EXPECT_EQ(XlsErrorOf([&] { TSetupRecord(kSetupRecordId, Bytes(20)); }), int32_t(XlsErr::ErrorReadingRecords));
}

TEST(PageSetup, RecordsLoadIntoTheSheetAndWriteBack) {
  // The records stand in the order the page setup writes them, since the saved list is compared
  // with this one directly. Header and footer bodies are a length word, a flag byte and the text:
  // flag 0 has one byte per character, flag 1 has two.
  const Records file = {{0x14, {3, 0, 0, 'T', 'o', 'p'}},
                        {0x15, {2, 0, 1, 0x30, 0x04, 0x31, 0x04}},
                        {0x83, Le16({1})},
                        {0x84, Le16({0})},
                        {0x26, DoubleBytes(0.7)},
                        {0x29, DoubleBytes(1.2)},
                        {0x4D, Bytes(30, 7)},
                        {0xA1, kNewSetup},
                        {0x33, Le16({2})}};
  TSheetTestHost sheet;
  for (const auto& [id, body] : file) sheet.Load(id, body);
  // Nothing may land among the sheet's other records, so each of these must have been taken by the
  // page setup.
  EXPECT_EQ(sheet.Others.Count(), 0);
  const TPageSetup& pageSetup = sheet.PageSetup();
  EXPECT_EQ(pageSetup.HeaderAndFooter.DefaultHeader, u"Top");
  EXPECT_EQ(pageSetup.HeaderAndFooter.DefaultFooter, u"\u0430\u0431");
  EXPECT_TRUE(pageSetup.HCenter);
  // The file has no right margin record, so the field keeps -1, its unset value.
  EXPECT_EQ(pageSetup.RightMargin, -1);
  EXPECT_EQ(PageSetupSaved(pageSetup), file);
  // The copy must carry everything, including the 0x4D record whose 30 bytes are arbitrary.
  EXPECT_EQ(PageSetupSaved(*pageSetup.CopyForSheet(nullptr)), file);
}

TEST(PageSetup, HeaderFooterRecordForTheSheetOrAView) {
  // Flags: different odd and even pages, scale with document; the even header "E" and footer "F".
  Bytes body(38, 0);
  // The body repeats its record id in its first word. The words at 30 and 32 give the lengths of
  // the even texts, which follow the 38 fixed bytes.
  PutUInt16At(body, 0, 0x89C);
  body[28] = 0x05;
  PutUInt16At(body, 30, 1);
  PutUInt16At(body, 32, 1);
  for (char16_t c : {u'E', u'F'}) body.insert(body.end(), {1, 0, 0, uint8_t(c)});
  TSheetTestHost sheet;
  sheet.Load(0x89C, body);
  const THeaderAndFooter& hf = sheet.PageSetup().HeaderAndFooter;
  EXPECT_TRUE(hf.DiffEvenPages);
  EXPECT_EQ(hf.EvenHeader, u"E");
  EXPECT_EQ(hf.EvenFooter, u"F");
  const Records saved = PageSetupSaved(sheet.PageSetup());
  EXPECT_EQ(saved.back(), (std::pair<int32_t, Bytes>{0x89C, body}));

  // A record for a view the sheet does not have, and one too short to read, are both passed over
  // without an error and leave the defaults.
  Bytes unknownView = body;
  unknownView[12] = 1;
  TSheetTestHost other;
  other.Load(0x89C, unknownView);
  other.Load(0x89C, Bytes(20, 0));
  EXPECT_EQ(other.PageSetup().HeaderAndFooter, THeaderAndFooter());

  // A default header set afterwards drops the even and first-page texts' flags.
  sheet.Load(0x14, {1, 0, 0, 'H'});
  EXPECT_FALSE(sheet.PageSetup().HeaderAndFooter.DiffEvenPages);
  // The limit is 255 characters and is enforced when the size is computed. A 255-character footer
  // then takes 3 + 255 = 258 bytes.
  sheet.PageSetup().HeaderAndFooter.DefaultFooter = std::u16string(256, u'x');
  EXPECT_EQ(XlsErrorOf([&] { sheet.PageSetup().TotalSize(); }), int32_t(XlsErr::HeaderFooterTooLong));
  sheet.PageSetup().HeaderAndFooter.DefaultFooter = std::u16string(255, u'x');
  EXPECT_EQ(PageSetupSaved(sheet.PageSetup())[1].second.size(), 258u);
}

TEST(PageSetup, PrinterSettingsLongerThanOneRecord) {
  Bytes settings(9000);
  // The running pattern makes a misplaced split visible: the second part must start at byte 8224,
  // whose value is 32.
  for (size_t i = 0; i < settings.size(); ++i) settings[i] = uint8_t(i);
  const auto pls = CreatePlsRecord(settings);
  const Records written = SplitRecords(testing::Written(*pls));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].first, 0x4D);
  EXPECT_EQ(written[0].second.size(), 8224u);
  EXPECT_EQ(written[1].first, 0x3C);
  EXPECT_EQ(written[1].second, Bytes(settings.begin() + 8224, settings.end()));
  // The 9000 bytes split into 8224 and 776, and each of the two records adds a 4-byte header.
  EXPECT_EQ(pls->TotalSize(), 9000 + 8);
}

}  // namespace
}  // namespace Vexilo
