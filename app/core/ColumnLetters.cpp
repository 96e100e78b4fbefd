#include "core/ColumnLetters.h"

#include "Core/cells/CellAddress.h"

namespace Tabrovik {

static_assert(kMaxColumn == Vexilo::kSheetColCount, "the application's columns are the engine's");

std::u16string ColumnNumberToLetters(int32_t column) {
  if (column < 1 || column > kMaxColumn) return {};
  return Vexilo::ColumnLetters(column);
}

namespace {

bool IsDecimal(std::u16string_view text) {
  for (char16_t ch : text)
    if (ch < u'0' || ch > u'9') return false;
  return !text.empty();
}

}  // namespace

int32_t ColumnLettersToNumber(std::u16string_view text) {
  if (text.empty()) return 0;
  if (IsDecimal(text)) {
    int64_t value = 0;
    for (char16_t ch : text) {
      value = value * 10 + (ch - u'0');
      if (value > kMaxColumn) return 0;
    }
    return static_cast<int32_t>(value);
  }
  // Field names are upper case: the engine's reader takes either case, so it gets only the upper-case
  // letters at the start.
  size_t letters = 0;
  while (letters < text.size() && text[letters] >= u'A' && text[letters] <= u'Z') ++letters;
  int32_t column = 0;
  return Vexilo::ParseColumnLetters(text.substr(0, letters), 0, column) < 0 ? 0 : column;
}

}  // namespace Tabrovik
