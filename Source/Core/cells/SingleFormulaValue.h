#pragma once
// One formula result: a number, date-time, text, boolean, error, nothing or a missing argument, and
// the reference and average kinds of evaluation. Only the fields of the current kind count.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/cells/Address.h"
#include "Core/cells/XlsCellRange.h"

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
  std::vector<TAddress> Addresses;  // one cell, or range corners in pairs
  int64_t Count = 0;  // the count of an average

  static TSingleFormulaValue CreateNumber(double v) { return {TFormulaValueKind::Number, v, {}, {}, 0}; }
  static TSingleFormulaValue CreateFromInt64(int64_t v) { return CreateNumber(double(v)); }
  static TSingleFormulaValue CreateDateTime(double serial) { return {TFormulaValueKind::DateTime, serial, {}, {}, 0}; }
  static TSingleFormulaValue CreateString(std::u16string text) {
    return {TFormulaValueKind::StringValue, 0, std::move(text), {}, 0};
  }
  static TSingleFormulaValue CreateBoolean(bool v) { return {TFormulaValueKind::Boolean, v ? 1.0 : 0.0, {}, {}, 0}; }
  static TSingleFormulaValue CreateError(int32_t code) { return {TFormulaValueKind::Error, double(code), {}, {}, 0}; }
  static TSingleFormulaValue CreateAverage(double sum, int64_t count) {
    return {TFormulaValueKind::Average, sum, {}, {}, count};
  }
  static TSingleFormulaValue CreateCellAddress(const TAddress& address) {
    return {TFormulaValueKind::CellAddress, 0, {}, {address}, 0};
  }
  // CellRange when isRange is set, else CellAddress.
  static TSingleFormulaValue CreateAddressPair(const TAddress& first, const TAddress& second, bool isRange) {
    return CreateAddresses({first, second}, isRange);
  }
  static TSingleFormulaValue CreateAddresses(std::vector<TAddress> addresses, bool isRange) {
    return {isRange ? TFormulaValueKind::CellRange : TFormulaValueKind::CellAddress, 0, {}, std::move(addresses), 0};
  }
  // Two corners without workbook or sheet name: the first sheet with the top-left cell, the last
  // sheet with the bottom-right cell.
  static TSingleFormulaValue CreateRange3D(const TXls3DRange& range);

  static TSingleFormulaValue FromNumber(double v) { return CreateNumber(v); }
  static TSingleFormulaValue FromInt64(int64_t v) { return CreateFromInt64(v); }
  static TSingleFormulaValue FromDateTime(double serial) { return CreateDateTime(serial); }
  static TSingleFormulaValue FromString(std::u16string text) { return CreateString(std::move(text)); }
  static TSingleFormulaValue FromBoolean(bool v) { return CreateBoolean(v); }
  static TSingleFormulaValue FromError(int32_t code) { return CreateError(code); }
  static TSingleFormulaValue FromCellAddress(const TAddress& address) { return CreateCellAddress(address); }
  static TSingleFormulaValue FromAverage(double sum, int64_t count) { return CreateAverage(sum, count); }
  void Clear() { Kind = TFormulaValueKind::Empty; }
  void SetMissingArg() { Kind = TFormulaValueKind::MissingArg; }

  // Readers raise "Formula value is of type {0} and should be of type {1}" on another kind.
  double AsNumber() const;
  double AsDateTime() const;
  std::u16string AsString() const;
  bool AsBoolean() const;
  int32_t AsError() const;
  const std::vector<TAddress>& AsCellAddress() const;
  const std::vector<TAddress>& AsCellRange() const;
  TXls3DRange AsRange3D() const;
  TSingleFormulaValue AsAverage() const;
  // AsNumber truncated toward zero; a range error outside the 32-bit range.
  int32_t ToInteger() const;
  double ToNumber() const { return AsNumber(); }
  std::u16string ToString() const { return AsString(); }
  bool ToBoolean() const { return AsBoolean(); }

  bool IsEmpty() const { return Kind == TFormulaValueKind::Empty; }
  bool IsNumber() const { return Kind == TFormulaValueKind::Number; }
  bool IsDateTime() const { return Kind == TFormulaValueKind::DateTime; }
  bool IsString() const { return Kind == TFormulaValueKind::StringValue; }
  bool IsBoolean() const { return Kind == TFormulaValueKind::Boolean; }
  bool IsError() const { return Kind == TFormulaValueKind::Error; }
  bool IsMissingArg() const { return Kind == TFormulaValueKind::MissingArg; }
  bool IsCellAddress() const { return Kind == TFormulaValueKind::CellAddress; }
  bool IsCellRange() const { return Kind == TFormulaValueKind::CellRange; }
  bool IsRange3D() const { return Kind == TFormulaValueKind::Range3D; }
  bool IsAverage() const { return Kind == TFormulaValueKind::Average; }

  // The fields of the kind: numbers exactly, texts case-sensitively.
  bool operator==(const TSingleFormulaValue& other) const;
  bool Equals(const TSingleFormulaValue& other) const { return *this == other; }
  bool NotEquals(const TSingleFormulaValue& other) const { return !(*this == other); }

  // Display text with the current settings / the invariant settings.
  std::u16string ToText() const;
  std::u16string ToTextInvariant() const;
  TVariant ToVariant() const;
  // Sheet1!A1, Sheet2!B3 / Sheet1!A1:Sheet1!B2, Sheet1!C3:Sheet1!D4 / [1:3!A1:B2.
  std::u16string CellAddressText() const;
  std::u16string CellRangeText() const;
  std::u16string Range3DText() const;

 private:
  TSingleFormulaValue WithKind(TFormulaValueKind kind) && {
    Kind = kind;
    return std::move(*this);
  }
  void CheckKind(TFormulaValueKind asked) const;
  std::u16string TextWith(bool invariant) const;
};

// An error code held in a double, rounded half to even and kept inside the 32-bit range (codes
// come from files, so reading one never fails).
int32_t ErrorCodeOfDouble(double value);

}  // namespace Vexilo
