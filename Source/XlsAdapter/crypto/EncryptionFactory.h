#pragma once
// The engine's one source of cryptography: hashes, HMAC-SHA1, AES transforms, crypto streams,
// random bytes and Base64 decoding. The encryption code never calls a crypto library directly; it
// asks the process-wide factory for these objects.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Vexilo {

class TStream;
class TCryptoStream;

class THashAlgorithm {
 public:
  virtual ~THashAlgorithm() = default;
  virtual int32_t HashSize() const = 0;  // in bits
  virtual std::vector<uint8_t> ComputeHash(std::span<const uint8_t> data) = 0;
};

class THMAC {
 public:
  virtual ~THMAC() = default;
  // The digest of the stream from its current position to its end.
  virtual std::vector<uint8_t> ComputeHash(TStream& stream) = 0;
};

// The chaining values keep the numbers that stored encryption descriptors use.
enum class TCipherMode : int32_t { CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };
enum class TPaddingMode : int32_t { Zeros = 3 };

// A block transform that works in place. Encrypt pads a final partial block with zeros (the buffer
// must have room for it); Decrypt never removes padding: callers cut the result to the size they know.
class ICryptoTransform {
 public:
  virtual ~ICryptoTransform() = default;
  virtual int32_t GetBlockSize() const = 0;
  virtual void Decrypt(uint8_t* buffer, int32_t count, int32_t& done, bool final) = 0;
  virtual void Encrypt(uint8_t* buffer, int32_t count, int32_t& done, bool final, int32_t capacity) = 0;
};

class TAESEngine {
 public:
  virtual ~TAESEngine() = default;
  virtual void SetKeySize(int32_t bits) = 0;
  virtual void SetMode(TCipherMode mode) = 0;
  virtual void SetPadding(TPaddingMode padding) = 0;
  virtual int32_t GetKeySize() const = 0;
  virtual TPaddingMode GetPadding() const = 0;
  virtual TCipherMode GetMode() const = 0;
  virtual std::shared_ptr<ICryptoTransform> CreateEncryptor(std::span<const uint8_t> key, std::span<const uint8_t> iv) = 0;
  virtual std::shared_ptr<ICryptoTransform> CreateDecryptor(std::span<const uint8_t> key, std::span<const uint8_t> iv) = 0;
};

// Signing is never reached in this program; creating a signer fails.
class TCmsSigner {
 public:
  TCmsSigner();
  virtual ~TCmsSigner() = default;
  virtual void Update(std::span<const uint8_t> data, int32_t start, int32_t count) = 0;
  virtual std::vector<uint8_t> GetSignature() = 0;
  virtual int32_t GetSignatureSize() = 0;
};

enum class TCryptoStreamMode : int32_t { Read = 0, Write = 1 };

class TEncryptionFactory {
 public:
  virtual ~TEncryptionFactory() = default;
  virtual std::unique_ptr<THMAC> CreateHmacSha1(std::span<const uint8_t> key) = 0;
  // HMAC over the hash of that size: 160 (SHA-1), 256 (SHA-256) or 512 (SHA-512).
  virtual std::unique_ptr<THMAC> CreateHmac(int32_t bits, std::span<const uint8_t> key) = 0;
  virtual std::unique_ptr<TCryptoStream> CreateCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform,
                                                            TCryptoStreamMode mode) = 0;
  virtual std::unique_ptr<TAESEngine> CreateAesEngine() = 0;
  // bits: 160 (SHA-1), 256 (SHA-256) or 512 (SHA-512).
  virtual std::unique_ptr<THashAlgorithm> CreateHash(int32_t bits) = 0;
  // MD5 (RFC 1321), for the key derivation of RC4-encrypted workbooks and picture checksums.
  virtual std::unique_ptr<THashAlgorithm> CreateMd5() = 0;
  virtual std::vector<uint8_t> GetRandomBytes(int32_t count) = 0;
  virtual std::vector<uint8_t> Base64Decode(std::u16string_view text) = 0;
  virtual std::unique_ptr<TCmsSigner> CreateCmsSigner() = 0;
};

// The installed factory; raises when none is installed. The OpenSSL factory is installed on first use.
TEncryptionFactory& EncryptionFactory();
// Replaces the installed factory (nullptr leaves none installed).
void SetEncryptionFactory(std::unique_ptr<TEncryptionFactory> factory);

// Runs bytes through a decrypting crypto stream and keeps the first count bytes (all for count <= 0).
std::vector<uint8_t> DecryptBytes(std::span<const uint8_t> data, std::shared_ptr<ICryptoTransform> transform, int64_t count);
// Runs bytes through an encrypting crypto stream; the final block is zero-padded to the block size.
std::vector<uint8_t> EncryptBytes(std::span<const uint8_t> data, std::shared_ptr<ICryptoTransform> transform);

}  // namespace Vexilo
