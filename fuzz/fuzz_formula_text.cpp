// Formula texts from arbitrary input (every formula of an Open XML file is text): parsing fails only
// with the engine's errors, what parses prints, and the printed text parses again and prints the
// same text. The first byte picks the mode: file or typed text, A1 or R1C1, the formula's cell, and
// whether table references are read as references to tables (top bit).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CleanRefusal.h"
#include "../tests/Core/formula/FakeWorkbook.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"

using namespace Vexilo;

namespace {

struct TMode {
  bool FileMode;
  bool R1C1;
  int32_t Row, Col;
  bool Tables;
};

std::unique_ptr<TParsedTokenList> Parse(TFakeWorkbook& book, std::u16string_view text, const TMode& mode) {
  TFormulaConvertTextToInternal parser(&book, 1, text);
  if (mode.FileMode) {
    parser.SetExternalNameMode();
    parser.SetAllowBangStart(true);
  }
  parser.SetBaseCell(mode.Row, mode.Col);
  if (mode.Tables) parser.SetTableReferences(true);
  parser.Parse();
  return parser.GetParsedTokens();
}

std::u16string Print(TFakeWorkbook& book, const TParsedTokenList& tokens, const TMode& mode) {
  TFormulaTextOptions options;
  options.Cells = &book;
  options.Globals = &book;
  options.FileMode = mode.FileMode;
  options.ReferenceStyle = mode.R1C1 ? 1 : 0;
  return TokensToFormulaText(tokens, mode.Row, mode.Col, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const TMode mode{(flags & 1) != 0, (flags & 6) == 2 && (flags & 1) == 0, (flags >> 3) & 7, (flags >> 5) & 3,
                   (flags & 0x80) != 0};
  std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (mode.FileMode) text.insert(0, 1, u'=');  // stored formulas have no "="

  TFakeWorkbook book({u"Sheet1", u"Sheet2", u"My Sheet"});
  book.UnknownSheetsFail = true;
  book.ReferenceStyle = mode.R1C1 ? 1 : 0;
  book.AddName(u"Rate", 0, TParsedTokenList());
  book.AddName(u"Local", 2, TParsedTokenList());
  book.RegisterUdf(u"Probe", u"ProbeImpl", 1, nullptr);
  std::u16string printed;
  if (!RanOrRefused([&] {
        const auto tokens = Parse(book, text, mode);
        printed = Print(book, *tokens, mode);
      }))
    return 0;  // a text that does not parse, or tokens without a text form (an empty array item)
  // What printed must parse again into tokens that print the same.
  const std::u16string again = mode.FileMode ? u"=" + printed : printed;
  std::u16string second;
  if (!RanOrRefused([&] {
    second = Print(book, *Parse(book, again, mode), mode);
  })) std::abort();
  if (second != printed) std::abort();
  return 0;
}
