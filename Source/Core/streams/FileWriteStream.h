#pragma once
// A file open for writing seen as a stream: a writer that seeks back to fill in a size (a zip
// entry's header, a compound file's tables) writes straight into the file instead of into a copy of
// the whole file in memory. Appended bytes gather in a buffer and go out in large writes; any other
// write, a read or a size change writes the buffer out first.

#include <cstdint>
#include <memory>

#include "Core/streams/Stream.h"

namespace Vexilo {

class TFileWriteStream : public TStream {
 public:
  // Over an open descriptor, not owned, at position 0 of the file as it is.
  explicit TFileWriteStream(int descriptor);
  // Writes out the buffer when Flush was not called; errors are lost then, so callers call Flush.
  ~TFileWriteStream() override;
  TFileWriteStream(const TFileWriteStream&) = delete;
  TFileWriteStream& operator=(const TFileWriteStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t size) override;
  // Writes the buffer into the file; a failed write is EWriteError.
  void Flush();

 private:
  static constexpr int64_t kBufferSize = 1 << 20;
  // Writes count bytes at offset of the file, raising EWriteError when it cannot.
  void WriteAt(int64_t offset, const uint8_t* bytes, int64_t count);

  int descriptor_;
  int64_t fileSize_ = 0;  // what the file holds, the buffer not counted
  int64_t position_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  int64_t bufferStart_ = 0;  // where the buffer's bytes go in the file
  int64_t filled_ = 0;
};

}  // namespace Vexilo
