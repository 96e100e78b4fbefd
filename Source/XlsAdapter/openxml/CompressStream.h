#pragma once
// A deflated zip entry being written: raw deflate (no zlib header or trailer) at the default or the
// fast level (TBlockDeflater), the output appended to the archive.
//
// What is written is gathered in blocks of kBlockSize bytes. An entry that fits in one block is
// deflated at once when it is finished, byte for byte what one deflate of its data at its level
// makes. A larger entry (a sheet part) is deflated block by block on worker threads while its writer
// goes on, as parallel gzip compressors do: each block is deflated with the 32 KiB before it as its dictionary
// (so matches still reach back across the cut) and ends on a byte boundary with an empty stored
// block, the last one with the final block; the pieces joined in order are one deflate stream. The
// blocks are cut at fixed places of the entry's data, so the bytes depend only on the data, never
// on how it was cut into writes or on how many threads deflated it. The compressed blocks are
// appended to the archive in order on the writing thread, so a failing archive write is raised to
// the writer at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/openxml/DeflateLevel.h"
#include "XlsAdapter/openxml/ZipEntryStream.h"

namespace Vexilo {

class TXCompressStream : public TZipEntryWriteStream {
 public:
  TXCompressStream(TStream& archive, int64_t dataStart, TDeflateLevel level = TDeflateLevel::Default);
  ~TXCompressStream() override;
  TXCompressStream(const TXCompressStream&) = delete;
  TXCompressStream& operator=(const TXCompressStream&) = delete;

  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The compressed bytes written so far (every block handed over is deflated and written first).
  int64_t GetSize() override;
  void Finish() override;

  // The threads that deflate the blocks of one entry: as many as the processors the calling thread
  // may run on (its affinity, not the machine's count), at most three.
  static unsigned WorkerCount();

  // The bytes gathered before a block is handed to the workers.
  static constexpr size_t kBlockSize = 256 * 1024;

 private:
  struct TJob;
  struct TWorkers;
  // Hands the full block to the workers (started on the first one) and takes an empty one.
  void HandOver();
  // Appends the first block handed over to the archive once it is deflated, waiting for it only
  // while more than waitAbove blocks are queued; false when none was appended. Raises a worker's
  // failure.
  bool WriteFirst(size_t waitAbove);
  void AppendToArchive(const uint8_t* bytes, size_t count);

  TStream& archive_;
  TDeflateLevel level_;
  std::unique_ptr<TWorkers> workers_;
  std::vector<uint8_t> block_;
  // The last 32 KiB handed over: the dictionary of the next block.
  std::vector<uint8_t> window_;
  int64_t written_ = 0;
  bool finished_ = false;
};

}  // namespace Vexilo
