// Formula bytes of binary workbooks from arbitrary input: the first byte picks the reading modes,
// the next two the token length, the rest are the formula bytes. Reading must fail only with the
// engine's errors; what reads must write, and what it writes must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
    return true;
  }();
  (void)ready;
  if (size < 3) return 0;
  const bool relative3d = (data[0] & 1) != 0;
  const bool tableInObject = (data[0] & 2) != 0;
  const int32_t cce = data[1] | (data[2] << 8);
  const std::span<const uint8_t> bytes(data + 3, size - 3);
  TFunctionCache cache;
  TFormulaConvertBiff8ToInternal converter;
  TBiff8FormulaBytes first;
  if (!RanOrRefused([&] {
        TBiff8FormulaTokens read = converter.Convert(nullptr, 0, 0, &cache, tableInObject, relative3d, bytes, 0, cce);
        first = ConvertTokensToBiff8(nullptr, read.Tokens, TFormulaKind::Cell);
      }))
    return 0;  // unreadable, or holding what the file format cannot store (a row offset of 32767)
  TBiff8FormulaTokens again =
      converter.Convert(nullptr, 0, 0, &cache, tableInObject, relative3d, first.Data, 0, first.TokenLength);
  const TBiff8FormulaBytes second = ConvertTokensToBiff8(nullptr, again.Tokens, TFormulaKind::Cell);
  if (second.Data != first.Data || second.TokenLength != first.TokenLength) std::abort();
  return 0;
}
