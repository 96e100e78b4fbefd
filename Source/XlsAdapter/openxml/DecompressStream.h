#pragma once
// A deflated zip entry read through zlib's raw inflate (no zlib or gzip header). The data is
// inflated as it is read, never more than the caller asks for; the entry must inflate to exactly its
// declared size (more is a zip bomb, less a damaged entry: both "Invalid zip file.") and match its
// CRC-32 when read to the end.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/streams/ReadOnlyStream.h"

namespace Vexilo {

class TXDecompressStream : public TReadOnlyStream {
 public:
  TXDecompressStream(TStream& archive, int64_t dataStart, int64_t compressedSize, int64_t uncompressedSize,
                     uint32_t expectedCrc);
  ~TXDecompressStream() override;
  TXDecompressStream(const TXDecompressStream&) = delete;
  TXDecompressStream& operator=(const TXDecompressStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  // Forward seeks inflate and drop the bytes in between; a backward seek starts over.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }

 private:
  struct TInflater;
  void Restart();
  void ReadInput();
  void CheckEnd();

  TStream& archive_;
  int64_t dataStart_;
  int64_t compressedSize_;
  int64_t size_;
  uint32_t expectedCrc_;
  std::unique_ptr<TInflater> inflater_;
  std::vector<uint8_t> input_;
  int64_t consumed_ = 0;  // compressed bytes taken from the archive
  int64_t position_ = 0;  // uncompressed bytes handed out
  uint32_t crc_ = 0;
  bool ended_ = false;
};

}  // namespace Vexilo
