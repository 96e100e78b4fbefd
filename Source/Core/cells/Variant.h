#pragma once
// A small tagged value with the type codes of OLE variants, for the variant-based conversions of
// cell values and the older reading interface.

#include <cstdint>
#include <string>
#include <variant>

namespace Vexilo {

enum class TVarType : uint16_t {
  Empty = 0, Null = 1, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7,
  OleStr = 8, Error = 10, Boolean = 11, ShortInt = 16, Byte = 17, Word = 18, LongWord = 19,
  Int64 = 20, UInt64 = 21, StrArg = 72, String = 256, UString = 258
};

class TVariant {
 public:
  TVariant() = default;  // unassigned (Empty)

  static TVariant Null() { return TVariant(TVarType::Null, std::monostate()); }
  static TVariant FromDouble(double v) { return TVariant(TVarType::Double, v); }
  static TVariant FromDate(double serial) { return TVariant(TVarType::Date, serial); }
  static TVariant FromInt32(int32_t v) { return TVariant(TVarType::Integer, int64_t(v)); }
  static TVariant FromInt64(int64_t v) { return TVariant(TVarType::Int64, v); }
  static TVariant FromBoolean(bool v) { return TVariant(TVarType::Boolean, v); }
  static TVariant FromString(std::u16string v) { return TVariant(TVarType::UString, std::move(v)); }
  // Any type code with a number or a text, for the less common kinds (registered custom types, ...).
  static TVariant OfType(uint16_t typeCode, double v) { return TVariant(TVarType(typeCode), v); }
  static TVariant OfType(uint16_t typeCode, std::u16string v) { return TVariant(TVarType(typeCode), std::move(v)); }

  uint16_t VarType() const { return uint16_t(type_); }
  bool IsEmpty() const { return type_ == TVarType::Empty; }
  bool IsNull() const { return type_ == TVarType::Null; }

  // The value as a double: numbers, dates and booleans (true = -1, as OLE counts it); a text is read
  // with the invariant settings and gives 0 when it is no number.
  double ToDouble() const;
  bool ToBoolean() const;
  // The value as text with the current settings: numbers in the general format, dates as date-time
  // text, booleans "True"/"False", empty and null as the empty text.
  std::u16string ToText() const;

  bool operator==(const TVariant&) const = default;

 private:
  using TPayload = std::variant<std::monostate, int64_t, double, bool, std::u16string>;
  TVariant(TVarType type, TPayload payload) : type_(type), payload_(std::move(payload)) {}

  TVarType type_ = TVarType::Empty;
  TPayload payload_;
};

}  // namespace Vexilo
