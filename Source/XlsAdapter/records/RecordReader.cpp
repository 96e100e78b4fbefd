/*
 * Takes byte runs and strings from a record body, moving the position only after the read has
 * succeeded.
 */
#include "XlsAdapter/records/RecordReader.h"

#include "XlsAdapter/records/Biff8Strings.h"

namespace Vexilo {

std::span<const uint8_t> TRecordReader::ReadBytes(size_t count) {
  if (count > Remaining()) RaiseEndOfData(position_, count, body_.size());
  const std::span<const uint8_t> bytes = body_.subspan(position_, count);
  position_ += count;
  return bytes;
}

std::u16string TRecordReader::ReadString(int32_t lengthSize) {
  // The whole string is measured first, so a truncated one throws before decoding, and the
  // position advances by this size, not by total.
  const int64_t size = Biff8StringSize(lengthSize, body_, int64_t(position_));
  if (uint64_t(size) > Remaining()) RaiseEndOfData(position_, size_t(size), body_.size());
  std::u16string text;
  int64_t total = 0;
  ReadBiff8String(lengthSize, body_, int64_t(position_), total, text);
  position_ += size_t(size);
  return text;
}

}  // namespace Vexilo
