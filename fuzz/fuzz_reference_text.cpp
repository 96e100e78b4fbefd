// Cell and range texts from arbitrary input (defined names, print areas, data validation and the
// like come from files): parsing in both notations, sheet-name quoting and wildcard patterns must
// never fail other than with their own errors, and what parses must write back the same cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CleanRefusal.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/ReferenceText.h"
#include "Core/formula/Wildcards.h"
#include "Core/cells/XlsCellRange.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  TCellAddress address;
  if (address.TryParse(text)) {
    TCellAddress again;
    if (!again.TryParse(TCellAddress::CreateAbs(address.Row, address.Col, address.RowAbsolute, address.ColAbsolute).GetA1Text()) ||
        again.Row != address.Row || again.Col != address.Col) {
      std::abort();
    }
  }
  bool wholeRow = false;
  bool wholeColumn = false;
  address.TryParseEx(text, 1, 1 + int32_t(size % 1048576), 1 + int32_t(size % 16384), wholeRow, wholeColumn);
  TParsedReference ref;
  TryParseReferenceTextEx(nullptr, text, -1, int32_t(size % 2), 5, 5, ref);
  RanOrRefused([&] { TXlsCellRange::CreateFromText(text); });
  const std::u16string quoted = QuoteSheetNameIfNeeded(text);
  if (UnquoteSheetName(quoted) != text && !text.empty() && quoted != text) std::abort();
  std::u16string book;
  std::u16string sheet;
  SplitBookAndSheet(text, book, sheet);
  const size_t half = text.size() / 2;
  const std::u16string_view pattern = std::u16string_view(text).substr(0, half);
  const std::u16string_view subject = std::u16string_view(text).substr(half);
  WildcardMatches(pattern, subject);
  WildcardFirstMatch(pattern, subject, int32_t(size % 7));
  return 0;
}
