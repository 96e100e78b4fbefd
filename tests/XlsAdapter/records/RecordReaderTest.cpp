#include "XlsAdapter/records/RecordReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "Core/base/VexiloException.h"
#include "RecordTestUtil.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

// The core error code and the bytes the message says are missing; {-1, -1} when nothing is raised.
std::pair<int32_t, std::u16string> EndOfDataOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const EVexiloCoreException& e) {
    return {e.ErrorCode(), e.Message()};
  }
  return {-1, u""};
}

TEST(RecordReader, ReadsFieldsInOrder) {
  const Bytes body = {0x07,                                            // byte
                      0x34, 0x12,                                      // 16-bit
                      0xFE, 0xFF,                                      // 16-bit signed: -2
                      0x78, 0x56, 0x34, 0x12,                          // 32-bit
                      0xFF, 0xFF, 0xFF, 0xFF,                          // 32-bit signed: -1
                      0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                    // double 1.5
                      2, 0, 'h', 'i',                                  // 8-bit string "hi", 1-byte count
                      1, 0, 1, 0x3A, 0x04,                             // 16-bit string, 2-byte count
                      0xAA, 0xBB};                                     // two bytes left
  TRecordReader reader(body);
  EXPECT_EQ(reader.ReadByte(), 7);
  EXPECT_EQ(reader.ReadUInt16(), 0x1234);
  EXPECT_EQ(reader.ReadInt16(), -2);
  EXPECT_EQ(reader.ReadUInt32(), 0x12345678u);
  EXPECT_EQ(reader.ReadInt32(), -1);
  EXPECT_EQ(reader.ReadDouble(), 1.5);
  EXPECT_EQ(reader.Position(), 21u);
  EXPECT_EQ(reader.ReadString(1), u"hi");
  EXPECT_EQ(reader.ReadString(2), u"\u043A");
  EXPECT_EQ(reader.Remaining(), 2u);
  EXPECT_EQ(reader.ReadBytes(2)[1], 0xBB);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(RecordReader, StringMovesPastItsRunsAndPhoneticData) {
  // "ab", rich (2 runs) and phonetic (3 bytes), then a trailing word.
  const Bytes body = {2, 0, 0x0C, 2, 0, 3, 0, 0, 0, 'a', 'b', 0, 0, 1, 0, 1, 0, 2, 0, 9, 9, 9, 0x22, 0x11};
  TRecordReader reader(body);
  EXPECT_EQ(reader.ReadString(2), u"ab");
  EXPECT_EQ(reader.ReadUInt16(), 0x1122);
  EXPECT_TRUE(reader.AtEnd());
}

// A read that does not fit is the end-of-data error, with the bytes missing, and moves nothing.
TEST(RecordReader, ShortBodyIsEndOfDataAndTheReaderStays) {
  struct Case {
    const char* what;
    Bytes body;
    std::function<void(TRecordReader&)> read;
    const char16_t* message;
  };
  const Case cases[] = {
      {"byte of empty body", {}, [](TRecordReader& r) { r.ReadByte(); }, u"End of stream reached with 1 bytes left to read"},
      {"word of one byte", {1}, [](TRecordReader& r) { r.ReadUInt16(); }, u"End of stream reached with 1 bytes left to read"},
      {"32 bits of three bytes", {1, 2, 3}, [](TRecordReader& r) { r.ReadUInt32(); }, u"End of stream reached with 1 bytes left to read"},
      {"double of five bytes", {1, 2, 3, 4, 5}, [](TRecordReader& r) { r.ReadDouble(); }, u"End of stream reached with 3 bytes left to read"},
      {"bytes beyond the end", {1, 2}, [](TRecordReader& r) { r.ReadBytes(5); }, u"End of stream reached with 3 bytes left to read"},
      {"skip beyond the end", {1, 2}, [](TRecordReader& r) { r.Skip(3); }, u"End of stream reached with 1 bytes left to read"},
      // The 8-bit characters of a string are not cut at the end of the body, as a free read would.
      {"string cut short", {5, 0, 'a', 'b'}, [](TRecordReader& r) { r.ReadString(1); }, u"End of stream reached with 3 bytes left to read"},
      {"string's run count missing", {1, 0x08, 0}, [](TRecordReader& r) { r.ReadString(1); }, u"End of stream reached with 1 bytes left to read"},
  };
  for (const Case& c : cases) {
    TRecordReader reader(c.body);
    EXPECT_EQ(EndOfDataOf([&] { c.read(reader); }), std::make_pair(88, std::u16string(c.message))) << c.what;
    EXPECT_EQ(reader.Position(), 0u) << c.what;
  }
}

TEST(RecordReader, NegativePhoneticSizeIsAFileError) {
  const Bytes body = {1, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'a'};
  TRecordReader reader(body);
  EXPECT_EQ(XlsErrorOf([&] { reader.ReadString(1); }), 14);
}

}  // namespace
}  // namespace Vexilo
