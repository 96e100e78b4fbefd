#pragma once
// The engine's byte streams: an abstract stream with a position, and helpers over it. Files,
// memory, compound-file streams and zip entries are streams.

#include <cstdint>
#include <span>

namespace Vexilo {

enum class TSeekOrigin : uint8_t { Begin, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes at the position; the bytes read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes at the position; the bytes written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; the new position. A position before the start is a range error.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize() = 0;
  virtual void SetSize(int64_t size) = 0;
  // The whole content when it lies in memory in one piece (a memory stream, a file read whole), so
  // that a reader may work on the bytes themselves; else empty.
  virtual std::span<const uint8_t> HeldBytes() const { return {}; }

  int64_t GetPosition() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Begin); }
};

// Reads exactly count bytes; a short read raises EReadError.
void ReadStreamBuffer(TStream& stream, void* buffer, int64_t count);
// Writes exactly count bytes; a short write raises EWriteError.
void WriteStreamBuffer(TStream& stream, const void* buffer, int64_t count);

// Writes one byte at the stream's position.
void WriteByteToStream(TStream& stream, uint8_t value);

// The position a seek of a stream that may stand anywhere from 0 on moves to, from its position and
// size; a position before the start or past the largest one is a range error.
int64_t SeekedPosition(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size);

}  // namespace Vexilo
