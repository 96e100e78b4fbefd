/*
 * Checks the helpers that read and write little-endian numbers in byte arrays, copy ranges and
 * encode base64. Reads past the end raise an end-of-stream error that tells how many bytes are
 * missing, while writes and copies outside an array raise a range error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/streams/ByteHelpers.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

TEST(ByteHelpers, ReadsLittleEndianValues) {
  // One array serves several widths: the bytes from index 4 are read as 32 and as 64 bits, and the
  // last eight are the double 1.0.
  const TBytes data = {0x01, 0x02, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
  EXPECT_EQ(GetUInt16At(data, 0), 0x0201);
  // The result is wider than 16 bits, so a caller that needs the sign must narrow it, as the next
  // line does.
  EXPECT_EQ(GetInt16At(data, 2), 65535);  // unsigned as stored
  EXPECT_EQ(int16_t(GetInt16At(data, 2)), -1);
  EXPECT_EQ(GetUInt32At(data, 4), 0x12345678u);
  EXPECT_EQ(GetInt32At(data, 0), int32_t(0xFFFF0201u));
  EXPECT_EQ(GetInt64At(data, 4), 0x12345678);
  EXPECT_EQ(GetDoubleAt(data, 8), 1.0);
  const TBytes single = {0x00, 0x00, 0xC0, 0x3F};
  EXPECT_EQ(GetSingleAt(single, 0), 1.5f);
}

TEST(ByteHelpers, ReadPastTheEndRaisesEndOfStream) {
  const TBytes data = {1, 2, 3, 4, 5, 6};
  struct Case { size_t index; int size; int missing; };
  // Missing is the size less the bytes left: at index 5 one of two bytes is there, so 1 is
  // missing. From an index beyond the end the whole size is missing. SIZE_MAX + 2 would wrap round
  // to 1, so a plain sum of index and size would wrongly pass as in range.
  const Case cases[] = {{5, 2, 1}, {6, 2, 2}, {100, 4, 4}, {3, 4, 1}, {0, 8, 2}, {SIZE_MAX, 2, 2}};
  for (const Case& c : cases) {
    try {
      switch (c.size) {
        case 2: GetUInt16At(data, c.index); break;
        case 4: GetUInt32At(data, c.index); break;
        default: GetDoubleAt(data, c.index); break;
      }
      ADD_FAILURE() << "no error at " << c.index;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 88);
      // Adding to u'0' makes a single digit, which is enough because no case misses more than 4
      // bytes.
      EXPECT_EQ(e.Message(), u"End of stream reached with " + std::u16string(1, char16_t(u'0' + c.missing)) +
                                 u" bytes left to read");
    }
  }
  EXPECT_EQ(GetUInt16At(data, 4), 0x0605);  // ends exactly at the end
  EXPECT_THROW(GetUInt16At(TBytes{}, 0), EVexiloException);
}

TEST(ByteHelpers, WritesAndConvertsLittleEndian) {
  EXPECT_EQ(UInt32ToBytes(258), (TBytes{2, 1, 0, 0}));
  EXPECT_EQ(UInt16ToBytes(0xABCD), (TBytes{0xCD, 0xAB}));
  EXPECT_EQ(Int32ToBytes(-2), (TBytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Int64ToBytes(0x0102030405060708), (TBytes{8, 7, 6, 5, 4, 3, 2, 1}));

  TBytes buffer(10, 0);
  PutInt64At(buffer, 2, -1);
  EXPECT_EQ(buffer, (TBytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_THROW(PutInt64At(buffer, 3, 1), ERangeError);  // would run one byte past the end
  // Writing the value 1 would have put zero in the last byte, so 0xFF shows that it was left
  // alone.
  EXPECT_EQ(buffer[9], 0xFF);
}

TEST(ByteHelpers, CopiesCheckBothRanges) {
  const TBytes source = {1, 2, 3, 4};
  TBytes target(4, 0);
  CopyByteArray(source, 1, target, 2, 2);
  EXPECT_EQ(target, (TBytes{0, 0, 2, 3}));
  // The count is looked at before the indexes: 9 lies outside both arrays, yet nothing is raised.
  CopyByteArray(source, 9, target, 9, 0);  // count 0 does nothing
  // From index 3 the source has one byte left, and in the next call the target has room for one,
  // so each range is checked on its own.
  EXPECT_THROW(CopyByteArray(source, 3, target, 0, 2), ERangeError);
  EXPECT_THROW(CopyByteArray(source, 0, target, 3, 2), ERangeError);
  const uint8_t bytes[] = {7, 8};
  MoveBytesIntoArray(bytes, target, 0, 2);
  EXPECT_EQ(target, (TBytes{7, 8, 2, 3}));
  EXPECT_THROW(MoveBytesIntoArray(bytes, target, 3, 2), ERangeError);

  EXPECT_TRUE(SameBytes(TBytes{}, TBytes{}));
  EXPECT_TRUE(SameBytes(source, TBytes{1, 2, 3, 4}));
  EXPECT_FALSE(SameBytes(source, TBytes{1, 2, 3}));
  EXPECT_FALSE(SameBytes(source, TBytes{1, 2, 3, 5}));
  EXPECT_EQ(ByteArrayFromOpenArray({1, 2}), (TBytes{1, 2}));
  // An empty list is refused here, not turned into an empty array.
  EXPECT_THROW(ByteArrayFromOpenArray({}), ERangeError);
  EXPECT_EQ(StringArrayFromOpenArray({u"a", u"bc"}), (std::vector<std::u16string>{u"a", u"bc"}));
}

TEST(ByteHelpers, Base64BreaksLinesAfterCompleteGroups) {
  auto bytesOf = [](std::string_view s) { return TBytes(s.begin(), s.end()); };
  // 57 bytes are 19 groups of three and give 76 characters, exactly one line. The break follows a
  // full line even when no data comes after it. Byte 58 starts the next line as "AA==".
  TBytes fiftySeven(57, 0);
  TBytes fiftyEight(58, 0);
  const std::u16string line(76, u'A');
  struct Case { TBytes data; std::u16string expected; };
  const Case cases[] = {
      {{}, u""},
      {bytesOf("abc"), u"YWJj"},
      {bytesOf("a"), u"YQ=="},
      {bytesOf("ab"), u"YWI="},
      {{0xFB, 0xFF, 0xBF}, u"+/+/"},
      {fiftySeven, line + u"\r\n"},
      {fiftyEight, line + u"\r\nAA=="},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesToBase64(c.data), c.expected) << c.data.size();
  // The encoder appends, so the "x" already in the string must survive.
  std::u16string out = u"x";
  WriteBase64(bytesOf("abc"), out);
  EXPECT_EQ(out, u"xYWJj");
}
