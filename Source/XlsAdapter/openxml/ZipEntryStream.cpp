#include "XlsAdapter/openxml/ZipEntryStream.h"

#include <zlib.h>

#include <algorithm>

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

int64_t TZipEntryWriteStream::Read(void*, int64_t) { RaiseCoreError(VxlErr::CannotReadCompressionStream); }

void TZipEntryWriteStream::SetSize(int64_t) { RaiseCoreError(VxlErr::CannotSeekCompressionStream); }

void TZipEntryWriteStream::AddToCrc(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const Bytef*>(buffer);
  while (count > 0) {
    const uInt n = static_cast<uInt>(std::min<int64_t>(count, 1 << 30));
    crc_ = static_cast<uint32_t>(crc32(crc_, bytes, n));
    bytes += n;
    count -= n;
  }
}

void TZipEntryWriteStream::CheckSeek(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) const {
  const int64_t target =
      origin == TSeekOrigin::Begin ? offset : origin == TSeekOrigin::Current ? position + offset : size + offset;
  if (target != position) RaiseCoreError(VxlErr::CannotSeekCompressionStream);
}

}  // namespace Vexilo
