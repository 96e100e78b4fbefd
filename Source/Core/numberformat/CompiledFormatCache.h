#pragma once
// Compiled number formats by cell format index, for callers that show cell after cell (the viewer's
// walk over a sheet): the code of a cell format is compiled once, and each lookup compares the code
// with the one it compiled instead of hashing it. A format whose code changed is compiled again.
// A caller that can tell what the code of a cell format depends on (its format id and the version
// of the format list) keeps that as the entry's key and finds the form by the key alone, without
// fetching the code.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TCompiledNumberFormat;

class TCompiledFormatCache {
 public:
  TCompiledFormatCache();
  ~TCompiledFormatCache();
  TCompiledFormatCache(const TCompiledFormatCache&) = delete;
  TCompiledFormatCache& operator=(const TCompiledFormatCache&) = delete;

  // The compiled form of code, the code of cell format xf now (nullptr: the general format). It
  // stays valid until the next call.
  const TCompiledNumberFormat* Get(int32_t xf, std::u16string_view code);
  // The same, keeping key with the entry (nullopt: the code is compared on every use).
  const TCompiledNumberFormat* Get(int32_t xf, std::u16string_view code, std::optional<uint64_t> key);
  // The kept form of cell format xf when it was compiled under key; false when the caller must
  // ask with the code.
  bool TryGetKept(int32_t xf, uint64_t key, const TCompiledNumberFormat*& form) const {
    if (xf < 0 || size_t(xf) >= entries_.size()) return false;
    const TEntry& entry = entries_[size_t(xf)];
    if (!entry.Keyed || entry.Key != key) return false;
    form = entry.Form.get();
    return true;
  }
  void Clear();

 private:
  struct TEntry {
    bool Compiled = false;
    bool Keyed = false;
    uint64_t Key = 0;
    std::u16string Code;
    std::shared_ptr<const TCompiledNumberFormat> Form;
  };
  std::vector<TEntry> entries_;
  TEntry other_;  // for an index beyond the formats a file can hold
};

}  // namespace Vexilo
