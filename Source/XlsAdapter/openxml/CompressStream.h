#pragma once
// A deflated zip entry being written: zlib's raw deflate at its default level (window bits -15, so no
// zlib header or trailer; memory level 8, default strategy), the output appended to the archive.
//
// What is written is gathered in blocks. An entry larger than one block is deflated on a second
// thread beside the one that writes it (a sheet part's XML writer): each full block is handed over
// while the next one fills, and the worker owns the archive until the entry is finished. The bytes
// are those a deflate on one thread makes, as zlib's output does not depend on how its input is cut
// when nothing is flushed. A failure of the worker (a write to the archive) is raised on the writing
// thread at its next block, position query or Finish.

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
  // The compressed bytes written so far (everything handed over is deflated first).
  int64_t GetSize() override;
  void Finish() override;

  // The bytes gathered before a block is deflated.
  static constexpr size_t kBlockSize = 256 * 1024;

 private:
  struct TDeflater;
  struct TWorker;
  // Adds the block's bytes to the CRC and deflates them; on the worker while it runs.
  void DeflateBlock(const std::vector<uint8_t>& block);
  void Deflate(int flush);
  // Hands the full block to the worker (started on the first one) and takes an empty one.
  void HandOver();
  // Waits until the worker has deflated every block handed over; raises its failure.
  void Drain();
  void WorkerLoop();

  TStream& archive_;
  std::unique_ptr<TDeflater> deflater_;
  std::unique_ptr<TWorker> worker_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> output_;
  int64_t written_ = 0;
  bool finished_ = false;
};

}  // namespace Vexilo
