#pragma once
// A password-protected .xlsx is a compound file holding "EncryptionInfo" and "EncryptedPackage"
// instead of a zip package. The reader checks the password and then reads the package as a plain,
// seekable stream for the package reader, decrypting one 4,096-byte segment at a time: the package
// is never held decrypted as a whole.

#include <array>
#include <cstdint>
#include <memory>

#include "Core/streams/Stream.h"
#include "XlsAdapter/crypto/EncryptionKey.h"

namespace Vexilo {

class TOle2File;
class TEncryptionData;

class TXlsxCryptoStreamReader final : public TStream {
 public:
  static constexpr int64_t kSegmentSize = 4096;

  // The compound file stands on "EncryptedPackage"; the key holds the package key.
  TXlsxCryptoStreamReader(std::unique_ptr<TOle2File> ole, std::unique_ptr<TEncryptionKey> key,
                          std::unique_ptr<TAESEngine> engine);
  ~TXlsxCryptoStreamReader() override;

  int64_t Read(void* buffer, int64_t count) override;
  // Positions outside 0 .. size raise XlsErr 4 (before the start) or 13 (past the end).
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  // The package is read-only: XlsErr 0.
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;

 private:
  void LoadSegment(int64_t segment);

  std::unique_ptr<TOle2File> ole_;
  std::unique_ptr<TEncryptionKey> key_;
  std::unique_ptr<TAESEngine> engine_;
  std::shared_ptr<ICryptoTransform> fixedTransform_;  // standard packages: one ECB transform
  int64_t size_ = 0;
  int64_t position_ = 0;
  std::array<uint8_t, kSegmentSize> segment_{};
  int64_t loadedSegment_ = -1;
};

// True when the stream holds a compound file with "EncryptionInfo" and "EncryptedPackage"; the
// caller puts the stream's position back.
bool IsEncryptedOoxml(TStream& stream);
// Reads the encryption descriptor, finds the password (the encryption data's, or its handler's) and
// verifies the package's integrity code when it has one (XlsErr 4 when it does not match). The
// stream must outlive the reader.
std::unique_ptr<TXlsxCryptoStreamReader> OpenEncryptedOoxml(TStream& stream, TEncryptionData& data);

}  // namespace Vexilo
