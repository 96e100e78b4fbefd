#pragma once
// The output of Pocket Excel files: written byte by byte, little-endian, into a stream the caller
// owns.

#include <cstdint>
#include <span>
#include <string_view>

namespace Vexilo {

class TStream;

class TPxlStream {
 public:
  explicit TPxlStream(TStream& stream) : stream_(stream) {}

  void WriteByte(uint8_t value);
  // count bytes from offset; count 0 writes nothing; a range outside the array is a range error.
  void WriteBytes(std::span<const uint8_t> bytes, int64_t offset, int64_t count);
  void WriteWord(uint16_t value);
  // The 8 bytes of the IEEE double, little-endian.
  void WriteDouble(double value);
  // One count byte, then the UTF-16LE code units. The count byte cannot hold more than 255: a longer
  // text is cut to its first 255 code units rather than written with a wrapped count.
  void WriteString(std::u16string_view text);
  // The count as a 16-bit word (a text is cut to 65535 code units), then the UTF-16LE code units.
  void WriteWideString(std::u16string_view text);

 private:
  void WriteChars(std::u16string_view text);
  TStream& stream_;
};

}  // namespace Vexilo
