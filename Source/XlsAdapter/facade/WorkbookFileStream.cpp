/*
 * Opens workbook files as streams, choosing how to read them by their first bytes. Compound files
 * stay on a stream that reads on demand, while other files are loaded whole, or mapped when a
 * saved file is read back. OpenSavedFileStream falls back to OpenWorkbookFileStream when it has no
 * mapping or finds a compound file.
 */
#include "XlsAdapter/facade/WorkbookFileStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "Core/base/Utf.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/facade/FileReplace.h"

namespace Vexilo {

namespace {

// The whole of a file as a read-only mapping, unmapped with the stream.
class TMappedFileStream : public TReadOnlyMemoryStream {
 public:
  TMappedFileStream(void* mapping, int64_t size) : TReadOnlyMemoryStream(mapping, size), mapping_(mapping), size_(size) {}
  // The stream owns the mapping, so spans from HeldBytes are valid only while it lives.
  ~TMappedFileStream() override { munmap(mapping_, size_t(size_)); }
  TMappedFileStream(const TMappedFileStream&) = delete;
  TMappedFileStream& operator=(const TMappedFileStream&) = delete;
  std::span<const uint8_t> HeldBytes() const override { return {static_cast<const uint8_t*>(mapping_), size_t(size_)}; }

 private:
  void* mapping_;
  int64_t size_;
};

}  // namespace

bool StartsWith(TStream& stream, std::initializer_list<uint8_t> signature) {
  const int64_t start = stream.GetPosition();
  // The buffer sets the limit: a signature may have at most 8 bytes.
  uint8_t bytes[8] = {};
  const int64_t read = stream.Read(bytes, int64_t(signature.size()));
  // The position is put back before the comparison, so it is restored for a short read and a
  // mismatch too.
  stream.SetPosition(start);
  return read == int64_t(signature.size()) && std::equal(signature.begin(), signature.end(), bytes);
}

bool IsCompoundFile(TStream& stream) { return StartsWith(stream, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}); }

std::unique_ptr<TFileReadStream> OpenWorkbookFileStream(std::u16string_view fileName) {
  TFileRead status = TFileRead::Done;
  std::unique_ptr<TFileReadStream> stream = TFileReadStream::Open(ToUtf8(fileName), status);
  // A null stream keeps the status Open gave; otherwise LoadWhole replaces it, and the switch
  // below reports either failure.
  if (stream && !IsCompoundFile(*stream)) status = stream->LoadWhole();
  switch (status) {
    case TFileRead::CannotOpen: throw EFileOpenError(u"Cannot open file \"" + std::u16string(fileName) + u"\".");
    case TFileRead::CannotRead: throw EFileOpenError(u"Cannot read file \"" + std::u16string(fileName) + u"\".");
    case TFileRead::Done: break;
  }
  return stream;
}

std::unique_ptr<TStream> OpenSavedFileStream(std::u16string_view fileName) {
  const int descriptor = open(ToUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw EFileOpenError(u"Cannot open file \"" + std::u16string(fileName) + u"\".");
  // mmap refuses a length of 0, so an empty file counts as not mapped and takes the fallback
  // below, as does a failed fstat.
  struct stat status {};
  // The pages are read in with the mapping: the check reads every byte of the file.
  void* mapping = fstat(descriptor, &status) == 0 && status.st_size > 0
                      ? mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0)
                      : MAP_FAILED;
  // A mapping stays valid after its descriptor is closed, so the descriptor is closed here for
  // success and failure alike.
  close(descriptor);
  if (mapping == MAP_FAILED) return OpenWorkbookFileStream(fileName);
  auto mapped = std::make_unique<TMappedFileStream>(mapping, int64_t(status.st_size));
  if (!IsCompoundFile(*mapped)) return mapped;
  // A compound file is read in blocks as an open reads it.
  mapped.reset();
  return OpenWorkbookFileStream(fileName);
}

}  // namespace Vexilo
