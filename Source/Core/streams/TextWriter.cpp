#include "Core/streams/TextWriter.h"

#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

constexpr size_t kPendingLimit = 32 * 1024;

}  // namespace

struct TTextWriter::TConverter {
  UConverter* handle = nullptr;
  std::string_view bom;
  ~TConverter() {
    if (handle) ucnv_close(handle);
  }
};

TTextWriter::TTextWriter(TStream& stream, std::string_view encoding, bool writeBom)
    : stream_(stream), converter_(std::make_unique<TConverter>()) {
  const std::string name = encoding.empty() ? std::string("UTF-8") : std::string(encoding);
  UErrorCode status = U_ZERO_ERROR;
  converter_->handle = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || !converter_->handle)
    throw EEncodingError(u"Unknown text encoding \"" + FromUtf8(name) + u"\".");
  // "UTF-16" and "UTF-32" write their own mark; the ones with a fixed byte order get it here.
  const std::string_view canonical = ucnv_getName(converter_->handle, &status);
  if (!writeBom) return;
  if (canonical == "UTF-8") converter_->bom = "\xEF\xBB\xBF";
  if (canonical == "UTF-16LE") converter_->bom = "\xFF\xFE";
  if (canonical == "UTF-16BE") converter_->bom = "\xFE\xFF";
}

TTextWriter::~TTextWriter() {
  try {
    Flush();
  } catch (...) {
    // Destructors report nothing; a caller that wants errors calls Flush.
  }
}

void TTextWriter::Write(std::u16string_view text) {
  pending_.append(text);
  if (pending_.size() < kPendingLimit) return;
  // A high surrogate at the end waits for its pair, so that no pair is split between two writes.
  const bool high = pending_.back() >= 0xD800 && pending_.back() <= 0xDBFF;
  const char16_t last = pending_.back();
  if (high) pending_.pop_back();
  Flush();
  if (high) pending_.push_back(last);
}

void TTextWriter::Flush() {
  if (!started_) {
    started_ = true;
    WriteStreamBuffer(stream_, converter_->bom.data(), int64_t(converter_->bom.size()));
  }
  if (pending_.empty()) return;
  std::vector<char> bytes(pending_.size() * size_t(ucnv_getMaxCharSize(converter_->handle)) + 16);
  char* target = bytes.data();
  const UChar* source = reinterpret_cast<const UChar*>(pending_.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter_->handle, &target, bytes.data() + bytes.size(), &source, source + pending_.size(),
                   nullptr, true, &status);
  pending_.clear();
  if (U_FAILURE(status)) throw EWriteError(u"The text could not be encoded.");
  WriteStreamBuffer(stream_, bytes.data(), int64_t(target - bytes.data()));
}

}  // namespace Vexilo
