/*
 * Holds the checked copies, comparisons and Base64 output behind the inline readers and writers of
 * the header. Copies test their whole range before touching the target, so a range error leaves it
 * unchanged. The two raising functions differ in what they report: a failed read gives the number
 * of bytes lacking, a failed write the full range and array size.
 */
#include "Core/streams/ByteHelpers.h"

#include <string>

#include "Core/errors/CoreErrors.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {
// Bytes of a `size`-byte access at `index` that lie beyond an array of `available` bytes.
size_t MissingBytes(size_t index, size_t size, size_t available) {
  // From the end onwards the whole access is missing, and the subtraction below would wrap.
  // Otherwise 4 bytes at index 6 of 8 leave 4 - (8 - 6) = 2 missing.
  if (index >= available) return size;
  return size - (available - index);
}

bool RangeInside(size_t index, size_t count, size_t available) {
  // The index test comes first because available - index is unsigned and would wrap for an index
  // past the end.
  return index <= available && available - index >= count;
}
}  // namespace

void RaiseEndOfData(size_t index, size_t size, size_t available) {
  RaiseCoreError(VxlErr::EndOfStream, {uint64_t(MissingBytes(index, size, available))});
}

void RaiseByteRangeError(size_t index, size_t size, size_t available) {
  throw ERangeError(u"Range check error: " + FromUtf8(std::to_string(size)) + u" bytes at index " +
                    FromUtf8(std::to_string(index)) + u" of an array of " +
                    FromUtf8(std::to_string(available)) + u" bytes");
}

void CopyByteArray(std::span<const uint8_t> source, size_t sourceIndex, std::span<uint8_t> target,
                   size_t targetIndex, size_t count) {
  // Returns before the range checks, so a zero count is accepted with any index.
  if (count == 0) return;
  if (!RangeInside(sourceIndex, count, source.size())) RaiseByteRangeError(sourceIndex, count, source.size());
  if (!RangeInside(targetIndex, count, target.size())) RaiseByteRangeError(targetIndex, count, target.size());
  // memmove, since source and target may be overlapping parts of one array.
  std::memmove(target.data() + targetIndex, source.data() + sourceIndex, count);
}

void MoveBytesIntoArray(const void* buffer, std::span<uint8_t> target, size_t index, size_t count) {
  if (count == 0) return;
  if (!RangeInside(index, count, target.size())) RaiseByteRangeError(index, count, target.size());
  std::memmove(target.data() + index, buffer, count);
}

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // The empty test keeps memcmp from being given the null pointer an empty span may hold.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

TBytes ByteArrayFromOpenArray(std::initializer_list<uint8_t> bytes) {
  if (bytes.size() == 0) throw ERangeError(u"Range check error: empty byte list");
  return TBytes(bytes);
}

std::vector<std::u16string> StringArrayFromOpenArray(std::initializer_list<std::u16string_view> texts) {
  return std::vector<std::u16string>(texts.begin(), texts.end());
}

void WriteBase64(std::span<const uint8_t> data, std::u16string& out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr size_t kGroupsPerLine = 19;  // 76 characters
  // 57 bytes make 19 groups of 4 characters, one full line, plus 2 for its CR LF: 78 in all.
  out.reserve(out.size() + (data.size() + 2) / 3 * 4 + data.size() / 57 * 2);
  size_t i = 0;
  size_t groups = 0;
  // i grows by 3 only while 3 bytes remain, so the unsigned difference cannot wrap.
  for (; data.size() - i >= 3; i += 3) {
    const uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
    out += char16_t(kAlphabet[b0 >> 2]);
    // Each character takes 6 bits, here the low 2 of b0 and the high 4 of b1: 4D 61 6E gives
    // indexes 19, 22, 5, 46, "TWFu".
    out += char16_t(kAlphabet[(b0 & 3) << 4 | b1 >> 4]);
    out += char16_t(kAlphabet[(b1 & 15) << 2 | b2 >> 6]);
    out += char16_t(kAlphabet[b2 & 63]);
    if (++groups % kGroupsPerLine == 0) out += u"\r\n";
  }
  const size_t rest = data.size() - i;
  // A lone byte fills two characters, its last 2 bits padded with zeros: 4D gives "TQ==".
  if (rest == 1) {
    const uint8_t b0 = data[i];
    out += char16_t(kAlphabet[b0 >> 2]);
    out += char16_t(kAlphabet[(b0 & 3) << 4]);
    out += u"==";
  } else if (rest == 2) {
    const uint8_t b0 = data[i], b1 = data[i + 1];
    out += char16_t(kAlphabet[b0 >> 2]);
    out += char16_t(kAlphabet[(b0 & 3) << 4 | b1 >> 4]);
    out += char16_t(kAlphabet[(b1 & 15) << 2]);
    out += u'=';
  }
}

std::u16string BytesToBase64(std::span<const uint8_t> data) {
  std::u16string text;
  WriteBase64(data, text);
  return text;
}

}  // namespace Vexilo
