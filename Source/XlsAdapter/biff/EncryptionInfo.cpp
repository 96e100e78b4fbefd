/*
 * Parses the EncryptionInfo stream of an encrypted package into a descriptor and finds the
 * password that opens it. The version and flags choose between a fixed binary layout and an XML
 * one; both readers check sizes and algorithms before they hand back keys, parameters and a
 * verifier. FindEncryptionPassword takes that descriptor next: it tries the built-in password,
 * then the caller's, and for the XML form passes the unlocked key on to the key of the data. By
 * then the presence of PasswordKey is what tells the two forms apart.
 */
#include "XlsAdapter/biff/EncryptionInfo.h"

#include <string>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

namespace {

constexpr uint32_t kAlgorithmAes128 = 0x660E;
constexpr uint32_t kFlagsExternal = 0x10;
constexpr uint32_t kFlagsAgile = 0x40;
constexpr size_t kVersionSize = 8;
constexpr uint32_t kStandardSaltSize = 16;
constexpr uint32_t kStandardVerifierHashSize = 20;
// 4 + 16 + 16 + 4 + 32: the 20-byte hash is held encrypted in two 16-byte AES blocks.
constexpr size_t kStandardVerifierSize = 72;  // salt size, salt, verifier, hash size, hash
constexpr std::u16string_view kPasswordEncryptorUri = u"http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// A descriptor cut short or whose sizes contradict each other, with what is wrong (the reader of the
// encrypted package adds the stream).
[[noreturn]] void RaiseInvalid(const std::u16string& what) { RaiseFileValueError(what); }
[[noreturn]] void RaiseUnsupported() { RaiseXlsError(XlsErr::EncryptionNotSupported); }

// ---- standard form -------------------------------------------------------------------------------

TEncryptionDescriptor ReadStandard(std::span<const uint8_t> info) {
  if (info.size() < kVersionSize + 4) RaiseInvalid(u"it ends before the size of its header");
  const uint64_t headerSize = GetUInt32At(info, kVersionSize);
  const size_t header = kVersionSize + 4;
  // The algorithm id at 8 and the key size at 16 lie inside the header, the header inside the stream.
  if (headerSize < 20)
    RaiseInvalid(u"its header of " + Int64ToString(int64_t(headerSize)) +
                 u" bytes is shorter than the 20 of its fields");
  // The subtraction cannot wrap, as the first check made sure of 12 bytes, and no sum with a size
  // taken from the file is needed before it is known to fit.
  if (headerSize > info.size() - header)
    RaiseInvalid(u"its header of " + Int64ToString(int64_t(headerSize)) + u" bytes runs past its " +
                 Int64ToString(int64_t(info.size())) + u" bytes");
  const uint32_t algorithm = GetUInt32At(info, header + 8);
  if (algorithm < kAlgorithmAes128 || algorithm > kAlgorithmAes128 + 2) RaiseXlsError(XlsErr::FileFormatNotSupported);
  // The ids run on by key length: 0x660F gives code 1, for which the header must state 192 bits
  // and the key below gets 16 + 8 = 24 bytes.
  const int32_t keySizeCode = int32_t(algorithm - kAlgorithmAes128);
  if (GetUInt32At(info, header + 16) != uint32_t(128 + 64 * keySizeCode)) RaiseUnsupported();

  const std::span<const uint8_t> verifier = info.subspan(header + size_t(headerSize));
  if (verifier.size() < kStandardVerifierSize)
    RaiseInvalid(u"its verifier is cut short (" + Int64ToString(int64_t(verifier.size())) + u" of " +
                 Int64ToString(int64_t(kStandardVerifierSize)) + u" bytes)");
  if (GetUInt32At(verifier, 0) != kStandardSaltSize)
    RaiseInvalid(u"its salt size is " + Int64ToString(int64_t(GetUInt32At(verifier, 0))) + u", not " +
                 Int64ToString(int64_t(kStandardSaltSize)));
  if (GetUInt32At(verifier, 36) != kStandardVerifierHashSize)
    RaiseInvalid(u"its verifier hash size is " + Int64ToString(int64_t(GetUInt32At(verifier, 36))) + u", not " +
                 Int64ToString(int64_t(kStandardVerifierHashSize)));

  TEncryptionDescriptor descriptor;
  descriptor.DataParameters = StandardEncryptionParameters(keySizeCode);
  // One key serves both the password and the data in this form, so the parameters are shared and
  // PasswordKey is not set.
  descriptor.PasswordParameters = descriptor.DataParameters;
  descriptor.DataKey = std::make_unique<TStandardEncryptionKey>(TBytes(verifier.begin() + 4, verifier.begin() + 20),
                                                                16 + 8 * keySizeCode);
  auto check = std::make_unique<TStandardEncryptionVerifier>();
  check->EncryptedVerifier.assign(verifier.begin() + 20, verifier.begin() + 36);
  check->VerifierHashSize = int32_t(kStandardVerifierHashSize);
  check->EncryptedVerifierHash.assign(verifier.begin() + 40, verifier.begin() + 72);
  descriptor.Verifier = std::move(check);
  return descriptor;
}

// ---- agile form ----------------------------------------------------------------------------------

int32_t IntAttribute(TXmlReader& xml, std::u16string_view name) {
  // Text that is no plain integer counts as unsupported encryption, not as invalid XML.
  int32_t value = 0;
  if (!TryStrToIntPlain(xml.GetAttribute(name), value)) RaiseUnsupported();
  return value;
}

TBytes Base64Attribute(TXmlReader& xml, std::u16string_view name) {
  return EncryptionFactory().Base64Decode(xml.GetAttribute(name));
}

// The attributes keyData and the password key encryptor share: checked, into a key and its parameters.
void ReadKeyAttributes(TXmlReader& xml, TEncryptionKey& key, TEncryptionParameters& parameters) {
  const int32_t saltSize = IntAttribute(xml, u"saltSize");
  key.BlockSize = IntAttribute(xml, u"blockSize");
  if (key.BlockSize != 16) RaiseUnsupported();
  const int32_t keyBits = IntAttribute(xml, u"keyBits");
  if (keyBits != 128 && keyBits != 192 && keyBits != 256) RaiseUnsupported();
  key.KeySize = keyBits / 8;
  // 256 bits give a KeySize of 32 bytes and code 2, the same numbering ReadStandard derives from
  // the algorithm id.
  parameters.KeySizeCode = (keyBits - 128) / 64;
  parameters.Padding = TPaddingMode::Zeros;
  if (xml.GetAttribute(u"cipherAlgorithm") != u"AES") RaiseUnsupported();
  const std::u16string chaining = xml.GetAttribute(u"cipherChaining");
  if (chaining == u"ChainingModeCBC") parameters.Chaining = TCipherMode::CBC;
  else if (chaining == u"ChainingModeCFB") parameters.Chaining = TCipherMode::CFB;
  else RaiseUnsupported();
  const std::u16string hash = xml.GetAttribute(u"hashAlgorithm");
  // Both spellings of SHA-1 are let through and stored as written; a name outside the list, such
  // as SHA384, is refused.
  if (hash != u"SHA1" && hash != u"SHA-1" && hash != u"SHA256" && hash != u"SHA512") RaiseUnsupported();
  key.HashAlgorithm = hash;
  key.Salt = Base64Attribute(xml, u"saltValue");
  // The sign is tested before the cast, which would turn a negative size into a huge one. A salt
  // that decodes to another length than the stated one is refused.
  if (saltSize <= 0 || key.Salt.size() != size_t(saltSize)) RaiseUnsupported();
}

// The next start tag, which must have this local name ("Invalid XML file." otherwise).
void ExpectElement(TXmlReader& xml, std::string_view name) {
  // End tags are stepped over, so the close of the element before does not matter; what is checked
  // is the order of the start tags, not how they nest.
  do {
    if (!xml.NextTag()) RaisePlainError(kInvalidXmlFile, u"it ends before <" + FromUtf8(name) + u">");
  } while (xml.IsEndTag());
  if (xml.LocalNameUtf8() != name)
    RaisePlainError(kInvalidXmlFile,
                    u"<" + TextForMessage(xml.QualifiedName()) + u"> stands where <" + FromUtf8(name) + u"> belongs");
}

TEncryptionDescriptor ReadAgile(std::span<const uint8_t> info) {
  TMemoryStream stream(TBytes(info.begin() + kVersionSize, info.end()));
  TXmlReader xml(stream);
  TEncryptionDescriptor descriptor;
  ExpectElement(xml, "encryption");
  ExpectElement(xml, "keyData");
  auto dataKey = std::make_unique<TAgileEncryptionKey>();
  ReadKeyAttributes(xml, *dataKey, descriptor.DataParameters);
  descriptor.DataKey = std::move(dataKey);

  // dataIntegrity may be absent, so the next start tag is looked at before its name is judged.
  // When it is there, keyEncryptors must follow it; without it the two HMAC fields are not filled
  // in.
  do {
    if (!xml.NextTag()) RaisePlainError(kInvalidXmlFile, u"it ends before <keyEncryptors>");
  } while (xml.IsEndTag());
  if (xml.LocalNameUtf8() == "dataIntegrity") {
    descriptor.EncryptedHmacKey = Base64Attribute(xml, u"encryptedHmacKey");
    descriptor.EncryptedHmacValue = Base64Attribute(xml, u"encryptedHmacValue");
    ExpectElement(xml, "keyEncryptors");
  } else if (xml.LocalNameUtf8() != "keyEncryptors") {
    RaisePlainError(kInvalidXmlFile,
                    u"<" + TextForMessage(xml.QualifiedName()) + u"> stands where <keyEncryptors> belongs");
  }
  ExpectElement(xml, "keyEncryptor");
  // Only the password key encryptor is read: a package for certificates alone cannot be opened.
  if (xml.GetAttribute(u"uri") != kPasswordEncryptorUri) RaiseUnsupported();
  ExpectElement(xml, "encryptedKey");

  int64_t spinCount = 0;
  // Parsed in 64 bits, so a number too big for int32_t is still compared with the limit by its
  // true value.
  if (!TryStrToInt64Plain(xml.GetAttribute(u"spinCount"), spinCount) || spinCount < 0 || spinCount > kMaxSpinCount)
    RaiseUnsupported();
  auto passwordKey = std::make_unique<TAgileEncryptionKey>();
  passwordKey->SpinCount = int32_t(spinCount);
  ReadKeyAttributes(xml, *passwordKey, descriptor.PasswordParameters);
  auto verifier = std::make_unique<TAgileEncryptionVerifier>();
  verifier->EncryptedVerifierHashInput = Base64Attribute(xml, u"encryptedVerifierHashInput");
  verifier->EncryptedVerifierHashValue = Base64Attribute(xml, u"encryptedVerifierHashValue");
  verifier->EncryptedKeyValue = Base64Attribute(xml, u"encryptedKeyValue");
  // The key that gets unlocked is the data key, so its size comes from keyData and not from the
  // password key, whose keyBits may differ. This needs DataKey to be in the descriptor already.
  verifier->PackageKeySize = descriptor.DataKey->KeySize;
  descriptor.PasswordKey = std::move(passwordKey);
  descriptor.Verifier = std::move(verifier);
  return descriptor;
}

bool TryPassword(TEncryptionDescriptor& descriptor, std::u16string_view password) {
  return descriptor.Verifier->CheckPassword(password, descriptor.VerifiedParameters(), descriptor.VerifiedKey());
}

}  // namespace

TEncryptionDescriptor ReadEncryptionInfo(std::span<const uint8_t> info) {
  if (info.size() < kVersionSize)
    RaiseInvalid(u"it ends before its version (" + Int64ToString(int64_t(info.size())) + u" bytes)");
  const uint16_t major = GetUInt16At(info, 0);
  const uint16_t minor = GetUInt16At(info, 2);
  const uint32_t flags = GetUInt32At(info, 4);
  // Versions 3.2 and 4.2 hold the binary form and 4.4 the XML form; other pairs fall through to
  // the unsupported error.
  if ((major == 3 || major == 4) && minor == 2) {
    if (flags == kFlagsExternal) RaiseUnsupported();
    return ReadStandard(info);
  }
  if (major == 4 && minor == 4) {
    // The flags must equal this value exactly; one more bit set is refused too.
    if (flags != kFlagsAgile) RaiseUnsupported();
    return ReadAgile(info);
  }
  RaiseUnsupported();
}

void FindEncryptionPassword(TEncryptionDescriptor& descriptor, TEncryptionData& data) {
  // The built-in password comes first, so a file that uses it opens without raising the event.
  // data.Password is read after the event, which gives a handler the chance to set it, and a wrong
  // one ends in InvalidPassword without a second try.
  if (!TryPassword(descriptor, kDefaultOpenPassword)) {
    if (data.HasPasswordEvent()) data.DoOnPassword();
    if (!TryPassword(descriptor, data.Password)) RaiseXlsError(XlsErr::InvalidPassword);
  }
  // The standard form is finished here, as its DataKey is the one key it has.
  if (!descriptor.PasswordKey) return;
  // The agile password key unlocked the package key; the data key takes it.
  descriptor.DataKey->Key = descriptor.PasswordKey->Key;
  descriptor.DataKey->Password = descriptor.PasswordKey->Password;
  descriptor.DataKey->SetSegment(0);
}

}  // namespace Vexilo
