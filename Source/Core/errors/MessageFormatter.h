#pragma once
// The message formatter: fills the numbered placeholders "{0}", "{1}", "{0:X2}" of the engine's
// messages and of a few fixed texts (HTML colours, CSS sizes).

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Vexilo {

// One argument of a message. Holds a view of text arguments: it lives only as long as the call
// it is passed to.
class TFormatArg {
 public:
  enum class TKind : uint8_t { Int32, UInt32, Int64, UInt64, Double, Boolean, Char, Text };

  TFormatArg(int32_t v) : kind_(TKind::Int32) { int_ = v; }
  TFormatArg(uint32_t v) : kind_(TKind::UInt32) { uint_ = v; }
  TFormatArg(long v) : kind_(TKind::Int64) { int_ = v; }
  TFormatArg(long long v) : kind_(TKind::Int64) { int_ = v; }
  TFormatArg(unsigned long v) : kind_(TKind::UInt64) { uint_ = v; }
  TFormatArg(unsigned long long v) : kind_(TKind::UInt64) { uint_ = v; }
  TFormatArg(double v) : kind_(TKind::Double) { double_ = v; }
  TFormatArg(bool v) : kind_(TKind::Boolean) { int_ = v ? 1 : 0; }
  TFormatArg(char16_t v) : kind_(TKind::Char) { uint_ = v; }
  TFormatArg(const char16_t* v) : kind_(TKind::Text), text_(v ? std::u16string_view(v) : std::u16string_view()) {}
  TFormatArg(std::u16string_view v) : kind_(TKind::Text), text_(v) {}
  TFormatArg(const std::u16string& v) : kind_(TKind::Text), text_(v) {}
  // Other pointers (8-bit texts, objects) would silently become booleans: refuse them.
  template <class T>
  TFormatArg(const T*) = delete;

  TKind Kind() const noexcept { return kind_; }
  int64_t AsInt64() const noexcept { return int_; }
  uint64_t AsUInt64() const noexcept { return uint_; }
  double AsDouble() const noexcept { return double_; }
  std::u16string_view AsText() const noexcept { return text_; }

 private:
  TKind kind_;
  union {
    int64_t int_;
    uint64_t uint_;
    double double_;
  };
  std::u16string_view text_;
};

using TFormatArgs = std::span<const TFormatArg>;

inline TFormatArgs ArgsOf(std::initializer_list<TFormatArg> args) { return {args.begin(), args.size()}; }

// Fills the placeholders with the current format settings (used for messages).
std::u16string FormatWithArgs(std::u16string_view pattern, std::initializer_list<TFormatArg> args);
std::u16string FormatWithArgs(std::u16string_view pattern, TFormatArgs args);
// The same with the engine's invariant settings.
std::u16string FormatWithArgsInvariant(std::u16string_view pattern, std::initializer_list<TFormatArg> args);
std::u16string FormatWithArgsInvariant(std::u16string_view pattern, TFormatArgs args);
std::u16string FormatWithArgsEx(bool invariant, std::u16string_view pattern, TFormatArgs args);

// Decimal text of value, or hexadecimal for a format "X<width>" / "x<width>".
std::u16string FormatIntegerArg(std::u16string_view format, int32_t value);
// A number as text: an empty format gives the general format with 15 significant digits; otherwise
// a format of digit placeholders such as "0.00", "#,##0" or "##".
std::u16string FormatFloatMode(std::u16string_view format, bool invariant, double value);
// "TRUE" or "FALSE".
std::u16string BooleanText(bool value);

}  // namespace Vexilo
