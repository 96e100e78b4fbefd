#pragma once
// A file opened for reading as workbooks are opened. It is read in blocks through a buffer of its
// own, so that a reader that takes only what it needs (a compound file's sectors) never holds the
// whole file; or, once LoadWhole is called, all at once into memory that is not zeroed first (a zip
// package, whose large entries are inflated ahead of their reader from the bytes).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Core/base/HugePageMemory.h"
#include "Core/streams/FileBytes.h"
#include "Core/streams/ReadOnlyStream.h"

namespace Vexilo {

class TFileReadStream : public TReadOnlyStream {
 public:
  // Opens the file at the UTF-8 path: nullptr and `status` CannotOpen or CannotRead when that fails.
  // A file of no length that can be told (a pipe) is read whole at once.
  static std::unique_ptr<TFileReadStream> Open(const std::string& path, TFileRead& status);
  ~TFileReadStream() override;
  TFileReadStream(const TFileReadStream&) = delete;
  TFileReadStream& operator=(const TFileReadStream&) = delete;

  // Short of count only at the end, or where the file became shorter or failed meanwhile.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  std::span<const uint8_t> HeldBytes() const override;

  // Reads the whole file into memory once (what the block buffer held goes); CannotRead when the file
  // fails or became shorter since it was opened.
  TFileRead LoadWhole();

 private:
  explicit TFileReadStream(int descriptor) : descriptor_(descriptor) {}
  TFileRead LoadToEnd();
  // Up to count bytes at offset, straight from the file; fewer at its end or on a failure.
  int64_t ReadAt(int64_t offset, uint8_t* out, int64_t count) const;

  int descriptor_ = -1;
  int64_t size_ = 0;
  int64_t position_ = 0;
  TLargeBuffer whole_;                 // the whole file, once loaded
  std::unique_ptr<uint8_t[]> block_;   // the block read last
  int64_t blockStart_ = 0;
  int64_t blockSize_ = 0;
};

}  // namespace Vexilo
