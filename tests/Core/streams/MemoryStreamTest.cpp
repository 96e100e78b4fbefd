/*
 * Checks the memory stream's position and size rules and the functions that build a stream from a
 * byte array or part of one.
 */
#include <gtest/gtest.h>

#include "Core/streams/MemoryStream.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

TEST(MemoryStream, ReadsWritesAndSeeks) {
  TMemoryStream stream;
  WriteByteToStream(stream, 1);
  WriteByteToStream(stream, 2);
  EXPECT_EQ(stream.GetPosition(), 2);
  // The position becomes 2 + 4 = 6, so the 9 lands at index 6 and the length becomes 7.
  stream.Seek(4, TSeekOrigin::Current);  // past the end: a write fills the gap with zeros
  WriteByteToStream(stream, 9);
  EXPECT_EQ(MemoryStreamToBytes(stream), (TBytes{1, 2, 0, 0, 0, 0, 9}));
  stream.Seek(-2, TSeekOrigin::End);
  uint8_t buffer[4] = {};
  // Two bytes from the end, a request for four gives two, and the next read gives 0 without an
  // error.
  EXPECT_EQ(stream.Read(buffer, 4), 2);
  EXPECT_EQ(buffer[1], 9);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  EXPECT_THROW(stream.Seek(-1, TSeekOrigin::Begin), ERangeError);
  stream.SetSize(1);
  // Shrinking below the position pulls it back from 7 to the new end.
  EXPECT_EQ(stream.GetPosition(), 1);
  EXPECT_EQ(MemoryStreamToBytes(stream), (TBytes{1}));
  stream.Clear();
  EXPECT_EQ(MemoryStreamToBytes(stream), TBytes{});
}

TEST(MemoryStream, FromBytesCopiesAndChecksRanges) {
  const TBytes bytes = {1, 2, 3, 4};
  auto whole = MemoryStreamFromBytes(bytes);
  EXPECT_EQ(whole->GetPosition(), 0);
  EXPECT_EQ(whole->Bytes(), bytes);
  EXPECT_THROW(MemoryStreamFromBytes(TBytes{}), ERangeError);
  auto part = MemoryStreamFromByteRange(bytes, 1, 3);
  EXPECT_EQ(part->Bytes(), (TBytes{2, 3, 4}));
  EXPECT_EQ(part->GetPosition(), 0);
  // 2 + 3 is past the length of 4. In the next call the start alone is outside, which is refused
  // even for a count of 0.
  EXPECT_THROW(MemoryStreamFromByteRange(bytes, 2, 3), ERangeError);
  EXPECT_THROW(MemoryStreamFromByteRange(bytes, 5, 0), ERangeError);
}
