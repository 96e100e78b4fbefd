/*
 * Decodes a byte stream into UTF-16 through an ICU converter, one chunk at a time. The constructor
 * reads just enough to recognise a byte-order mark and leaves the other bytes for decoding. Peek
 * calls Fill when the decoded units run out, and Read and ReadLine are built on Peek. The
 * converter keeps state between chunks, so bytes must reach it once and in order.
 */
#include "Core/streams/TextReader.h"

#include <unicode/ucnv.h>

#include <cstring>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

constexpr size_t kByteChunk = 64 * 1024;

struct TBom {
  const char* encoding;
  std::string_view bytes;
};
constexpr TBom kBoms[] = {
    {"UTF-8", "\xEF\xBB\xBF"}, {"UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "\xFE\xFF"}};

}  // namespace

// Owns the ICU handle, and is defined here so that the header needs no ICU types.
struct TTextReader::TConverter {
  UConverter* handle = nullptr;
  ~TConverter() {
    if (handle) ucnv_close(handle);
  }
};

namespace {

UConverter* OpenConverter(std::string_view encoding) {
  const std::string name = encoding.empty() ? std::string("UTF-8") : std::string(encoding);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || !converter) {
    if (converter) ucnv_close(converter);
    throw EEncodingError(u"Unknown text encoding \"" + FromUtf8(name) + u"\".");
  }
  return converter;
}

}  // namespace

TTextReader::TTextReader(TStream& stream, std::string_view encoding, bool detectBom)
    : stream_(stream), converter_(std::make_unique<TConverter>()) {
  // The first bytes decide about a byte-order mark before anything is decoded.
  bytes_.resize(kByteChunk);
  size_t have = 0;
  // Three bytes is the longest mark in the table; the loop allows for streams that return fewer
  // bytes per call.
  while (have < 3) {
    const int64_t got = stream_.Read(bytes_.data() + have, int64_t(3 - have));
    if (got <= 0) break;
    have += size_t(got);
  }
  bytes_.resize(have);
  converter_->handle = OpenConverter(encoding);
  UErrorCode status = U_ZERO_ERROR;
  const std::string_view canonical = ucnv_getName(converter_->handle, &status);
  const std::string_view start(bytes_.data(), bytes_.size());
  for (const TBom& bom : kBoms) {
    if (start.substr(0, bom.bytes.size()) != bom.bytes) continue;
    // Without detection, a mark counts only if it belongs to the requested encoding; another
    // encoding's mark stays in the text as data.
    if (!detectBom && canonical != bom.encoding) continue;
    if (canonical != bom.encoding) {
      ucnv_close(converter_->handle);
      // Cleared before reopening: if OpenConverter throws, the destructor of TConverter must not
      // close the old handle again.
      converter_->handle = nullptr;
      converter_->handle = OpenConverter(bom.encoding);
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(bom.bytes.size()));
    break;
  }
}

// Defined where TConverter is complete, as unique_ptr needs that to delete it.
TTextReader::~TTextReader() = default;

// Decodes the next piece of the stream into chars_; false when nothing is left.
bool TTextReader::Fill() {
  chars_.clear();
  next_ = 0;
  // A chunk may yield no units, for instance when it holds just part of a character, so this
  // repeats until something is decoded or the converter has been flushed.
  while (chars_.empty() && !flushed_) {
    if (bytes_.empty() && !streamEnded_) {
      bytes_.resize(kByteChunk);
      const int64_t got = stream_.Read(bytes_.data(), int64_t(kByteChunk));
      bytes_.resize(got > 0 ? size_t(got) : 0);
      streamEnded_ = got <= 0;
    }
    // Flushing waits until a read returns nothing; an earlier flush would treat a character split
    // between chunks as cut off.
    const bool flush = streamEnded_;
    // Every byte gives at most two code units.
    chars_.resize(bytes_.size() * 2 + 16);
    UChar* target = reinterpret_cast<UChar*>(chars_.data());
    UChar* const targetStart = target;
    const char* source = bytes_.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter_->handle, &target, targetStart + chars_.size(), &source, source + bytes_.size(), nullptr,
                   flush, &status);
    chars_.resize(size_t(target - targetStart));
    // Bytes the converter did not take stay at the front for the next round.
    bytes_.erase(bytes_.begin(), bytes_.begin() + (source - bytes_.data()));
    if (flush) flushed_ = true;
  }
  return !chars_.empty();
}

int32_t TTextReader::Peek() {
  // Code units widen to 0..65535, so -1 cannot be mistaken for text.
  if (next_ >= chars_.size() && !Fill()) return -1;
  return chars_[next_];
}

int32_t TTextReader::Read() {
  const int32_t c = Peek();
  if (c >= 0) ++next_;
  return c;
}

bool TTextReader::ReadLine(std::u16string& line) {
  line.clear();
  int32_t c = Read();
  // False needs the text to be used up before the line begins: "a\n\nb" gives "a", "" and "b",
  // then false.
  if (c < 0) return false;
  for (; c >= 0; c = Read()) {
    if (c == u'\n') return true;
    if (c == u'\r') {
      // Peeking leaves the unit after a lone carriage return for the next line, and it refills
      // when needed, so a pair split between chunks still counts as one line end.
      if (Peek() == u'\n') Read();
      return true;
    }
    line.push_back(char16_t(c));
  }
  return true;
}

}  // namespace Vexilo
