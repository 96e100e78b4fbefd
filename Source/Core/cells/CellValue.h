#pragma once
// The value of one cell as the workbook interface hands it out and takes it in: nothing, a number,
// a date-time, a (rich) string, a boolean, an error code, or a formula with its last result.

#include <cstdint>
#include <string>

#include "Core/cells/RichString.h"
#include "Core/cells/Formula.h"
#include "Core/cells/FormulaValue.h"
#include "Core/cells/SingleFormulaValue.h"

namespace Vexilo {

class TVariant;

// The member names are also the texts of the conversion error.
enum class TCellValueKind : int32_t { Empty = 0, Number = 1, DateTime = 2, StringValue = 3, Boolean = 4, Error = 5, Formula = 6 };
std::u16string CellValueKindName(TCellValueKind kind);

struct TCellValue {
  TCellValueKind Kind = TCellValueKind::Empty;
  double Number = 0;  // number, date-time serial, boolean 1/0, error code
  TRichString Text;   // the string, or the formula text
  TSingleFormulaValue Result;  // the cached result of a formula
  TFormulaExtent Extent;       // the array extent of a formula

  static TCellValue CreateNumber(double value);
  static TCellValue CreateNumberFromInt64(int64_t value) { return CreateNumber(double(value)); }
  static TCellValue CreateDateTime(double serial);
  static TCellValue CreateString(std::u16string text);
  static TCellValue CreateRichString(const TRichString& text);
  static TCellValue CreateError(int32_t code);
  static TCellValue CreateBoolean(bool value);
  static TCellValue CreateFormula(const TFormula& formula);
  void Clear() { Kind = TCellValueKind::Empty; }

  // The conversions of the engine's API, each a forward to a constructor or accessor.
  static TCellValue FromString(std::u16string text) { return CreateString(std::move(text)); }
  static TCellValue FromRichString(const TRichString& text) { return CreateRichString(text); }
  static TCellValue FromDouble(double value) { return CreateNumber(value); }
  static TCellValue FromInteger(int32_t value) { return CreateNumberFromInt64(value); }
  static TCellValue FromInt64(int64_t value) { return CreateNumberFromInt64(value); }
  static TCellValue FromDateTime(double serial) { return CreateDateTime(serial); }
  static TCellValue FromErrorCode(int32_t code) { return CreateError(code); }
  static TCellValue FromFormula(const TFormula& formula) { return CreateFormula(formula); }
  static TCellValue FromBoolean(bool value) { return CreateBoolean(value); }
  TRichString ToRichString() const { return AsStringValue(); }
  double ToDouble() const { return AsNumber(); }
  bool ToBoolean() const { return AsBoolean(); }

  // Accessors raise "The TCellValue contains a {0} and it can't be automatically converted to {1}"
  // when the value holds another kind.
  double AsNumber() const;
  double AsDateTime() const;
  TRichString AsStringValue() const;
  bool AsBoolean() const;
  int32_t AsError() const;
  TFormula AsFormula() const;

  // Tests of the kind alone: a formula is never a number, even when its result is one.
  bool IsEmpty() const { return Kind == TCellValueKind::Empty; }
  bool HasValue() const { return Kind != TCellValueKind::Empty; }
  bool IsNumber() const { return Kind == TCellValueKind::Number; }
  bool IsDateTime() const { return Kind == TCellValueKind::DateTime; }
  bool IsString() const { return Kind == TCellValueKind::StringValue; }
  bool IsBoolean() const { return Kind == TCellValueKind::Boolean; }
  bool IsError() const { return Kind == TCellValueKind::Error; }
  bool IsFormula() const { return Kind == TCellValueKind::Formula; }

  // Plain texts (a formula shows its cached result); only a string keeps its runs. Never raise.
  TRichString ToString() const;
  TRichString ToStringInvariant() const;
  TVariant ToVariant() const;
  static TCellValue FromVariant(const TVariant& value);

  static TCellValue FromSingleFormulaValue(const TSingleFormulaValue& value);
  TSingleFormulaValue ToSingleFormulaValue() const;
  TFormulaValue ToFormulaValue() const { return TFormulaValue::FromSingle(ToSingleFormulaValue()); }
  static TCellValue FromFormulaValue(const TFormulaValue& value) { return FromSingleFormulaValue(value.ToSingle()); }

  // Same kind and content: numbers exactly, strings with their runs, formulas by text and extent.
  bool operator==(const TCellValue& other) const;
  bool Equals(const TCellValue& other) const { return *this == other; }
  bool NotEquals(const TCellValue& other) const { return !(*this == other); }
  int32_t GetHashCode() const;
  // The sort order of range sort: numbers (date-times by their serial), then strings (ignoring
  // case with the user's locale), booleans, errors, and empty cells last. A formula sorts by its
  // cached result. A consistent order for every pair of values; never raises.
  int CompareTo(const TCellValue& other) const;

 private:
  void CheckKind(TCellValueKind asked) const;
  TRichString TextWith(bool invariant) const;
};

}  // namespace Vexilo
