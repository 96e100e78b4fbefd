#pragma once
// An in-memory record output: turns records into bytes without a compound file around them.
// Nothing written through it is ever encrypted: its own encryption data never holds an engine.

#include <cstdint>
#include <vector>

#include "XlsAdapter/biff/DataStream.h"
#include "XlsAdapter/records/EncryptionData.h"

namespace Vexilo {

class MemOle2 final : public IDataStream {
 public:
  MemOle2() = default;

  int64_t Position() const override { return static_cast<int64_t>(bytes_.size()); }
  TEncryptionData& GetEncryptionData() override;
  // A copy of everything written.
  std::vector<uint8_t> GetBytes() const { return bytes_; }

 protected:
  void WriteBytes(const uint8_t* data, size_t count) override;

 private:
  std::vector<uint8_t> bytes_;
  TEncryptionData encryption_;
};

}  // namespace Vexilo
