#pragma once
// The short password hashes of binary workbooks and the XOR obfuscation engine (the weakest
// encryption of BIFF8, MS-OFFCRYPTO method 1). The 16-bit verifier also protects workbooks and
// sheets; the key and the 16-byte XOR array obfuscate record bodies.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/crypto/EncryptionEngine.h"

namespace Vexilo {

// The password every reader tries first when a file asks for one and none is given.
inline constexpr std::u16string_view kDefaultOpenPassword = u"VelvetSweatshop";

// Each raises XlsErr 53 for a password of 16 or more characters.
uint16_t PasswordVerifier(std::u16string_view password);
uint16_t XorKey(std::u16string_view password);
std::array<uint8_t, 16> XorArray(uint16_t key, std::u16string_view password);

class TXorEncryption final : public TEncryptionEngine {
 public:
  // For saving: verifier, key and XOR array of the password.
  explicit TXorEncryption(std::u16string_view password);
  // For reading: key and verifier as FILEPASS stores them; an empty password stands for the default
  // one. The password is checked separately with CheckPassword.
  static std::unique_ptr<TXorEncryption> CreateFromData(uint16_t key, std::u16string_view password, uint16_t verifier);

  bool CheckPassword(std::u16string_view password) override;
  std::vector<uint8_t> Decode(std::span<const uint8_t> data, int64_t streamPosition, int32_t recordSize) override;
  std::vector<uint8_t> Encode(std::span<const uint8_t> data, int64_t streamPosition, int32_t recordSize) override;
  uint16_t EncodeWord(uint16_t value, int64_t streamPosition, int32_t recordSize) override;
  uint32_t EncodeCardinal(uint32_t value, int64_t streamPosition, int32_t recordSize) override;
  void EncodeBuffer(std::span<uint8_t> buffer, int64_t streamPosition, int32_t recordSize) override;
  std::vector<uint8_t> GetFilePassRecord() override;
  int32_t GetFilePassRecordLen() override { return 10; }

  uint16_t Key() const { return key_; }
  uint16_t Verifier() const { return verifier_; }

 private:
  TXorEncryption(uint16_t key, uint16_t verifier, const std::array<uint8_t, 16>& xorArray)
      : key_(key), verifier_(verifier), xorArray_(xorArray) {}

  // The array index of a byte is (its stream offset + its record's body length) mod 16.
  static size_t FirstIndex(int64_t streamPosition, int32_t recordSize) {
    return static_cast<size_t>((static_cast<uint64_t>(streamPosition) + static_cast<uint64_t>(recordSize)) & 15u);
  }
  void EncodeInPlace(std::span<uint8_t> bytes, int64_t streamPosition, int32_t recordSize) const;

  uint16_t key_;
  uint16_t verifier_;
  std::array<uint8_t, 16> xorArray_;
};

}  // namespace Vexilo
