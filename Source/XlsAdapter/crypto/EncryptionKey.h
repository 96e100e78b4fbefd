#pragma once
// The keys of encrypted Open XML packages. A key derives an AES key and IV from a password: the
// password hash (salt and password hashed, then rehashed spin-count times with the iteration
// number) is hashed once more with a block key that says which value is being encrypted. Standard
// keys (AES in ECB mode, SHA-1) stretch that hash to the key size; agile keys (XML-described, any of
// SHA-1, SHA-256, SHA-512) cut or pad it, and take a new IV for every 4,096-byte segment.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"

namespace Vexilo {

// Key size code 0 = 128 bits, 1 = 192, 2 = 256; padding is always zeros.
struct TEncryptionParameters {
  int32_t KeySizeCode = 0;
  TPaddingMode Padding = TPaddingMode::Zeros;
  TCipherMode Chaining = TCipherMode::CBC;
};

TEncryptionParameters StandardEncryptionParameters(int32_t keySizeCode);
// An AES engine of the parameters' key size and chaining; a key size code other than 0..2 is XlsErr 54.
std::unique_ptr<TAESEngine> CreateAesEngine(const TEncryptionParameters& parameters);

// The block keys that tell the values of an agile package apart.
namespace AgileBlockKeys {
inline constexpr std::array<uint8_t, 8> VerifierHashInput{0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
inline constexpr std::array<uint8_t, 8> VerifierHashValue{0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
inline constexpr std::array<uint8_t, 8> KeyValue{0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
inline constexpr std::array<uint8_t, 8> IntegrityKey{0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
inline constexpr std::array<uint8_t, 8> IntegrityValue{0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};
}  // namespace AgileBlockKeys

// The largest spin count a file may ask for: more would let a file keep the reader hashing for hours.
inline constexpr int64_t kMaxSpinCount = 10'000'000;
inline constexpr int32_t kMaxPasswordChars = 255;

TBytes ConcatBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);
// Cut to size, or extended to it with the pad byte.
TBytes FixSize(std::span<const uint8_t> bytes, size_t size, uint8_t pad);
// UTF-16LE bytes of a password.
TBytes PasswordBytes(std::u16string_view password);

class TEncryptionKey {
 public:
  virtual ~TEncryptionKey() = default;

  TBytes PasswordHash;
  int32_t SpinCount = 0;
  int32_t BlockSize = 16;
  int32_t KeySize = 16;  // bytes
  TBytes Salt;
  TBytes Password;    // UTF-16LE
  std::u16string HashAlgorithm;  // "SHA256" and "SHA512" name those; anything else is SHA-1
  TBytes Key;         // the AES key and IV of the last derivation
  TBytes IV;

  virtual bool Agile() const = 0;
  // H := hash(salt ‖ password), then spin-count times H := hash(i as 32 bits ‖ H).
  void DerivePasswordHash();
  // Key := MakeKey(hash(H ‖ block key)); IV := MakeIV(ivData).
  void DeriveKey(std::span<const uint8_t> blockKey, const TBytes* ivData);
  int32_t HashBits() const;
  int32_t HashSizeBytes() const { return HashBits() / 8; }
  TBytes Hash(std::span<const uint8_t> data);

  virtual TBytes MakeKey(std::span<const uint8_t> finalHash) = 0;
  virtual TBytes MakeIV(const TBytes* data) = 0;
  // Prepares the IV of one 4,096-byte segment of the package.
  virtual void SetSegment(int64_t index) = 0;

 private:
  THashAlgorithm& Hasher();
  std::unique_ptr<THashAlgorithm> hasher_;
};

class TStandardEncryptionKey final : public TEncryptionKey {
 public:
  static constexpr int32_t kSpinCount = 50000;
  TStandardEncryptionKey(TBytes salt, int32_t keySizeBytes);
  bool Agile() const override { return false; }
  TBytes MakeKey(std::span<const uint8_t> finalHash) override;
  TBytes MakeIV(const TBytes* data) override;
  void SetSegment(int64_t) override {}
};

class TAgileEncryptionKey final : public TEncryptionKey {
 public:
  static constexpr int32_t kNewSpinCount = 100000;
  bool Agile() const override { return true; }
  TBytes MakeKey(std::span<const uint8_t> finalHash) override;
  TBytes MakeIV(const TBytes* data) override;
  void SetSegment(int64_t index) override;
};

// A new agile key for writing: spin count 100000, a random 16-byte salt, SHA-1 unless another hash
// is named ("SHA256", "SHA512"). With a password,
// its password hash is derived.
std::unique_ptr<TAgileEncryptionKey> NewAgileKey(int32_t keySizeBytes, std::u16string_view password = {},
                                                std::u16string_view hashAlgorithm = u"SHA1");

}  // namespace Vexilo
