/*
 * Checks the buffering wrappers for reading and writing by looking at the seeks and writes that
 * reach the stream beneath. The first two tests use a recording stream to count that traffic, and
 * the last compares the final bytes after overlapping writes. Each wrapper works in one direction
 * and raises an error for the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/streams/BufferedReadStream.h"
#include "Core/streams/BufferedWriteStream.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

TEST(BufferedReadStream, AnswersThePositionWithoutAskingTheSource) {
  TRecordingStream source;
  source.Write("0123456789", 10);
  source.SetPosition(2);
  TBufferedReadStream stream(source);
  // The constructor may itself seek in the source, so the count is taken after it and later checks
  // compare with this value.
  const int seeksAtStart = source.seeks;
  EXPECT_EQ(stream.GetSize(), 10);
  EXPECT_EQ(stream.GetPosition(), 2);
  char bytes[3];
  EXPECT_EQ(stream.Read(bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "234");
  EXPECT_EQ(stream.GetPosition(), 5);
  EXPECT_EQ(source.seeks, seeksAtStart);
  EXPECT_EQ(stream.Seek(-1, TSeekOrigin::End), 9);
  EXPECT_EQ(source.seeks, seeksAtStart + 1);
  EXPECT_EQ(MessageOf([&] { stream.Write("x", 1); }), u"Internal Error");
}

TEST(BufferedWriteStream, GathersSmallWritesIntoBlocks) {
  // The target is declared outside the inner block so that it can be examined after the buffered
  // stream is destroyed.
  TRecordingStream target;
  {
    TBufferedWriteStream stream(target);
    const std::string hundred(100, 'a');
    for (int i = 0; i < 10; ++i) stream.Write(hundred.data(), 100);
    EXPECT_TRUE(target.writes.empty());
    // The size includes the ten pieces that had not reached the target on the line before.
    EXPECT_EQ(stream.GetSize(), 1000);
    EXPECT_EQ(stream.GetPosition(), 1000);
    EXPECT_EQ(target.writes, (std::vector<int64_t>{1000}));  // asking the position flushes
    stream.Write("bb", 2);
    const std::string big(600, 'c');
    stream.Write(big.data(), 600);
    // The two waiting bytes go out before the 600, as a write of their own, which keeps the order
    // of the data.
    EXPECT_EQ(target.writes, (std::vector<int64_t>{1000, 2, 600}));
    EXPECT_EQ(MessageOf([&] {
                char c;
                stream.Read(&c, 1);
              }),
              u"Internal error");
  }
  EXPECT_EQ(target.GetSize(), 1602);
}

TEST(BufferedWriteStream, KeepsPositionAndSizeRightWhenWritingOverData) {
  TMemoryStream target;
  TBufferedWriteStream stream(target);
  const std::string a(2000, 'a');
  stream.Write(a.data(), 2000);
  stream.Seek(100, TSeekOrigin::Begin);
  const std::string b(700, 'b');
  stream.Write(b.data(), 700);  // a large write inside the data
  // Bytes 100 to 799 are replaced, not added, so the size stays 2000 while the position moves to
  // 800.
  EXPECT_EQ(stream.GetSize(), 2000);
  EXPECT_EQ(stream.GetPosition(), 800);
  stream.Seek(1990, TSeekOrigin::Begin);
  stream.Write("0123456789ABCDEFGHIJ", 20);  // ten bytes over data, ten appended
  EXPECT_EQ(stream.GetSize(), 2010);
  stream.Flush();
  const std::string bytes = BytesOf(target);
  ASSERT_EQ(bytes.size(), 2010u);
  // The slices straddle the seams: index 99 is the last "a" before the block, and index 799 is its
  // last "b".
  EXPECT_EQ(bytes.substr(99, 3), "abb");
  EXPECT_EQ(bytes.substr(799, 2), "ba");
  EXPECT_EQ(bytes.substr(1988), "aa0123456789ABCDEFGHIJ");
}
