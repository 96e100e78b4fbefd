/*
 * Collects a plain package in memory and, on Finish, turns it into an encrypted compound file.
 * EncryptAgilePackage first encrypts the segments in place and then builds the descriptor, because
 * the integrity code covers the encrypted bytes. A random data key encrypts the package, and a key
 * derived from the password encrypts only that data key and a verifier. WriteEncryptedPackageFile
 * then puts both streams into a template compound file, one pass for each.
 */
#include "XlsAdapter/biff/XlsxCryptoStreamWriter.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/biff/EncryptedPackageTemplate.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/openxml/XmlWriter.h"

namespace Vexilo {

namespace {

// Has to equal TXlsxCryptoStreamReader::kSegmentSize: the segment number selects the IV, so
// another size would make the reader decrypt with the wrong one.
constexpr int64_t kSegmentSize = 4096;
constexpr int64_t kPackageSizeBytes = 8;
constexpr int64_t kCopyPiece = 8192;
constexpr size_t kEncryptionInfoXmlRoom = 4098;  // the stream is 4,106 bytes while the XML fits
constexpr std::u16string_view kEncryptionNamespace = u"http://schemas.microsoft.com/office/2006/encryption";
constexpr std::u16string_view kPasswordNamespace = u"http://schemas.microsoft.com/office/2006/keyEncryptor/password";

std::u16string Number(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// Base64 on one line: the descriptor's attribute values carry no line breaks.
std::u16string Base64(std::span<const uint8_t> bytes) {
  std::u16string text = BytesToBase64(bytes);
  std::erase(text, u'\r');
  std::erase(text, u'\n');
  return text;
}

// Adds attributes to the element just started, so it must be called before any child element is
// written. KeySize counts bytes while the attribute wants bits: 16 becomes 128. A chaining mode
// other than CBC and CFB raises an error, as no name is written for it.
void WriteKeyAttributes(TXmlWriter& xml, const TEncryptionParameters& parameters, const TEncryptionKey& key) {
  xml.WriteAttribute(u"saltSize", Number(int64_t(key.Salt.size())));
  xml.WriteAttribute(u"blockSize", Number(key.BlockSize));
  xml.WriteAttribute(u"keyBits", Number(int64_t(key.KeySize) * 8));
  xml.WriteAttribute(u"hashSize", Number(key.HashSizeBytes()));
  xml.WriteAttribute(u"cipherAlgorithm", u"AES");
  if (parameters.Chaining == TCipherMode::CBC) xml.WriteAttribute(u"cipherChaining", u"ChainingModeCBC");
  else if (parameters.Chaining == TCipherMode::CFB) xml.WriteAttribute(u"cipherChaining", u"ChainingModeCFB");
  else RaiseXlsError(XlsErr::EncryptionNotSupported);
  xml.WriteAttribute(u"hashAlgorithm", key.HashAlgorithm);
  xml.WriteAttribute(u"saltValue", Base64(key.Salt));
}

// Writes the bytes as the one stream of a copy of the compound file that the template stream holds.
void WriteIntoCopy(TStream& templateFile, TStream& target, std::u16string_view streamName, TStream& content) {
  templateFile.SetPosition(0);
  TOle2File ole(templateFile);
  ole.PrepareForWrite(target, streamName, {});
  content.SetPosition(0);
  TBytes piece(kCopyPiece);
  for (;;) {
    const int64_t got = content.Read(piece.data(), kCopyPiece);
    if (got <= 0) break;
    ole.Write(piece.data(), got);
  }
  ole.Finish();
}


// Expects 8 reserved bytes followed by the plain package, and leaves the size in clear followed by
// the encrypted segments. A package of 5,000 bytes becomes one segment of 4,096 bytes and one of
// 904, which is padded to 912, so the stream grows from 5,008 to 5,016 bytes.
void EncryptSegments(TMemoryStream& package, TEncryptionKey& dataKey, TAESEngine& engine) {
  const int64_t size = package.GetSize() - kPackageSizeBytes;
  // The compound file's writer lengthens a stream shorter than the mini stream's cutoff (4,096
  // bytes) with zeros after the fact, which would leave the encrypted bytes short of a whole block
  // and outside the integrity code. A package shorter than a segment is lengthened here instead,
  // with zeros to a whole segment past the size its first bytes still give.
  if (size < kSegmentSize) package.SetSize(kPackageSizeBytes + kSegmentSize);
  package.SetPosition(0);
  // The size was taken before any lengthening, so a package of 100 bytes still records 100
  // although 4,096 are encrypted. Writing it also moves the position to 8, where the first segment
  // starts.
  const TBytes sizeBytes = Int64ToBytes(size);
  WriteStreamBuffer(package, sizeBytes.data(), kPackageSizeBytes);
  TBytes segment(kSegmentSize);
  for (int64_t index = 0;; ++index) {
    const int64_t got = package.Read(segment.data(), kSegmentSize);
    if (got <= 0) break;
    // Sets the IV for this segment and must come before CreateEncryptor uses it.
    dataKey.SetSegment(index);
    const TBytes encrypted =
        EncryptBytes(std::span(segment).first(size_t(got)), engine.CreateEncryptor(dataKey.Key, dataKey.IV));
    package.Seek(-got, TSeekOrigin::Current);
    // A full segment is a whole number of 16-byte blocks and keeps its length, so writing it back
    // does not run into the next one. Only the last segment can grow through padding, and nothing
    // follows it.
    WriteStreamBuffer(package, encrypted.data(), int64_t(encrypted.size()));
  }
}

// Builds the descriptor's XML. The package must already be encrypted, because the HMAC is computed
// here over the stream from its first size byte to its last encrypted byte.
TBytes EncryptionInfoXml(TMemoryStream& package, TAESEngine& engine, const TEncryptionParameters& parameters,
                         TEncryptionKey& dataKey, TEncryptionKey& passwordKey,
                         const TEncryptionParameters& passwordParameters) {
  // Uses the same key and IV rule as the decrypting function in the reader's VerifyIntegrity; the
  // two have to change together.
  const auto encryptWithDataKey = [&](std::span<const uint8_t> blockKey, const TBytes& value) {
    const TBytes block(blockKey.begin(), blockKey.end());
    return EncryptBytes(value, engine.CreateEncryptor(dataKey.Key, dataKey.MakeIV(&block)));
  };
  // The HMAC key is random and as long as the hash; the reader refuses a key or code of another
  // length.
  const TBytes hmacKey = EncryptionFactory().GetRandomBytes(dataKey.HashSizeBytes());
  package.SetPosition(0);
  const TBytes hmacValue = EncryptionFactory().CreateHmac(dataKey.HashBits(), hmacKey)->ComputeHash(package);

  TMemoryStream stream;
  TXmlWriter xml(stream);
  xml.WriteStartDocument(u"utf-8", true);
  xml.WriteStartElementNs(u"encryption", kEncryptionNamespace);
  // Declares the prefix on the root element, for the encryptedKey element further down.
  xml.WriteAttributePrefixed(u"xmlns", u"p", {}, kPasswordNamespace);
  xml.WriteStartElementNs(u"keyData", kEncryptionNamespace);
  WriteKeyAttributes(xml, parameters, dataKey);
  xml.WriteEndElement();
  xml.WriteStartElementNs(u"dataIntegrity", kEncryptionNamespace);
  xml.WriteAttribute(u"encryptedHmacKey", Base64(encryptWithDataKey(AgileBlockKeys::IntegrityKey, hmacKey)));
  xml.WriteAttribute(u"encryptedHmacValue", Base64(encryptWithDataKey(AgileBlockKeys::IntegrityValue, hmacValue)));
  xml.WriteEndElement();
  xml.WriteStartElementNs(u"keyEncryptors", kEncryptionNamespace);
  xml.WriteStartElementNs(u"keyEncryptor", kEncryptionNamespace);
  xml.WriteAttribute(u"uri", kPasswordNamespace);
  xml.WriteStartElementPrefixed(u"p", u"encryptedKey", kPasswordNamespace);
  xml.WriteAttribute(u"spinCount", Number(passwordKey.SpinCount));
  WriteKeyAttributes(xml, passwordParameters, passwordKey);
  // The verifier: a random value and its hash, then the package key, each under its block key.
  const TBytes verifierInput = EncryptionFactory().GetRandomBytes(int32_t(passwordKey.Salt.size()));
  const auto passwordEngine = CreateAesEngine(passwordParameters);
  // Each value gets its own key, derived from the password hash and its block key. DeriveKey
  // replaces passwordKey.Key on each call, so it has to run directly before the encryptor is made.
  const auto encryptWithPasswordKey = [&](std::span<const uint8_t> blockKey, const TBytes& value) {
    passwordKey.DeriveKey(blockKey, nullptr);
    return EncryptBytes(value, passwordEngine->CreateEncryptor(passwordKey.Key, passwordKey.IV));
  };
  xml.WriteAttribute(u"encryptedVerifierHashInput",
                     Base64(encryptWithPasswordKey(AgileBlockKeys::VerifierHashInput, verifierInput)));
  // Storing the hash of the random input lets a reader test a password by decrypting both values
  // and comparing, without touching the package.
  xml.WriteAttribute(u"encryptedVerifierHashValue",
                     Base64(encryptWithPasswordKey(AgileBlockKeys::VerifierHashValue, passwordKey.Hash(verifierInput))));
  // Here the package key itself is stored under the password, the link from the password to the
  // data.
  xml.WriteAttribute(u"encryptedKeyValue", Base64(encryptWithPasswordKey(AgileBlockKeys::KeyValue, dataKey.Key)));
  // Closes encryptedKey, keyEncryptor, keyEncryptors and encryption, in that order.
  for (int level = 0; level < 4; ++level) xml.WriteEndElement();
  xml.WriteEndDocument();
  xml.Close();
  return stream.Bytes();
}

}  // namespace

// The numeric value of EncryptionAlgorithm is used directly as the key size, so the enumerators'
// values matter and cannot be renumbered freely.
TEncryptionParameters ProtectionEncryptionParameters(const TProtection& protection) {
  return TEncryptionParameters{int32_t(protection.EncryptionAlgorithm), TPaddingMode::Zeros, TCipherMode::CBC};
}

// Keeps references to the output and the protection settings, and both must live until Finish,
// which reads the password and key size only then. The package's position 0 is byte 8 of memory_.
TXlsxCryptoStreamWriter::TXlsxCryptoStreamWriter(TStream& output, const TProtection& protection)
    : protection_(protection), output_(output) {
  memory_.SetSize(kReserved);
  memory_.SetPosition(kReserved);
}

int64_t TXlsxCryptoStreamWriter::Read(void* buffer, int64_t count) { return memory_.Read(buffer, count); }

int64_t TXlsxCryptoStreamWriter::Write(const void* buffer, int64_t count) { return memory_.Write(buffer, count); }

// A position before the package's first byte would land in the reserved size bytes: a range
// error, as before the start of any stream.
int64_t TXlsxCryptoStreamWriter::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset + kReserved;
  if (origin == TSeekOrigin::Current) target = memory_.GetPosition() + offset;
  else if (origin == TSeekOrigin::End) target = memory_.GetSize() + offset;
  if (target < kReserved) throw ERangeError(u"Stream position out of range");
  return memory_.Seek(target, TSeekOrigin::Begin) - kReserved;
}

// To be called once, after the whole package is written: it encrypts memory_ in place, so the
// stream holds no plain package afterwards.
void TXlsxCryptoStreamWriter::Finish() {
  const TEncryptionParameters parameters = ProtectionEncryptionParameters(protection_);
  const auto engine = CreateAesEngine(parameters);
  const int32_t keySize = engine->GetKeySize() / 8;
  auto dataKey = NewAgileKey(keySize);
  // The package key is random and independent of the password, so saving the same workbook twice
  // gives different encrypted bytes.
  dataKey->Key = EncryptionFactory().GetRandomBytes(keySize);
  auto passwordKey = NewAgileKey(keySize, protection_.OpenPassword);
  TMemoryStream info(EncryptAgilePackage(memory_, *engine, parameters, *dataKey, *passwordKey, parameters));
  WriteEncryptedPackageFile(output_, info, memory_);
}

// Puts 8 bytes in front of the XML: the version pair as 04 00 04 00 and the 4-byte flags. An XML
// of 1,000 bytes gets 3,098 spaces behind it, which gives 8 + 4,098 = 4,106 bytes.
TBytes AgileEncryptionInfoStream(std::span<const uint8_t> xml) {
  TBytes info;
  for (uint16_t version : {uint16_t(4), uint16_t(4)}) info.insert(info.end(), {uint8_t(version), uint8_t(version >> 8)});
  const TBytes flags = UInt32ToBytes(0x40);
  info.insert(info.end(), flags.begin(), flags.end());
  info.insert(info.end(), xml.begin(), xml.end());
  // A longer XML is written as it is.
  if (xml.size() < kEncryptionInfoXmlRoom) info.resize(info.size() + kEncryptionInfoXmlRoom - xml.size(), 0x20);
  return info;
}

// Each pass fills one stream of a copy, so the file with "EncryptionInfo" goes to memory first and
// serves as the template for the second pass. The output is written only in that second pass.
void WriteEncryptedPackageFile(TStream& output, TStream& encryptionInfo, TStream& encryptedPackage) {
  TMemoryStream templateFile(BuildEncryptedPackageTemplate());
  TMemoryStream withInfo;
  WriteIntoCopy(templateFile, withInfo, u"EncryptionInfo", encryptionInfo);
  WriteIntoCopy(withInfo, output, u"EncryptedPackage", encryptedPackage);
}

TBytes EncryptAgilePackage(TMemoryStream& package, TAESEngine& engine, const TEncryptionParameters& parameters,
                           TEncryptionKey& dataKey, TEncryptionKey& passwordKey,
                           const TEncryptionParameters& passwordParameters) {
  EncryptSegments(package, dataKey, engine);
  return AgileEncryptionInfoStream(
      EncryptionInfoXml(package, engine, parameters, dataKey, passwordKey, passwordParameters));
}

}  // namespace Vexilo
