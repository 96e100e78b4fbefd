/*
 * Checks the writing side of a record stream by comparing the exact bytes that come out. Calls on
 * the stream are turned into little-endian bytes, passed through the encryption engine if one is
 * set, and collected in a vector by a small stream class. The engine used here inverts bits and
 * logs each position and record size it receives, so both the output and the arguments can be
 * compared. The remaining tests cover the row and column limits and the agreement between a
 * header's stated size and the body written after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/crypto/EncryptionData.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

// Flips every bit and remembers the stream positions and record sizes it was asked for.
class TFlipEngine : public TEncryptionEngine {
 public:
  // Pairs of stream position and record size, in the order the stream asked for them.
  std::vector<std::pair<int64_t, int32_t>> Calls;
  bool CheckPassword(std::u16string_view) override { return true; }
  // Inverting the bits twice gives the old value, so decoding can be the same operation. It is
  // logged in Calls as well.
  std::vector<uint8_t> Decode(std::span<const uint8_t> data, int64_t p, int32_t s) override { return Encode(data, p, s); }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data, int64_t position, int32_t size) override {
    Calls.push_back({position, size});
    std::vector<uint8_t> out(data.begin(), data.end());
    for (auto& b : out) b = uint8_t(~b);
    return out;
  }
  uint16_t EncodeWord(uint16_t v, int64_t position, int32_t size) override {
    Calls.push_back({position, size});
    // The operand of ~ is widened to int, so the cast cuts it back to 16 bits: 0x0102 becomes
    // 0xFEFD, stored as FD FE.
    return uint16_t(~v);
  }
  uint32_t EncodeCardinal(uint32_t v, int64_t position, int32_t size) override {
    Calls.push_back({position, size});
    return ~v;
  }
  void EncodeBuffer(std::span<uint8_t> buffer, int64_t position, int32_t size) override {
    Calls.push_back({position, size});
    for (auto& b : buffer) b = uint8_t(~b);
  }
  std::vector<uint8_t> GetFilePassRecord() override { return {}; }
  int32_t GetFilePassRecordLen() override { return 0; }
};

// Keeps the output in memory. The position is the number of bytes written so far, headers
// included, which is why the first body byte after a four-byte header is at position 4.
class TVectorStream : public IDataStream {
 public:
  Bytes Out;
  TEncryptionData Encryption;
  int64_t Position() const override { return int64_t(Out.size()); }
  TEncryptionData& GetEncryptionData() override { return Encryption; }

 protected:
  void WriteBytes(const uint8_t* data, size_t count) override { Out.insert(Out.end(), data, data + count); }
};

TEST(DataStream, BodiesAreEncryptedForTheirPositionAndHeadersAndRawWritesNot) {
  TVectorStream stream;
  auto engine = std::make_unique<TFlipEngine>();
  // The stream takes ownership of the engine, but the object itself stays where it is, so this
  // reference remains usable until the engine is reset further down. The log has to be compared
  // before that.
  TFlipEngine& calls = *engine;
  stream.Encryption.Engine = std::move(engine);
  const Bytes body{0x01, 0x02};
  stream.WriteHeader(0x0012, 9);
  stream.Write16(0x0102);
  stream.Write32(0x01020304);
  stream.WriteMem(body, 1);
  stream.WriteRawMem(body, 2);
  const uint8_t block[2] = {0xF0, 0x0F};
  stream.Write(block, 2);
  EXPECT_EQ(stream.Out, (Bytes{0x12, 0x00, 9, 0, 0xFD, 0xFE, 0xFB, 0xFC, 0xFD, 0xFE, 0xFE, 0x01, 0x02, 0x0F, 0xF0}));
  // The raw write at position 11 leaves no entry, yet it moves the position on: 4 + 2 = 6, 6 + 4 =
  // 10, 10 + 1 = 11, and after two raw bytes 13. The size is the 9 stated in the header, not the
  // length of the single write.
  EXPECT_EQ(calls.Calls, (std::vector<std::pair<int64_t, int32_t>>{{4, 9}, {6, 9}, {10, 9}, {13, 9}}));
  const uint8_t big[22] = {};
  EXPECT_EQ(XlsErrorOf([&] { stream.Write(big, 22); }), 4);
  stream.Encryption.Engine.reset();
  stream.Write(big, 22);
  // The 15 bytes from before plus one block of 22 show that the refused write left nothing in the
  // stream.
  EXPECT_EQ(stream.Out.size(), 15u + 22);
}

TEST(DataStream, RowsAndColumnsKeepToTheBiff8Limits) {
  TVectorStream stream;
  stream.WriteRow(65535);
  stream.WriteCol(255);
  stream.WriteColByte(7);
  EXPECT_EQ(stream.Out, (Bytes{0xFF, 0xFF, 0xFF, 0x00, 7}));
  try {
    stream.WriteRow(65536);
    ADD_FAILURE() << "no error";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), 49);
    // The argument is a zero-based index while the message gives a count, so index 65536 is
    // reported as 65537 rows.
    EXPECT_EQ(e.Message(), u"Too many rows (65537): The maximum number of rows supported by this file format is 65536.");
  }
  EXPECT_EQ(XlsErrorOf([&] { stream.WriteCol(256); }), 50);
  EXPECT_EQ(XlsErrorOf([&] { stream.WriteColByte(-1); }), 50);
  // Two bytes starting at offset 1 would end at 3, past the two bytes of the source.
  EXPECT_THROW(stream.WriteMemAt(Bytes{1, 2}, 1, 2), ERangeError);
  EXPECT_EQ(stream.Out.size(), 5u);
}

// A record whose writer wrote more or fewer bytes than its header states is found at the next
// header, or at the end of the stream, and named by its id: every record after it would be read
// from the wrong place.
TEST(DataStream, ABodyOfAnotherSizeThanItsHeaderStatesIsRefused) {
  struct TCase {
    const char* Name;
    uint16_t Stated;
    size_t Written;
    bool Last;  // the record is the last of the stream
    const char* Expected;
  } cases[] = {
      {"as stated", 4, 4, false, ""},
      {"as stated, last", 4, 4, true, ""},
      {"empty", 0, 0, false, ""},
      {"short", 4, 3, false, "Record with ID 0x866 is invalid"},
      {"long", 4, 5, false, "Record with ID 0x866 is invalid"},
      {"short, last", 4, 2, true, "Record with ID 0x866 is invalid"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectorStream stream;
    std::string error;
    try {
      stream.WriteHeader(0x0809, 2);
      stream.Write16(0x0600);
      stream.WriteHeader(0x0866, c.Stated);
      stream.WriteMem(Bytes(c.Written, 7), int64_t(c.Written));
      if (!c.Last) {
        // This empty record supplies the next header, where a wrong size of the record before it
        // is noticed. Being empty, it passes the final check itself.
        stream.WriteHeader(0x000A, 0);
      }
      stream.CheckLastRecord();
    } catch (const EVexiloException& e) {
      error = ToUtf8(e.Message());
    }
    EXPECT_EQ(error, c.Expected);
  }
}

}  // namespace
}  // namespace Vexilo
