// Formula bytes of binary workbooks from arbitrary input: the first byte picks the reading modes,
// the next two the token length, the rest are the formula bytes. Reading must fail only with the
// engine's errors; what reads must write, and what it writes must read back to the same bytes. With
// bit 2 of the first byte the formula is a table record's, whose ptgList tokens name list 1, a table
// of three columns: what reads must give its text (a binary file's cells hold no table reference).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"

using namespace Vexilo;

namespace {

class TFuzzTableLists : public IBiff8TableLists {
 public:
  bool FindList(uint32_t listId, std::u16string& name, std::vector<std::u16string>& columns) const override {
    if (listId != 1) return false;
    name = u"Sales";
    columns = {u"Item", u"Amount", u"Tax [%]"};
    return true;
  }
};

}  // namespace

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
  if ((data[0] & 4) != 0) {
    static const TFuzzTableLists lists;
    converter.TableLists = &lists;
    RanOrRefused([&] {
      const TBiff8FormulaTokens read = converter.Convert(nullptr, 0, 0, &cache, false, false, bytes, 0, cce);
      TFormulaTextOptions options;
      options.FileMode = true;
      TokensToFormulaText(read.Tokens, 1, 2, options);
    });
    return 0;
  }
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
