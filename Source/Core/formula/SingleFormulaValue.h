#pragma once
// One formula result: a number, date-time, text, boolean, error, nothing or a missing argument, and
// the reference and average kinds of evaluation. Only the fields of the current kind count.
// The scalar kinds are complete here; the address lists of the reference kinds come with the
// formula engine's cell addresses.

#include <cstdint>
#include <string>

namespace Vexilo {

class TVariant;

enum class TFormulaValueKind : int32_t {
  Empty = 0, Number = 1, DateTime = 2, StringValue = 3, Boolean = 4, Error = 5, MissingArg = 6,
  CellAddress = 7, CellRange = 8, Range3D = 9, Average = 10
};
std::u16string FormulaValueKindName(TFormulaValueKind kind);

struct TSingleFormulaValue {
  TFormulaValueKind Kind = TFormulaValueKind::Empty;
  double Number = 0;  // number, serial, boolean 1/0, error code, the sum of an average
  std::u16string Text;
  int64_t Count = 0;  // the count of an average

  static TSingleFormulaValue CreateNumber(double v) { return {TFormulaValueKind::Number, v, {}, 0}; }
  static TSingleFormulaValue CreateFromInt64(int64_t v) { return CreateNumber(double(v)); }
  static TSingleFormulaValue CreateDateTime(double serial) { return {TFormulaValueKind::DateTime, serial, {}, 0}; }
  static TSingleFormulaValue CreateString(std::u16string text) {
    return {TFormulaValueKind::StringValue, 0, std::move(text), 0};
  }
  static TSingleFormulaValue CreateBoolean(bool v) { return {TFormulaValueKind::Boolean, v ? 1.0 : 0.0, {}, 0}; }
  static TSingleFormulaValue CreateError(int32_t code) { return {TFormulaValueKind::Error, double(code), {}, 0}; }
  static TSingleFormulaValue CreateAverage(double sum, int64_t count) {
    return {TFormulaValueKind::Average, sum, {}, count};
  }
  void Clear() { Kind = TFormulaValueKind::Empty; }
  void SetMissingArg() { Kind = TFormulaValueKind::MissingArg; }

  // Readers raise "Formula value is of type {0} and should be of type {1}" on another kind.
  double AsNumber() const;
  double AsDateTime() const;
  std::u16string AsString() const;
  bool AsBoolean() const;
  int32_t AsError() const;

  bool IsEmpty() const { return Kind == TFormulaValueKind::Empty; }
  bool IsNumber() const { return Kind == TFormulaValueKind::Number; }
  bool IsDateTime() const { return Kind == TFormulaValueKind::DateTime; }
  bool IsString() const { return Kind == TFormulaValueKind::StringValue; }
  bool IsBoolean() const { return Kind == TFormulaValueKind::Boolean; }
  bool IsError() const { return Kind == TFormulaValueKind::Error; }
  bool IsMissingArg() const { return Kind == TFormulaValueKind::MissingArg; }

  // The fields of the kind: numbers exactly, texts case-sensitively.
  bool operator==(const TSingleFormulaValue& other) const;

  // Display text with the current settings / the invariant settings.
  std::u16string ToText() const;
  std::u16string ToTextInvariant() const;
  TVariant ToVariant() const;

 private:
  void CheckKind(TFormulaValueKind asked) const;
  std::u16string TextWith(bool invariant) const;
};

// An error code held in a double, rounded half to even and kept inside the 32-bit range (codes
// come from files, so reading one never fails).
int32_t ErrorCodeOfDouble(double value);

}  // namespace Vexilo
