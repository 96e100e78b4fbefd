/*
 * Reads, compares and formats a tagged formula result whose Kind decides which fields count. The
 * As... readers go through CheckKind and never convert, while equality, TextWith and ToVariant
 * switch on Kind. Number serves several kinds, so booleans are read as nonzero and error codes
 * through ErrorCodeOfDouble wherever they are used. An average stays a sum and a count until it is
 * turned into text or a variant.
 */
#include "Core/cells/SingleFormulaValue.h"

#include <cmath>

#include "Core/text/DateTimeText.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/cells/Variant.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

// The names stand in the order of the enum values, so a new kind needs its name at the matching
// index and a higher bound in the check. A value outside the list gives an empty text.
std::u16string FormulaValueKindName(TFormulaValueKind kind) {
  static const char16_t* const names[] = {u"Empty",      u"Number",      u"DateTime",  u"StringValue",
                                          u"Boolean",    u"Error",       u"MissingArg", u"CellAddress",
                                          u"CellRange",  u"Range3D",     u"Average"};
  const int32_t k = int32_t(kind);
  return k >= 0 && k <= 10 ? names[k] : u"";
}

namespace {

// The A1 texts of the addresses, each with the sheet name its workbook gives; in range mode the
// corners of a pair are joined with ":".
std::u16string AddressesToText(const std::vector<TAddress>& addresses, bool rangeMode) {
  std::u16string text;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const TAddress& a = addresses[i];
    // In range mode an odd index closes a pair and an even one starts the next: four addresses
    // give first:second, third:fourth. A leftover address at the end stands alone.
    if (i > 0) text += rangeMode && i % 2 == 1 ? u":" : u", ";
    // A workbook's own sheet name takes precedence; the name stored in the address is used only
    // without a workbook.
    const std::u16string sheet = a.Workbook != nullptr ? a.Workbook->GetSheetName(a.Sheet) : a.SheetName;
    text += TCellAddress::CreateFull(sheet, a.Row, a.Col, false, false).GetA1Text();
  }
  return text;
}

}  // namespace

int32_t ErrorCodeOfDouble(double value) {
  // NaN is the one value that differs from itself; it reads as code 0.
  if (!(value == value)) return 0;
  const double rounded = RoundBanker(value);
  // Clamped before the cast, because converting a double outside the int32_t range is undefined
  // behaviour.
  if (rounded <= -2147483648.0) return INT32_MIN;
  if (rounded >= 2147483647.0) return INT32_MAX;
  return int32_t(rounded);
}

// The match is exact: AsNumber on a DateTime value throws, although both kinds keep their value in
// Number.
void TSingleFormulaValue::CheckKind(TFormulaValueKind asked) const {
  if (Kind == asked) return;
  throw EVexiloCoreException(FormatWithArgs(u"Formula value is of type {0} and should be of type {1}",
                                            {FormulaValueKindName(Kind), FormulaValueKindName(asked)}));
}

double TSingleFormulaValue::AsNumber() const {
  CheckKind(TFormulaValueKind::Number);
  return Number;
}

double TSingleFormulaValue::AsDateTime() const {
  CheckKind(TFormulaValueKind::DateTime);
  return Number;
}

std::u16string TSingleFormulaValue::AsString() const {
  CheckKind(TFormulaValueKind::StringValue);
  return Text;
}

bool TSingleFormulaValue::AsBoolean() const {
  CheckKind(TFormulaValueKind::Boolean);
  return Number != 0;
}

int32_t TSingleFormulaValue::AsError() const {
  CheckKind(TFormulaValueKind::Error);
  return ErrorCodeOfDouble(Number);
}

TSingleFormulaValue TSingleFormulaValue::CreateRange3D(const TXls3DRange& range) {
  // CreateAddresses can only produce the two cell kinds, so WithKind then changes the tag on the
  // temporary.
  return CreateAddresses({TAddress::CreateInFile(nullptr, range.FirstSheet, range.Top, range.Left),
                          TAddress::CreateInFile(nullptr, range.LastSheet, range.Bottom, range.Right)},
                         false)
      .WithKind(TFormulaValueKind::Range3D);
}

const std::vector<TAddress>& TSingleFormulaValue::AsCellAddress() const {
  CheckKind(TFormulaValueKind::CellAddress);
  return Addresses;
}

const std::vector<TAddress>& TSingleFormulaValue::AsCellRange() const {
  CheckKind(TFormulaValueKind::CellRange);
  return Addresses;
}

TXls3DRange TSingleFormulaValue::AsRange3D() const {
  CheckKind(TFormulaValueKind::Range3D);
  // The fields are public, so a Range3D value can lack its corners; it then reads as a default
  // range. Addresses after the second are ignored.
  if (Addresses.size() < 2) return TXls3DRange();
  const TAddress& a = Addresses[0];
  const TAddress& b = Addresses[1];
  // TXls3DRange::Create takes the column before the row, the reverse of the order used to build
  // the addresses in CreateRange3D.
  return TXls3DRange::Create(a.Sheet, b.Sheet, a.Col, a.Row, b.Col, b.Row);
}

TSingleFormulaValue TSingleFormulaValue::AsAverage() const {
  CheckKind(TFormulaValueKind::Average);
  return *this;
}

int32_t TSingleFormulaValue::ToInteger() const {
  // Truncating first lets 2147483647.9 pass as 2147483647. A value that is not a Number throws in
  // AsNumber before that.
  const double whole = TruncDouble(AsNumber());
  // Written as a negated range test so that NaN, which fails every comparison, also raises the
  // error.
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
    throw ERangeError(u"Range check error");
  }
  return int32_t(whole);
}

// Unlike Range3DText, this and CellRangeText do not check Kind; they format whatever Addresses
// holds.
std::u16string TSingleFormulaValue::CellAddressText() const { return AddressesToText(Addresses, false); }
std::u16string TSingleFormulaValue::CellRangeText() const { return AddressesToText(Addresses, true); }

std::u16string TSingleFormulaValue::Range3DText() const {
  const TXls3DRange r = AsRange3D();
  return u"[" + IntToString(r.FirstSheet) + u":" + IntToString(r.LastSheet) + u"!" +
         TCellAddress::Create(r.Top, r.Left).GetA1Text() + u":" + TCellAddress::Create(r.Bottom, r.Right).GetA1Text();
}

bool TSingleFormulaValue::operator==(const TSingleFormulaValue& other) const {
  if (Kind != other.Kind) return false;
  switch (Kind) {
    case TFormulaValueKind::Number:
    // Plain double comparison, so a NaN result is not equal even to itself.
    case TFormulaValueKind::DateTime: return Number == other.Number;
    case TFormulaValueKind::StringValue: return Text == other.Text;
    case TFormulaValueKind::Boolean: return (Number != 0) == (other.Number != 0);
    case TFormulaValueKind::Error: return ErrorCodeOfDouble(Number) == ErrorCodeOfDouble(other.Number);
    // Sum and count are compared, not the quotient: 4 over 2 and 2 over 1 both average 2 but are
    // different values.
    case TFormulaValueKind::Average: return Number == other.Number && Count == other.Count;
    case TFormulaValueKind::CellAddress:
    case TFormulaValueKind::CellRange: return Addresses == other.Addresses;
    case TFormulaValueKind::Range3D: return AsRange3D() == other.AsRange3D();
    // Empty and MissingArg carry no data. Fields left over from before Clear or SetMissingArg
    // therefore do not affect equality.
    default: return true;
  }
}

std::u16string TSingleFormulaValue::TextWith(bool invariant) const {
  const TRegionalSettings& settings =
      (invariant ? InvariantFormatSettings() : CurrentFormatSettings()).Settings();
  switch (Kind) {
    case TFormulaValueKind::Number: return FloatToValueText(Number, settings.DecimalSeparator);
    case TFormulaValueKind::DateTime: return DateTimeToText(Number, settings);
    case TFormulaValueKind::StringValue: return Text;
    case TFormulaValueKind::Boolean: return BooleanText(Number != 0);
    case TFormulaValueKind::Error: return ErrorCodeText(ErrorCodeOfDouble(Number));
    case TFormulaValueKind::Average:
      // Without this check an average of no values would divide by zero; it shows the text of
      // error code 7 instead. A sum of 10 with count 4 gives 2.5.
      if (Count == 0) return ErrorCodeText(7);
      return FloatToValueText(Number / double(Count), settings.DecimalSeparator);
    case TFormulaValueKind::CellAddress: return CellAddressText();
    case TFormulaValueKind::CellRange: return CellRangeText();
    case TFormulaValueKind::Range3D: return Range3DText();
    case TFormulaValueKind::Empty:
    case TFormulaValueKind::MissingArg: return {};
    default: return u"ERROR";
  }
}

std::u16string TSingleFormulaValue::ToText() const { return TextWith(false); }
std::u16string TSingleFormulaValue::ToTextInvariant() const { return TextWith(true); }

// Numbers, dates and booleans keep their type, and Empty and MissingArg become an unassigned
// variant. Errors and references have no variant type here and turn into their display text, as
// does an average with count 0, so a caller can get a string where it expects a number.
TVariant TSingleFormulaValue::ToVariant() const {
  switch (Kind) {
    case TFormulaValueKind::Number: return TVariant::FromDouble(Number);
    case TFormulaValueKind::DateTime: return TVariant::FromDate(Number);
    case TFormulaValueKind::StringValue: return TVariant::FromString(Text);
    case TFormulaValueKind::Boolean: return TVariant::FromBoolean(Number != 0);
    case TFormulaValueKind::Average:
      if (Count != 0) return TVariant::FromDouble(Number / double(Count));
      return TVariant::FromString(ErrorCodeText(7));
    case TFormulaValueKind::Empty:
    case TFormulaValueKind::MissingArg: return TVariant();
    default: return TVariant::FromString(ToText());
  }
}

}  // namespace Vexilo
