#pragma once
// Byte-array reads and writes over the engine's streams, for the workbook object's callers.

#include <cstdint>
#include <span>

#include "Core/streams/Stream.h"

namespace Vexilo {

// Reads count bytes into bytes[offset..]: all of them when mustFill is set (a short read is a read
// error telling how many bytes were missing), else as many as the stream has; the bytes read.
// A range outside the array is a range error.
int64_t StreamReadBytesEx(TStream& stream, std::span<uint8_t> bytes, int64_t offset, bool mustFill, int64_t count);
// Writes count bytes from bytes[offset..]; nothing for 0. A range outside the array is a range error.
void StreamWriteBytes(TStream& stream, std::span<const uint8_t> bytes, int64_t offset, int64_t count);
// Copies from the source's position to its end in blocks of 4095 bytes.
void CopyStreamContents(TStream& source, TStream& destination);
// Four bytes little-endian.
void StreamWriteInt32(TStream& stream, int32_t value);

}  // namespace Vexilo
