/*
 * Refuses reading, resizing and real seeks on a zip entry's stream, and keeps the running checksum
 * of its data.
 */
#include "XlsAdapter/openxml/ZipEntryStream.h"

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/openxml/BlockDeflater.h"

namespace Vexilo {

int64_t TZipEntryWriteStream::Read(void*, int64_t) { RaiseCoreError(VxlErr::CannotReadCompressionStream); }

void TZipEntryWriteStream::SetSize(int64_t) { RaiseCoreError(VxlErr::CannotSeekCompressionStream); }

void TZipEntryWriteStream::AddToCrc(const void* buffer, int64_t count) {
  if (count > 0) crc_ = ZipCrc32(crc_, buffer, size_t(count));
}

void TZipEntryWriteStream::CheckSeek(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) const {
  // With position and size both 100, Current with 0 or End with 0 passes, and Begin with 0 raises.
  const int64_t target =
      origin == TSeekOrigin::Begin ? offset : origin == TSeekOrigin::Current ? position + offset : size + offset;
  if (target != position) RaiseCoreError(VxlErr::CannotSeekCompressionStream);
}

}  // namespace Vexilo
