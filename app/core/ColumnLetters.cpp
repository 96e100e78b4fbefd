#include "core/ColumnLetters.h"

namespace Tabrovik {

std::u16string ColumnNumberToLetters(int32_t column) {
  if (column < 1 || column > kMaxColumn) return {};
  // Base 26 without a zero digit: each step takes one letter off the right end.
  std::u16string letters;
  while (column > 0) {
    const int32_t digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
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
  int64_t value = 0;
  for (char16_t ch : text) {
    if (ch < u'A' || ch > u'Z') break;
    value = value * 26 + (ch - u'A' + 1);
    if (value > kMaxColumn) return 0;
  }
  return static_cast<int32_t>(value);
}

}  // namespace Tabrovik
