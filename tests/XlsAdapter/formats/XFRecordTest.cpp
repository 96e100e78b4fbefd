/*
 * Covers XF records from raw bytes to saved file: parsing BIFF8 and BIFF5 bodies, writing BIFF8
 * and Pocket Excel forms, value lookup in the XF lists, and the layout and checksum of the saved
 * XF block. An XF stores indexes into font, format, border and fill tables, so a body can be read
 * or written only together with those tables. Lists find XFs by value through a cache that has to
 * follow each insertion, deletion and change. On saving, list positions become file positions,
 * which cell XFs then use to name their parent style.
 */
#include <gtest/gtest.h>

#include "Core/cells/FakeColorContext.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/formats/TestBook.h"
#include "Core/streams/MemoryStream.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/formats/XFWriter.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

// The default body for an outline style slot that has no style XF of its own. Bytes 4 and 5 make
// 0xFFF5: the low four bits hold the locked and style flags, and the upper twelve are 0xFFF,
// meaning no parent.
const Bytes kOutlineBody = {0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF4,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};

// Border 0 and the default fills exist from the start, so XFs that leave those indexes at 0 refer
// to real entries.
struct Tables : testing::TestBook {
  TFormatTables& Ref = T;
  Tables() {
    TVxlBorders b;
    b.InitDefault();
    Borders.Add(b);
    Fills.EnsureDefaultFills();
  }
};

// The font index serves as a marker: XFs built with different fonts compare as different, and the
// number can be read back from a saved body.
std::unique_ptr<TXFRecord> Cell(int32_t font, int32_t parent = 0) {
  TXFValues v;
  v.FontIndex = font;
  v.Parent = parent;
  return std::make_unique<TXFRecord>(v);
}

std::unique_ptr<TXFRecord> Style(int32_t font) {
  TXFValues v;
  v.FontIndex = font;
  v.IsStyle = true;
  return std::make_unique<TXFRecord>(v);
}

TEST(XFRecord, BodyReadsAndWritesBack) {
  Tables t;
  // A style XF as Excel writes it, and cell XFs with borders, fill, alignment and protection.
  const Bytes bodies[] = {
      kOutlineBody,
      {0x06, 0x00, 0xA4, 0x00, 0x01, 0x00, 0x2A, 0x2D, 0x93, 0x08, 0x21, 0x13, 0x08, 0x42, 0x10, 0x04, 0x01, 0x04,
       0x0A, 0x60},
      {0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x20, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
       0xC0, 0x20},
  };
  for (const Bytes& body : bodies) {
    TXFRecord xf(kXFRecordId, body, nullptr, t.Fills, t.Borders);
    const std::vector<int32_t> parents = {0};
    // The parents list turns a style's list position into its file position. A style XF has no
    // parent to translate, so it passes null.
    EXPECT_EQ(xf.GetBiff8Body(nullptr, t.Borders, t.Fills, xf.IsStyle() ? nullptr : &parents, false), body);
  }
  TXFRecord xf(kXFRecordId, bodies[1], nullptr, t.Fills, t.Borders);
  EXPECT_EQ(xf.Values().FontIndex, 6);
  EXPECT_EQ(xf.Values().FormatIndex, 164);
  EXPECT_TRUE(xf.Values().Locked);
  EXPECT_EQ(xf.Values().HAlign, 2);
  EXPECT_TRUE(xf.Values().WrapText);
  EXPECT_EQ(xf.Values().Rotation, 45);
  // Byte 8 is 0x93 and packs three fields: the low four bits give indent 3, bit 4 is shrink to
  // fit, and the top two bits give reading order 2.
  EXPECT_EQ(xf.Values().Indent, 3);
  EXPECT_TRUE(xf.Values().ShrinkToFit);
  EXPECT_EQ(xf.Values().ReadingOrder, 2);
  // In a cell XF a set bit in byte 9 means the cell has its own value. The byte is 0x08, so the
  // font is not linked to the style while the number format still is.
  EXPECT_FALSE(xf.Values().LinkedStyle.Font);
  EXPECT_TRUE(xf.Values().LinkedStyle.NumberFormat);
  const TVxlBorders b = t.Borders.GetBorders(xf.Values().BorderIndex);
  // The line styles are four bits each, low half first. Bytes 0x21 and 0x13 give left 1, right 2,
  // top 3 and bottom 1.
  EXPECT_EQ(b.Left.Style, TVxlBorderStyle(1));
  EXPECT_EQ(b.Bottom.Style, TVxlBorderStyle(1));
  EXPECT_EQ(t.Fills.GetPattern(xf.Values().FillIndex).Pattern, TVxlPatternStyle::Solid);
  // A body must hold 20 bytes; one byte less is refused.
  EXPECT_THROW(TXFRecord(kXFRecordId, Bytes(19, 0), nullptr, t.Fills, t.Borders), EVexiloCoreException);
}

TEST(XFRecord, IndentAboveFifteenAndSideColours) {
  Tables t;
  TVxlBorders thinLeft;
  thinLeft.InitDefault();
  thinLeft.Left.Style = TVxlBorderStyle(1);
  thinLeft.Left.Color = TExcelColor::FromBiffIndex(0);
  TXFValues v;
  v.Indent = 20;
  v.BorderIndex = t.Borders.AddOrFind(thinLeft);
  TXFRecord xf(v);
  const std::vector<int32_t> parents = {0};
  const TBytes body = xf.GetBiff8Body(nullptr, t.Borders, t.Fills, &parents, false);
  // Just the written body is limited to 15. The XF keeps 20, so that an extension record can still
  // carry the full value.
  EXPECT_EQ(body[8] & 0xF, 15);
  EXPECT_EQ(xf.Values().Indent, 20);
  EXPECT_EQ(GetUInt16At(body, 12) & 0x7F, 64);  // a drawn side never gets colour 0
  EXPECT_THROW(xf.SaveToStream(*std::make_unique<MemOle2>(), nullptr, 0), EVexiloException);
}

TEST(XFRecord, SettersForgetTheCachedHash) {
  TXFRecordList list;
  list.Add(Cell(1));
  list.Add(Cell(2));
  int32_t found = -1;
  TXFRecord probe = *Cell(1);
  ASSERT_TRUE(list.FindEqual(probe, found));
  // Changes go through ChangeItem so that the list can file the XF again under its new value.
  // Altering a listed XF behind the list's back would leave its entry under the old hash.
  EXPECT_EQ(found, 0);
  // A changed XF is found under its new value, and its old value is free again.
  list.ChangeItem(0, [](TXFRecord& xf) { xf.SetFontIndex(3); });
  EXPECT_TRUE(list.FindEqual(*Cell(3), found));
  EXPECT_EQ(found, 0);
  EXPECT_FALSE(list.FindEqual(*Cell(1), found));
  // A failed search resets the position to -1 and does not leave the 0 of the previous hit.
  EXPECT_EQ(found, -1);
  // A copy owns its kept elements.
  TXFRecord withElement = *Cell(5);
  withElement.AddFutureStorage(u"<extLst/>");
  auto copy = withElement.Clone();
  withElement.AddFutureStorage(u"<x/>");
  // The element added to the original after cloning does not reach the copy, which still has one.
  // Equality takes these elements into account, so the two now differ.
  EXPECT_EQ(static_cast<TXFRecord&>(*copy).Values().FutureStorage.size(), 1u);
  EXPECT_FALSE(static_cast<TXFRecord&>(*copy).Equals(withElement));
}

TEST(XFRecordList, CacheFollowsInsertionsDeletionsAndStyleChanges) {
  TXFRecordList list;
  list.Add(Cell(1));
  list.Add(Cell(2));
  list.Add(Cell(1));  // a duplicate: the later position is recorded
  int32_t found = -1;
  EXPECT_TRUE(list.FindEqual(*Cell(1), found));
  EXPECT_EQ(found, 2);
  // The fonts are now 7, 1, 2, 1: inserting at the front moves each recorded position up by one,
  // so font 2 goes from 1 to 2.
  list.Insert(0, Cell(7));
  EXPECT_TRUE(list.FindEqual(*Cell(2), found));
  EXPECT_EQ(found, 2);
  list.Delete(3);  // the recorded Cell(1): the other one takes over
  EXPECT_TRUE(list.FindEqual(*Cell(1), found));
  EXPECT_EQ(found, 1);
  list.Delete(0);
  EXPECT_TRUE(list.FindEqual(*Cell(1), found));
  EXPECT_EQ(found, 0);

  // Cells of style 3 go back to style 0 when it is deleted; with a changed style they follow it.
  TXFRecordList cells;
  cells.Add(Cell(1, 3));
  cells.Add(Cell(1, 0));
  // With the style deleted, the first cell falls back to style 0 and becomes equal to the second
  // one. The lookup must cope with such duplicates.
  cells.UpdateStyleUsers(3, nullptr, true);
  EXPECT_EQ(cells.GetItem(0)->Parent(), 0);
  EXPECT_TRUE(cells.FindEqual(*Cell(1, 0), found));
  cells.ChangeItem(1, [](TXFRecord& xf) { xf.SetParent(2); });
  TXFRecord style = *Style(9);
  // The cell takes font 9 from the changed style, which changes its value too, so the cache has to
  // be updated here as well.
  cells.UpdateStyleUsers(2, &style, false);
  EXPECT_EQ(cells.GetItem(1)->Values().FontIndex, 9);
  EXPECT_TRUE(cells.FindEqual(*cells.GetItem(1), found));
  EXPECT_EQ(found, 1);
}

// Style and cell XFs share one run of file indexes but live in two lists, each counting from 0.
// File XFs 0 to 14 and 16 are styles 0 to 15, and file XFs 15 and 17 are cells 0 and 1. An index
// of the wrong kind or out of range gives 0, which is also a valid position, so callers cannot
// tell the two apart.
TEST(Biff8XFMap, FileIndexesToListPositions) {
  TXFRecordList styles, cells;
  TBiff8XFMap map(styles, cells);
  for (int32_t i = 0; i < 15; ++i) map.AddXF(Style(i));
  map.AddXF(Cell(0));
  map.AddXF(Style(20));
  map.AddXF(Cell(1));
  EXPECT_EQ(map.GetStyleXF(14), 14);
  EXPECT_EQ(map.GetCellXF(15), 0);
  EXPECT_EQ(map.GetStyleXF(16), 15);
  EXPECT_EQ(map.GetCellXF(17), 1);
  EXPECT_EQ(map.GetCellXF(16), 0);   // a style XF
  EXPECT_EQ(map.GetCellXF(99), 0);   // not read
  EXPECT_EQ(map.GetStyleXF(-1), 0);
  EXPECT_EQ(map.GetStyleXF(17), 0);  // a cell XF
  EXPECT_EQ(map.Count(), 18);
}

TEST(XFWriter, FixedLayoutAndCellXFIndexes) {
  Tables t;
  // "Normal" and two user styles, five cell XFs, no outline styles.
  for (int32_t i = 0; i < 3; ++i) t.StyleXFs.Add(Style(i));
  for (int32_t i = 0; i < 5; ++i) t.CellXFs.Add(Cell(10 + i, i == 4 ? 2 : 0));
  TSaveData save;
  MemOle2 stream;
  const TFormatTables& tables = t.Ref;
  const uint32_t crc = SaveXFRecords(stream, save, tables);
  const Bytes out = stream.GetBytes();
  // Position 0 is Normal, 1 to 14 are outline slots, 15 is the first cell XF, 16 and 17 are the
  // user styles, and 18 to 21 are the other four cells: 22 records. None of them needs an XFEXT
  // record, so nothing follows.
  ASSERT_EQ(out.size(), size_t(22 * 24));
  EXPECT_EQ(int64_t(out.size()), XFRecordsTotalSize(tables));
  // Counts the outline slots filled with the default body, here all 14 of them.
  EXPECT_EQ(save.ExtraStyleXFs, 14);
  EXPECT_EQ(save.StyleXFPositions, (std::vector<int32_t>{0, 16, 17}));
  EXPECT_EQ(save.CellXFToBiff8(1), 18);
  EXPECT_EQ(save.CellXFToBiff8(0), 15);
  // A cell XF index of -1 maps to file XF 0.
  EXPECT_EQ(save.CellXFToBiff8(-1), 0);
  const auto fontAt = [&](int32_t fileIndex) { return GetUInt16At(out, fileIndex * 24 + 4); };
  EXPECT_EQ(Bytes(out.begin() + 28, out.begin() + 48), kOutlineBody);  // file XF 1
  EXPECT_EQ(fontAt(15), 10);
  EXPECT_EQ(fontAt(16), 1);
  EXPECT_EQ(fontAt(17), 2);
  EXPECT_EQ(fontAt(18), 11);
  EXPECT_EQ(fontAt(21), 14);
  // Offset 8 is body offset 4, whose upper twelve bits hold the parent. It must be the file
  // position 17; the list position 2 would point into the outline slots.
  EXPECT_EQ(GetUInt16At(out, 21 * 24 + 8) >> 4, 17);  // parent: user style 2 at file position 17
  uint32_t expected = 0;
  // The checksum covers the 20-byte bodies in file order and skips the 4-byte record headers.
  for (int32_t i = 0; i < 22; ++i) UpdateXFCRC(std::span<const uint8_t>(out).subspan(size_t(i * 24 + 4), 20), expected);
  EXPECT_EQ(crc, expected);

  // Outline styles of the workbook take positions 1..14; one beyond the list is written as a default.
  t.StyleXFs.Add(Style(30));
  TSaveData withOutline;
  MemOle2 second;
  t.Styles.SetStyle(u"RowLevel_1", 3);
  t.Styles.SetStyle(u"ColLevel_7", 40);
  const TFormatTables& named = t.Ref;
  SaveXFRecords(second, withOutline, named);
  // Style 3 moves into slot 1 and no longer counts among the user styles, which is why cell 1
  // stays at 18. Style 40 does not exist, so 13 of the 14 slots hold the default body.
  EXPECT_EQ(withOutline.StyleXFPositions[3], 1);
  EXPECT_EQ(withOutline.ExtraStyleXFs, 13);
  EXPECT_EQ(withOutline.CellXFToBiff8(1), 18);
  EXPECT_EQ(int64_t(second.GetBytes().size()), XFRecordsTotalSize(named));

  // An outline style on style XF 0 leaves XF 0 at position 0: its slot gets the default body.
  t.Styles.SetStyle(u"ColLevel_1", 0);
  TSaveData onXF0;
  MemOle2 third;
  SaveXFRecords(third, onXF0, named);
  // Cell XFs with parent 0 rely on Normal being file XF 0, so the outline name cannot pull it
  // away. The count of default slots stays at 13, since RowLevel_1 still fills one.
  EXPECT_EQ(onXF0.StyleXFPositions[0], 0);
  EXPECT_EQ(onXF0.ExtraStyleXFs, 13);
  const Bytes thirdOut = third.GetBytes();
  EXPECT_EQ(Bytes(thirdOut.begin() + 2 * 24 + 4, thirdOut.begin() + 3 * 24), kOutlineBody);  // file XF 2
  EXPECT_EQ(int64_t(thirdOut.size()), XFRecordsTotalSize(named));
}

TEST(XFWriter, AtMost4000XFs) {
  Tables t;
  t.StyleXFs.Add(Style(0));
  // One style and 3999 cells make exactly 4000. The default bodies that fill the outline slots do
  // not count towards the limit.
  for (int32_t i = 0; i < 3999; ++i) t.CellXFs.Add(Cell(0));
  TSaveData save;
  MemOle2 stream;
  const TFormatTables& tables = t.Ref;
  EXPECT_NO_THROW(SaveXFRecords(stream, save, tables));
  t.CellXFs.Add(Cell(0));
  MemOle2 refused;
  EXPECT_EQ(XlsErrorOf([&] { SaveXFRecords(refused, save, tables); }), int32_t(XlsErr::TooManyCellFormats));
  // The count is checked before anything is written, so a refused save leaves the stream empty.
  EXPECT_TRUE(refused.GetBytes().empty());
  EXPECT_EQ(XlsErrorOf([] { CheckXFCount(4001); }), int32_t(XlsErr::TooManyCellFormats));
  int32_t xf = 5000;
  ClampXFIndex(xf);
  EXPECT_EQ(xf, 4000);
}

// Table entries fit in 16 bits although the running checksum has 32. Entry 2 is entry 1 shifted
// left by one bit: 0x00AF becomes 0x015E. An empty span leaves the checksum as it was, and each
// call continues from the value passed in.
TEST(XFChecksum, TableAndKnownBytes) {
  EXPECT_EQ(XFCRCTableEntry(1), 0x00AFu);
  EXPECT_EQ(XFCRCTableEntry(2), 0x015Eu);
  EXPECT_EQ(XFCRCTableEntry(255), 0x6565u);
  for (int32_t i = 0; i < 256; ++i) EXPECT_LT(XFCRCTableEntry(i), 0x10000u);
  uint32_t crc = 0;
  UpdateXFCRC(std::span<const uint8_t>(), crc);
  EXPECT_EQ(crc, 0u);
  const uint8_t abc[] = {'a', 'b', 'c'};
  UpdateXFCRC(abc, crc);
  EXPECT_EQ(crc, 0x3EB041D1u);
}

TEST(XFRecordList, EnsureDefaultXFAddsTheDefaultCellFormatOnlyToAnEmptyList) {
  // A bare book without fonts, styles or XFs, so that the call has to create what the default XF
  // refers to.
  testing::TestBook t;
  t.CellXFs.EnsureDefaultXF(t.T);
  ASSERT_EQ(t.CellXFs.Count(), 1);
  TVxlFormat expected;
  expected.InitDefault();
  const TVxlFormat format = GetXFFormat(*t.CellXFs[0], t.T);
  EXPECT_EQ(format.Font, expected.Font);
  EXPECT_EQ(format.ParentStyleName(), u"Normal");
  EXPECT_TRUE(t.Styles.HasStyle(u"Normal"));  // the missing style was created
  EXPECT_EQ(t.Fonts.GetFont(0), expected.Font);  // the default font is font 0

  t.CellXFs.EnsureDefaultXF(t.T);
  EXPECT_EQ(t.CellXFs.Count(), 1);

  testing::TestBook other;
  other.CellXFs.Add(Cell(0));
  other.CellXFs.EnsureDefaultXF(other.T);
  EXPECT_EQ(other.CellXFs.Count(), 1);
  EXPECT_EQ(other.Styles.Count(), 0);  // a list with XFs is left alone
}

TEST(XFRecordList, EnsureNormalStyleAddsNormalOnStyleXF0WhenMissing) {
  TStyleRecordList styles;
  TXFRecordList::EnsureNormalStyle(styles);
  ASSERT_NE(styles.NormalStyle(), nullptr);
  EXPECT_EQ(styles.FindStyleXF(u"Normal"), 0);
  EXPECT_EQ(styles.Count(), 1);

  TStyleRecordList moved;
  moved.SetStyle(u"Normal", 3);
  TXFRecordList::EnsureNormalStyle(moved);
  // The name decides, not the position: Normal on style XF 3 is not moved to 0.
  EXPECT_EQ(moved.FindStyleXF(u"Normal"), 3);  // an existing Normal style is kept as it is
  EXPECT_EQ(moved.Count(), 1);
}

TEST(XFRecordList, AddFromWorkbookMovesXFsIntoTheTargetsTables) {
  Tables source, target;
  source.Formats.AddRecord(TFormatRecord::CreateNew(u"0.000", 170));
  TVxlBorders thin;
  thin.InitDefault();
  thin.Left.Style = TVxlBorderStyle::Thin;
  const int32_t sourceBorder = source.Borders.AddOrFind(thin);
  TVxlFillPattern solid;
  solid.InitDefault();
  solid.Pattern = TVxlPatternStyle::Solid;
  solid.FgColor = TExcelColor::FromArgb(0xFF123456);
  const int32_t sourceFill = source.Fills.AddOrFind(solid);
  // The target has 6 fonts (indexes 0-3, 5, 6), so source fonts shift by 5 positions.
  for (int32_t i = 0; i < 6; ++i) target.Fonts.AddRecord(TFontRecord::CreateFromFont(TVxlFont::InitArial()));
  target.Formats.AddFormat(u"#,##0.0");  // takes id 164
  // Takes indexes as they stand in the source workbook; the move has to translate them to the
  // target's tables.
  const auto xf = [](int32_t font, int32_t format, int32_t border, int32_t fill, int32_t parent) {
    TXFValues v;
    v.FontIndex = font, v.FormatIndex = format, v.BorderIndex = border, v.FillIndex = fill, v.Parent = parent;
    return std::make_unique<TXFRecord>(v);
  };
  source.CellXFs.Add(xf(2, 170, sourceBorder, sourceFill, 3));
  source.CellXFs.Add(xf(6, 2, 0, 0, 0));
  source.CellXFs.Add(xf(0, 0, 0, 0, 0));
  target.CellXFs.Add(xf(0, 0, 0, 0, 0));

  // The 5 is the font shift, counted in positions because font index 4 does not exist. Source font
  // 2 goes from position 2 to 7, which is index 8; source font 6 is position 5 and goes to 10,
  // which is index 11. Font 0 is not shifted and becomes the target's font 0. Parent indexes are
  // carried over unchanged.
  target.CellXFs.AddFromWorkbook(source.CellXFs, 5, source.T, target.T);
  EXPECT_EQ(source.CellXFs.Count(), 0);
  ASSERT_EQ(target.CellXFs.Count(), 4);
  struct Expected {
    int32_t Font;
    std::u16string Format;
    int32_t Parent;
  } expected[] = {{8, u"0.000", 3}, {11, u"0.00_);(0.00)", 0}, {0, u"", 0}};
  for (int32_t i = 0; i < 3; ++i) {
    const TXFValues& v = target.CellXFs.GetItem(i + 1)->Values();
    EXPECT_EQ(v.FontIndex, expected[i].Font) << i;
    EXPECT_EQ(target.Formats.GetFormat(v.FormatIndex), expected[i].Format) << i;
    EXPECT_EQ(v.Parent, expected[i].Parent) << i;
  }
  const TXFValues& first = target.CellXFs.GetItem(1)->Values();
  // Id 164 is taken in the target, so the source's format 170 gets the next id, 165. Formats are
  // matched by their text, not by their number.
  EXPECT_EQ(first.FormatIndex, 165);
  EXPECT_EQ(target.Borders.GetBorders(first.BorderIndex), thin);
  EXPECT_EQ(target.Fills.GetPattern(first.FillIndex), solid);
  // The moved XFs are found under their new values: the last moved one equals the target's own XF 0.
  int32_t found = -1;
  EXPECT_TRUE(target.CellXFs.FindEqual(*target.CellXFs.GetItem(1), found));
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(target.CellXFs.FindEqual(*xf(0, 0, 0, 0, 0), found));
  // Equal XFs are not merged: positions 0 and 3 hold the same value, and the later one is
  // recorded.
  EXPECT_EQ(found, 3);
}

TEST(XFRecordList, AddFromWorkbookStopsAtTheFirstXFThatFails) {
  Tables source, target;
  TXFValues ok, broken;
  broken.BorderIndex = 99;  // no such border definition in the source
  source.CellXFs.Add(std::make_unique<TXFRecord>(ok));
  source.CellXFs.Add(std::make_unique<TXFRecord>(broken));
  ok.FontIndex = 1;
  source.CellXFs.Add(std::make_unique<TXFRecord>(ok));
  // XFs move one at a time and nothing is rolled back, so a caller that catches this error has two
  // partly changed lists.
  EXPECT_THROW(target.CellXFs.AddFromWorkbook(source.CellXFs, 0, source.T, target.T), ERangeError);
  // The XF before stays moved, the failing one is gone, the one after stays in the source.
  ASSERT_EQ(target.CellXFs.Count(), 1);
  EXPECT_EQ(target.CellXFs.GetItem(0)->Values().FontIndex, 0);
  ASSERT_EQ(source.CellXFs.Count(), 1);
  EXPECT_EQ(source.CellXFs.GetItem(0)->Values().FontIndex, 1);
  // The remaining XF went from position 2 to 0, and the source's cache must follow even though the
  // move ended in an exception.
  int32_t found = -1;
  EXPECT_TRUE(source.CellXFs.FindEqual(*source.CellXFs.GetItem(0), found));
  EXPECT_EQ(found, 0);
}

TEST(XFRecord, Biff5BodyReadsIntoTheSameFields) {
  Tables t;
  const Bytes body = {0x05, 0x00, 0xA4, 0x00, 0x01, 0x00, 0x1A, 0x0A, 0x0A, 0x20, 0x81, 0x18, 0x59, 0x29, 0x1E, 0x14};
  const auto xf = TXFRecord::CreateBiff5(kXFRecordId, body, nullptr, t.Fills, t.Borders);
  const TXFValues& v = xf->Values();
  EXPECT_EQ(v.FontIndex, 5);
  EXPECT_EQ(v.FormatIndex, 0xA4);
  EXPECT_TRUE(v.Locked);
  EXPECT_FALSE(v.FormulaHidden);
  EXPECT_FALSE(v.IsStyle);
  EXPECT_EQ(v.Parent, 0);
  EXPECT_EQ(v.HAlign, 2);
  EXPECT_TRUE(v.WrapText);
  EXPECT_EQ(v.VAlign, 1);
  EXPECT_EQ(v.Rotation, 90);
  // Only the font differs from the parent style.
  const TLinkedStyle& l = v.LinkedStyle;
  // Byte 7 is 0x0A: the low two bits are orientation 2, read as a rotation of 90, and bit 3 marks
  // the font as the cell's own.
  EXPECT_FALSE(l.Font);
  EXPECT_TRUE(l.NumberFormat && l.Alignment && l.Border && l.Fill && l.Protection);

  const TVxlBorders b = t.Borders.GetBorders(v.BorderIndex);
  EXPECT_EQ(b.Top.Style, TVxlBorderStyle(1));
  EXPECT_EQ(b.Left.Style, TVxlBorderStyle(3));
  EXPECT_EQ(b.Right.Style, TVxlBorderStyle(5));
  EXPECT_EQ(b.Bottom.Style, TVxlBorderStyle(2));
  EXPECT_EQ(b.Top.Color, TExcelColor::FromBiffIndex(20));
  EXPECT_EQ(b.Left.Color, TExcelColor::FromBiffIndex(30));
  EXPECT_EQ(b.Right.Color, TExcelColor::FromBiffIndex(40));
  EXPECT_EQ(b.Bottom.Color, TExcelColor::FromBiffIndex(12));
  // The BIFF5 body has no diagonal line, so the border read from it must have none.
  EXPECT_EQ(b.Diagonal.Style, TVxlBorderStyle::None);
  const TVxlFillPattern f = t.Fills.GetPattern(v.FillIndex);
  EXPECT_EQ(f.Pattern, TVxlPatternStyle::Solid);
  EXPECT_EQ(f.FgColor, TExcelColor::FromBiffIndex(10));
  EXPECT_EQ(f.BgColor, TExcelColor::FromBiffIndex(64));
}

TEST(XFRecord, Biff5OrientationsStyleParentAndShortBody) {
  Tables t;
  // Orientation 1..3 is stacked, upwards and downwards text.
  const uint8_t rotations[] = {0, 255, 90, 180};
  for (uint8_t orientation = 0; orientation < 4; ++orientation) {
    Bytes body(16, 0);
    body[7] = orientation;
    EXPECT_EQ(TXFRecord::CreateBiff5(kXFRecordId, body, nullptr, t.Fills, t.Borders)->Values().Rotation,
              rotations[orientation]);
  }
  Bytes style(16, 0);
  style[4] = 0xF4, style[5] = 0xFF;  // a style XF, parent 0xFFF
  const auto xf = TXFRecord::CreateBiff5(kXFRecordId, style, nullptr, t.Fills, t.Borders);
  EXPECT_TRUE(xf->IsStyle());
  // The twelve parent bits 0xFFF become the constant for no parent, not a style position.
  EXPECT_EQ(xf->Parent(), kNoParent);

  const Bytes shortBody(15, 0);
  EXPECT_THROW(TXFRecord::CreateBiff5(kXFRecordId, shortBody, nullptr, t.Fills, t.Borders), EVexiloCoreException);
}

TEST(XFRecord, PocketExcelForm) {
  Tables t;
  Testing::FakeColorContext workbook;
  TVxlBorders borders;
  borders.InitDefault();
  borders.Top = TVxlOneBorder::Create(TVxlBorderStyle::Thin, TExcelColor::FromIndex(10));
  borders.Bottom = TVxlOneBorder::Create(TVxlBorderStyle::Thick, TExcelColor::FromArgb(0xFFFF0000));
  TVxlFillPattern solid;
  solid.InitDefault();
  solid.Pattern = TVxlPatternStyle::Solid;
  solid.FgColor = TExcelColor::FromIndex(12);
  TXFValues v;
  v.FontIndex = 5;
  v.FormatIndex = t.Formats.AddFormat(u"@");
  v.BorderIndex = t.Borders.AddOrFind(borders);
  v.FillIndex = t.Fills.AddOrFind(solid);
  v.Locked = true;
  v.QuotePrefix = true;
  v.HAlign = 2;
  v.WrapText = true;
  v.VAlign = 1;
  auto write = [&](const TXFRecord& xf) {
    TMemoryStream out;
    TPxlStream pxl(out);
    TPxlSaveData saveData(1, &workbook);
    // The XF holds only indexes, so the writer needs the tables to look up the font, format,
    // borders and fill.
    saveData.Tables = &t.Ref;
    xf.SaveToPxl(pxl, &saveData);
    return out.Bytes();
  };
  // Font 5 is the fourth font; "@" has Pocket Excel number 39; top and bottom drawn.
  EXPECT_EQ(write(TXFRecord(v)), (Bytes{0xE0, 0x04, 0x00, 39, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x00, 0x2A, 0x05,
                                        0xFF, 0x00, 11, 0x00, 9, 0xFF, 2, 0xFF, 0x00, 0x00}));

  // Font 3 lies before the gap at index 4 and is written unchanged, while font 5 above became 4. A
  // hidden formula alone gives 0x04 in byte 9, and vertical alignment 2 gives 0x30 in byte 11.
  v.FontIndex = 3;
  v.FillIndex = 0;  // no fill
  v.BorderIndex = 0;
  v.Locked = v.QuotePrefix = v.WrapText = false;
  v.FormulaHidden = true;
  v.HAlign = 0;
  v.VAlign = 2;
  EXPECT_EQ(write(TXFRecord(v)), (Bytes{0xE0, 0x03, 0x00, 39, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x30, 0x00,
                                        0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));

  TMemoryStream out;
  TPxlStream pxl(out);
  EXPECT_THROW(TXFRecord(v).SaveToPxl(pxl, nullptr), EVexiloException);
}

}  // namespace
}  // namespace Vexilo
