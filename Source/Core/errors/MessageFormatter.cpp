#include "Core/errors/MessageFormatter.h"

#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/FormulaTokenTexts.h"

namespace Vexilo {

namespace {

constexpr size_t MaxArgIndexDigitsValue = 100;  // an index above this with another digit is no placeholder

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void AppendAscii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

std::u16string DecimalText(int64_t value) {
  std::u16string out;
  AppendAscii(out, std::to_string(value));
  return out;
}

std::u16string UnsignedDecimalText(uint64_t value) {
  std::u16string out;
  AppendAscii(out, std::to_string(value));
  return out;
}

// Hexadecimal digits of a 32-bit pattern, at least width digits.
std::u16string HexText(uint32_t bits, size_t width, bool lowerCase) {
  static constexpr char16_t Upper[] = u"0123456789ABCDEF";
  static constexpr char16_t Lower[] = u"0123456789abcdef";
  const char16_t* digits = lowerCase ? Lower : Upper;
  std::u16string out;
  do {
    out.insert(out.begin(), digits[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  if (out.size() < width) out.insert(0, width - out.size(), u'0');
  return out;
}

bool IsHexFormat(std::u16string_view format) { return !format.empty() && (format[0] == u'X' || format[0] == u'x'); }

// The width after "X": its decimal number, 1 when absent or not a number.
size_t HexWidth(std::u16string_view format) {
  std::u16string_view digits = format.substr(1);
  if (digits.empty() || digits.size() > 4) return 1;
  size_t width = 0;
  for (char16_t c : digits) {
    if (!IsAsciiDigit(c)) return 1;
    width = width * 10 + (c - u'0');
  }
  return width;
}

void AppendArgument(std::u16string& out, const TFormatArg& arg, std::u16string_view format, bool invariant) {
  switch (arg.Kind()) {
    case TFormatArg::TKind::Int32:
      out += FormatIntegerArg(format, static_cast<int32_t>(arg.AsInt64()));
      break;
    case TFormatArg::TKind::UInt32:
      // An unsigned 32-bit value prints in hexadecimal like a signed one (same bits), in decimal as itself.
      if (IsHexFormat(format)) {
        out += HexText(static_cast<uint32_t>(arg.AsUInt64()), HexWidth(format), format[0] == u'x');
      } else {
        out += UnsignedDecimalText(arg.AsUInt64());
      }
      break;
    case TFormatArg::TKind::Int64:
      out += DecimalText(arg.AsInt64());
      break;
    case TFormatArg::TKind::UInt64:
      out += UnsignedDecimalText(arg.AsUInt64());
      break;
    case TFormatArg::TKind::Double:
      out += FormatFloatMode(format, invariant, arg.AsDouble());
      break;
    case TFormatArg::TKind::Boolean:
      out += BooleanText(arg.AsInt64() != 0);
      break;
    case TFormatArg::TKind::Char:
      out += static_cast<char16_t>(arg.AsUInt64());
      break;
    case TFormatArg::TKind::Text:
      out += arg.AsText();
      break;
  }
}

// Expands the placeholder whose "{" is at pos onto out. Returns the position of its "}", or
// npos when the placeholder is abandoned (then nothing was appended).
size_t FormatPlaceholder(std::u16string_view pattern, size_t pos, TFormatArgs args, bool invariant,
                         std::u16string& out) {
  const size_t last = pattern.size() - 1;
  size_t i = pos + 1;
  size_t index = 0;
  // The last character of the pattern is never read as a digit: a placeholder needs its "}".
  while (i < last && IsAsciiDigit(pattern[i])) {
    if (index > MaxArgIndexDigitsValue) return std::u16string_view::npos;
    index = index * 10 + (pattern[i] - u'0');
    ++i;
  }
  if (index >= args.size()) return std::u16string_view::npos;
  std::u16string_view format;
  if (pattern[i] == u':') {
    const size_t start = ++i;
    while (i < last && pattern[i] != u'}') ++i;
    format = pattern.substr(start, i - start);
  }
  if (pattern[i] != u'}') return std::u16string_view::npos;
  AppendArgument(out, args[index], format, invariant);
  return i;
}

}  // namespace

std::u16string FormatWithArgsEx(bool invariant, std::u16string_view pattern, TFormatArgs args) {
  std::u16string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c != u'{') {
      out += c;
      continue;
    }
    // A "{" that ends the pattern is plain text: messages must never fail while being built.
    if (i + 1 == pattern.size()) {
      out += c;
      break;
    }
    // An abandoned placeholder drops its "{" and the rest is copied as text.
    const size_t close = FormatPlaceholder(pattern, i, args, invariant, out);
    if (close != std::u16string_view::npos) i = close;
  }
  return out;
}

std::u16string FormatWithArgs(std::u16string_view pattern, TFormatArgs args) {
  return FormatWithArgsEx(false, pattern, args);
}

std::u16string FormatWithArgs(std::u16string_view pattern, std::initializer_list<TFormatArg> args) {
  return FormatWithArgsEx(false, pattern, ArgsOf(args));
}

std::u16string FormatWithArgsInvariant(std::u16string_view pattern, TFormatArgs args) {
  return FormatWithArgsEx(true, pattern, args);
}

std::u16string FormatWithArgsInvariant(std::u16string_view pattern, std::initializer_list<TFormatArg> args) {
  return FormatWithArgsEx(true, pattern, ArgsOf(args));
}

std::u16string FormatIntegerArg(std::u16string_view format, int32_t value) {
  if (!IsHexFormat(format)) return DecimalText(value);
  return HexText(static_cast<uint32_t>(value), HexWidth(format), format[0] == u'x');
}

std::u16string FormatFloatMode(std::u16string_view format, bool invariant, double value) {
  const TRegionalSettings& settings = invariant ? InvariantFormatSettings().Settings()
                                                : CurrentFormatSettings().Settings();
  if (format.empty()) return FloatToTextGeneral(value, settings.DecimalSeparator);
  return FloatToTextWithFormat(value, format, settings.DecimalSeparator, settings.ThousandSeparator);
}

std::u16string BooleanText(bool value) { return std::u16string(FormulaTokenText(value ? 1 : 2)); }

}  // namespace Vexilo
