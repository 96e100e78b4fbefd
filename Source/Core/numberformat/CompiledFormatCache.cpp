#include "Core/numberformat/CompiledFormatCache.h"

#include <cstring>

#include "Core/numberformat/CompiledNumberFormat.h"
#include "Core/numberformat/NumberFormat.h"

namespace Vexilo {

namespace {

// Cell format indexes are 16-bit in every file format: a larger one is not kept by index.
constexpr int32_t kCachedFormatIndexes = 65536;

}  // namespace

TCompiledFormatCache::TCompiledFormatCache() = default;
TCompiledFormatCache::~TCompiledFormatCache() = default;

const TCompiledNumberFormat* TCompiledFormatCache::Get(int32_t xf, std::u16string_view code) {
  return Get(xf, code, std::nullopt);
}

const TCompiledNumberFormat* TCompiledFormatCache::Get(int32_t xf, std::u16string_view code,
                                                       std::optional<uint64_t> key) {
  TEntry* entry = &other_;
  if (xf >= 0 && xf < kCachedFormatIndexes) {
    if (size_t(xf) >= entries_.size()) entries_.resize(size_t(xf) + 1);
    entry = &entries_[size_t(xf)];
  }
  // Compared as bytes: the codes are short, and a character-wise compare would cost as much as the
  // hashing this saves.
  // An empty view may have no data pointer, which memcmp must not get.
  const bool same = entry->Compiled && entry->Code.size() == code.size() &&
                    (code.empty() || std::memcmp(entry->Code.data(), code.data(), code.size() * sizeof(char16_t)) == 0);
  if (!same) {
    entry->Form = TVxlNumberFormat::Compile(code);
    entry->Code.assign(code);
    entry->Compiled = true;
  }
  entry->Keyed = key.has_value();
  entry->Key = key.value_or(0);
  return entry->Form.get();
}

void TCompiledFormatCache::Clear() {
  entries_.clear();
  other_ = TEntry();
}

}  // namespace Vexilo
