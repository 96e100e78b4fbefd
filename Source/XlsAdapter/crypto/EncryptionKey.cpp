/*
 * Turns a password into the AES key and IV of an encrypted Open XML package. DerivePasswordHash
 * needs the salt, password, spin count and hash name in place and leaves PasswordHash; DeriveKey
 * mixes that with a block key and fills Key and IV through the virtual MakeKey and MakeIV. The
 * slow loop therefore runs once per password, while DeriveKey can be repeated cheaply for each
 * block key.
 */
#include "XlsAdapter/crypto/EncryptionKey.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

TEncryptionParameters StandardEncryptionParameters(int32_t keySizeCode) {
  return TEncryptionParameters{keySizeCode, TPaddingMode::Zeros, TCipherMode::ECB};
}

std::unique_ptr<TAESEngine> CreateAesEngine(const TEncryptionParameters& parameters) {
  if (parameters.KeySizeCode < 0 || parameters.KeySizeCode > 2) RaiseXlsError(XlsErr::EncryptionNotSupported);
  auto engine = EncryptionFactory().CreateAesEngine();
  engine->SetKeySize(128 + 64 * parameters.KeySizeCode);
  engine->SetMode(parameters.Chaining);
  engine->SetPadding(parameters.Padding);
  return engine;
}

TBytes ConcatBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  TBytes result(a.begin(), a.end());
  result.insert(result.end(), b.begin(), b.end());
  return result;
}

TBytes FixSize(std::span<const uint8_t> bytes, size_t size, uint8_t pad) {
  TBytes result(bytes.begin(), bytes.begin() + std::min(size, bytes.size()));
  result.resize(size, pad);
  return result;
}

TBytes PasswordBytes(std::u16string_view password) {
  TBytes bytes;
  bytes.reserve(password.size() * 2);
  for (char16_t c : password) {
    // The low byte goes first whatever the machine's byte order: U+20AC becomes AC 20.
    bytes.push_back(uint8_t(c));
    bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}

int32_t TEncryptionKey::HashBits() const {
  if (HashAlgorithm == u"SHA256") return 256;
  if (HashAlgorithm == u"SHA512") return 512;
  return 160;
}

THashAlgorithm& TEncryptionKey::Hasher() {
  // The hasher is reused until HashAlgorithm names a hash of another size, since that public field
  // may change after the first use.
  if (!hasher_ || hasher_->HashSize() != HashBits()) hasher_ = EncryptionFactory().CreateHash(HashBits());
  return *hasher_;
}

TBytes TEncryptionKey::Hash(std::span<const uint8_t> data) { return Hasher().ComputeHash(data); }

void TEncryptionKey::DerivePasswordHash() {
  THashAlgorithm& hasher = Hasher();
  TBytes hash = hasher.ComputeHash(ConcatBytes(Salt, Password));
  // The iteration number and the last hash share one buffer, rewritten in place each round.
  TBytes round(4 + hash.size());
  // With SHA-1 the buffer holds 4 + 20 = 24 bytes. Counting starts at 0, and a spin count of 0
  // leaves the plain salted hash.
  for (int32_t i = 0; i < SpinCount; ++i) {
    PutUInt32At(round, 0, uint32_t(i));
    std::copy(hash.begin(), hash.end(), round.begin() + 4);
    hash = hasher.ComputeHash(round);
  }
  PasswordHash = std::move(hash);
}

void TEncryptionKey::DeriveKey(std::span<const uint8_t> blockKey, const TBytes* ivData) {
  const TBytes finalHash = Hash(ConcatBytes(PasswordHash, blockKey));
  Key = MakeKey(finalHash);
  IV = MakeIV(ivData);
}

TStandardEncryptionKey::TStandardEncryptionKey(TBytes salt, int32_t keySizeBytes) {
  Salt = std::move(salt);
  KeySize = keySizeBytes;
  SpinCount = kSpinCount;
}

// The hash XORed into 64 bytes of 0x36 and of 0x5C, each hashed; the key is the start of both.
TBytes TStandardEncryptionKey::MakeKey(std::span<const uint8_t> finalHash) {
  // With SHA-1 the two parts give 40 bytes: a 16-byte key lies wholly in the first, a 32-byte key
  // takes 20 bytes from the first and 12 from the second.
  TBytes stretched;
  for (uint8_t fill : {uint8_t(0x36), uint8_t(0x5C)}) {
    TBytes block(64, fill);
    for (size_t i = 0; i < finalHash.size() && i < block.size(); ++i) block[i] ^= finalHash[i];
    const TBytes part = Hash(block);
    stretched.insert(stretched.end(), part.begin(), part.end());
  }
  return FixSize(stretched, size_t(KeySize), 0);
}

TBytes TStandardEncryptionKey::MakeIV(const TBytes*) { return TBytes(16, 0); }

TBytes TAgileEncryptionKey::MakeKey(std::span<const uint8_t> finalHash) {
  // A 20-byte SHA-1 hash becomes a 32-byte key by adding twelve bytes of 0x36.
  return FixSize(finalHash, size_t(KeySize), 0x36);
}

TBytes TAgileEncryptionKey::MakeIV(const TBytes* data) {
  // Without data the salt itself serves as the IV; with data, such as a segment number, it is the
  // hash of both.
  return FixSize(data ? Hash(ConcatBytes(Salt, *data)) : Salt, size_t(BlockSize), 0x36);
}

// Only IV changes, so the key in Key stays in force from segment to segment.
void TAgileEncryptionKey::SetSegment(int64_t index) {
  const TBytes segment = UInt32ToBytes(uint32_t(index));
  IV = MakeIV(&segment);
}

std::unique_ptr<TAgileEncryptionKey> NewAgileKey(int32_t keySizeBytes, std::u16string_view password,
                                                std::u16string_view hashAlgorithm) {
  auto key = std::make_unique<TAgileEncryptionKey>();
  key->SpinCount = TAgileEncryptionKey::kNewSpinCount;
  key->KeySize = keySizeBytes;
  key->HashAlgorithm = hashAlgorithm;
  key->Salt = EncryptionFactory().GetRandomBytes(16);
  // The salt, spin count and hash name must be set by now, because the password hash depends on
  // all three.
  if (!password.empty()) {
    key->Password = PasswordBytes(password);
    key->DerivePasswordHash();
  }
  return key;
}

}  // namespace Vexilo
