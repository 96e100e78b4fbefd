/*
 * Checks a single font record and the list that numbers such records. The record tests parse a
 * hand-built body, sometimes change a field, and then look at fixed offsets in the body written
 * back. The list tests fill a list with fonts that differ in name or size and follow how positions
 * turn into font indexes. Index 4 is skipped, so from position 4 on the index is the position plus
 * one. AddFont searches for an equal font before it appends, and edits to a font must drop the
 * lookup index or later searches would give stale answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/cells/FakeColorContext.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {
namespace {

using testing::Bytes;

// A FONT body with the given fields and a one-character 8-bit name "A".
Bytes FontBody(uint16_t options, uint16_t weight, uint16_t escapement, uint8_t underline, uint8_t reserved = 0) {
  // Two-byte fields are little-endian. The options sit at offset 2, colour at 4, weight at 6,
  // escapement at 8, underline at 10 and the reserved byte at 13; the tests read these same
  // offsets after writing. The name follows as count 1, flag 0 for 8-bit characters and 'A'. The
  // high byte of the escapement is fixed at 0, so only values up to 255 can be passed.
  Bytes b = {0xC8, 0x00, uint8_t(options), uint8_t(options >> 8), 0xFF, 0x7F, uint8_t(weight), uint8_t(weight >> 8),
             uint8_t(escapement), 0, underline, 2, 0, reserved, 1, 0, 'A'};
  return b;
}

TVxlFont NamedFont(const std::u16string& name, int32_t size = 200) {
  TVxlFont f = TVxlFont::InitArial();
  f.Name = name;
  f.Size20 = size;
  return f;
}

TEST(FontRecord, BodyFieldsReadAndWriteBack) {
  struct Case {
    const char* what;
    Bytes body;
    TVxlFontStyles style;
    TVxlUnderline underline;
    // Written values are listed apart from the input because writing normalizes some of them:
    // weight 0 becomes 400, underline code 5 becomes 0, and a single underline adds option bit
    // 0x04.
    uint16_t writtenOptions, writtenWeight, writtenEscapement;
    uint8_t writtenUnderline;
  };
  const Case cases[] = {
      // Semi-bold (600) and heavier are bold and keep their weight; lighter ones keep theirs too.
      {"weight 800 is bold", FontBody(0, 800, 0, 0), TVxlFontStyles::Bold, TVxlUnderline::None, 0, 800, 0, 0},
      {"weight 700 is bold", FontBody(0, 700, 0, 0), TVxlFontStyles::Bold, TVxlUnderline::None, 0, 700, 0, 0},
      {"weight 600 is bold", FontBody(0, 600, 0, 0), TVxlFontStyles::Bold, TVxlUnderline::None, 0, 600, 0, 0},
      {"weight 500 is not bold", FontBody(0, 500, 0, 0), TVxlFontStyles::None, TVxlUnderline::None, 0, 500, 0, 0},
      {"weight 0 is no weight", FontBody(0, 0, 0, 0), TVxlFontStyles::None, TVxlUnderline::None, 0, 400, 0, 0},
      {"italic and strike-out", FontBody(0x0A, 400, 0, 0), TVxlFontStyles::Italic | TVxlFontStyles::StrikeOut,
       TVxlUnderline::None, 0x0A, 400, 0, 0},
      {"superscript", FontBody(0, 400, 1, 0), TVxlFontStyles::Superscript, TVxlUnderline::None, 0, 400, 1, 0},
      {"single underline sets option bit 2", FontBody(0, 400, 0, 1), TVxlFontStyles::None, TVxlUnderline::Single, 0x04,
       400, 0, 1},
      {"double accounting underline", FontBody(0, 400, 0, 0x22), TVxlFontStyles::None,
       TVxlUnderline::DoubleAccounting, 0, 400, 0, 0x22},
      {"unknown underline code is none", FontBody(0, 400, 0, 0x05), TVxlFontStyles::None, TVxlUnderline::None, 0, 400,
       0, 0},
      {"legacy bit kept", FontBody(0x01, 400, 0, 0), TVxlFontStyles::None, TVxlUnderline::None, 0x01, 400, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontRecord font(kFontRecordId, c.body);
    EXPECT_EQ(font.Style, c.style);
    EXPECT_EQ(font.Underline, c.underline);
    EXPECT_EQ(font.Name, u"A");
    const TBytes written = font.BuildBody(nullptr);
    // The body read has 17 bytes; writing 'A' as a 16-bit character makes it 18. The assertion
    // must stop the test here, since the checks below index into the bytes.
    ASSERT_EQ(written.size(), 18u);
    EXPECT_EQ(GetUInt16At(written, 2), c.writtenOptions);
    EXPECT_EQ(GetUInt16At(written, 6), c.writtenWeight);
    EXPECT_EQ(GetUInt16At(written, 8), c.writtenEscapement);
    EXPECT_EQ(written[10], c.writtenUnderline);
    EXPECT_EQ(GetUInt16At(written, 4), 0x7FFF);  // the automatic colour stays automatic
  }
}

// A weight read is written back only while it agrees with the bold style.
TEST(FontRecord, ChangedBoldStyleWritesTheStandardWeight) {
  // Dropping bold from 600 gives 400 and adding it to 500 gives 700. In the last two rows style
  // and weight agree, so 600 and 300 survive.
  const struct {
    uint16_t Read;
    bool Bold;
    uint16_t Written;
  } cases[] = {{600, false, 400}, {500, true, 700}, {600, true, 600}, {300, false, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Read);
    TFontRecord font(kFontRecordId, FontBody(0, c.Read, 0, 0));
    font.Style = c.Bold ? TVxlFontStyles::Bold : TVxlFontStyles::None;
    EXPECT_EQ(GetUInt16At(font.BuildBody(nullptr), 6), c.Written);
  }
}

TEST(FontRecord, SuperAndSubscriptWriteEscapement2AndReservedByteIsKept) {
  TFontRecord font(kFontRecordId, FontBody(0, 400, 0, 0, 0x5A));
  // One escapement field has to serve both flags, and subscript (2) wins over superscript (1).
  font.Style = TVxlFontStyles::Superscript | TVxlFontStyles::Subscript;
  const TBytes written = font.BuildBody(nullptr);
  EXPECT_EQ(GetUInt16At(written, 8), 2);
  EXPECT_EQ(written[13], 0x5A);
  // The name is written with 16-bit characters and an 8-bit count.
  EXPECT_EQ(written[14], 1);
  EXPECT_EQ(written[15], 1);
  EXPECT_EQ(GetUInt16At(written, 16), u'A');
  EXPECT_EQ(testing::Written(font).size(), size_t(font.TotalSize()));
}

TEST(FontRecord, ShortBodyAndTooLongNameFail) {
  // Ten bytes end inside the 14 bytes of fixed fields that come before the name.
  EXPECT_THROW(TFontRecord(kFontRecordId, Bytes(10, 0)), EVexiloCoreException);
  // A name that is too long is accepted on creation and fails only on writing, because the 8-bit
  // count holds at most 255.
  auto font = TFontRecord::CreateFromFont(NamedFont(std::u16string(256, u'x')));
  EXPECT_EQ(testing::XlsErrorOf([&] { (void)testing::Written(*font); }), int32_t(XlsErr::InvalidString));
  auto longest = TFontRecord::CreateFromFont(NamedFont(std::u16string(255, u'x')));
  EXPECT_EQ(testing::Written(*longest).size(), size_t(longest->TotalSize()));
}

TEST(FontRecord, CloneOwnsItsFields) {
  auto font = TFontRecord::CreateFromFontEx(NamedFont(u"Arial"), false);
  auto copy = font->Clone();
  auto* typed = static_cast<TFontRecord*>(copy.get());
  EXPECT_TRUE(typed->Equals(*font));
  // Clone carries the Shareable flag over, whereas DoCopyTo below gives a shareable copy even from
  // a font that is not.
  EXPECT_FALSE(typed->Shareable);
  typed->Name = u"Other";
  EXPECT_EQ(font->Name, u"Arial");
  EXPECT_TRUE(static_cast<TFontRecord*>(font->DoCopyTo(nullptr).get())->Shareable);
}

TEST(FontRecordList, FontIndexFourDoesNotExist) {
  TFontRecordList list;
  // Sizes run from 100 to 105, so a size tells the position a font was stored at.
  for (int32_t i = 0; i < 6; ++i) list.AddRecord(TFontRecord::CreateFromFont(NamedFont(u"F", 100 + i)));
  EXPECT_EQ(list.GetFont(5).Size20, 104);  // position 4
  EXPECT_EQ(list.GetFont(6).Size20, 105);  // position 5
  EXPECT_EQ(list.GetFont(7).Size20, 100);  // beyond the list: font 0
  // Index 4 and negative indexes fall back to font 0 too, so a reader gets a font for a bad index.
  EXPECT_EQ(list.GetFont(4).Size20, 100);
  EXPECT_EQ(list.GetFont(-1).Size20, 100);
  list.SetFont(4, NamedFont(u"G"));  // ignored
  list.SetFont(9, NamedFont(u"G"));
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItem(i)->Name, u"F");
}

TEST(FontRecordList, AddFontSkipsIndexFourAndFindsTheLowestEqualFont) {
  {
    TFontRecordList list;
    for (int32_t i = 0; i < 4; ++i) list.AddRecord(TFontRecord::CreateFromFont(NamedFont(u"F", 100 + i)));
    // Four fonts fill indexes 0 to 3. The new one takes position 4 and so gets index 5; the second
    // call finds it and the count stays at 5.
    EXPECT_EQ(list.AddFont(NamedFont(u"New")), 5);
    EXPECT_EQ(list.AddFont(NamedFont(u"New")), 5);
    EXPECT_EQ(list.Count(), 5);
  }
  {
    TFontRecordList list;
    for (int32_t i = 0; i < 3; ++i) list.AddRecord(TFontRecord::CreateFromFont(NamedFont(u"F", 100 + i)));
    // Position 3 lies before the gap, so index and position are still the same.
    EXPECT_EQ(list.AddFont(NamedFont(u"New")), 3);
  }
  {
    // Equal fonts at indexes 2 and 7 (positions 2 and 6).
    TFontRecordList list;
    for (int32_t i = 0; i < 7; ++i)
      list.AddRecord(TFontRecord::CreateFromFont(i == 2 || i == 6 ? NamedFont(u"Same") : NamedFont(u"F", 100 + i)));
    EXPECT_EQ(list.AddFont(NamedFont(u"Same")), 2);
    // A font that must not be shared is never handed out.
    list.AddRecord(TFontRecord::CreateFromFontEx(NamedFont(u"Private"), false));
    // The private record is at position 7, index 8. AddFont passes it over and appends an equal
    // font at position 8, index 9.
    EXPECT_EQ(list.AddFont(NamedFont(u"Private")), 9);
  }
}

TEST(FontRecordList, ChangingAKnownFontDropsTheIndex) {
  TFontRecordList list;
  for (int32_t i = 0; i < 3; ++i) list.AddRecord(TFontRecord::CreateFromFont(NamedFont(u"F", 100 + i)));
  // This search runs before the edit, so a lookup that outlived SetFont would still answer 1 for
  // the old font.
  EXPECT_EQ(list.AddFont(NamedFont(u"F", 101)), 1);
  list.SetFont(1, NamedFont(u"G"));
  EXPECT_FALSE(list.HasIndex());
  EXPECT_EQ(list.AddFont(NamedFont(u"G")), 1);
  EXPECT_EQ(list.AddFont(NamedFont(u"F", 101)), 3);  // the old font is no longer there
  // The record gets the list as an argument, because a colour changed directly on the record must
  // also drop the list's index.
  list.GetItem(0)->SetColor(list, TExcelColor::FromArgb(0xFFFF0000));
  EXPECT_FALSE(list.HasIndex());
  TVxlFont red = NamedFont(u"F", 100);
  red.Color = TExcelColor::FromArgb(0xFFFF0000);
  EXPECT_EQ(list.AddFont(red), 0);
  // Deleting a font from the middle renumbers the ones after it.
  list.Delete(0);
  // The list held red F, G, F 102 and F 101; without the first, F 101 moves from index 3 to 2.
  EXPECT_EQ(list.AddFont(NamedFont(u"F", 101)), 2);
}

TEST(FontRecordList, TakeFontsReplacesFontZeroAndAppendsTheRest) {
  TFontRecordList mine;
  mine.AddRecord(TFontRecord::CreateFromFont(NamedFont(u"Mine")));
  TFontRecordList other;
  for (const char16_t* name : {u"A", u"B", u"C"}) other.AddRecord(TFontRecord::CreateFromFont(NamedFont(name)));
  mine.TakeFonts(other);
  // "Mine" gives way to A and is not kept, so the count is 3 and not 4.
  ASSERT_EQ(mine.Count(), 3);
  EXPECT_EQ(mine.GetItem(0)->Name, u"A");
  EXPECT_EQ(mine.GetItem(2)->Name, u"C");
  EXPECT_EQ(mine.AddFont(NamedFont(u"B")), 1);
}

TEST(FontRecord, PocketExcelFormHoldsTheNearestPaletteEntry) {
  Testing::FakeColorContext workbook;
  struct Case {
    TExcelColor Color;
    uint8_t Written;  // 0-based palette entry; 0xFF automatic
  };
  // Index 10 counts from 1 and is written as 9, while the RGB red is matched against the
  // workbook's palette and lands on entry 2.
  for (const Case& c : {Case{TExcelColor::FromIndex(10), 9}, Case{TExcelColor::FromArgb(0xFFFF0000), 2},
                        Case{TExcelColor::Automatic(), 0xFF}}) {
    const auto font = TFontRecord::CreateFromFontEx(
        TVxlFont::Create(u"Ab", 200, c.Color, TVxlFontStyles::None, TVxlUnderline::None, 2, 1, TFontScheme::None),
        false);
    TMemoryStream out;
    TPxlStream pxl(out);
    TPxlSaveData saveData(1, &workbook);
    font->SaveToPxl(pxl, &saveData);
    // The record starts with a one-byte id and has no length field. Height 200 and weight 400
    // (0x90, 0x01) are little-endian, the 2 and 1 given to Create come out as single bytes, and
    // the name has a character count of 2 before its 16-bit characters.
    const Bytes expected = {0x31, 0xC8, 0x00, 0x00, 0x00, c.Written, 0x00, 0x90, 0x01, 0x00, 0x00, 0x00, 0x02,
                            0x01, 0x00, 0x02, 'A',  0x00, 'b',  0x00};
    EXPECT_EQ(out.Bytes(), expected) << int32_t(c.Written);
  }
}

}  // namespace
}  // namespace Vexilo
