/*
 * Checks the helpers that move bytes between streams and arrays. Array ranges are checked first,
 * and a short read is an error or a smaller count depending on a flag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/StreamHelpers.h"

namespace Vexilo {
namespace {

TEST(StreamHelpers, AReadThatMustFillItsBytesFailsWhenTheStreamIsShort) {
  TMemoryStream stream(TBytes{1, 2, 3});
  std::vector<uint8_t> bytes(6, 0);
  try {
    // The arguments after the array are the start index, whether the bytes must be filled, and the
    // count. Five are asked for and three are there.
    StreamReadBytesEx(stream, bytes, 1, true, 5);
    FAIL() << "a short read was accepted";
  } catch (const EReadError& e) {
    EXPECT_NE(ToUtf8(e.Message()).find('2'), std::string::npos) << ToUtf8(e.Message());  // two bytes missing
  }
  // Without the need to fill, the bytes that are there are taken.
  stream.SetPosition(0);
  std::vector<uint8_t> some(6, 0);
  EXPECT_EQ(StreamReadBytesEx(stream, some, 1, false, 5), 3);
  // The first byte and the last two keep their zeros, since three bytes were stored from index 1.
  EXPECT_EQ(some, (std::vector<uint8_t>{0, 1, 2, 3, 0, 0}));
  stream.SetPosition(0);
  EXPECT_EQ(StreamReadBytesEx(stream, some, 0, true, 3), 3);
  // A range outside the array is refused before anything is read.
  EXPECT_THROW(StreamReadBytesEx(stream, some, 4, false, 3), ERangeError);
  EXPECT_THROW(StreamReadBytesEx(stream, some, -1, false, 1), ERangeError);
}

TEST(StreamHelpers, WritesCopiesAndLittleEndianNumbers) {
  TMemoryStream target;
  const std::vector<uint8_t> bytes = {9, 8, 7, 6};
  StreamWriteBytes(target, bytes, 1, 2);
  // A start equal to the length is allowed when the count is 0, and nothing is written.
  StreamWriteBytes(target, bytes, 4, 0);
  StreamWriteInt32(target, -2);
  EXPECT_EQ(target.Bytes(), (TBytes{8, 7, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_THROW(StreamWriteBytes(target, bytes, 3, 2), ERangeError);

  TBytes big(10000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  TMemoryStream source(big);
  source.SetPosition(100);
  TMemoryStream copy;
  CopyStreamContents(source, copy);
  // Copying begins at the source's current position, so the first 100 bytes are left out and 9900
  // arrive.
  EXPECT_EQ(copy.Bytes(), TBytes(big.begin() + 100, big.end()));
}

}  // namespace
}  // namespace Vexilo
