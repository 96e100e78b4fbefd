/*
 * Supplies numeric error codes and the exception that carries one: RaiseXlsError converts the code
 * to an integer and throws it with a fixed message, so a handler tells errors apart by ErrorCode
 * and not by the text.
 */
#pragma once
// Temporary stand-in for XlsAdapter/records/XlsErrors.h until it lands on main.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include "Core/base/VexiloException.h"

namespace Vexilo {

enum class XlsErr : int32_t {
  InternalError = 0,
  TooManyEntries = 1,
  MoreThanOneContinue = 2,
  InvalidRecordId = 3,
  ExcelFileInvalid = 4,
  EndOfStream = 13,
  ErrorReadingRecord = 14,
  InvalidString = 15,
  OldExcelVersion = 16,
  SectionNotLoaded = 29,
  TooManyRows = 49,
  TooManyColumns = 50,
};

// The constructors are implicit, so a braced list of numbers or text converts at the call.
class TFormatArg {
 public:
  TFormatArg(int32_t v) : v_(int64_t(v)) {}
  TFormatArg(int64_t v) : v_(v) {}
  TFormatArg(uint32_t v) : v_(int64_t(v)) {}
  // Copies the text, so the argument may outlive the characters viewed.
  TFormatArg(std::u16string_view v) : v_(std::u16string(v)) {}
  std::variant<int64_t, std::u16string> v_;
};

class EVexiloXlsAdapterException : public EVexiloException {
 public:
  EVexiloXlsAdapterException(std::u16string message, int32_t code)
      : EVexiloException(std::move(message)), code_(code) {}
  int32_t ErrorCode() const noexcept { return code_; }

 private:
  int32_t code_;
};

[[noreturn]] inline void RaiseXlsError(XlsErr code, std::initializer_list<TFormatArg> = {}) {
  throw EVexiloXlsAdapterException(u"XlsErr", static_cast<int32_t>(code));
}

}  // namespace Vexilo
