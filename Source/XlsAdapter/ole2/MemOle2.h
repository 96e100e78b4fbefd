#pragma once
// An in-memory record output: turns records into bytes without a compound file around them, into a
// memory stream of its own or into a stream the caller gives (and keeps).
// Nothing written through it is ever encrypted: its own encryption data never holds an engine.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/crypto/EncryptionData.h"

namespace Vexilo {

class MemOle2 final : public IDataStream {
 public:
  MemOle2();
  // Writes at the stream's position; the stream is not owned.
  explicit MemOle2(TStream& stream);

  int64_t Position() const override { return stream_->GetPosition(); }
  TEncryptionData& GetEncryptionData() override;
  // A copy of the whole memory stream; VxlErr 0 when the stream is not a memory stream.
  std::vector<uint8_t> GetBytes() const;

 protected:
  void WriteBytes(const uint8_t* data, size_t count) override;

 private:
  std::unique_ptr<TMemoryStream> owned_;
  TStream* stream_;
  TEncryptionData encryption_;
};

}  // namespace Vexilo
