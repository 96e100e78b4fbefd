/*
 * Checks the installed encryption factory against published vectors and against its own round
 * trips: hashes, HMACs, AES, the crypto stream, Base64 and random bytes. Each test reaches the
 * factory through the global EncryptionFactory() accessor and none installs one first, so a
 * factory must be in place before the tests run. For AES the path is key size, mode and padding on
 * an engine, then an encryptor or decryptor made from it, used directly, through EncryptBytes and
 * DecryptBytes, or inside a crypto stream. The last test empties the global slot and fills it
 * again, which the other tests rely on.
 */
#include "XlsAdapter/crypto/EncryptionFactory.h"

#include <gtest/gtest.h>

#include "Core/streams/ByteHelpers.h"
#include "Core/errors/CoreErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/crypto/CryptoStream.h"
#include "XlsAdapter/crypto/OpenSslEncryptionFactory.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/ole2/TestBytes.h"

namespace Vexilo {
namespace {

using Testing::Ascii;
using Testing::Hex;
using Testing::Repeat;
using Testing::ToHex;

// The digest is compared as text with what ToHex gives, so it is written in lowercase with bits /
// 4 digits: 40 for 160 bits, 128 for 512.
struct THashCase {
  int32_t bits;  // 128 = MD5
  std::string message;
  std::string digest;
};

// FIPS 180 examples (one block, two blocks) and RFC 1321 for MD5.
const THashCase kHashCases[] = {
    {160, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {160, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {160, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9a"
     "c94fa54ca49f"},
    {512,
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e"
     "96e55b874be909"},
    {128, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {128, "", "d41d8cd98f00b204e9800998ecf8427e"},
};

TEST(EncryptionFactoryTest, HashesMatchPublishedVectors) {
  for (const THashCase& c : kHashCases) {
    // MD5 has its own creation method because CreateHash refuses 128, as the next test checks.
    auto hash = c.bits == 128 ? EncryptionFactory().CreateMd5() : EncryptionFactory().CreateHash(c.bits);
    EXPECT_EQ(hash->HashSize(), c.bits);
    EXPECT_EQ(ToHex(hash->ComputeHash(Ascii(c.message))), c.digest) << c.bits << " " << c.message;
  }
}

TEST(EncryptionFactoryTest, HashSizeOutsideTheThreeShasIsAnInternalError) {
  // 384 is the size of a real SHA-2 hash and 128 that of MD5, yet both must be refused just like
  // 0: CreateHash accepts 160, 256 and 512.
  for (int32_t bits : {0, 128, 384}) {
    try {
      EncryptionFactory().CreateHash(bits);
      // FAIL returns from the test, so a size that is wrongly accepted also ends the loop and the
      // sizes after it are not tried.
      FAIL() << bits;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 0);
    }
  }
}

// Key and data are raw bytes, while the digest is lowercase hex. The SHA-1 test and the test over
// the other sizes share this type.
struct THmacCase {
  std::vector<uint8_t> key;
  std::vector<uint8_t> data;
  std::string digest;
};

TEST(EncryptionFactoryTest, HmacSha1MatchesRfc2202FromTheStreamPosition) {
  // The 80-byte key of the last row is longer than the 64-byte block of SHA-1, so HMAC has to
  // replace it by its 20-byte hash; the shorter keys are filled up with zeros instead.
  const THmacCase cases[] = {
      {Repeat(0x0b, 20), Ascii("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Ascii("Jefe"), Ascii("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {Repeat(0xaa, 20), Repeat(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {Repeat(0xaa, 80), Ascii("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const THmacCase& c : cases) {
    // Bytes before the stream position are not part of the message.
    std::vector<uint8_t> bytes = Ascii("prefix");
    bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    TMemoryStream stream(std::move(bytes));
    // "prefix" is 6 bytes long, so position 6 is the first byte of the message. An implementation
    // that rewound the stream would hash the prefix too and miss the digest.
    stream.SetPosition(6);
    EXPECT_EQ(ToHex(EncryptionFactory().CreateHmacSha1(c.key)->ComputeHash(stream)), c.digest);
  }
}

// RFC 4231 cases 1 and 2; the size 160 is HMAC-SHA1 and any other size an internal error.
TEST(EncryptionFactoryTest, HmacOverEachShaMatchesRfc4231) {
  struct TCase {
    int32_t bits;
    THmacCase hmac;
  };
  // The 160 row repeats the "Jefe" vector of the SHA-1 test, so CreateHmac(160, key) has to agree
  // with CreateHmacSha1(key).
  const TCase cases[] = {
      {256, {Repeat(0x0b, 20), Ascii("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"}},
      {256, {Ascii("Jefe"), Ascii("what do ya want for nothing?"),
             "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"}},
      {512, {Repeat(0x0b, 20), Ascii("Hi There"),
             "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"}},
      {512, {Ascii("Jefe"), Ascii("what do ya want for nothing?"),
             "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"}},
      {160, {Ascii("Jefe"), Ascii("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"}},
  };
  for (const TCase& c : cases) {
    TMemoryStream stream(c.hmac.data);
    EXPECT_EQ(ToHex(EncryptionFactory().CreateHmac(c.bits, c.hmac.key)->ComputeHash(stream)), c.hmac.digest) << c.bits;
  }
  try {
    // 384 is refused here as it is by CreateHash, with the same core exception and error code 0.
    EncryptionFactory().CreateHmac(384, Ascii("Jefe"));
    ADD_FAILURE() << "created";
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
  }
}

TEST(EncryptionFactoryTest, HmacOfALongStreamReadInPiecesEqualsTheWholeMessage) {
  // 10000 bytes cross the 4096-byte pieces; the digest must equal one computed over the same bytes
  // given in one piece-sized stream (the key is larger than a block, to be hashed first).
  std::vector<uint8_t> data(10000);
  // The values wrap at 256: index 0 gives 3, index 1 gives 10 and index 37 gives 262, stored as 6.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  TMemoryStream whole(data);
  const auto digest = EncryptionFactory().CreateHmacSha1(Repeat(0x42, 100))->ComputeHash(whole);
  EXPECT_EQ(digest.size(), 20u);
  // The hash must have read the stream to its end, not just its first pieces.
  EXPECT_EQ(whole.GetPosition(), 10000);
  std::vector<uint8_t> changed = data;
  // 10000 is 2 * 4096 + 1808, so byte 9999 is the last one of the short third piece. Flipping a
  // single bit there must change the digest, which shows that the tail is hashed.
  changed[9999] ^= 1;
  TMemoryStream other(changed);
  EXPECT_NE(EncryptionFactory().CreateHmacSha1(Repeat(0x42, 100))->ComputeHash(other), digest);
}

// All byte values are hex text. The key length selects the AES size, and iv is empty for ECB,
// which has no chaining. The plain text must be whole 16-byte blocks except in CFB, whose row has
// 18 bytes, because the cipher text is expected to have the same length.
struct TAesCase {
  const char* name;
  TCipherMode mode;
  std::string key;
  std::string iv;
  std::string plain;
  std::string cipher;
};

// FIPS 197 appendix C and SP 800-38A appendix F.
const TAesCase kAesCases[] = {
    {"FIPS-197 C.1", TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS-197 C.2", TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"FIPS-197 C.3", TCipherMode::ECB, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"F.1.1 ECB-AES128", TCipherMode::ECB, "2b7e151628aed2a6abf7158809cf4f3c", "",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b"
     "417be66c3710",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223"
     "207104725dd4"},
    {"F.2.1 CBC-AES128", TCipherMode::CBC, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b"
     "417be66c3710",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120e"
     "ca307586e1a7"},
    {"F.2.5 CBC-AES256", TCipherMode::CBC, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b"
     "417be66c3710",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c"
     "19078c6a9d1b"},
    {"F.3.7 CFB8-AES128", TCipherMode::CFB, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d", "3b79424c9c0dd436bace9e0ed4586a4f32b9"},
};

// Builds an engine whose size, mode and padding are set before any encryptor or decryptor is made
// from it. With Zeros padding, input that already fills its blocks does not grow: 32 bytes stay
// 32.
std::unique_ptr<TAESEngine> Aes(int32_t bits, TCipherMode mode) {
  auto engine = EncryptionFactory().CreateAesEngine();
  engine->SetKeySize(bits);
  engine->SetMode(mode);
  engine->SetPadding(TPaddingMode::Zeros);
  return engine;
}

TEST(EncryptionFactoryTest, AesModesMatchPublishedVectorsInOneCallAndBlockByBlock) {
  for (const TAesCase& c : kAesCases) {
    SCOPED_TRACE(c.name);
    const auto key = Hex(c.key);
    const auto iv = Hex(c.iv);
    // 16, 24 and 32 key bytes give 128, 192 and 256 bits.
    auto engine = Aes(static_cast<int32_t>(key.size() * 8), c.mode);
    std::vector<uint8_t> data = Hex(c.plain);
    int32_t done = 0;
    // Encryption works in place: data holds the plain text before the call and the cipher text
    // after it, which the decryptor below then turns back in the same buffer.
    engine->CreateEncryptor(key, iv)->Encrypt(data.data(), static_cast<int32_t>(data.size()), done, false,
                                              static_cast<int32_t>(data.size()));
    EXPECT_EQ(done, static_cast<int32_t>(data.size()));
    EXPECT_EQ(ToHex(data), c.cipher);
    // The chain carries from call to call: decrypting one block (one byte in CFB) at a time.
    auto decryptor = engine->CreateDecryptor(key, iv);
    // The 18 bytes of the CFB row do not divide into 16-byte blocks, so that mode goes byte by
    // byte. The 64-byte rows take four calls, and the last argument of Decrypt is true just for
    // the one at 48, where 48 + 16 reaches the end.
    const int32_t step = c.mode == TCipherMode::CFB ? 1 : 16;
    for (size_t at = 0; at < data.size(); at += static_cast<size_t>(step))
      decryptor->Decrypt(data.data() + at, step, done, at + static_cast<size_t>(step) == data.size());
    EXPECT_EQ(ToHex(data), c.plain);
  }
}

TEST(EncryptionFactoryTest, UnsupportedAesSettingsAreRefused) {
  const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  // These two modes are reported as an adapter exception with code 54, the code that the workbook
  // tests expect for unsupported encryption, and not as an internal error.
  for (TCipherMode mode : {TCipherMode::OFB, TCipherMode::CTS}) {
    try {
      Aes(128, mode)->CreateEncryptor(key, iv);
      FAIL();
    } catch (const EVexiloXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), 54);
    }
  }
  // Each pair breaks one setting: a key size AES does not have, mode values cast from numbers
  // outside those accepted, and a key that does not fit the engine.
  const std::pair<int32_t, TCipherMode> internal[] = {
      {100, TCipherMode::ECB}, {128, static_cast<TCipherMode>(0)}, {128, static_cast<TCipherMode>(6)}, {256, TCipherMode::ECB}};
  for (const auto& [bits, mode] : internal) {
    // (the last: a 16-byte key for a 256-bit engine)
    try {
      // The helper and CreateEncryptor are both inside the try, so the test does not depend on
      // which of the two refuses the setting. An exception of another type would escape the
      // handler and fail the test.
      Aes(bits, mode)->CreateEncryptor(key, iv);
      FAIL() << bits;
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 0);
    }
  }
}

TEST(EncryptionFactoryTest, EncryptBytesPadsTheFinalBlockWithZeros) {
  const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  std::vector<uint8_t> plain(20);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i + 1);
  auto engine = Aes(128, TCipherMode::CBC);
  const auto cipher = EncryptBytes(plain, engine->CreateEncryptor(key, iv));
  // 20 bytes round up to two blocks, 32 bytes, of which the last 12 are padding. This is an ASSERT
  // because the iterator ranges below need that many bytes.
  ASSERT_EQ(cipher.size(), 32u);
  // A length of 0 asks for everything that was decrypted, padding included; the call with 20 below
  // returns just the first 20 bytes.
  const auto all = DecryptBytes(cipher, engine->CreateDecryptor(key, iv), 0);
  ASSERT_EQ(all.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 20), plain);
  EXPECT_EQ(std::vector<uint8_t>(all.begin() + 20, all.end()), std::vector<uint8_t>(12, 0));
  // A new decryptor is needed, since the CBC chain of the earlier one has already moved past the
  // first block.
  EXPECT_EQ(DecryptBytes(cipher, engine->CreateDecryptor(key, iv), 20), plain);
}

TEST(EncryptionFactoryTest, DecryptBytesKeepsTrailingZerosOfThePlainText) {
  const auto key = Hex("000102030405060708090a0b0c0d0e0f");
  // Four set bytes and 28 zeros fill exactly two blocks, so no padding is added. Zero padding
  // cannot be told from zeros of the data, so the length passed to DecryptBytes has to decide;
  // stripping trailing zeros would leave 4 bytes.
  std::vector<uint8_t> plain = Hex("0102030400000000000000000000000000000000000000000000000000000000");
  auto engine = Aes(128, TCipherMode::ECB);
  const auto cipher = EncryptBytes(plain, engine->CreateEncryptor(key, {}));
  EXPECT_EQ(cipher.size(), 32u);
  EXPECT_EQ(DecryptBytes(cipher, engine->CreateDecryptor(key, {}), 32), plain);
}

TEST(EncryptionFactoryTest, ACutFinalBlockIsDamagedInput) {
  const auto key = Hex("000102030405060708090a0b0c0d0e0f");
  auto engine = Aes(128, TCipherMode::CBC);
  const auto cipher = EncryptBytes(Repeat(7, 40), engine->CreateEncryptor(key, Repeat(0, 16)));
  // 40 bytes encrypt to 48, and the cut leaves two whole blocks and 8 bytes of the third. The 40
  // bytes asked for below equal the bytes at hand, so a check of length alone would pass; it is
  // the incomplete block that must raise error 4.
  const std::vector<uint8_t> cut(cipher.begin(), cipher.begin() + 40);
  try {
    DecryptBytes(cut, engine->CreateDecryptor(key, Repeat(0, 16)), 40);
    FAIL();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), 4);
  }
}

TEST(EncryptionFactoryTest, CryptoStreamOutputDoesNotDependOnHowWritesAreCut) {
  const auto key = Hex("000102030405060708090a0b0c0d0e0f");
  const auto iv = Hex("0f0e0d0c0b0a09080706050403020100");
  std::vector<uint8_t> plain(10003);
  // The i / 256 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, but index
  // 256 gives 7937, stored as 1. A block that was lost or swapped therefore shows.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + i / 256);
  auto engine = Aes(128, TCipherMode::CBC);

  TMemoryStream once;
  {
    TCryptoStream writer(once, engine->CreateEncryptor(key, iv), TCryptoStreamMode::Write);
    writer.Write(plain.data(), static_cast<int64_t>(plain.size()));
    // Finish writes the last, padded block: 10003 is 625 * 16 + 3, so 13 zeros complete it and the
    // output has 10016 bytes.
    writer.Finish();
  }
  TMemoryStream pieces;
  {
    auto writer = EncryptionFactory().CreateCryptoStream(pieces, engine->CreateEncryptor(key, iv), TCryptoStreamMode::Write);
    size_t at = 0;
    // The step runs 1, 2, up to 37 and then starts again at 1, so writes end at many different
    // offsets within a block, and some span several blocks.
    for (size_t step = 1; at < plain.size(); step = step % 37 + 1) {
      const size_t take = std::min(step, plain.size() - at);
      // take is capped at what is left, so the last write does not run past the end of plain.
      writer->Write(plain.data() + at, static_cast<int64_t>(take));
      at += take;
    }
    // Destroying an unfinished writer flushes its final block too.
  }
  // Both writers are gone by now. The scopes matter for the second one, whose final block is in
  // the stream only after its destructor has run.
  EXPECT_EQ(once.Bytes().size(), 10016u);
  EXPECT_EQ(once.Bytes(), pieces.Bytes());

  // Reading back in odd-sized pieces gives the plain text (then the padding zeros).
  once.SetPosition(0);
  TCryptoStream reader(once, engine->CreateDecryptor(key, iv), TCryptoStreamMode::Read);
  std::vector<uint8_t> back;
  std::vector<uint8_t> buffer(1000);
  // The size asked for stays between 995 and 999, so it fits the 1000-byte buffer. It starts at
  // 999; if that is read in full, 999 % 5 is 4 and the next request is 995. A read of 0 ends the
  // loop.
  for (int64_t got; (got = reader.Read(buffer.data(), static_cast<int64_t>(999 - back.size() % 5))) > 0;)
    back.insert(back.end(), buffer.begin(), buffer.begin() + got);
  ASSERT_EQ(back.size(), once.Bytes().size());
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 10003), plain);
  // A crypto stream is read forward only, because each CBC block depends on the one before it.
  EXPECT_THROW(reader.Seek(0, TSeekOrigin::Begin), EVexiloException);
}

TEST(EncryptionFactoryTest, Base64Decode) {
  auto& factory = EncryptionFactory();
  EXPECT_TRUE(factory.Base64Decode(u"").empty());
  EXPECT_EQ(factory.Base64Decode(u"YWJj"), Ascii("abc"));
  EXPECT_EQ(factory.Base64Decode(u"YQ=="), Ascii("a"));
  EXPECT_EQ(factory.Base64Decode(u"YWI="), Ascii("ab"));
  // Line breaks and spaces are skipped wherever they stand, even inside a group of four, and
  // decoding goes on with the next group: "YWJj" gives abc and "YQ==" gives a.
  EXPECT_EQ(factory.Base64Decode(u"YW\r\nJj YQ=="), Ascii("abca"));
  // In order: an incomplete group, padding in the middle of a group, a character outside ASCII,
  // and an ASCII character outside the alphabet.
  for (const char16_t* bad : {u"YWJ", u"Y=Jj", u"YWJj\u00e9", u"YW*j"}) EXPECT_THROW(factory.Base64Decode(bad), EVexiloException);
  // What the engine's own Base64 writer gives (with its line breaks after 76 characters) reads back.
  for (size_t size : {1u, 2u, 3u, 56u, 57u, 58u, 200u}) {
    // 56 and 57 bytes both encode to 76 characters, exactly one full line, with and without
    // padding; 58 bytes need 80 and so cross the break. 1 to 3 bytes cover each padding length.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(factory.Base64Decode(BytesToBase64(bytes)), bytes) << size;
  }
}

TEST(EncryptionFactoryTest, RandomBytesAreFreshEachTime) {
  auto& factory = EncryptionFactory();
  EXPECT_TRUE(factory.GetRandomBytes(0).empty());
  const auto a = factory.GetRandomBytes(32);
  const auto b = factory.GetRandomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two equal 32-byte results by chance have odds of 1 in 2^256, so equality would mean repeated
  // output.
  EXPECT_NE(a, b);
}

TEST(EncryptionFactoryTest, CmsSignerIsNotImplemented) {
  try {
    EncryptionFactory().CreateCmsSigner();
    FAIL();
  } catch (const EVexiloException& e) {
    EXPECT_STREQ(e.what(), "Not implemented yet");
  }
}

TEST(EncryptionFactoryTest, WithoutAFactoryEncryptedFilesCannotBeRead) {
  // This changes the state of the whole process, so every test that ran after this one would fail
  // if the factory were not set again below.
  SetEncryptionFactory(nullptr);
  try {
    EncryptionFactory();
    // ADD_FAILURE lets the test go on, where FAIL would return and leave the process without a
    // factory.
    ADD_FAILURE();
  } catch (const EVexiloException& e) {
    EXPECT_STREQ(e.what(), "No encryption factory is assigned. Without it, Vexilo can't read encrypted files.");
  }
  SetEncryptionFactory(std::make_unique<TOpenSslEncryptionFactory>());
  // Using the factory once shows that the accessor works again after having thrown.
  EXPECT_EQ(EncryptionFactory().CreateHash(160)->HashSize(), 160);
}

}  // namespace
}  // namespace Vexilo
