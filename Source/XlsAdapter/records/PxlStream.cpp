/*
 * Puts words, doubles and texts together from single bytes, low byte first, so the output does not
 * depend on the byte order of the machine; WriteBytes hands its block to the stream in one call.
 */
#include "XlsAdapter/records/PxlStream.h"

#include <bit>

#include "Core/streams/Stream.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

void TPxlStream::WriteByte(uint8_t value) { WriteByteToStream(stream_, value); }

void TPxlStream::WriteBytes(std::span<const uint8_t> bytes, int64_t offset, int64_t count) {
  // With this test first, a zero count is accepted with whatever offset, because the range check
  // is not reached.
  if (count == 0) return;
  CheckByteRange(bytes.size(), offset, count);
  stream_.Write(bytes.data() + offset, count);
}

void TPxlStream::WriteWord(uint16_t value) {
  WriteByte(static_cast<uint8_t>(value));
  WriteByte(static_cast<uint8_t>(value >> 8));
}

void TPxlStream::WriteDouble(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) WriteByte(static_cast<uint8_t>(bits >> (8 * i)));
}

void TPxlStream::WriteString(std::u16string_view text) {
  text = text.substr(0, 255);
  WriteByte(static_cast<uint8_t>(text.size()));
  WriteChars(text);
}

void TPxlStream::WriteWideString(std::u16string_view text) {
  text = text.substr(0, 0xFFFF);
  WriteWord(static_cast<uint16_t>(text.size()));
  WriteChars(text);
}

void TPxlStream::WriteChars(std::u16string_view text) {
  for (char16_t c : text) WriteWord(static_cast<uint16_t>(c));
}

}  // namespace Vexilo
