/*
 * Checks the readers and writers of strings in binary records, and the bit fields of an XF body.
 * Strings are read from a single block of bytes, or across a record and its continuations, where
 * the record pointer, position and flags move on together. Cut or negative lengths must raise an
 * error instead of giving a shortened text. Older strings go through a code page, and the
 * compression helpers turn text into one byte per character and back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/formats/XFDat.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "Core/errors/XlsErrors.h"
#include "support/CoreErrorCode.h"

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;

using testing::XlsErrorOf;

// The total counts everything the string occupies, not just its characters. In the rich case that
// is 2 bytes of count, 1 of flags, 2 of run count, 4 of phonetic size, 2 characters, 2 runs of 4
// bytes and 6 phonetic bytes, 25 in all.
TEST(Biff8Strings, TotalSizesCoverHeadersCharactersRunsAndPhoneticData) {
  struct Case {
    const char* what;
    int32_t lengthSize;
    Bytes data;
    int64_t total;
    std::u16string text;
  } cases[] = {
      {"empty, 8-bit count", 1, {0, 0}, 2, u""},
      {"empty, 16-bit count", 2, {0, 0, 0}, 3, u""},
      {"three 8-bit characters", 1, {3, 0, 'a', 'b', 'c'}, 5, u"abc"},
      {"three 16-bit characters", 1, {3, 1, 'a', 0, 'b', 0, 0x00, 0x01}, 8, u"ab\u0100"},
      {"rich with 2 runs and 6 phonetic bytes", 2,
       {2, 0, 0x0C, 2, 0, 6, 0, 0, 0, 'x', 'y', 0, 0, 1, 0, 1, 0, 2, 0, 1, 2, 3, 4, 5, 6}, 2 + 1 + 2 + 4 + 2 + 8 + 6,
       u"xy"},
  };
  for (const auto& c : cases) {
    int64_t total = -1;
    // Starts with other content so that the empty cases prove the reader replaces the text.
    std::u16string text = u"junk";
    ReadBiff8String(c.lengthSize, c.data, 0, total, text);
    EXPECT_EQ(total, c.total) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    if (c.data.size() > size_t(c.lengthSize)) {
      EXPECT_EQ(Biff8StringSize(c.lengthSize, c.data, 0), c.total) << c.what;
    }
  }
  int64_t total = 0;
  std::u16string text;
  // With the length given by the caller, the position points at the flags byte and no count is
  // read: the total is 1 flags byte plus 2 characters.
  ReadBiff8String(1, Bytes{0xFF, 0, 'r', 's'}, 1, total, text, 2, true);
  EXPECT_EQ(text, u"rs");
  EXPECT_EQ(total, 3);
}

TEST(Biff8Strings, DamagedLengthsNeverReadPastTheData) {
  int64_t total = 0;
  std::u16string text;
  // A text whose characters (or header) run past the data is damage, never a text read shortened:
  // "This" would pass for a name where the file holds "ThisWorkbook".
  struct TCut {
    const char* what;
    int32_t lengthSize;
    Bytes data;
    const char* reason;
  } cuts[] = {
      {"8-bit characters cut", 2, {12, 0, 0, 'T', 'h', 'i', 's'}, "a text of 12 characters runs past its record, which holds 4 of them"},
      {"16-bit characters cut", 2, {0xFF, 0xFF, 1, 'a', 0}, "a text of 65535 characters runs past its record, which holds 1 of them"},
      {"a character cut in half", 1, {2, 1, 'a', 0, 'b'}, "a text of 2 characters runs past its record, which holds 1 of them"},
      {"ends after its count", 2, {5, 0}, "a text of 5 characters runs past its record, which holds 0 of them"},
      {"ends after its flags", 1, {9, 0}, "a text of 9 characters runs past its record, which holds 0 of them"},
      {"ends inside its run count", 1, {1, 8, 0}, "a text of 1 characters runs past its record, which holds 0 of them"},
  };
  // The reason stays empty when nothing is thrown, so a silent short read fails the comparison.
  // Only whole characters count as held: 3 bytes of 16-bit text hold 1.
  for (const TCut& c : cuts) {
    std::string reason;
    try {
      ReadBiff8String(c.lengthSize, c.data, 0, total, text);
    } catch (const EVexiloException& e) {
      reason = ToUtf8(FileValueWhat(e));
    }
    EXPECT_EQ(reason, c.reason) << c.what;
  }
  // An empty text may end after its count, or without its run count.
  for (const Bytes& empty : {Bytes{0, 0}, Bytes{0, 0, 8}}) {
    text = u"junk";
    ReadBiff8String(2, empty, 0, total, text);
    EXPECT_EQ(text, u"");
  }
  // A negative phonetic size would step the reader backwards.
  EXPECT_EQ(XlsErrorOf([&] { ReadBiff8String(1, Bytes{1, 4, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0, total, text); }), 14);
  // The four size bytes are little-endian, so 0x80 in the last one sets the sign bit.
  EXPECT_EQ(XlsErrorOf([&] { Biff8StringSize(1, Bytes{1, 4, 0, 0, 0, 0x80, 'a'}, 0); }), 14);
  EXPECT_EQ(XlsErrorOf([&] { ReadBiff8String(1, Bytes{1, 0, 'a'}, 0, total, text, -1, true); }), 14);
  // Sizing reads the flagged fields wherever they are: past the data is an error.
  EXPECT_THROW(Biff8StringSize(1, Bytes{1, 8, 0}, 0), EVexiloException);
}

TEST(Biff8Strings, ContinuedCharactersSwitchTo16BitInTheNextRecord) {
  TxBaseRecord record(0x00FC, Bytes{'a', 'b'});
  // The continuation opens with its own flags byte: 0x01 makes the rest 16-bit, although the first
  // two characters were 8-bit.
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{0x01, 0x00, 0x01, 'd', 0}));
  const TxBaseRecord* current = &record;
  int64_t position = 0;
  std::u16string text;
  uint8_t flags = 0x08;
  ReadContinuedBiff8Chars(current, position, text, 4, flags, 0);
  EXPECT_EQ(text, u"ab\u0100d");
  // Only the width bit follows the continuation; the 0x08 passed in survives.
  EXPECT_EQ(flags, 0x09);
  // The caller's pointer now rests on the continuation, with the position after its fifth and last
  // byte, ready for whatever follows the text.
  EXPECT_EQ(current, record.Continue.get());
  EXPECT_EQ(position, 5);
}

TEST(Biff8Strings, ContinuedCharactersFailWhenTheDataEndsOrSplitsACharacter) {
  struct Case {
    const char* what;
    Bytes first, second;
    int64_t count;
  } cases[] = {
      {"no continuation", {'a'}, {}, 2},
      {"continuation too short", {'a'}, {0x00, 'b'}, 3},
      {"character split between records", {'a', 0, 'b'}, {0x01, 0, 'c', 0}, 3},
      {"empty continuation", {'a'}, {}, 2},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TxBaseRecord record(0x00FC, c.first);
    // The first and last cases hold the same bytes; only the first has no continuation attached at
    // all.
    if (i > 0) record.AddContinue(std::make_unique<TContinueRecord>(0x003C, c.second));
    const TxBaseRecord* current = &record;
    int64_t position = 0;
    std::u16string text;
    // The 16-bit flag is picked by the case's name: only the one starting with "ch" gets it, so
    // renaming a case can change what it tests.
    uint8_t flags = c.what[0] == 'c' && c.what[1] == 'h' ? 1 : 0;
    EXPECT_EQ(XlsErrorOf([&] { ReadContinuedBiff8Chars(current, position, text, c.count, flags, flags); }), 14)
        << c.what;
  }
}

// The position starts at the end of the first record, so no character comes from there. The
// continuation's first byte must be taken as flags; read as a character, it would shift the text
// by one.
TEST(Biff8Strings, HeaderEndingAtTheRecordEndStartsAfterTheNextFlagsByte) {
  TxBaseRecord record(0x00FC, Bytes{2, 0});
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{0x00, 'h', 'i'}));
  const TxBaseRecord* current = &record;
  int64_t position = 2;
  std::u16string text;
  uint8_t flags = 0;
  ReadContinuedBiff8Chars(current, position, text, 2, flags, 0);
  EXPECT_EQ(text, u"hi");
}

TEST(Biff8Strings, CompressionHelpers) {
  Bytes out(3, 0);
  // Strict compression stops at the first character above 0xFF and leaves what it had already
  // written; the lossy one puts a question mark there, goes on, and still returns false.
  EXPECT_FALSE(TryCompressString(u"a\u0100c", out, 0));
  EXPECT_EQ(out, (Bytes{'a', 0, 0}));
  EXPECT_FALSE(CompressStringLossy(u"a\u0100c", out, 0));
  EXPECT_EQ(out, (Bytes{'a', '?', 'c'}));
  EXPECT_TRUE(CompressStringLossy(u"\u00E9", out, 2));
  // Four characters do not fit the three bytes of the buffer.
  EXPECT_THROW(TryCompressString(u"abcd", out, 0), ERangeError);
  // A count beyond the data is cut to the bytes left, here 2 of 10, and a start past the end gives
  // an empty text.
  EXPECT_EQ(CompressedBytesToString(Bytes{'x', 0xE9, 'z'}, 1, 10), u"\u00E9z");
  EXPECT_EQ(CompressedBytesToString(Bytes{'x'}, 5, 1), u"");
  EXPECT_TRUE(IsWideString(u"\u0101"));
  EXPECT_FALSE(IsWideString(u"\u00FF"));
}

TEST(Biff8Strings, Biff5StringsUseTheCodePage) {
  std::u16string text;
  // These strings have no flags byte: characters follow the count directly. Byte 0xE9 gives a
  // different letter under each of the two code pages.
  ReadBiffString(1, Bytes{2, 0xC0, 0xE9}, 0, text, 1251);
  EXPECT_EQ(text, u"\u0410\u0439");
  ReadBiffString(2, Bytes{1, 0, 0xE9}, 0, text, 1252);
  EXPECT_EQ(text, u"\u00E9");
  // The length passed in replaces the stored count of 0, but the count byte is still stepped over.
  ReadBiffStringOfLength(1, Bytes{0, 'o', 'k'}, 0, text, 0, 2);
  EXPECT_EQ(text, u"ok");
  EXPECT_THROW(ReadBiffString(1, Bytes{5, 'a'}, 0, text, 1252), EVexiloException);
}

TEST(XFDat, ReadsTheFieldsOfAnXFBody) {
  Bytes body{0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF4,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
  TXFDat xf(body);
  // Bytes 4 and 5 form the word 0xFFF5: its upper 12 bits are the parent and bit 2 marks a style.
  EXPECT_EQ(xf.GetParent(), 0xFFF);
  EXPECT_TRUE(xf.IsStyle());
  EXPECT_EQ(xf.GetVAlign(), 2);
  // The last two bytes form 0x20C0: the low 7 bits give 64 and the next 7 give 65.
  EXPECT_EQ(xf.GetFillForeground(), 64);
  EXPECT_EQ(xf.GetFillBackground(), 65);
  xf.SetColorsAndPattern(0x04000000);
  // The pattern sits in the top 6 bits, and 0x04000000 shifted right by 26 is 1.
  EXPECT_EQ(xf.GetFillPattern(), 1);
  EXPECT_EQ(xf.GetNibble(9, 4), 0xF);
  Bytes biff5(16);
  TXFDat shortBody(biff5);
  // A 16-byte body ends before the fill word at byte 18, so reading and writing it both fail, each
  // with its own exception type.
  EXPECT_THROW(shortBody.GetFill(), EVexiloException);
  EXPECT_THROW(shortBody.SetFill(1), ERangeError);
}

}  // namespace
}  // namespace Vexilo
