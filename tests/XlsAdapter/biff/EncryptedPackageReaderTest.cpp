// Reading password-protected packages: the real file msoffcrypto-tool ships, and every standard and
// agile form built with the engine's primitives, each proved by msoffcrypto-tool first; damaged and
// unsupported descriptors refused before any hashing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/EncryptedPackageSupport.h"
#include "XlsAdapter/biff/EncryptionInfo.h"
#include "XlsAdapter/biff/XlsxCryptoStreamReader.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "XlsAdapter/records/RecordTestUtil.h"

namespace Vexilo {
namespace {

using testing::CompoundFile;
using testing::DecryptWithMsoffcrypto;
using testing::EncryptAgile;
using testing::EncryptStandard;
using testing::ReadFileBytes;
using testing::RealFixturePath;
using testing::TStandardForm;
using testing::XlsErrorOf;

TBytes ExamplePackage() { return ReadFileBytes(RealFixturePath("msoffcrypto/decrypted-example.xlsx")); }

TBytes ReadAll(TStream& stream, int64_t piece) {
  TBytes bytes;
  TBytes buffer(static_cast<size_t>(piece));
  for (int64_t got; (got = stream.Read(buffer.data(), piece)) > 0;) bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
  return bytes;
}

// The package the file decrypts to with the password (and the handler, when given).
TBytes Decrypted(const TBytes& file, const std::u16string& password, TEncryptionData::TPasswordEvent event = nullptr) {
  TMemoryStream stream(file);
  TEncryptionData data(password, std::move(event));
  auto reader = OpenEncryptedOoxml(stream, data);
  return ReadAll(*reader, 1000);  // pieces that straddle the 4,096-byte segments
}

TEST(EncryptedPackageReader, TheRealAgileFileDecryptsToItsPlainPackage) {
  const TBytes file = ReadFileBytes(RealFixturePath("msoffcrypto/example_password.xlsx"));
  TMemoryStream stream(file);
  EXPECT_TRUE(IsEncryptedOoxml(stream));
  EXPECT_EQ(Decrypted(file, u"Password1234_"), ExamplePackage());
  // A wrong password, or none without a handler.
  EXPECT_EQ(XlsErrorOf([&] { Decrypted(file, u"Password1234"); }), 52);
  EXPECT_EQ(XlsErrorOf([&] { Decrypted(file, u""); }), 52);
  // The handler is asked once, whatever password was given, and its answer is kept.
  int calls = 0;
  TMemoryStream again(file);
  TEncryptionData data(u"wrong", [&](std::u16string& password, intptr_t) {
    ++calls;
    password = u"Password1234_";
    return true;
  });
  EXPECT_EQ(ReadAll(*OpenEncryptedOoxml(again, data), 4096), ExamplePackage());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(data.Password, u"Password1234_");
}

TEST(EncryptedPackageReader, APlainPackageOrAnotherCompoundFileIsNoEncryptedPackage) {
  TMemoryStream zip(ExamplePackage());
  EXPECT_FALSE(IsEncryptedOoxml(zip));
  TMemoryStream workbook(ReadFileBytes(RealFixturePath("msoffcrypto/plain.xls")));
  EXPECT_FALSE(IsEncryptedOoxml(workbook));
}

struct TBuiltForm {
  const char* Name;
  bool Agile;
  uint16_t Major;  // standard
  int32_t KeySizeCode;
  const char16_t* Hash;  // agile
  TCipherMode Chaining;
  const char* Peer;  // what the peer prints; empty when it cannot read the form
  int32_t PasswordKeySizeCode = -1;  // agile: the password key's own size, when it differs
};

// Every form the reader knows: msoffcrypto-tool decrypts each to the plain package first (CFB, which
// it does not read, only round trips here), then the reader does.
TEST(EncryptedPackageReader, EveryStandardAndAgileFormDecryptsAsThePeerDecryptsIt) {
  const TBuiltForm forms[] = {
      {"standard 3.2 AES-128", false, 3, 0, u"", TCipherMode::ECB, "standard\n"},
      {"standard 4.2 AES-128", false, 4, 0, u"", TCipherMode::ECB, "standard\n"},
      {"standard 3.2 AES-192", false, 3, 1, u"", TCipherMode::ECB, "standard\n"},
      {"standard 4.2 AES-256", false, 4, 2, u"", TCipherMode::ECB, "standard\n"},
      {"agile SHA-1 AES-128", true, 0, 0, u"SHA1", TCipherMode::CBC, "agile integrity True\n"},
      {"agile SHA-256 AES-192", true, 0, 1, u"SHA256", TCipherMode::CBC, "agile integrity True\n"},
      // The peer's own steps, integrity check included, read SHA-512 packages as they are.
      {"agile SHA-512 AES-256", true, 0, 2, u"SHA512", TCipherMode::CBC, "agile\n"},
      {"agile SHA-1 AES-256 CFB", true, 0, 2, u"SHA1", TCipherMode::CFB, ""},
      // The package key and the password key that locks it each have their own size.
      {"agile SHA-512 AES-128 under AES-256", true, 0, 0, u"SHA512", TCipherMode::CBC, "agile\n", 2},
      {"agile SHA-512 AES-256 under AES-128", true, 0, 2, u"SHA512", TCipherMode::CBC, "agile\n", 0},
      {"agile SHA-1 AES-128 under AES-256", true, 0, 0, u"SHA1", TCipherMode::CBC, "agile integrity True\n", 2},
      {"agile SHA-256 AES-192 under AES-128", true, 0, 1, u"SHA256", TCipherMode::CBC, "agile integrity True\n", 0},
  };
  const TBytes plain = ExamplePackage();
  for (const TBuiltForm& form : forms) {
    SCOPED_TRACE(form.Name);
    const TStandardForm built = form.Agile ? EncryptAgile(plain, form.KeySizeCode, form.Hash, form.Chaining, u"pässwörd",
                                                          form.PasswordKeySizeCode)
                                           : EncryptStandard(plain, form.Major, form.KeySizeCode, u"pässwörd");
    const TBytes file = CompoundFile(built.Info, built.Package);
    if (*form.Peer) {
      TBytes peer;
      const bool native = std::string(form.Peer) != "agile integrity True\n";
      EXPECT_EQ(DecryptWithMsoffcrypto(file, "pässwörd", native, peer), form.Peer);
      EXPECT_EQ(peer, plain);
    }
    EXPECT_EQ(Decrypted(file, u"pässwörd"), plain);
    EXPECT_EQ(XlsErrorOf([&] { Decrypted(file, u"passwörd"); }), 52);
  }
}

// A package shorter than one segment (4,096 bytes) is encrypted as one whole segment, so its
// stream holds whole blocks and its integrity code covers the stream the compound file holds (the
// file's writer would lengthen a shorter stream after the code was made). Around the segment's size.
TEST(EncryptedPackageReader, PackagesShorterThanASegmentKeepWholeBlocksAndTheirIntegrityCode) {
  // Zips of one entry whose bytes do not deflate, of about 150, 4,000, 4,100 and 5,000 bytes.
  for (const size_t size : {size_t(40), size_t(3880), size_t(3990), size_t(4900)}) {
    std::string data(size, ' ');
    for (size_t i = 0; i < size; ++i) data[i] = char(uint8_t((i * 2654435761u) >> 13));
    TMemoryStream zipBytes;
    TZippyWriter zip;
    zip.Open(zipBytes);
    TStream& entry = zip.AddEntryUndated(u"data.bin", TZippyWriter::kMethodByName);
    WriteStreamBuffer(entry, data.data(), int64_t(data.size()));
    zip.Close();
    const TBytes plain = zipBytes.Bytes();
    SCOPED_TRACE(plain.size());
    const TStandardForm built = EncryptAgile(plain, 0, u"SHA1", TCipherMode::CBC, u"pässwörd");
    EXPECT_EQ((built.Package.size() - 8) % 16, 0u);
    EXPECT_GE(built.Package.size(), 4096u);
    const TBytes file = CompoundFile(built.Info, built.Package);
    EXPECT_EQ(Decrypted(file, u"pässwörd"), plain);
    TBytes peer;
    EXPECT_EQ(DecryptWithMsoffcrypto(file, "pässwörd", false, peer), "agile integrity True\n");
    EXPECT_EQ(peer, plain);
  }
}

TEST(EncryptedPackageReader, TheDefaultPasswordOpensWithoutAskingTheHandler) {
  for (bool agile : {false, true}) {
    SCOPED_TRACE(agile ? "agile" : "standard");
    const TStandardForm built = agile ? EncryptAgile(ExamplePackage(), 0, u"SHA1", TCipherMode::CBC, u"VelvetSweatshop")
                                      : EncryptStandard(ExamplePackage(), 4, 0, u"VelvetSweatshop");
    int calls = 0;
    const auto handler = [&](std::u16string&, intptr_t) { return ++calls > 0; };
    EXPECT_EQ(Decrypted(CompoundFile(built.Info, built.Package), u"", handler), ExamplePackage());
    EXPECT_EQ(calls, 0);
  }
}

TEST(EncryptedPackageReader, PasswordsLongerThan255CharactersAreRefused) {
  const TStandardForm built = EncryptStandard(ExamplePackage(), 4, 0, u"x");
  const TBytes file = CompoundFile(built.Info, built.Package);
  EXPECT_EQ(XlsErrorOf([&] { Decrypted(file, std::u16string(256, u'x')); }), 53);
}

// A package of whole segments has no partial last one; reads cross segment boundaries and stop at
// the end; seeks stay inside the package, which cannot be written.
TEST(EncryptedPackageReader, ReadsAndSeeksOverWholeSegments) {
  TBytes plain(3 * 4096);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 13 + i / 4096);
  const TStandardForm built = EncryptAgile(plain, 0, u"SHA1", TCipherMode::CBC, u"pw");
  EXPECT_EQ(built.Package.size(), 8 + plain.size());
  TMemoryStream stream(CompoundFile(built.Info, built.Package));
  TEncryptionData data(u"pw");
  auto reader = OpenEncryptedOoxml(stream, data);
  EXPECT_EQ(reader->GetSize(), int64_t(plain.size()));
  reader->SetPosition(4090);
  TBytes across(20);
  EXPECT_EQ(reader->Read(across.data(), 20), 20);
  EXPECT_EQ(across, TBytes(plain.begin() + 4090, plain.begin() + 4110));
  EXPECT_EQ(reader->Seek(-6, TSeekOrigin::End), int64_t(plain.size()) - 6);
  EXPECT_EQ(reader->Read(across.data(), 20), 6);
  EXPECT_EQ(TBytes(across.begin(), across.begin() + 6), TBytes(plain.end() - 6, plain.end()));
  EXPECT_EQ(reader->Read(across.data(), 20), 0);
  reader->SetPosition(0);
  EXPECT_EQ(ReadAll(*reader, 4096), plain);
  EXPECT_EQ(XlsErrorOf([&] { reader->Seek(-1, TSeekOrigin::Begin); }), 4);
  EXPECT_EQ(XlsErrorOf([&] { reader->Seek(1, TSeekOrigin::End); }), 13);
  EXPECT_EQ(XlsErrorOf([&] { reader->Write(plain.data(), 1); }), 0);
}

TEST(EncryptedPackageReader, ASizeBeyondTheEncryptedBytesIsDamage) {
  TStandardForm built = EncryptStandard(ExamplePackage(), 4, 0, u"pw");
  PutInt64At(built.Package, 0, int64_t(built.Package.size()));  // 8 more than the segments hold
  TMemoryStream stream(CompoundFile(built.Info, built.Package));
  TEncryptionData data(u"pw");
  EXPECT_EQ(XlsErrorOf([&] { OpenEncryptedOoxml(stream, data); }), 4);
}

// The integrity code covers the whole stream: a changed byte is found by the peer and by the reader.
TEST(EncryptedPackageReader, AnAlteredAgilePackageFailsItsIntegrityCheck) {
  TStandardForm built = EncryptAgile(ExamplePackage(), 0, u"SHA256", TCipherMode::CBC, u"pw");
  built.Package[built.Package.size() - 100] ^= 1;
  const TBytes file = CompoundFile(built.Info, built.Package);
  TBytes peer;
  EXPECT_EQ(DecryptWithMsoffcrypto(file, "pw", false, peer).rfind("agile integrity False\n", 0), 0u);
  TMemoryStream stream(file);
  TEncryptionData data(u"pw");
  EXPECT_EQ(XlsErrorOf([&] { OpenEncryptedOoxml(stream, data); }), 4);
}

std::string Text(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
TBytes BytesOf(const std::string& text) { return TBytes(text.begin(), text.end()); }

// The XML of a descriptor with one attribute replaced.
TBytes WithXml(const TBytes& info, const std::string& from, const std::string& to) {
  std::string text = Text(info);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return BytesOf(text);
}

TEST(EncryptedPackageReader, UnsupportedAgileDescriptorsAreRefusedBeforeHashing) {
  const TBytes info = EncryptAgile(ExamplePackage(), 0, u"SHA1", TCipherMode::CBC, u"pw").Info;
  struct TCase {
    const char* From;
    const char* To;
    int32_t Error;
  };
  const TCase cases[] = {
      // A spin count of 2^31 would hash for hours; more than ten million is not accepted.
      {"spinCount=\"100000\"", "spinCount=\"2147483647\"", 54},
      {"spinCount=\"100000\"", "spinCount=\"10000001\"", 54},
      {"spinCount=\"100000\"", "spinCount=\"-1\"", 54},
      {"blockSize=\"16\"", "blockSize=\"32\"", 54},
      {"keyBits=\"128\"", "keyBits=\"512\"", 54},
      {"cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"RC2\"", 54},
      {"cipherChaining=\"ChainingModeCBC\"", "cipherChaining=\"ChainingModeECB\"", 54},
      {"hashAlgorithm=\"SHA1\"", "hashAlgorithm=\"MD5\"", 54},
      {"saltSize=\"16\"", "saltSize=\"20\"", 54},
      {"keyEncryptor/password\"><p:", "keyEncryptor/certificate\"><p:", 54},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.To);
    EXPECT_EQ(XlsErrorOf([&] { ReadEncryptionInfo(WithXml(info, c.From, c.To)); }), c.Error);
  }
  TBytes flags = info;
  flags[4] = 0x24;
  EXPECT_EQ(XlsErrorOf([&] { ReadEncryptionInfo(flags); }), 54);
  // Elements out of their order are no descriptor.
  try {
    ReadEncryptionInfo(WithXml(info, "<keyEncryptors>", "<keyEncryptorz>"));
    ADD_FAILURE() << "read";
  } catch (const EVexiloException& e) {
    EXPECT_EQ(e.Message(), u"Invalid XML file. (<keyEncryptorz> stands where <keyEncryptors> belongs)");
  }
}

TEST(EncryptedPackageReader, DamagedOrUnsupportedStandardDescriptorsAreRefusedBeforeHashing) {
  const TBytes info = EncryptStandard(ExamplePackage(), 4, 0, u"pw").Info;
  const size_t header = 12;
  const size_t verifier = header + GetUInt32At(info, 8);
  struct TCase {
    const char* Name;
    size_t Offset;
    uint32_t Value;
    int Size;
    int32_t Error;
  };
  const TCase cases[] = {
      {"version 2.2", 0, 2, 2, 54},
      {"version 4.3", 2, 3, 2, 54},
      {"external encryption", 4, 0x10, 4, 54},
      {"header past the stream", 8, 100000, 4, 4},
      {"header too short for its fields", 8, 12, 4, 4},
      {"RC4 algorithm", header + 8, 0x6801, 4, 63},
      {"key size not the algorithm's", header + 16, 256, 4, 54},
      {"salt of 17 bytes", verifier, 17, 4, 4},
      {"salt of 2^31 bytes", verifier, 0x80000000, 4, 4},
      {"verifier hash of 32 bytes", verifier + 36, 32, 4, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes changed = info;
    for (int i = 0; i < c.Size; ++i) changed[c.Offset + size_t(i)] = uint8_t(c.Value >> (8 * i));
    EXPECT_EQ(XlsErrorOf([&] { ReadEncryptionInfo(changed); }), c.Error);
  }
  EXPECT_EQ(XlsErrorOf([&] { ReadEncryptionInfo(TBytes(info.begin(), info.end() - 1)); }), 4);
  EXPECT_EQ(XlsErrorOf([&] { ReadEncryptionInfo(TBytes(info.begin(), info.begin() + 6)); }), 4);
}

}  // namespace
}  // namespace Vexilo

