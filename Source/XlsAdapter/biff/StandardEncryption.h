#pragma once
// RC4 encryption of binary workbooks (MS-OFFCRYPTO, RC4 with MD5 key derivation). The password and
// the 16-byte salt give a base key; every 1024 bytes of the record stream get a key of their own
// (MD5 of the first 5 base-key bytes and the block number), so a body is decrypted by where it lies
// in the stream. Headers are never encrypted but count in the offsets. The engine remembers where
// it stopped and continues the key stream when the next range starts further on in the same block.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "XlsAdapter/biff/Rc4.h"
#include "XlsAdapter/crypto/EncryptionEngine.h"

namespace Vexilo {

class THashAlgorithm;

class TStandardEncryption final : public TEncryptionEngine {
 public:
  using TBlock16 = std::array<uint8_t, 16>;

  // For saving: random salt and verifier from the encryption factory, keyed from the password
  // (XlsErr 53 above 15 characters).
  explicit TStandardEncryption(std::u16string_view password);
  // For reading: the values FILEPASS stores; no key until CheckPassword accepts a password.
  static std::unique_ptr<TStandardEncryption> CreateFromFilePass(const TBlock16& salt, const TBlock16& encryptedVerifier,
                                                                 const TBlock16& encryptedVerifierHash);
  ~TStandardEncryption() override;

  // An empty password stands for the default one. Keeps the derived key when it matches.
  bool CheckPassword(std::u16string_view password) override;
  std::vector<uint8_t> Decode(std::span<const uint8_t> data, int64_t streamPosition, int32_t recordSize) override;
  std::vector<uint8_t> Encode(std::span<const uint8_t> data, int64_t streamPosition, int32_t recordSize) override;
  uint16_t EncodeWord(uint16_t value, int64_t streamPosition, int32_t recordSize) override;
  uint32_t EncodeCardinal(uint32_t value, int64_t streamPosition, int32_t recordSize) override;
  void EncodeBuffer(std::span<uint8_t> buffer, int64_t streamPosition, int32_t recordSize) override;
  // FILEPASS with encryption type 1, version 1.1, salt, verifier and verifier hash: 58 bytes.
  std::vector<uint8_t> GetFilePassRecord() override;
  int32_t GetFilePassRecordLen() override { return 58; }

  const TBlock16& Salt() const { return salt_; }
  const TBlock16& EncryptedVerifier() const { return encryptedVerifier_; }
  const TBlock16& EncryptedVerifierHash() const { return encryptedVerifierHash_; }

  // The base key of a password and salt (XlsErr 53 above 15 characters).
  static TBlock16 DeriveBaseKey(std::u16string_view password, const TBlock16& salt);

 private:
  TStandardEncryption();
  // Keys an RC4 state for one 1024-byte block of the stream.
  void KeyBlock(TRc4& rc4, uint32_t block) const;
  // XORs the bytes with the key stream as if they lay at the stream offset and after it.
  void Process(std::span<uint8_t> bytes, int64_t streamPosition);

  std::unique_ptr<THashAlgorithm> md5_;
  TRc4 rc4_;
  int64_t block_ = -1;  // the block rc4_ is keyed for, -1 before the first
  int64_t end_ = 0;     // stream offset just after the last byte processed
  TBlock16 baseKey_{};
  TBlock16 salt_{};
  TBlock16 encryptedVerifier_{};
  TBlock16 encryptedVerifierHash_{};
};

}  // namespace Vexilo
