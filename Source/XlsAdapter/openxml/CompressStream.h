#pragma once
// A deflated zip entry being written: zlib's raw deflate at its default level (window bits -15, so no
// zlib header or trailer; memory level 8, default strategy), the output appended to the archive.

#include <memory>
#include <vector>

#include "XlsAdapter/openxml/ZipEntryStream.h"

namespace Vexilo {

class TXCompressStream : public TZipEntryWriteStream {
 public:
  TXCompressStream(TStream& archive, int64_t dataStart);
  ~TXCompressStream() override;
  TXCompressStream(const TXCompressStream&) = delete;
  TXCompressStream& operator=(const TXCompressStream&) = delete;

  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The compressed bytes written so far.
  int64_t GetSize() override { return written_; }
  void Finish() override;

 private:
  struct TDeflater;
  void Deflate(int flush);

  TStream& archive_;
  std::unique_ptr<TDeflater> deflater_;
  std::vector<uint8_t> output_;
  int64_t written_ = 0;
  bool finished_ = false;
};

}  // namespace Vexilo
