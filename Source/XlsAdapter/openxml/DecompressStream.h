#pragma once
// A deflated zip entry read through ISA-L's raw inflate (no zlib or gzip header). The entry must
// inflate to exactly its declared size (more is a zip bomb, less a damaged entry: both "Invalid zip
// file.") and match its CRC-32 when read to the end.
//
// A small entry, or one of an archive that is not in memory, is inflated as it is read, never more
// than the caller asks for. A large entry of an archive in memory (a sheet part of an opened
// workbook) is inflated ahead on a second thread while the caller parses what came before: blocks
// of kBlockSize bytes, at most kBlocksAhead of them waiting. The caller sees the same bytes and the
// same error, raised when its reading reaches the damage (or the end, for a wrong CRC).

#include <cstdint>
#include <memory>
#include <span>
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

  // Entries from this size on are inflated ahead when their archive is in memory.
  static constexpr int64_t kAheadFrom = 1024 * 1024;
  static constexpr size_t kBlockSize = 256 * 1024;
  static constexpr size_t kBlocksAhead = 4;

 private:
  struct TInflater;
  struct TAhead;
  void Restart();
  void ReadInput();
  int64_t ReadAhead(uint8_t* out, int64_t count);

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
  // The entry's compressed bytes when the archive is in memory and the entry large.
  std::span<const uint8_t> compressed_;
  std::unique_ptr<TAhead> ahead_;
};

}  // namespace Vexilo
