#include "XlsAdapter/biff/MemOle2.h"

namespace Vexilo {

TEncryptionData& MemOle2::GetEncryptionData() {
  // Whatever a caller attached to it, a memory stream writes in clear.
  encryption_.Engine.reset();
  return encryption_;
}

void MemOle2::WriteBytes(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }

}  // namespace Vexilo
