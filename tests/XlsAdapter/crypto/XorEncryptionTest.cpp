#include "XlsAdapter/crypto/XorEncryption.h"

#include <gtest/gtest.h>

#include "Core/errors/XlsErrors.h"

namespace Vexilo {
namespace {

struct TPasswordCase {
  std::u16string password;
  uint16_t verifier;
  uint16_t key;
};

// Keys as the published initial-code and XOR-matrix tables give them; a character whose low seven
// bits are zero adds nothing to the initial code of its length (0xE1F0 for one character).
const TPasswordCase kPasswords[] = {
    {u"", 0xCE4B, 0xFFFF},
    {u"a", 0xCE4B ^ 1 ^ 0xC2, 0x9D77},
    {u"\u0080", 0xCE4B ^ 1 ^ 0x100, 0xE1F0},
    {u"abc", 0xCC1A, 0x514A},
    {u"password", 0x83AF, 0x147A},
    {u"VelvetSweatshop", 0x9A0A, 0xB359},
    {u"123456789012345", 0x9EB1, 0x8265},
    // A code unit above U+00FF enters the verifier with all 16 bits.
    {u"\u0100", 0xCE4B ^ 1 ^ 0x200, 0xE1F0},
};

TEST(XorEncryptionTest, VerifierAndKeyMatchThePublishedMethod) {
  for (const TPasswordCase& c : kPasswords) {
    EXPECT_EQ(PasswordVerifier(c.password), c.verifier) << std::string(c.password.begin(), c.password.end());
    EXPECT_EQ(XorKey(c.password), c.key) << std::string(c.password.begin(), c.password.end());
  }
}

TEST(XorEncryptionTest, SixteenCharactersAreTooLongEverywhere) {
  const std::u16string fifteen = u"123456789012345";
  const std::u16string sixteen = fifteen + u"6";
  EXPECT_NO_THROW(TXorEncryption{fifteen});
  auto expect53 = [](auto&& call) {
    try {
      call();
      ADD_FAILURE();
    } catch (const EVexiloXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), 53);
    }
  };
  expect53([&] { PasswordVerifier(sixteen); });
  expect53([&] { XorKey(sixteen); });
  expect53([&] { XorArray(0, sixteen); });
  expect53([&] { TXorEncryption{sixteen}; });
  expect53([&] { TXorEncryption(fifteen).CheckPassword(sixteen); });
}

TEST(XorEncryptionTest, XorArrayPadsShortPasswords) {
  // With key 0 the array is the password bytes and the pad bytes, each rotated left by 2 bits: a
  // 15-character password uses only the first pad byte 0xBB, a single character all fifteen.
  const auto full = XorArray(0, u"123456789012345");
  EXPECT_EQ(full[0], static_cast<uint8_t>(('1' << 2) | ('1' >> 6)));
  EXPECT_EQ(full[15], 0xEE);  // 0xBB rotated
  const auto one = XorArray(0, u"a");
  EXPECT_EQ(one[1], 0xEE);    // first pad byte
  EXPECT_EQ(one[15], 0x00);   // last pad byte
  // The key's low byte goes into even indexes, its high byte into odd ones.
  const auto keyed = XorArray(0x0201, u"a");
  EXPECT_EQ(keyed[0], static_cast<uint8_t>((((0x61 ^ 0x01) << 2) & 0xFF) | ((0x61 ^ 0x01) >> 6)));
  EXPECT_EQ(keyed[1], static_cast<uint8_t>((((0xBB ^ 0x02) << 2) & 0xFF) | ((0xBB ^ 0x02) >> 6)));
}

TEST(XorEncryptionTest, CheckPasswordUsesTheDefaultForAnEmptyPassword) {
  TXorEncryption saved(kDefaultOpenPassword);
  auto read = TXorEncryption::CreateFromData(saved.Key(), u"", saved.Verifier());
  EXPECT_TRUE(read->CheckPassword(u""));
  EXPECT_TRUE(read->CheckPassword(kDefaultOpenPassword));
  EXPECT_FALSE(read->CheckPassword(u"velvetsweatshop"));

  auto real = TXorEncryption::CreateFromData(0x8265, u"123456789012345", 0x9EB1);
  EXPECT_TRUE(real->CheckPassword(u"123456789012345"));
  EXPECT_FALSE(real->CheckPassword(u""));
}

TEST(XorEncryptionTest, SplitWritesUseTheIndexSequenceOfOneDecode) {
  TXorEncryption engine(u"secret");
  const std::vector<uint8_t> body = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'a', 'b', 'c', 'd'};
  const int64_t position = 1000003;  // a 64-bit sum: index = (position + 10) mod 16
  const int32_t length = static_cast<int32_t>(body.size());
  std::vector<uint8_t> written;
  const uint16_t word = engine.EncodeWord(0x1234, position, length);
  written.push_back(static_cast<uint8_t>(word));
  written.push_back(static_cast<uint8_t>(word >> 8));
  const uint32_t cardinal = engine.EncodeCardinal(0x12345678, position + 2, length);
  for (int i = 0; i < 4; ++i) written.push_back(static_cast<uint8_t>(cardinal >> (8 * i)));
  const auto tail = engine.Encode(std::span(body).subspan(6), position + 6, length);
  written.insert(written.end(), tail.begin(), tail.end());

  EXPECT_NE(written, body);
  EXPECT_EQ(engine.Decode(written, position, length), body);
  std::vector<uint8_t> inPlace = body;
  engine.EncodeBuffer(inPlace, position, length);
  EXPECT_EQ(inPlace, written);
}

TEST(XorEncryptionTest, FilePassRecord) {
  TXorEncryption engine(u"123456789012345");
  EXPECT_EQ(engine.GetFilePassRecordLen(), 10);
  EXPECT_EQ(engine.GetFilePassRecord(), (std::vector<uint8_t>{0x2F, 0, 6, 0, 0, 0, 0x65, 0x82, 0xB1, 0x9E}));
}

}  // namespace
}  // namespace Vexilo
