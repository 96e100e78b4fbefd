/*
 * Exercises the step that lays XFEXT records over XF records already read, and the step that
 * writes both back. Raw XF bodies go through a file index map into the style and cell lists of a
 * book, and the extensions are applied when the stored count and checksum agree with those
 * computed while reading. XFs hold indexes into shared fill and font tables, so the tests look
 * there for the new colours, or save to memory and compare bytes at fixed offsets. The XFs must be
 * loaded first, because an extension names its XF by file index.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/formats/TestBook.h"
#include "XlsAdapter/formats/XFTestBodies.h"
#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/formats/XFWriter.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::ExtWithRgbFill;
using testing::XFBody;

// A workbook with the default palette.
class DefaultPaletteWorkbook : public IColorContext {
 public:
  // Colour indexes count from 1 and palette entries from 0. This lookup subtracts one and the
  // reverse one below adds it back; shifting just one of them would turn a colour into its
  // neighbour.
  TUIColor GetColorPalette(int32_t index) override { return DefaultPaletteRecord().GetColor(index - 1); }
  int32_t GetNearestColorIndex(TUIColor color) override { return DefaultPaletteRecord().NearestColorEntry(color) + 1; }
  TDrawingColor GetThemeColor(TThemeColor) override { return TDrawingColor(); }
  int32_t GetPaletteVersion() override { return 0; }
};

// The XF bodies used here name font 0 and draw no borders, so the book starts with one font and
// one empty border definition.
struct Book : testing::TestBook {
  Book() {
    TVxlBorders none;
    none.InitDefault();
    Borders.Add(none);
    Fonts.AddRecord(TFontRecord::CreateFromFont(TVxlFont::InitArial()));
  }
};

// The order fixes the file indexes: the style XF is 0 and the cell XF is 1, although the cell is
// item 0 of the cell list. Extensions meant for the cell therefore carry index 1.
void LoadTwoXFs(Book& book) {
  book.Map.AddXF(std::make_unique<TXFRecord>(kXFRecordId, XFBody(true), &book.Map, book.Fills, book.Borders));
  book.Map.AddXF(std::make_unique<TXFRecord>(kXFRecordId, XFBody(false), &book.Map, book.Fills, book.Borders));
}

// The read side is fixed at two XFs and their true checksum, and the arguments vary the record
// side. The checksum runs on from one body to the next, so the bodies must come in the order
// LoadTwoXFs adds them.
TXFCRCCheck CheckOf(int32_t recordCount, bool corrupt = false) {
  TXFCRCCheck check;
  uint32_t crc = 0;
  UpdateXFCRC(XFBody(true), crc);
  UpdateXFCRC(XFBody(false), crc);
  check.HasRecord = true;
  check.RecordCount = recordCount;
  check.RecordCrc = corrupt ? crc + 1 : crc;
  check.ReadCount = 2;
  check.ReadCrc = crc;
  return check;
}

TEST(XFExtension, AppliedOnlyWhenTheChecksumMatches) {
  DefaultPaletteWorkbook workbook;
  // Count 1 against 2 read, then the right count with a checksum off by one, then both right.
  for (const auto& [check, applied] : {std::pair{CheckOf(1), false}, std::pair{CheckOf(2, true), false},
                                       std::pair{CheckOf(2), true}}) {
    Book book;
    LoadTwoXFs(book);
    std::vector<std::unique_ptr<TXFExtRecord>> records;
    records.push_back(std::make_unique<TXFExtRecord>(kXFExtRecordId, ExtWithRgbFill(1, 0xFE0000)));
    records.push_back(std::make_unique<TXFExtRecord>(kXFExtRecordId, ExtWithRgbFill(9, 0x00FF00)));  // no such XF
    EXPECT_EQ(ApplyXFExtRecords(records, check, book.Map, book.T, &workbook), applied);
    const TExcelColor fill = book.Fills.GetPattern(book.CellXFs.GetItem(0)->Values().FillIndex).FgColor;
    EXPECT_EQ(fill.Kind, applied ? TColorType::RGB : TColorType::Indexed);
    // The new fill changes the XF's value, so the list must file it again under that value; a
    // stale entry would make this search miss.
    int32_t found = -1;
    EXPECT_TRUE(book.CellXFs.FindEqual(*book.CellXFs.GetItem(0), found));
    EXPECT_EQ(found, 0);
  }
}

TEST(XFExtension, SavedXFKeepsItsPaletteIndexAndWritesItsFullColour) {
  DefaultPaletteWorkbook workbook;
  Book book;
  LoadTwoXFs(book);
  std::vector<std::unique_ptr<TXFExtRecord>> records;
  records.push_back(std::make_unique<TXFExtRecord>(kXFExtRecordId, ExtWithRgbFill(1, 0x123456)));
  ASSERT_TRUE(ApplyXFExtRecords(records, CheckOf(2), book.Map, book.T, &workbook));

  TSaveData save;
  save.Workbook = &workbook;
  MemOle2 stream;
  // An XF record takes 24 bytes: a 4-byte header and a 20-byte body. One style and one cell XF
  // still give 16 records, because file positions 1 to 14 are reserved for outline styles.
  const uint32_t crc = SaveXFRecords(stream, save, book.T);
  const Bytes out = stream.GetBytes();
  EXPECT_EQ(int64_t(out.size()), XFRecordsTotalSize(book.T));
  // Cell XF 0 at file position 15: palette index 10 as read (not the entry nearest to 123456),
  // and the XFEXT bit.
  const int64_t cell = 15 * 24 + 4;
  EXPECT_EQ(GetUInt16At(out, cell + 18) & 0x7F, 10);
  // Bit 25 of this double word is bit 1 of body byte 17, just below the fill pattern, which starts
  // at bit 26.
  EXPECT_TRUE(GetUInt32At(out, cell + 14) & (1u << 25));
  // XFCRC after the 16 XF records: count and checksum.
  const int64_t crcRecord = 16 * 24;
  EXPECT_EQ(GetUInt16At(out, crcRecord), kXFCRCRecordId);
  EXPECT_EQ(GetUInt16At(out, crcRecord + 4 + 14), 16);
  EXPECT_EQ(GetUInt32At(out, crcRecord + 4 + 16), crc);
  // One XFEXT for file XF 15 with the RGB colour.
  const int64_t ext = crcRecord + 24;
  EXPECT_EQ(GetUInt16At(out, ext), kXFExtRecordId);
  // Read for file XF 1 and written for 15: the index follows the cell XF to its new place in the
  // file.
  EXPECT_EQ(GetUInt16At(out, ext + 4 + 14), 15);
  EXPECT_EQ(GetUInt16At(out, ext + 4 + 18), 1);
  EXPECT_EQ(Bytes(out.begin() + ext + 24, out.begin() + ext + 36),
            (Bytes{4, 0, 20, 0, 2, 0, 0, 0, 0x12, 0x34, 0x56, 0xFF}));
  // The record is 4 header bytes, 20 fixed bytes and one 20-byte property, 44 in all, and it ends
  // the stream.
  EXPECT_EQ(size_t(ext + 4 + 20 + 20), out.size());
}

TEST(XFExtension, TextColourKeepsTheFontsPaletteIndex) {
  DefaultPaletteWorkbook workbook;
  Book book;
  // Property 13 carries the text colour, which belongs to the font and not to the XF. The font
  // gets index 10 first, so that there is a palette index to keep.
  book.Fonts.GetItem(0)->SetColor(book.Fonts, TExcelColor::FromBiffIndex(10));
  LoadTwoXFs(book);
  Bytes ext(20, 0);
  PutUInt16At(ext, 0, kXFExtRecordId);
  PutUInt16At(ext, 14, 1);
  PutUInt16At(ext, 18, 1);
  const Bytes prop = {13, 0, 20, 0, 2, 0, 0, 0, 0x12, 0x34, 0x56, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  ext.insert(ext.end(), prop.begin(), prop.end());
  std::vector<std::unique_ptr<TXFExtRecord>> records;
  records.push_back(std::make_unique<TXFExtRecord>(kXFExtRecordId, ext));
  ASSERT_TRUE(ApplyXFExtRecords(records, CheckOf(2), book.Map, book.T, &workbook));
  const TFontRecord& font = *book.Fonts.GetItem(0);
  EXPECT_EQ(font.Color.Kind, TColorType::RGB);
  // Written with the palette index it was read with, not the entry nearest to 123456.
  EXPECT_EQ(GetUInt16At(font.BuildBody(&workbook), 4), 10);
  // Once the colour changes, the nearest entry is computed anew.
  book.Fonts.GetItem(0)->SetColor(book.Fonts, TExcelColor::FromArgb(0xFF00FF00));
  EXPECT_EQ(GetUInt16At(font.BuildBody(&workbook), 4), 11);
}

// The XF body has four bits for the indent, so it stores 15 at most and the XFEXT property carries
// the real value, capped at 250. An indent of 20 thus gives 15 in the body and 20 in the property.
TEST(XFExtension, IndentBeyondFifteen) {
  Book book;
  for (const auto& [indent, inExt] : {std::pair{20, 20}, std::pair{255, 250}, std::pair{16, 16}}) {
    TXFValues v;
    v.Indent = uint8_t(indent);
    v.FillIndex = 0;
    TXFRecord xf(v);
    EXPECT_TRUE(NeedsXFExt(xf, book.T));
    MemOle2 stream;
    WriteXFExt(xf, 15, stream, book.T);
    const Bytes out = stream.GetBytes();
    // The single property takes 6 bytes: its type at offset 24, its size at 26 and the indent at
    // 28.
    ASSERT_EQ(out.size(), size_t(4 + 20 + 6));
    EXPECT_EQ(GetUInt16At(out, 24), 15);
    EXPECT_EQ(GetUInt16At(out, 28), inExt);
    const std::vector<int32_t> parents = {0};
    EXPECT_EQ(xf.GetBiff8Body(nullptr, book.Borders, book.Fills, &parents, true)[8] & 0xF, 15);
  }
  TXFRecord plain{TXFValues()};
  EXPECT_FALSE(NeedsXFExt(plain, book.T));
}

// Bytes a property claims but the record does not hold make a damaged file: the engine's error.
TEST(XFExtension, PropertySizesAreChecked) {
  DefaultPaletteWorkbook workbook;
  Book book;
  LoadTwoXFs(book);
  Bytes ext = ExtWithRgbFill(1, 0xFE0000);
  PutUInt16At(ext, 22, 200);  // the property claims more bytes than there are
  // Calling ApplyXFExt directly leaves the checksum test out, so the errors come from the property
  // sizes alone.
  TXFRecord& xf = *book.CellXFs.GetItem(0);
  EXPECT_EQ(testing::XlsErrorOf([&] { ApplyXFExt(xf, TXFExtRecord(kXFExtRecordId, ext), book.T, &workbook); }),
            int32_t(XlsErr::ErrorReadingRecord));
  PutUInt16At(ext, 22, 2);  // smaller than its own header
  EXPECT_EQ(testing::XlsErrorOf([&] { ApplyXFExt(xf, TXFExtRecord(kXFExtRecordId, ext), book.T, &workbook); }),
            int32_t(XlsErr::ErrorReadingRecord));
  PutUInt16At(ext, 18, 3);  // more properties than bytes
  // The first property is valid again and uses up the 20 bytes after the fixed part, so the reader
  // runs out of data at the second.
  PutUInt16At(ext, 22, 20);
  EXPECT_EQ(testing::XlsErrorOf([&] { ApplyXFExt(xf, TXFExtRecord(kXFExtRecordId, ext), book.T, &workbook); }),
            int32_t(XlsErr::ErrorReadingRecord));
}

}  // namespace
}  // namespace Vexilo
