/*
 * Serves each read by clamping it to the entry and moving the shared archive only when it is not
 * already at this entry's offset. The CRC grows alongside and is compared once the last byte has
 * been added.
 */
#include "XlsAdapter/openxml/StoredStream.h"

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/openxml/BlockDeflater.h"

namespace Vexilo {

TStoredStream::TStoredStream(TStream& archive, int64_t dataStart, int64_t size, uint32_t expectedCrc)
    : archive_(archive), dataStart_(dataStart), size_(size), expectedCrc_(expectedCrc) {}

int64_t TStoredStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || offset_ >= size_) return 0;
  if (count > size_ - offset_) count = size_ - offset_;
  if (archive_.GetPosition() != dataStart_ + offset_) archive_.SetPosition(dataStart_ + offset_);
  ReadStreamBuffer(archive_, buffer, count);
  // After 100 checked bytes, a read starting at 40 adds nothing, even if it runs past 100.
  if (offset_ == checkedUpTo_) {
    crc_ = ZipCrc32(crc_, buffer, size_t(count));
    checkedUpTo_ += count;
    if (checkedUpTo_ == size_ && crc_ != expectedCrc_)
      RaiseCoreFileError(VxlErr::InvalidZipFile, u"the stored data does not match its CRC-32");
  }
  offset_ += count;
  return count;
}

int64_t TStoredStream::Seek(int64_t offset, TSeekOrigin origin) {
  offset_ = SeekTarget(offset, origin, offset_, size_);
  return offset_;
}

}  // namespace Vexilo
