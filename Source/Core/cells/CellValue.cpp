/*
 * Holds a cell's value as a kind plus the fields that kind uses, and converts it to and from
 * variants and formula values. Numbers, date serials, booleans and error codes share the Number
 * field, so only Kind tells them apart. The typed As readers go through CheckKind and raise for
 * another kind, whereas the To conversions accept what is there. CompareTo sorts across kinds and
 * takes a formula as its cached result, while operator== demands the same kind.
 */
#include "Core/cells/CellValue.h"

#include "Core/text/DateTimeText.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/Hashing.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/text/StringUtils.h"
#include "Core/text/NumberHelpers.h"
#include "Core/cells/Variant.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

std::u16string CellValueKindName(TCellValueKind kind) {
  // Indexed by the numeric value of the kind, so the order must match the enumeration; a value
  // outside 0 to 6 gives an empty name.
  static const char16_t* const names[] = {u"Empty", u"Number", u"DateTime", u"StringValue",
                                          u"Boolean", u"Error", u"Formula"};
  const int32_t k = int32_t(kind);
  return k >= 0 && k <= 6 ? names[k] : u"";
}

TCellValue TCellValue::CreateNumber(double value) {
  TCellValue v;
  v.Kind = TCellValueKind::Number;
  v.Number = value;
  return v;
}

TCellValue TCellValue::CreateDateTime(double serial) {
  TCellValue v = CreateNumber(serial);
  v.Kind = TCellValueKind::DateTime;
  return v;
}

TCellValue TCellValue::CreateString(std::u16string text) { return CreateRichString(TRichString(std::move(text))); }

TCellValue TCellValue::CreateRichString(const TRichString& text) {
  TCellValue v;
  v.Kind = TCellValueKind::StringValue;
  v.Text = text;
  return v;
}

TCellValue TCellValue::CreateError(int32_t code) {
  // The code is stored as a double, and the readers turn it back with ErrorCodeOfDouble.
  TCellValue v = CreateNumber(code);
  v.Kind = TCellValueKind::Error;
  return v;
}

TCellValue TCellValue::CreateBoolean(bool value) {
  TCellValue v = CreateNumber(value ? 1 : 0);
  v.Kind = TCellValueKind::Boolean;
  return v;
}

TCellValue TCellValue::CreateFormula(const TFormula& formula) {
  TCellValue v;
  v.Kind = TCellValueKind::Formula;
  // The formula is spread over Text, Result and Extent, and AsFormula joins the same three again;
  // the two methods have to change together.
  v.Text = TRichString(formula.Text);
  v.Result = formula.Result;
  v.Extent = formula.Extent;
  return v;
}

void TCellValue::CheckKind(TCellValueKind asked) const {
  // Nothing is converted: asking a DateTime for its number raises, although both kinds keep their
  // value in Number.
  if (Kind == asked) return;
  throw EVexiloCoreException(
      FormatWithArgs(u"The TCellValue contains a {0} and it can't be automatically converted to {1}",
                     {CellValueKindName(Kind), CellValueKindName(asked)}));
}

double TCellValue::AsNumber() const {
  CheckKind(TCellValueKind::Number);
  return Number;
}

double TCellValue::AsDateTime() const {
  CheckKind(TCellValueKind::DateTime);
  return Number;
}

TRichString TCellValue::AsStringValue() const {
  CheckKind(TCellValueKind::StringValue);
  return Text;
}

bool TCellValue::AsBoolean() const {
  CheckKind(TCellValueKind::Boolean);
  return Number != 0;
}

int32_t TCellValue::AsError() const {
  CheckKind(TCellValueKind::Error);
  return ErrorCodeOfDouble(Number);
}

TFormula TCellValue::AsFormula() const {
  CheckKind(TCellValueKind::Formula);
  return TFormula::Create(Text.Value, Result, Extent);
}

// Serves both text forms. The flag picks the settings for numbers and dates; the boolean and error
// texts are made without them.
TRichString TCellValue::TextWith(bool invariant) const {
  const TRegionalSettings& settings =
      (invariant ? InvariantFormatSettings() : CurrentFormatSettings()).Settings();
  switch (Kind) {
    case TCellValueKind::Number: return FloatToTextGeneral(Number, settings.DecimalSeparator);
    case TCellValueKind::DateTime: return DateTimeToText(Number, settings);
    case TCellValueKind::StringValue: return Text;
    case TCellValueKind::Boolean: return BooleanText(Number != 0);
    case TCellValueKind::Error: return ErrorCodeText(ErrorCodeOfDouble(Number));
    case TCellValueKind::Formula:
      // A number shows as a number cell's does; the formula value's own text is how a formula turns
      // it into text.
      if (Result.Kind == TFormulaValueKind::Number) return FloatToTextGeneral(Result.Number, settings.DecimalSeparator);
      return invariant ? Result.ToTextInvariant() : Result.ToText();
    default: return {};
  }
}

TRichString TCellValue::ToString() const { return TextWith(false); }
TRichString TCellValue::ToStringInvariant() const { return TextWith(true); }

TVariant TCellValue::ToVariant() const {
  switch (Kind) {
    case TCellValueKind::Number: return TVariant::FromDouble(Number);
    case TCellValueKind::DateTime: return TVariant::FromDate(Number);
    case TCellValueKind::StringValue: return TVariant::FromString(Text.Value);
    case TCellValueKind::Boolean: return TVariant::FromBoolean(Number != 0);
    // An error leaves as its text, so FromVariant brings it back as a string. A date-time does not
    // return as one either, since FromVariant makes a number of it.
    case TCellValueKind::Error: return TVariant::FromString(ErrorCodeText(ErrorCodeOfDouble(Number)));
    case TCellValueKind::Formula: return Result.ToVariant();
    default: return TVariant();
  }
}

TCellValue TCellValue::FromVariant(const TVariant& value) {
  const uint16_t type = value.VarType();
  // Tested ahead of the switch, where these types would reach the default and become text.
  if (type >= 271 && type <= 4095) return CreateNumber(value.ToDouble());  // registered custom types
  switch (TVarType(type)) {
    case TVarType::Empty:
    case TVarType::Null: return TCellValue();
    case TVarType::SmallInt:
    case TVarType::Integer:
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency:
    case TVarType::Date:  // a date variant becomes a number, not a date-time
    case TVarType::ShortInt:
    case TVarType::Byte:
    case TVarType::Word:
    case TVarType::LongWord:
    case TVarType::Int64:
    case TVarType::UInt64: return CreateNumber(value.ToDouble());
    case TVarType::Boolean: return CreateBoolean(value.ToBoolean());
    default: return CreateString(value.ToText());  // the strings, and anything else as its text
  }
}

TCellValue TCellValue::FromSingleFormulaValue(const TSingleFormulaValue& value) {
  switch (value.Kind) {
    case TFormulaValueKind::Number: return CreateNumber(value.Number);
    case TFormulaValueKind::DateTime: return CreateDateTime(value.Number);
    case TFormulaValueKind::Boolean: return CreateBoolean(value.Number != 0);
    case TFormulaValueKind::Error: return CreateError(ErrorCodeOfDouble(value.Number));
    case TFormulaValueKind::StringValue: return CreateString(value.Text);
    // A cell value has no kind for an address, so only its text is kept.
    case TFormulaValueKind::CellAddress: return CreateString(value.ToText());
    default: return TCellValue();
  }
}

TSingleFormulaValue TCellValue::ToSingleFormulaValue() const {
  switch (Kind) {
    case TCellValueKind::Number: return TSingleFormulaValue::CreateNumber(Number);
    case TCellValueKind::DateTime: return TSingleFormulaValue::CreateDateTime(Number);
    // Only the plain characters go along; whatever else the rich string holds is left behind.
    case TCellValueKind::StringValue: return TSingleFormulaValue::CreateString(Text.Value);
    case TCellValueKind::Boolean: return TSingleFormulaValue::CreateBoolean(Number != 0);
    case TCellValueKind::Error: return TSingleFormulaValue::CreateError(ErrorCodeOfDouble(Number));
    // A formula is represented by its cached result; nothing is calculated here.
    case TCellValueKind::Formula: return Result;
    default: return {};
  }
}

bool TCellValue::operator==(const TCellValue& other) const {
  // A number and a date-time with the same serial are therefore unequal, although CompareTo puts
  // them level.
  if (Kind != other.Kind) return false;
  switch (Kind) {
    case TCellValueKind::Number:
    case TCellValueKind::DateTime: return Number == other.Number;
    case TCellValueKind::StringValue: return Text == other.Text;
    // Any nonzero Number counts as true, so 1 and 2 are equal booleans; GetHashCode hashes the
    // same test to agree with this.
    case TCellValueKind::Boolean: return (Number != 0) == (other.Number != 0);
    case TCellValueKind::Error: return ErrorCodeOfDouble(Number) == ErrorCodeOfDouble(other.Number);
    case TCellValueKind::Formula: return AsFormula() == other.AsFormula();
    default: return true;
  }
}

int32_t TCellValue::GetHashCode() const {
  switch (Kind) {
    case TCellValueKind::Number:
    case TCellValueKind::DateTime: return HashValues({Kind, Number});
    case TCellValueKind::StringValue: return HashValues({Kind, Text});
    case TCellValueKind::Boolean: return HashValues({Kind, Number != 0});
    case TCellValueKind::Error: return HashValues({Kind, ErrorCodeOfDouble(Number)});
    case TCellValueKind::Formula:
      // The cached result is left out, so formulas that differ only in it share a hash, which
      // costs no more than a collision.
      return HashValues({Kind, Text.Value, Extent.ExtraRows, Extent.ExtraCols, Extent.NotTopLeft});
    default: return HashValues({Kind});
  }
}

namespace {

// The value as it sorts: a formula as its cached result, a date-time as the number of its serial.
TCellValue SortValue(const TCellValue& v) {
  TCellValue s = v.IsFormula() ? TCellValue::FromSingleFormulaValue(v.Result) : v;
  // Has to follow the unwrapping, because a formula's cached result may itself be a date-time.
  if (s.IsDateTime()) s.Kind = TCellValueKind::Number;
  return s;
}

int Sign(int32_t c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

}  // namespace

// Ranks the kinds as number, string, boolean, error, empty, and compares contents only within one
// kind: 5 comes before "a", "a" before a boolean, and a boolean before an error. A formula without
// a cached value sorts with the empty cells.
int TCellValue::CompareTo(const TCellValue& other) const {
  const TCellValue a = SortValue(*this);
  const TCellValue b = SortValue(other);
  // The order of the tests matters: once empties and then errors are dealt with on both sides, the
  // lines below need not consider them.
  if (a.IsEmpty()) return b.IsEmpty() ? 0 : 1;
  if (b.IsEmpty()) return -1;
  if (a.IsError()) return b.IsError() ? CompareInt(ErrorCodeOfDouble(a.Number), ErrorCodeOfDouble(b.Number)) : 1;
  if (b.IsError()) return -1;
  if (a.IsNumber()) return b.IsNumber() ? CompareDouble(a.Number, b.Number) : -1;
  if (a.IsString()) {
    // Sign reduces the result to -1, 0 or 1, whatever size StrCompare returns.
    if (b.IsString()) return Sign(StrCompare(a.Text.Value, b.Text.Value, 3));
    return b.IsNumber() ? 1 : -1;
  }
  // a is a boolean; b is a number, a string or a boolean.
  if (b.IsBoolean()) return CompareInt(a.Number != 0, b.Number != 0);
  // Only a number or a string is left for b, and a boolean sorts after both.
  return 1;
}

}  // namespace Vexilo
