#pragma once
// Reads a record body field by field, in the order the record stores them. Each read checks the
// bytes left first, so a body cut short raises the engine's end-of-data error in this one place
// and a record class writes down no offsets: its constructor reads like the record's layout.
// Updating a field in place goes through ByteHelpers' Get...At and Put...At instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class TRecordReader {
 public:
  explicit TRecordReader(std::span<const uint8_t> body) : body_(body) {}

  uint8_t ReadByte() { return Take<uint8_t>(); }
  uint16_t ReadUInt16() { return Take<uint16_t>(); }
  int16_t ReadInt16() { return Take<int16_t>(); }
  uint32_t ReadUInt32() { return Take<uint32_t>(); }
  int32_t ReadInt32() { return Take<int32_t>(); }
  double ReadDouble() { return Take<double>(); }
  // The next count bytes, as a view into the body.
  std::span<const uint8_t> ReadBytes(size_t count);
  void Skip(size_t count) { ReadBytes(count); }
  // A BIFF8 string whose count takes lengthSize bytes (1 or 2). All of it, runs and phonetic data
  // included, must lie in the body; the reader moves past all of it.
  std::u16string ReadString(int32_t lengthSize);

  size_t Remaining() const { return body_.size() - position_; }
  size_t Position() const { return position_; }
  bool AtEnd() const { return position_ == body_.size(); }
  std::span<const uint8_t> Body() const { return body_; }

 private:
  template <class T>
  T Take() {
    const T value = Detail::ReadLE<T>(body_, position_);
    position_ += sizeof(T);
    return value;
  }

  std::span<const uint8_t> body_;
  size_t position_ = 0;
};

}  // namespace Vexilo
