/*
 * Holds a fixed table of formula texts and answers lookups by index. Both lookups share one range
 * check, so a bad index gives an empty text or 0.
 */
#include "Core/errors/FormulaTokenTexts.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view TokenTexts[FormulaTokenTextCount] = {
    u"#", u"TRUE", u"FALSE", u"=", u".", u",", u",", u",", u" ", u"{",      // 0..9
    u"}", u"(", u")", u";", u",", u"$", u":", u"'", u"!", u"[",            // 10..19
    u"]", u"TABLE", u"+", u"-", u"*", u"/", u"^", u"%", u"&", u"<",        // 20..29
    u"<=", u"=", u">=", u">", u"<>", u"R", u"C", u"[", u"]",               // 30..38
};

}  // namespace

std::u16string_view FormulaTokenText(int32_t index) {
  if (index < 0 || index >= FormulaTokenTextCount) return {};
  // The view points at a string literal, so it stays valid for the whole run.
  return TokenTexts[index];
}

char16_t FormulaTokenChar(int32_t index) {
  const std::u16string_view text = FormulaTokenText(index);
  return text.empty() ? char16_t(0) : text[0];
}

}  // namespace Vexilo
