/*
 * Checks the stored form of Excel strings, and two helpers beside them: part name resolution and a
 * stream for PXL texts. Strings are created from text or loaded from a record and its
 * continuation, then copied into a buffer of their own stated size and compared byte for byte. The
 * stored order is character count, options, run count or phonetic size, text, and then the run or
 * phonetic bytes. Bad lengths are expected to fail with error 15 when a string is created or
 * written, and with error 14 when it is loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/text/Hashing.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

// The buffer is made exactly as large as the string says it needs, so a wrong TotalSize shows up
// as a failed comparison. Without the length field it is smaller by LengthSize: 5 - 1 = 4 bytes
// for "ABC" with a one-byte count.
Bytes Stored(const TExcelString& s, bool withLength = true) {
  Bytes out(size_t(s.TotalSize() - (withLength ? 0 : s.LengthSize)));
  s.CopyToPtrEx(out, 0, withLength);
  return out;
}

TEST(ExcelString, NewStringsTakeTheSmallestWidth) {
  TExcelString abc = TExcelString::Create(1, u"ABC");
  EXPECT_EQ(abc.TotalSize(), 5);
  EXPECT_EQ(Stored(abc), (Bytes{3, 0, 'A', 'B', 'C'}));
  EXPECT_EQ(Stored(abc, false), (Bytes{0, 'A', 'B', 'C'}));
  EXPECT_EQ(abc.Hash, HashString(u"ABC"));

  // U+0100 does not fit in 8 bits, so option bit 1 is set and both characters take two bytes. The
  // count stays 2, as it counts characters and not bytes.
  TExcelString wide = TExcelString::Create(2, u"A\u0100");
  EXPECT_EQ(wide.Options, 1);
  EXPECT_EQ(Stored(wide), (Bytes{2, 0, 1, 'A', 0, 0x00, 0x01}));
  // The third argument forces 16-bit characters on text that would fit in 8.
  EXPECT_EQ(TExcelString::Create(2, u"A", true).GetCharSize(), 2);

  TExcelString rich = TExcelString::Create(2, u"ab", false, Bytes{1, 0, 5, 0});
  EXPECT_TRUE(rich.HasRichText());
  // Option 8 announces runs: their number, 1, comes before the text, and the four bytes of the run
  // come after it.
  EXPECT_EQ(Stored(rich), (Bytes{2, 0, 8, 1, 0, 'a', 'b', 1, 0, 5, 0}));
}

TEST(ExcelString, LengthLimitsOfTheCountField) {
  EXPECT_NO_THROW(TExcelString::Create(1, std::u16string(255, u'x')));
  EXPECT_EQ(XlsErrorOf([] { TExcelString::Create(1, std::u16string(256, u'x')); }), 15);
  EXPECT_EQ(XlsErrorOf([] { TExcelString::Create(2, std::u16string(65536, u'x')); }), 15);
  TExcelString narrow = TExcelString::Create(1, u"a");
  narrow.Text = u"\u0100";  // changed behind its back: cannot be written 8-bit
  // One byte each for the count, the options and the single 8-bit character.
  Bytes out(3);
  EXPECT_EQ(XlsErrorOf([&] { narrow.CopyToPtr(out, 0); }), 15);
}

TEST(ExcelString, EqualityCoversOptionsTextRunsAndPhoneticData) {
  const TExcelString plain = TExcelString::Create(2, u"Data");
  // The width of the count field takes no part in the comparison, but the character width does, as
  // the forced 16-bit string below differs with the same text.
  EXPECT_EQ(plain, TExcelString::Create(1, u"Data"));
  EXPECT_FALSE(plain == TExcelString::Create(2, u"data"));
  EXPECT_FALSE(plain == TExcelString::Create(2, u"Data", true));
  EXPECT_FALSE(TExcelString::Create(2, u"Data", false, Bytes{0, 0, 1, 0}) ==
               TExcelString::Create(2, u"Data", false, Bytes{0, 0, 2, 0}));
}

TEST(ExcelString, LoadedStringSwitchingTo16BitIsWrittenBack16BitInOnePiece) {
  // "ab" 8-bit in the record, then "c\u0100" 16-bit in the continuation, then the run bytes.
  TxBaseRecord record(0x00FC, Bytes{4, 0, 0x08, 1, 0, 'a', 'b'});
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{0x01, 'c', 0, 0x00, 0x01, 2, 0, 7, 0}));
  const TxBaseRecord* current = &record;
  int64_t position = 0;
  TExcelString s = TExcelString::LoadFromRecord(2, current, position);
  EXPECT_EQ(s.Text, u"abc\u0100");
  EXPECT_EQ(s.Options, 0x09);
  EXPECT_EQ(s.RichRuns, (Bytes{2, 0, 7, 0}));
  // The position now counts within the continuation: 1 option byte, 4 bytes of text and 4 bytes of
  // runs.
  EXPECT_EQ(position, 9);
  EXPECT_EQ(s.Hash, HashString(u"abc\u0100"));
  // The options become 0x08 + 0x01 = 0x09 for the whole string, so "a" and "b" are widened too and
  // the option byte of the continuation disappears.
  EXPECT_EQ(Stored(s), (Bytes{4, 0, 0x09, 1, 0, 'a', 0, 'b', 0, 'c', 0, 0x00, 0x01, 2, 0, 7, 0}));
}

TEST(ExcelString, UnchangedPhoneticStringIsWrittenBackByteForByte) {
  // Option 4 puts a 32-bit size, here 3, before the text and that many phonetic bytes after it.
  const Bytes stored{2, 0x04, 3, 0, 0, 0, 'h', 'i', 9, 8, 7};
  TxBaseRecord record(0x0204, stored);
  const TxBaseRecord* current = &record;
  int64_t position = 0;
  TExcelString s = TExcelString::LoadFromRecord(1, current, position);
  EXPECT_EQ(s.FarEastData, (Bytes{9, 8, 7}));
  EXPECT_EQ(Stored(s), stored);
}

TEST(ExcelString, RunAndPhoneticSizesAreCheckedBeforeAllocating) {
  // The stated sizes are far from what the records hold: 65535 runs of four bytes would need
  // 262140 bytes where 4 are left, and FF FF FF FF reads as -1 when signed.
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"phonetic size beyond the data", {1, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
      {"negative phonetic size", {1, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
      {"more runs than bytes", {1, 0x08, 0xFF, 0xFF, 'a', 0, 0, 0, 0}},
      {"characters beyond the data", {9, 0x00, 'a'}},
  };
  for (const auto& c : cases) {
    TxBaseRecord record(0x0204, c.data);
    const TxBaseRecord* current = &record;
    int64_t position = 0;
    EXPECT_EQ(XlsErrorOf([&] { TExcelString::LoadFromRecord(1, current, position); }), 14) << c.what;
  }
}

// A relative target starts from the folder of the source and each ".." drops one folder, while a
// target with a leading slash is taken as it is. A source without a folder gives a name with a
// leading slash.
TEST(CombinePartUri, ResolvesRelationshipTargets) {
  struct Case {
    std::u16string source, target, expected;
  } cases[] = {
      {u"xl/workbook.xml", u"worksheets/sheet1.xml", u"xl/worksheets/sheet1.xml"},
      {u"xl/workbook.xml", u"/xl/styles.xml", u"/xl/styles.xml"},
      {u"xl/worksheets/sheet1.xml", u"../drawings/drawing1.xml", u"xl/drawings/drawing1.xml"},
      {u"workbook.xml", u"styles.xml", u"/styles.xml"},
      {u"/xl/a/b/c.xml", u"../../d.xml", u"/xl/d.xml"},
      // Steps above the package root stop there; the name keeps its leading slash.
      {u"workbook.xml", u"../../x.xml", u"/x.xml"},
      {u"/xl/workbook.xml", u"../../media/a.png", u"/media/a.png"},
      {u"/xl/workbook.xml", u"../", u"/"},
  };
  for (const auto& c : cases) EXPECT_EQ(CombinePartUri(c.source, c.target), c.expected);
}

TEST(PxlStream, WritesLittleEndianTextsAndCutsOverlongOnes) {
  TMemoryStream out;
  TPxlStream pxl(out);
  pxl.WriteString(u"Ab");
  pxl.WriteString(u"");
  pxl.WriteWideString(u"C");
  const Bytes src{1, 2, 3};
  pxl.WriteBytes(src, 1, 2);
  // Starting at the very end is allowed when nothing is copied, so this adds no bytes. Two bytes
  // from offset 2 would pass the end and throw.
  pxl.WriteBytes(src, 3, 0);
  EXPECT_EQ(out.Bytes(), (Bytes{2, 'A', 0, 'b', 0, 0, 1, 0, 'C', 0, 2, 3}));
  EXPECT_THROW(pxl.WriteBytes(src, 2, 2), ERangeError);

  TMemoryStream longOut;
  TPxlStream longPxl(longOut);
  longPxl.WriteString(std::u16string(300, u'z'));
  // The count is a single byte, so 300 characters are cut to 255, at two bytes each. The size is
  // asserted first because the next line reads the first byte.
  ASSERT_EQ(longOut.Bytes().size(), 1u + 2 * 255);
  EXPECT_EQ(longOut.Bytes()[0], 255);
}

}  // namespace
}  // namespace Vexilo
