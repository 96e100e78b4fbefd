#pragma once
// A stored (uncompressed) zip entry being written: the bytes go to the archive as they are.

#include "XlsAdapter/openxml/ZipEntryStream.h"

namespace Vexilo {

class TStoredWriteStream : public TZipEntryWriteStream {
 public:
  TStoredWriteStream(TStream& archive, int64_t dataStart) : TZipEntryWriteStream(dataStart), archive_(archive) {}

  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return count_; }
  void Finish() override {}

 private:
  TStream& archive_;
};

}  // namespace Vexilo
