#pragma once
// A stream filter that runs a block transform over the bytes passing through it: a decrypting
// reader over a source stream, or an encrypting writer into a target stream. Neither stream is
// owned. The writer keeps a partial block pending until more bytes arrive; Finish encrypts it as
// the zero-padded final block.

#include <array>
#include <cstdint>
#include <memory>

#include "Core/streams/Stream.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"

namespace Vexilo {

class TCryptoStream final : public TStream {
 public:
  TCryptoStream(TStream& stream, std::shared_ptr<ICryptoTransform> transform, TCryptoStreamMode mode);
  // Finishes a writer that was not finished; errors are swallowed here, so writers call Finish.
  ~TCryptoStream() override;

  // Decrypts into the buffer and returns the bytes decrypted. Whole blocks are decrypted until the
  // source is exhausted; then the rest is the final block. The buffer must have room for a block.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Crypto streams move only forward: seeking and sizing raise "Unsupported operation.".
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t size) override;
  // Encrypts and writes the pending bytes as the final block (zero-padded).
  void Finish();

 private:
  static constexpr int32_t kWorkSize = 5120;
  static constexpr int32_t kChunkSize = 4096;

  void EncryptPending(bool final);

  TStream& stream_;
  std::shared_ptr<ICryptoTransform> transform_;
  TCryptoStreamMode mode_;
  int64_t sourceSize_ = 0;
  int32_t blockSize_ = 16;
  std::array<uint8_t, kWorkSize> work_{};
  int32_t pending_ = 0;
  bool finished_ = false;
};

}  // namespace Vexilo
