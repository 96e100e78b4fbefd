#pragma once
// Compiled number formats by cell format index, for callers that show cell after cell (the viewer's
// walk over a sheet): the code of a cell format is compiled once, and each lookup compares the code
// with the one it compiled instead of hashing it. A format whose code changed is compiled again.

#include <cstdint>
#include <memory>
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
  void Clear();

 private:
  struct TEntry {
    bool Compiled = false;
    std::u16string Code;
    std::shared_ptr<const TCompiledNumberFormat> Form;
  };
  std::vector<TEntry> entries_;
  TEntry other_;  // for an index beyond the formats a file can hold
};

}  // namespace Vexilo
