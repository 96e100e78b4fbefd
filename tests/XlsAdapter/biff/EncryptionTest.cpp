#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/biff/FilePassRecord.h"
#include "XlsAdapter/biff/Rc4.h"
#include "XlsAdapter/biff/StandardEncryption.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordTestUtil.h"

namespace Vexilo {
namespace {

using testing::XlsErrorOf;
using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// RFC 6229: key-stream bytes at offsets 0, 16, 240 and 4096 for three keys.
TEST(Rc4, KeyStreamMatchesRfc6229) {
  struct TCase {
    const char* key;
    const char* at0;
    const char* at16;
    const char* at240;
    const char* at4096;
  };
  const TCase cases[] = {
      {"0102030405", "b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919",
       "28cb1132c96ce286421dcaadb8b69eae", "ff25b58995996707e51fbdf08b34d875"},
      {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c",
       "065902e4b620f6cc36c8589f66432f2b", "a36a4c301ae8ac13610ccbc12256cacc"},
      {"833222772a", "80ad97bdc973df8a2e879e92a497efda", "20f060c2f2e5126501d3d4fea10d5fc0",
       "faa148e99046181fec6b2085f3b20ed9", "bf42c3018c2f7c66bfde524975768115"},
  };
  for (const TCase& c : cases) {
    TRc4 rc4;
    rc4.SetKey(Hex(c.key));
    Bytes stream(4112, 0);
    rc4.Apply(stream);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 16), Hex(c.at0)) << c.key;
    EXPECT_EQ(Bytes(stream.begin() + 16, stream.begin() + 32), Hex(c.at16)) << c.key;
    EXPECT_EQ(Bytes(stream.begin() + 240, stream.begin() + 256), Hex(c.at240)) << c.key;
    EXPECT_EQ(Bytes(stream.begin() + 4096, stream.end()), Hex(c.at4096)) << c.key;
    // Skipping gives the same key stream as using it.
    TRc4 skipping;
    skipping.SetKey(Hex(c.key));
    skipping.Skip(240);
    Bytes at240(16, 0);
    skipping.Apply(at240);
    EXPECT_EQ(at240, Hex(c.at240));
  }
}

// The engine a reader makes from the FILEPASS record the writer wrote.
std::unique_ptr<TEncryptionEngine> ReadingEngine(TEncryptionEngine& writer, std::u16string_view password) {
  const Bytes record = writer.GetFilePassRecord();
  TFilePassRecord filePass(kFilePassRecordId, Bytes(record.begin() + 4, record.end()));
  return filePass.CreateEngine(password);
}

TEST(StandardEncryption, APasswordOpensWhatItSavedAndNoOtherDoes) {
  const std::u16string passwords[] = {u"a", u"Password1234_", u"123456789012345" /* 15 characters */, u"Ünïcödé"};
  for (const std::u16string& password : passwords) {
    TStandardEncryption writer(password);
    EXPECT_EQ(writer.GetFilePassRecordLen(), 58);
    const Bytes record = writer.GetFilePassRecord();
    ASSERT_EQ(record.size(), 58u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 10), (Bytes{0x2F, 0, 54, 0, 1, 0, 1, 0, 1, 0}));
    const auto reader = ReadingEngine(writer, password);
    EXPECT_TRUE(reader->CheckPassword(password));
    std::u16string other = password;
    other[0] = char16_t(other[0] ^ 1);
    EXPECT_FALSE(reader->CheckPassword(other));
    EXPECT_FALSE(reader->CheckPassword(u""));
  }
  // Saved with the default password, a file opens without one.
  TStandardEncryption byDefault(kDefaultOpenPassword);
  EXPECT_TRUE(ReadingEngine(byDefault, u"")->CheckPassword(u""));
}

TEST(StandardEncryption, PasswordsOf16CharactersAreRefused) {
  EXPECT_EQ(XlsErrorOf([] { TStandardEncryption engine(u"1234567890123456"); }), 53);
  TStandardEncryption writer(u"short");
  EXPECT_EQ(XlsErrorOf([&] { ReadingEngine(writer, u"")->CheckPassword(u"1234567890123456"); }), 53);
}

// Bytes encoded piece by piece as a writer does (words, cardinals, blocks at rising offsets) decode in
// one range, also across the 1024-byte boundaries where the key changes.
TEST(StandardEncryption, RangesAcrossBlockBoundariesDecodeWhatWasEncoded) {
  Bytes plain(3000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 31 + i / 7);
  TStandardEncryption writer(u"secret");
  const int64_t base = 900;  // the data lies at 900 .. 3899 of the stream
  Bytes encoded;
  size_t at = 0;
  while (at < plain.size()) {
    const int64_t position = base + int64_t(at);
    if (at % 3 == 0 && at + 2 <= plain.size()) {
      const uint16_t word = writer.EncodeWord(GetUInt16At(plain, at), position, 0);
      encoded.push_back(uint8_t(word));
      encoded.push_back(uint8_t(word >> 8));
      at += 2;
    } else if (at % 3 == 1 && at + 4 <= plain.size()) {
      const uint32_t value = writer.EncodeCardinal(GetUInt32At(plain, at), position, 0);
      for (int n = 0; n < 4; ++n) encoded.push_back(uint8_t(value >> (8 * n)));
      at += 4;
    } else {
      const size_t take = std::min<size_t>(37, plain.size() - at);
      const Bytes piece = writer.Encode(std::span(plain).subspan(at, take), position, 0);
      encoded.insert(encoded.end(), piece.begin(), piece.end());
      at += take;
    }
  }
  ASSERT_NE(encoded, plain);

  auto reader = ReadingEngine(writer, u"secret");
  ASSERT_TRUE(reader->CheckPassword(u"secret"));
  EXPECT_EQ(reader->Decode(encoded, base, 0), plain);

  // A body right after a header that ends on the boundary starts block 1's key stream; a reader that
  // skips over the header (and anything else) gets the same bytes as one that starts there.
  auto fresh = ReadingEngine(writer, u"secret");
  ASSERT_TRUE(fresh->CheckPassword(u"secret"));
  auto skipping = ReadingEngine(writer, u"secret");
  ASSERT_TRUE(skipping->CheckPassword(u"secret"));
  const std::span<const uint8_t> fromBoundary = std::span(encoded).subspan(1024 - base, 100);
  skipping->Decode(std::span(encoded).subspan(0, 50), base, 0);
  EXPECT_EQ(skipping->Decode(fromBoundary, 1024, 0), fresh->Decode(fromBoundary, 1024, 0));
  EXPECT_EQ(fresh->Decode(fromBoundary, 1024, 0), Bytes(plain.begin() + (1024 - base), plain.begin() + (1124 - base)));
  // Going back inside a block keys it again instead of decoding with the wrong key stream.
  EXPECT_EQ(skipping->Decode(std::span(encoded).subspan(10, 20), base + 10, 0),
            Bytes(plain.begin() + 10, plain.begin() + 30));
  EXPECT_TRUE(reader->Decode({}, 5000, 0).empty());
}

// Small fields are encrypted on a copy of at most 21 bytes; a longer block must go through WriteMem,
// and asking Write for it is refused rather than written past the copy.
class TEncryptingStream final : public IDataStream {
 public:
  int64_t Position() const override { return int64_t(Written.size()); }
  TEncryptionData& GetEncryptionData() override { return encryption_; }
  Bytes Written;

 protected:
  void WriteBytes(const uint8_t* data, size_t count) override { Written.insert(Written.end(), data, data + count); }

 private:
  TEncryptionData encryption_;
};

TEST(StandardEncryption, AnEncryptedBlockWriteHoldsAtMost21Bytes) {
  Bytes plain(22);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(7 * i + 1);
  TEncryptingStream out;
  out.GetEncryptionData().Engine = std::make_unique<TStandardEncryption>(u"secret");
  out.Write(plain.data(), 21);
  EXPECT_EQ(XlsErrorOf([&] { out.Write(plain.data(), 22); }), 4);
  const Bytes written = out.Written;
  ASSERT_EQ(written.size(), 21u);
  EXPECT_NE(written, Bytes(plain.begin(), plain.begin() + 21));
  auto reader = ReadingEngine(*out.GetEncryptionData().Engine, u"secret");
  ASSERT_TRUE(reader->CheckPassword(u"secret"));
  EXPECT_EQ(reader->Decode(written, 0, 0), Bytes(plain.begin(), plain.begin() + 21));
}

TEST(FilePassRecord, TheBodyChoosesTheEngine) {
  struct TCase {
    Bytes body;
    int32_t kind;
    int32_t error;  // of CreateEngine, -1 for none
  };
  Bytes rc4 = {1, 0, 1, 0, 1, 0};
  rc4.resize(54, 0x11);
  Bytes rc4Short(rc4.begin(), rc4.begin() + 53);
  const TCase cases[] = {
      {{0, 0, 0x65, 0x82, 0xB1, 0x9E}, TFilePassRecord::Xor, -1},
      {rc4, TFilePassRecord::Rc4, -1},
      {{1, 0, 4, 0, 2, 0, 0, 0}, TFilePassRecord::Rc4CryptoApi, 54},
      // Sizes the body does not hold: the file is damaged, nothing is read past it.
      {rc4Short, TFilePassRecord::Rc4, 4},
      {{0, 0, 0x65, 0x82, 0xB1}, TFilePassRecord::Xor, 4},
  };
  for (const TCase& c : cases) {
    TFilePassRecord record(kFilePassRecordId, c.body);
    EXPECT_EQ(record.EncryptionKind(), c.kind);
    EXPECT_EQ(XlsErrorOf([&] { record.CreateEngine(u"pw"); }), c.error);
  }
  EXPECT_EQ(XlsErrorOf([] { TFilePassRecord(kFilePassRecordId, Bytes{1}).EncryptionKind(); }), 4);
  EXPECT_EQ(XlsErrorOf([] { TFilePassRecord(kFilePassRecordId, Bytes{1, 0, 1}).EncryptionKind(); }), 4);
  // The XOR fixture's FILEPASS with its password.
  TFilePassRecord xorRecord(kFilePassRecordId, Bytes{0, 0, 0x65, 0x82, 0xB1, 0x9E});
  EXPECT_TRUE(xorRecord.CreateEngine(u"123456789012345")->CheckPassword(u"123456789012345"));
  EXPECT_FALSE(xorRecord.CreateEngine(u"12345678901234")->CheckPassword(u"12345678901234"));
  // The BIFF5 form: key and verifier only.
  TFilePassRecord biff5(kFilePassRecordId, Bytes{0x65, 0x82, 0xB1, 0x9E}, true);
  EXPECT_EQ(biff5.EncryptionKind(), TFilePassRecord::Xor);
  EXPECT_TRUE(biff5.CreateEngine(u"123456789012345")->CheckPassword(u"123456789012345"));
}

}  // namespace
}  // namespace Vexilo
