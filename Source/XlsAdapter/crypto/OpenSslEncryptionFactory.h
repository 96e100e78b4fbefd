#pragma once
// The encryption factory over OpenSSL 3 libcrypto: SHA-1/256/512 and MD5 (EVP_Digest), HMAC over
// SHA-1/256/512 (EVP_MAC), AES-128/192/256 in ECB, CBC and CFB with 8-bit feedback without padding, RAND_bytes.

#include "XlsAdapter/crypto/EncryptionFactory.h"

namespace Vexilo {

class TOpenSslEncryptionFactory final : public TEncryptionFactory {
 public:
  std::unique_ptr<THMAC> CreateHmacSha1(std::span<const uint8_t> key) override;
  std::unique_ptr<THMAC> CreateHmac(int32_t bits, std::span<const uint8_t> key) override;
  std::unique_ptr<TCryptoStream> CreateCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform,
                                                    TCryptoStreamMode mode) override;
  std::unique_ptr<TAESEngine> CreateAesEngine() override;
  std::unique_ptr<THashAlgorithm> CreateHash(int32_t bits) override;
  std::unique_ptr<THashAlgorithm> CreateMd5() override;
  std::vector<uint8_t> GetRandomBytes(int32_t count) override;
  std::vector<uint8_t> Base64Decode(std::u16string_view text) override;
  std::unique_ptr<TCmsSigner> CreateCmsSigner() override;
};

}  // namespace Vexilo
