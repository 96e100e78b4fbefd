// Formula text from a file, evaluated with the worksheet functions: parsing may refuse the text
// with an engine error, but evaluation must give a value (an error value at worst) and never raise,
// crash or hang, whatever the arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CleanRefusal.h"
#include "../tests/Core/formula/FakeWorkbook.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/AddInFunctions.h"
#include "Core/functions/FunctionTokenTable.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
    CreateAddinFunctionList();
    return true;
  }();
  (void)ready;
  std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (text.empty() || (text[0] != u'=' && text[0] != u'{')) text.insert(0, u"=");
  TFakeWorkbook book({u"Sheet1", u"Data"});
  book.SetValue(1, 1, 1, TCellValue::CreateNumber(2.5));
  book.SetValue(1, 2, 1, TCellValue::CreateString(u"text"));
  book.SetValue(1, 3, 1, TCellValue::CreateBoolean(true));
  book.SetValue(2, 1, 1, TCellValue::CreateError(7));
  std::unique_ptr<TParsedTokenList> tokens;
  if (!RanOrRefused([&] {
    TFormulaConvertTextToInternal parser(&book, 1, text);
    parser.Parse();
    tokens = parser.GetParsedTokens();
  })) return 0;
  for (bool isArray : {false, true}) {
    TWorkbookInfo info(&book, 1, 4, 2, 0, 0, 0, 0, isArray);
    TCalcState state;
    TFormulaValue result;
    tokens->Evaluate(info, state, 0, result);
  }
  return 0;
}
