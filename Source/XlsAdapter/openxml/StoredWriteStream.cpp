/*
 * Appends at dataStart_ + count_, moving the archive back there when it stands elsewhere, and
 * advances the CRC and count_ together so that both describe the bytes written.
 */
#include "XlsAdapter/openxml/StoredWriteStream.h"

namespace Vexilo {

int64_t TStoredWriteStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (archive_.GetPosition() != dataStart_ + count_) archive_.SetPosition(dataStart_ + count_);
  WriteStreamBuffer(archive_, buffer, count);
  AddToCrc(buffer, count);
  count_ += count;
  return count;
}

int64_t TStoredWriteStream::Seek(int64_t offset, TSeekOrigin origin) {
  CheckSeek(offset, origin, count_, count_);
  return count_;
}

}  // namespace Vexilo
