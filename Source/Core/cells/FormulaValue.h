#pragma once
// The result of evaluating a formula: one value held inline (number, date-time, boolean, error,
// nothing, missing argument) or a two-dimensional array of single values; texts, references and
// averages are held as a 1 x 1 array. Array parts are shared between copies by reference counting;
// a change of an element copies a shared array first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/SingleFormulaValue.h"

namespace Vexilo {

using TFormulaValueArray2 = std::vector<std::vector<TSingleFormulaValue>>;
using TFormulaArrayPtr = std::shared_ptr<TFormulaValueArray2>;

// A new rows x columns array of Empty elements.
TFormulaArrayPtr CreateFormulaArray(int32_t rows, int32_t cols);
// Dimension 0: max(1, rows); dimension 1: 1 without rows, else max(1, length of row 0); other
// dimensions raise "Dimension must be 0 or 1".
int32_t FormulaArrayLength(const TFormulaValueArray2& array, int32_t dimension);
// A new array of FormulaArrayLength rows and columns with the elements copied.
TFormulaArrayPtr CopyFormulaArray(const TFormulaValueArray2& array);

class TFormulaValue {
 public:
  // Kinds of the top level besides the inline kinds of TFormulaValueKind.
  static constexpr int32_t kWrapped = 7;
  static constexpr int32_t kArray = 8;

  int32_t Kind() const { return kind_; }
  // The number of an inline kind as stored (the value itself for Number and DateTime), read without
  // the checks of AsNumber by the paths that ask Kind first.
  double InlineNumber() const { return number_; }

  // Setters of the inline kinds; they release the array part.
  void SetNumber(double value) { SetInline(TFormulaValueKind::Number, value); }
  void SetInt64(int64_t value) { SetNumber(double(value)); }
  void SetDateTime(double serial) { SetInline(TFormulaValueKind::DateTime, serial); }
  void SetBoolean(bool value) { SetInline(TFormulaValueKind::Boolean, value ? 1.0 : 0.0); }
  void SetError(int32_t code) { SetInline(TFormulaValueKind::Error, double(code)); }
  void SetMissingArg() { SetInline(TFormulaValueKind::MissingArg, 0); }
  void Clear() { SetInline(TFormulaValueKind::Empty, 0); }
  // Setters of the wrapped kinds.
  void SetString(std::u16string text);
  void SetCellAddress(const TAddress& address);
  void SetAddressPair(const TAddress& first, const TAddress& second, bool isRange);
  void SetAddresses(std::vector<TAddress> addresses, bool isRange);
  void SetAverage(double sum, int64_t count);
  void SetArray(TFormulaArrayPtr array);
  void CreateArray(int32_t rows, int32_t cols) { SetArray(CreateFormulaArray(rows, cols)); }
  // Inline kinds inline, any other kind as a 1 x 1 array.
  void SetSingle(const TSingleFormulaValue& value);
  void SetSingleWrapped(const TSingleFormulaValue& value);

  static TFormulaValue FromNumber(double value);
  static TFormulaValue FromExtended(long double value) { return FromNumber(double(value)); }
  static TFormulaValue FromInt64(int64_t value) { return FromNumber(double(value)); }
  static TFormulaValue FromInteger(int32_t value) { return FromNumber(value); }
  static TFormulaValue FromDateTime(double serial);
  static TFormulaValue FromString(std::u16string text);
  static TFormulaValue FromBoolean(bool value);
  static TFormulaValue FromError(int32_t code);
  static TFormulaValue FromArray(TFormulaArrayPtr array);
  static TFormulaValue FromAverage(double sum, int64_t count);
  static TFormulaValue FromSingle(const TSingleFormulaValue& value);
  static TFormulaValue FromCellAddress(const TAddress& address);

  // Readers of the inline kinds (a 1 x 1 array of that kind qualifies); any other kind raises
  // "Wrong formula type.".
  double AsNumber() const;
  double AsDateTime() const;
  bool AsBoolean() const;
  int32_t AsError() const;
  // Readers of the wrapped kinds: the element of a 1 x 1 array part, of that kind.
  std::u16string AsString() const;
  std::vector<TAddress> AsCellAddress() const;
  std::vector<TAddress> AsCellRange() const;
  TXls3DRange AsRange3D() const;
  TSingleFormulaValue AsAverage() const;
  // AsNumber truncated toward zero; a range error outside the 32-bit range.
  int32_t ToInteger() const;
  double ToNumber() const { return AsNumber(); }
  std::u16string ToString() const { return AsString(); }
  bool ToBoolean() const { return AsBoolean(); }
  TSingleFormulaValue ToAverage() const { return AsAverage(); }
  // The single value: an inline kind converted, a 1 x 1 array its element, a value of kind 7 or 8
  // without an array part Empty; a larger array raises "Formula value is an array. Expecting simple type.".
  TSingleFormulaValue ToSingle() const;
  TSingleFormulaValue InlineToSingle() const;
  TFormulaValueKind ValueKind() const;
  // Empty 0, numbers, numeric texts (current settings), booleans 1/0 and missing arguments 0;
  // false for everything else, for arrays when allowArrays is clear.
  bool TryGetNumber(double& number, bool allowArrays) const;

  bool IsArray() const { return kind_ == kArray && array_ != nullptr; }
  bool IsScalar() const;
  // Dimension 0 rows, 1 columns; 1 for an inline kind.
  int32_t GetLength(int32_t dimension) const;
  TSingleFormulaValue GetItem(int32_t row, int32_t col) const;
  void SetItem(int32_t row, int32_t col, const TSingleFormulaValue& value);
  // Kind 0 an array with no rows; another inline kind a new 1 x 1 array; else the array part (shared).
  TFormulaArrayPtr ToArray() const;
  TFormulaArrayPtr ToArrayValue() const { return ToArray(); }
  TFormulaArrayPtr GetArrayPart() const;

  bool IsEmpty() const;
  bool IsNumber() const { return IsInlineOf(TFormulaValueKind::Number); }
  bool IsDateTime() const { return IsInlineOf(TFormulaValueKind::DateTime); }
  bool IsBoolean() const { return IsInlineOf(TFormulaValueKind::Boolean); }
  bool IsError() const { return IsInlineOf(TFormulaValueKind::Error); }
  bool IsMissingArg() const { return IsInlineOf(TFormulaValueKind::MissingArg); }
  bool IsString() const { return IsWrappedOf(TFormulaValueKind::StringValue); }
  bool IsCellAddress() const { return IsWrappedOf(TFormulaValueKind::CellAddress); }
  bool IsCellRange() const { return IsWrappedOf(TFormulaValueKind::CellRange); }
  bool IsRange3D() const { return IsWrappedOf(TFormulaValueKind::Range3D); }
  bool IsAverage() const { return IsWrappedOf(TFormulaValueKind::Average); }

  // Asymmetric in this value: see the implementation.
  bool Equals(const TFormulaValue& other) const;
  bool NotEquals(const TFormulaValue& other) const { return !Equals(other); }
  std::u16string ToText() const;

 private:
  void SetInline(TFormulaValueKind kind, double number);
  bool IsInlineKind() const { return kind_ != kWrapped && kind_ != kArray; }
  bool IsInlineOf(TFormulaValueKind kind) const;
  bool IsWrappedOf(TFormulaValueKind kind) const;
  bool HasOneElement() const;
  const TSingleFormulaValue& CheckScalar() const;
  double UnwrapScalar(TFormulaValueKind asked) const;

  int32_t kind_ = 0;
  double number_ = 0;
  TFormulaArrayPtr array_;
};

}  // namespace Vexilo
