#include "XlsAdapter/ole2/MemOle2.h"

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

MemOle2::MemOle2() : owned_(std::make_unique<TMemoryStream>()), stream_(owned_.get()) {}

MemOle2::MemOle2(TStream& stream) : stream_(&stream) {}

TEncryptionData& MemOle2::GetEncryptionData() {
  // Whatever a caller attached to it, a memory stream writes in clear.
  encryption_.Engine.reset();
  return encryption_;
}

std::vector<uint8_t> MemOle2::GetBytes() const {
  const auto* memory = dynamic_cast<const TMemoryStream*>(stream_);
  if (!memory) RaiseCoreError(VxlErr::InternalError);
  return memory->Bytes();
}

void MemOle2::WriteBytes(const uint8_t* data, size_t count) { WriteStreamBuffer(*stream_, data, static_cast<int64_t>(count)); }

}  // namespace Vexilo
