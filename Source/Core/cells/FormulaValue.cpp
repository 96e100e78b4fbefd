/*
 * Stores a formula result either as a kind with one double or as a kind with a shared
 * two-dimensional array. The setters lead to SetInline, SetSingleWrapped or SetArray, and each of
 * these replaces kind, number and array together, so the three stay consistent. Scalar readers
 * branch on the kind first and reach array contents through CheckScalar or HasOneElement, which
 * ask for exactly one element. Copies of a value share the array until SetItem finds other holders
 * and makes its own.
 */
#include "Core/cells/FormulaValue.h"

#include "Core/text/NumberHelpers.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

bool IsInlineSingleKind(TFormulaValueKind kind) {
  switch (kind) {
    case TFormulaValueKind::Empty:
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime:
    case TFormulaValueKind::Boolean:
    case TFormulaValueKind::Error:
    case TFormulaValueKind::MissingArg: return true;
    default: return false;
  }
}

[[noreturn]] void RaiseRangeError() { throw ERangeError(u"Range check error"); }
[[noreturn]] void RaiseWrongType() { throw EVexiloException(u"Wrong formula type."); }

bool HasElements(const TFormulaArrayPtr& array) { return array && !array->empty() && !(*array)[0].empty(); }

}  // namespace

TFormulaArrayPtr CreateFormulaArray(int32_t rows, int32_t cols) {
  // Checked before the casts to size_t, which would turn -1 into an enormous length.
  if (rows < 0 || cols < 0) RaiseRangeError();
  return std::make_shared<TFormulaValueArray2>(size_t(rows), std::vector<TSingleFormulaValue>(size_t(cols)));
}

// The result is at least 1, so an array without rows reports 1 x 1 although it has no element (0,
// 0); callers that index must also check the real sizes.
int32_t FormulaArrayLength(const TFormulaValueArray2& array, int32_t dimension) {
  if (dimension == 0) return std::max<int32_t>(1, int32_t(array.size()));
  if (dimension == 1) return array.empty() ? 1 : std::max<int32_t>(1, int32_t(array[0].size()));
  throw EVexiloException(u"Dimension must be 0 or 1");
}

// Row 0 sets the width: with rows of 2 and 3 elements the copy is 2 x 2 and the third element of
// row 1 is dropped, while shorter rows are filled up with default elements. An array without rows
// becomes one default element.
TFormulaArrayPtr CopyFormulaArray(const TFormulaValueArray2& array) {
  const int32_t rows = FormulaArrayLength(array, 0);
  const int32_t cols = FormulaArrayLength(array, 1);
  TFormulaArrayPtr copy = CreateFormulaArray(rows, cols);
  for (int32_t r = 0; r < rows && r < int32_t(array.size()); ++r) {
    for (int32_t c = 0; c < cols && c < int32_t(array[r].size()); ++c) (*copy)[r][c] = array[r][c];
  }
  return copy;
}

void TFormulaValue::SetInline(TFormulaValueKind kind, double number) {
  kind_ = int32_t(kind);
  number_ = number;
  // Dropping the array matters because IsScalar and HasOneElement look at array_ without asking
  // the kind.
  array_.reset();
}

void TFormulaValue::SetString(std::u16string text) {
  SetSingleWrapped(TSingleFormulaValue::CreateString(std::move(text)));
}

void TFormulaValue::SetCellAddress(const TAddress& address) {
  SetSingleWrapped(TSingleFormulaValue::CreateCellAddress(address));
}

void TFormulaValue::SetAddressPair(const TAddress& first, const TAddress& second, bool isRange) {
  SetSingleWrapped(TSingleFormulaValue::CreateAddressPair(first, second, isRange));
}

void TFormulaValue::SetAddresses(std::vector<TAddress> addresses, bool isRange) {
  SetSingleWrapped(TSingleFormulaValue::CreateAddresses(std::move(addresses), isRange));
}

void TFormulaValue::SetAverage(double sum, int64_t count) {
  SetSingleWrapped(TSingleFormulaValue::CreateAverage(sum, count));
}

// The array is shared with the caller, not copied. A null pointer is accepted: IsArray is then
// false, IsEmpty true and ToSingle yields an Empty value.
void TFormulaValue::SetArray(TFormulaArrayPtr array) {
  kind_ = kArray;
  number_ = 0;
  array_ = std::move(array);
}

void TFormulaValue::SetSingle(const TSingleFormulaValue& value) {
  if (!IsInlineSingleKind(value.Kind)) {
    SetSingleWrapped(value);
    return;
  }
  SetInline(value.Kind, value.Number);
}

// Stores kind 7 whatever kind the element has. UnwrapScalar opens arrays of kind 8 but not of kind
// 7, so a number passed here directly would make AsNumber raise; SetSingle avoids that by keeping
// inline kinds inline.
void TFormulaValue::SetSingleWrapped(const TSingleFormulaValue& value) {
  kind_ = kWrapped;
  number_ = 0;
  array_ = std::make_shared<TFormulaValueArray2>(TFormulaValueArray2{{value}});
}

TFormulaValue TFormulaValue::FromNumber(double value) {
  TFormulaValue v;
  v.SetNumber(value);
  return v;
}

TFormulaValue TFormulaValue::FromDateTime(double serial) {
  TFormulaValue v;
  v.SetDateTime(serial);
  return v;
}

TFormulaValue TFormulaValue::FromString(std::u16string text) {
  TFormulaValue v;
  v.SetString(std::move(text));
  return v;
}

TFormulaValue TFormulaValue::FromBoolean(bool value) {
  TFormulaValue v;
  v.SetBoolean(value);
  return v;
}

TFormulaValue TFormulaValue::FromError(int32_t code) {
  TFormulaValue v;
  v.SetError(code);
  return v;
}

TFormulaValue TFormulaValue::FromArray(TFormulaArrayPtr array) {
  TFormulaValue v;
  v.SetArray(std::move(array));
  return v;
}

TFormulaValue TFormulaValue::FromAverage(double sum, int64_t count) {
  TFormulaValue v;
  v.SetAverage(sum, count);
  return v;
}

TFormulaValue TFormulaValue::FromSingle(const TSingleFormulaValue& value) {
  TFormulaValue v;
  v.SetSingle(value);
  return v;
}

TFormulaValue TFormulaValue::FromCellAddress(const TAddress& address) {
  TFormulaValue v;
  v.SetCellAddress(address);
  return v;
}

bool TFormulaValue::HasOneElement() const {
  return array_ && array_->size() == 1 && (*array_)[0].size() == 1;
}

// An inline value has no array, so asking one for a text or an address raises this message too.
// The reference points into array_ and is valid no longer than that array.
const TSingleFormulaValue& TFormulaValue::CheckScalar() const {
  if (!HasOneElement()) throw EVexiloException(u"Formula value is an array. Expecting simple type.");
  return (*array_)[0][0];
}

// One double serves all four readers: AsBoolean tests it against 0 and AsError turns it back into
// a code. In an array, the element's own reader decides whether its kind fits.
double TFormulaValue::UnwrapScalar(TFormulaValueKind asked) const {
  if (kind_ == kArray) {
    const TSingleFormulaValue& element = CheckScalar();
    switch (asked) {
      case TFormulaValueKind::Number: return element.AsNumber();
      case TFormulaValueKind::DateTime: return element.AsDateTime();
      case TFormulaValueKind::Boolean: return element.AsBoolean() ? 1.0 : 0.0;
      case TFormulaValueKind::Error: return element.AsError();
      default: RaiseWrongType();
    }
  }
  if (kind_ != int32_t(asked)) RaiseWrongType();
  return number_;
}

double TFormulaValue::AsNumber() const { return UnwrapScalar(TFormulaValueKind::Number); }
double TFormulaValue::AsDateTime() const { return UnwrapScalar(TFormulaValueKind::DateTime); }
bool TFormulaValue::AsBoolean() const { return UnwrapScalar(TFormulaValueKind::Boolean) != 0; }
int32_t TFormulaValue::AsError() const { return ErrorCodeOfDouble(UnwrapScalar(TFormulaValueKind::Error)); }
std::u16string TFormulaValue::AsString() const { return CheckScalar().AsString(); }
std::vector<TAddress> TFormulaValue::AsCellAddress() const { return CheckScalar().AsCellAddress(); }
std::vector<TAddress> TFormulaValue::AsCellRange() const { return CheckScalar().AsCellRange(); }
TXls3DRange TFormulaValue::AsRange3D() const { return CheckScalar().AsRange3D(); }
TSingleFormulaValue TFormulaValue::AsAverage() const { return CheckScalar().AsAverage(); }

int32_t TFormulaValue::ToInteger() const {
  const double whole = TruncDouble(AsNumber());
  // Truncating first lets 2147483647.9 pass as 2147483647. The test is negated so that NaN, which
  // fails both comparisons, raises as well.
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) RaiseRangeError();
  return int32_t(whole);
}

TSingleFormulaValue TFormulaValue::InlineToSingle() const {
  if (!IsInlineKind() || !IsInlineSingleKind(TFormulaValueKind(kind_))) {
    throw EVexiloException(u"Internal Error.");
  }
  TSingleFormulaValue single;
  single.Kind = TFormulaValueKind(kind_);
  single.Number = number_;
  // SetSingle stores the number of a boolean as it came, so a stored 5 is brought to 1 here.
  if (single.Kind == TFormulaValueKind::Boolean) single.Number = number_ != 0 ? 1.0 : 0.0;
  if (single.Kind == TFormulaValueKind::Error) single.Number = ErrorCodeOfDouble(number_);
  return single;
}

TSingleFormulaValue TFormulaValue::ToSingle() const {
  if (IsInlineKind()) return InlineToSingle();
  // Must come before CheckScalar, which raises for a missing array.
  if (!array_) return {};
  return CheckScalar();
}

TFormulaValueKind TFormulaValue::ValueKind() const {
  if (IsInlineKind()) return TFormulaValueKind(kind_);
  return CheckScalar().Kind;
}

// Writes number just on the paths that return true; on failure the caller's value stays as it was.
// Date-times, errors and references end in the default case and give false.
bool TFormulaValue::TryGetNumber(double& number, bool allowArrays) const {
  if (!allowArrays && IsArray()) return false;
  if (!IsInlineKind() && !HasOneElement()) return false;
  switch (ValueKind()) {
    case TFormulaValueKind::Empty:
    case TFormulaValueKind::MissingArg: number = 0; return true;
    case TFormulaValueKind::Number: number = IsInlineKind() ? number_ : (*array_)[0][0].Number; return true;
    case TFormulaValueKind::Boolean: number = ToSingle().Number; return true;
    case TFormulaValueKind::StringValue:
      try {
        number = StrToFloatMode((*array_)[0][0].Text, 1);
        return true;
      } catch (const EConvertError&) {
        return false;
      }
    default: return false;
  }
}

bool TFormulaValue::IsScalar() const { return !array_ || HasOneElement(); }

// For an inline value the dimension is not checked. A missing array is measured as one without
// rows, which gives 1 for dimensions 0 and 1.
int32_t TFormulaValue::GetLength(int32_t dimension) const {
  if (IsInlineKind()) return 1;
  static const TFormulaValueArray2 noRows;
  return FormulaArrayLength(array_ ? *array_ : noRows, dimension);
}

// An inline value answers the same at any position, so (5, 7) of the number 3 is 3. For arrays the
// column is checked against its own row, since rows may differ in length.
TSingleFormulaValue TFormulaValue::GetItem(int32_t row, int32_t col) const {
  if (IsInlineKind()) return InlineToSingle();
  if (!array_ || row < 0 || row >= int32_t(array_->size()) || col < 0 || col >= int32_t((*array_)[row].size())) {
    RaiseRangeError();
  }
  return (*array_)[row][col];
}

void TFormulaValue::SetItem(int32_t row, int32_t col, const TSingleFormulaValue& value) {
  // Outside kind 8, item (0, 0) is the whole value, so the kind may change: a text set to a number
  // becomes an inline number.
  if (kind_ != kArray && row == 0 && col == 0) {
    SetSingle(value);
    return;
  }
  if (!array_ || row < 0 || row >= int32_t(array_->size()) || col < 0 || col >= int32_t((*array_)[row].size())) {
    RaiseRangeError();
  }
  // Copy on write: other values holding this array keep the old elements. A pointer the caller
  // kept after SetArray counts as a holder too.
  if (array_.use_count() > 1) array_ = std::make_shared<TFormulaValueArray2>(*array_);
  (*array_)[row][col] = value;
}

// For kinds 7 and 8 the result is the live array: writing through the pointer changes this value
// and its copies, since the copying in SetItem is bypassed.
TFormulaArrayPtr TFormulaValue::ToArray() const {
  if (kind_ == int32_t(TFormulaValueKind::Empty)) return CreateFormulaArray(0, 0);
  if (IsInlineKind()) return std::make_shared<TFormulaValueArray2>(TFormulaValueArray2{{InlineToSingle()}});
  return array_ ? array_ : CreateFormulaArray(0, 0);
}

TFormulaArrayPtr TFormulaValue::GetArrayPart() const { return IsArray() ? ToArray() : CreateFormulaArray(0, 0); }

bool TFormulaValue::IsEmpty() const {
  if (kind_ == int32_t(TFormulaValueKind::Empty)) return true;
  if (kind_ != kArray) return false;
  return !array_ || (HasOneElement() && (*array_)[0][0].IsEmpty());
}

bool TFormulaValue::IsInlineOf(TFormulaValueKind kind) const {
  if (kind_ == kArray) return HasOneElement() && (*array_)[0][0].Kind == kind;
  return kind_ == int32_t(kind);
}

bool TFormulaValue::IsWrappedOf(TFormulaValueKind kind) const {
  return HasOneElement() && (*array_)[0][0].Kind == kind;
}

// An inline value equals the same kind with the same double. Two arrays compare element by element.
// Otherwise the value with elements decides: it equals the other when its first element is Empty,
// which is how a kind-8 value whose element (0, 0) is Empty counts as Empty.
bool TFormulaValue::Equals(const TFormulaValue& other) const {
  // The doubles are compared exactly: NaN differs from itself, and an inline 3 differs from a 1 x
  // 1 array holding 3.
  if (IsInlineKind()) return other.kind_ == kind_ && other.number_ == number_;
  const bool mine = HasElements(array_);
  const bool theirs = HasElements(other.array_);
  if (mine && theirs) {
    const TFormulaValueArray2& a = *array_;
    const TFormulaValueArray2& b = *other.array_;
    if (a.size() != b.size() || a[0].size() != b[0].size()) return false;
    for (size_t r = 0; r < a.size(); ++r) {
      if (a[r].size() != b[r].size()) return false;
      for (size_t c = 0; c < a[r].size(); ++c) {
        if (!(a[r][c] == b[r][c])) return false;
      }
    }
    return true;
  }
  if (mine) return (*array_)[0][0].IsEmpty();
  if (theirs) return (*other.array_)[0][0].IsEmpty();
  return true;
}

// Two rows whose elements read a, b and c, d give {(a, b), (c, d)}; without an array the result is
// {}. A single element is written without braces.
std::u16string TFormulaValue::ToText() const {
  if (IsInlineKind()) return IsInlineSingleKind(TFormulaValueKind(kind_)) ? InlineToSingle().ToText() : u"";
  if (HasOneElement()) return (*array_)[0][0].ToText();
  std::u16string text = u"{";
  if (array_) {
    for (size_t r = 0; r < array_->size(); ++r) {
      if (r > 0) text += u", ";
      text += u"(";
      for (size_t c = 0; c < (*array_)[r].size(); ++c) {
        if (c > 0) text += u", ";
        text += (*array_)[r][c].ToText();
      }
      text += u")";
    }
  }
  return text + u"}";
}

}  // namespace Vexilo
