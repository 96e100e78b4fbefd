#pragma once
// Saving a workbook with an open password as .xlsx: the package writer writes the zip package into
// this stream, which keeps it in memory; Finish encrypts it with agile encryption (AES in CBC mode,
// SHA-1, a password key of 100,000 rounds, an integrity HMAC) and writes the compound file with
// "EncryptionInfo" and "EncryptedPackage" to the real output. The output gets nothing before Finish.

#include <cstdint>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/crypto/EncryptionKey.h"

namespace Vexilo {

class TProtection;

class TXlsxCryptoStreamWriter final : public TStream {
 public:
  TXlsxCryptoStreamWriter(TStream& output, const TProtection& protection);

  // The package's bytes; the 8 bytes reserved for its size in front are hidden.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return memory_.GetSize() - kReserved; }
  void SetSize(int64_t size) override { memory_.SetSize(size + kReserved); }

  void Finish();

 private:
  static constexpr int64_t kReserved = 8;

  TMemoryStream memory_;
  const TProtection& protection_;
  TStream& output_;
};

// The protection settings' AES key size with zero padding and CBC chaining.
TEncryptionParameters ProtectionEncryptionParameters(const TProtection& protection);

// Encrypts a package that follows 8 reserved bytes in the stream, in place and segment by segment,
// writing its size over the reserved bytes; returns the agile "EncryptionInfo" stream that describes
// the data key (which holds the package key), the integrity HMAC of the result and the password key
// (whose password hash is derived). The password key is used with its own parameters, whose key size
// may differ from the package key's.
TBytes EncryptAgilePackage(TMemoryStream& package, TAESEngine& engine, const TEncryptionParameters& parameters,
                           TEncryptionKey& dataKey, TEncryptionKey& passwordKey,
                           const TEncryptionParameters& passwordParameters);
// Version 4.4, the agile flags, the XML and, while it fits, spaces up to 4,106 bytes.
TBytes AgileEncryptionInfoStream(std::span<const uint8_t> xml);
// The compound file of an encrypted package, data spaces included, written to the output.
void WriteEncryptedPackageFile(TStream& output, TStream& encryptionInfo, TStream& encryptedPackage);

}  // namespace Vexilo
