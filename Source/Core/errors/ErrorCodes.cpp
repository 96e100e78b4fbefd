#include "Core/errors/ErrorCodes.h"

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

namespace {

struct TErrorText {
  int32_t Code;
  std::u16string_view Text;
};

// In the order in which a text is looked up.
constexpr TErrorText ErrorTexts[] = {
    {7, u"#DIV/0!"}, {42, u"#N/A"}, {29, u"#NAME?"}, {0, u"#NULL!"},
    {36, u"#NUM!"},  {23, u"#REF!"}, {15, u"#VALUE!"},
};

constexpr int32_t UnknownErrorCode = 42;

}  // namespace

bool IsErrorCode(int32_t code) {
  for (const auto& e : ErrorTexts) {
    if (e.Code == code) return true;
  }
  return false;
}

std::u16string ErrorCodeName(int32_t code) {
  for (const auto& e : ErrorTexts) {
    if (e.Code == code) return std::u16string(e.Text);
  }
  return {};
}

// Error codes arrive from files, and turning a cell into text must not fail: a code outside the
// table has an empty text rather than raising.
std::u16string ErrorCodeText(int32_t code) { return ErrorCodeName(code); }

int32_t ErrorCodeFromText(std::u16string_view text, bool raiseOnUnknown) {
  for (const auto& e : ErrorTexts) {
    if (e.Text == text) return e.Code;
  }
  if (raiseOnUnknown) RaiseCoreError(VxlErr::InvalidErrorCode, {text});
  return UnknownErrorCode;
}

}  // namespace Vexilo
