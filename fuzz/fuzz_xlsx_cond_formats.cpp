// Fuzzes the conversion of a package's conditional formats into binary blocks: the input's first
// line is a sheet's conditionalFormatting elements, each later line one differential format of the
// styles. Every block built is sized and written as its records. Damaged input may raise the
// engine's errors, never crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  static const bool ready = [] {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::u16string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(FromUtf8(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  const std::vector<std::u16string> elements{lines.front()};
  const std::vector<std::u16string> dxfs(lines.begin() + 1, lines.end());
  RanOrRefused([&] {
    TBinaryCondFmts converted = BinaryCondFmts(elements, elements, dxfs, nullptr);
    for (const auto& block : converted.Blocks) {
      MemOle2 out;
      block->SaveToStream(out, nullptr);
      if (block->TotalSize() != int64_t(out.GetBytes().size())) std::abort();
    }
  });
  return 0;
}
