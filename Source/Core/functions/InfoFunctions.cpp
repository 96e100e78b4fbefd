/*
 * Answers questions about a value or a reference instead of computing with it: its kind, its error
 * code, whether it is a reference, and where a cell lies and how it is formatted. The single-value
 * tests share one evaluation that reads the operand, walks an array if there is one and calls the
 * class's Test for each value. TYPE, ISREF and CELL read their operands themselves because they
 * need the whole array, the reference or two different arguments. Operands come from the token
 * list last first, and a path that ends early still has to pass over those it has not read.
 */
#include "Core/functions/InfoFunctions.h"

#include <cmath>

#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/TextFunctions.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

// The operand's error is not passed on as the result: it goes to Test like other values, which is
// how ISERROR can answer TRUE for it. A single value gives a single answer, an array gives an
// array of the same shape.
void TLogicalToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  TFormulaValue operand, value;
  list.EvaluateNext(info, calcState, options, operand);
  // An array of one element is taken as that element, so it is answered by a single value and not
  // by a 1 by 1 array.
  UnwrapOneByOneArray(operand, value);
  if (!value.IsArray()) return Test(value, result);
  const int32_t rows = value.GetLength(0), cols = value.GetLength(1);
  TFormulaArrayPtr out = CreateFormulaArray(rows, cols);
  // Both variables are reused for each element, so a Test has to set its result on every path; one
  // that returned without doing so would leave the previous element's answer in place.
  TFormulaValue element, tested;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      element.SetSingle(value.GetItem(r, c));
      Test(element, tested);
      (*out)[size_t(r)][size_t(c)] = tested.ToSingle();
    }
  }
  result.SetArray(std::move(out));
}

void TIsNAToken::Test(const TFormulaValue& value, TFormulaValue& result) const {
  // The error code is read only once the value is known to be an error; the order of the two
  // conditions matters.
  result.SetBoolean(value.IsError() && value.AsError() == kErrorNA);
}
void TIsErrorToken::Test(const TFormulaValue& value, TFormulaValue& result) const { result.SetBoolean(value.IsError()); }
// Together with ISNA this splits the errors in two: #DIV/0! gives TRUE here and FALSE there, #N/A
// the reverse. A value that is no error gives FALSE in both.
void TIsErrToken::Test(const TFormulaValue& value, TFormulaValue& result) const {
  result.SetBoolean(value.IsError() && value.AsError() != kErrorNA);
}
void TIsTextToken::Test(const TFormulaValue& value, TFormulaValue& result) const { result.SetBoolean(value.IsString()); }
// The exact opposite of TIsTextToken, so empty cells, numbers, booleans and errors all give TRUE.
void TIsNonTextToken::Test(const TFormulaValue& value, TFormulaValue& result) const {
  result.SetBoolean(!value.IsString());
}
// The value is tested as it stands, without the conversion of dates to serial numbers that
// TTypeToken makes first.
void TIsNumberToken::Test(const TFormulaValue& value, TFormulaValue& result) const { result.SetBoolean(value.IsNumber()); }
void TIsLogicalToken::Test(const TFormulaValue& value, TFormulaValue& result) const {
  result.SetBoolean(value.IsBoolean());
}
void TIsBlankToken::Test(const TFormulaValue& value, TFormulaValue& result) const { result.SetBoolean(value.IsEmpty()); }

// A value that is no error is itself answered by an error: #DIV/0! gives 2, while the number 12
// gives #N/A.
void TErrorTypeToken::Test(const TFormulaValue& value, TFormulaValue& result) const {
  if (!value.IsError()) return result.SetError(kErrorNA);
  switch (value.AsError()) {
    case kErrorNull: return result.SetNumber(1);
    case kErrorDiv0: return result.SetNumber(2);
    case kErrorValue: return result.SetNumber(3);
    case kErrorRef: return result.SetNumber(4);
    case kErrorName: return result.SetNumber(5);
    case kErrorNum: return result.SetNumber(6);
    case kErrorNA: return result.SetNumber(7);
    // An error code outside the seven above ends as #N/A, the same answer as for a value that is
    // no error.
    default: return result.SetError(kErrorNA);
  }
}

// Takes no operand, so the token list is left where it is.
void TNaToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                        TFormulaValue& result) {
  result.SetError(kErrorNA);
}

// The answer is a code for the kind of value: 1 number or empty, 2 text, 4 boolean, 16 error, 64
// array. An exception thrown while the operand is evaluated counts as an error value and also
// gives 16.
void TTypeToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  try {
    TFormulaValue operand, single, value;
    list.EvaluateNext(info, calcState, options, operand);
    UnwrapOneByOneArray(operand, single);
    // Arrays are answered before the date conversion and the kind tests, so an array of two or
    // more elements gives 64 whatever it holds.
    if (single.IsArray()) return result.SetNumber(64);
    // A date becomes its serial number here, so that it is reported as a number by the next test.
    FormulaValueDatesToSerial(single, value);
    if (value.IsNumber() || value.IsEmpty()) return result.SetNumber(1);
    if (value.IsString()) return result.SetNumber(2);
    if (value.IsBoolean()) return result.SetNumber(4);
    // What is left after the tests above, an error value among them.
    result.SetNumber(16);
  } catch (...) {
    result.SetNumber(16);
  }
}

namespace {

// Compares the workbook by identity and the sheet by its index; the SheetName text carried by an
// address plays no part.
bool SameSheet(const TAddress& a, const TAddress& b) { return a.Workbook == b.Workbook && a.Sheet == b.Sheet; }

}  // namespace

// The operand is read as a reference, not as the value of the cells it points to. A number or text
// leaves the address list empty and gives FALSE, one cell gives one address and TRUE, and a range
// such as A1:B3 gives its two corners and TRUE. Two corners on different sheets, or more than two
// addresses, give FALSE.
void TIsRefToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  TFormulaValue value;
  list.EvaluateNextRef(info, calcState, options, value);
  std::vector<TAddress> addresses;
  if (value.IsCellAddress()) addresses = value.AsCellAddress();
  else if (value.IsCellRange()) addresses = value.AsCellRange();
  // The size is checked first because the comparison reads elements 0 and 1, which a shorter list
  // does not have.
  const bool oneArea = addresses.size() == 2 && SameSheet(addresses[0], addresses[1]);
  result.SetBoolean(addresses.size() == 1 || oneArea);
}

namespace {

// The absolute address text of CELL("address"): the other workbook's name in brackets and the
// sheet name when the cell lies outside the formula's sheet, in the workbook's reference style.
std::u16string AddressText(const TAddress& cell, const TWorkbookInfo& info) {
  // The sheet text stays empty for a cell on the formula's own sheet, which leaves the bare
  // address.
  const bool otherBook = cell.Workbook != info.Workbook;
  std::u16string sheet;
  if (otherBook || cell.Sheet != info.Sheet) {
    const std::u16string name = cell.Workbook != nullptr ? cell.Workbook->GetSheetName(cell.Sheet) : u"";
    // For a cell in another workbook SheetName supplies the text in brackets, while the sheet's
    // own name comes from that workbook: Book2 and Data give [Book2]Data. Without a SheetName, or
    // within the same workbook, the sheet name stands alone.
    sheet = otherBook && !cell.SheetName.empty() ? u"[" + cell.SheetName + u"]" + name : name;
  }
  const TCellAddress address = TCellAddress::CreateFull(sheet, cell.Row, cell.Col, true, true);
  // Reference style 1 selects R1C1 text, so row 3, column 2 reads R3C2 instead of $B$3. Without a
  // workbook to ask, the A1 form is used.
  const bool r1c1 = info.Workbook != nullptr && info.Workbook->GetFormulaReferenceStyle() == 1;
  return r1c1 ? address.GetR1C1Text(0, 0) : address.GetA1Text();
}

// CELL("prefix"): the mark older spreadsheets put before a text to align it; nothing for a cell
// without text.
std::u16string PrefixText(IEvaluationWorkbook& book, const TAddress& cell) {
  // Filled in by the read below, which gives the value and its format index in one call; the index
  // is used only after the value has proved to be a text.
  int32_t xf = -1;
  const TCellValue value = book.GetCellValueOnSheet(cell.Sheet, cell.Row, cell.Col, xf);
  if (value.Kind != TCellValueKind::StringValue) return {};
  // Alignments without a mark of their own, left and general among them, share the apostrophe.
  switch (book.GetFormat(xf).HAlignment) {
    case THVxlAlignment::Center:
    case THVxlAlignment::CenteredAcrossSelection: return u"^";
    case THVxlAlignment::Right: return u"\"";
    case THVxlAlignment::Fill: return u"\\";
    default: return u"'";
  }
}

// CELL("width"): the column's width in characters as a whole number (the width stored in 1/256 of
// a character carries 0.75 of a character of padding); a hidden column is 0 wide.
double WidthInCharacters(IEvaluationWorkbook& book, const TAddress& cell) {
  // A stored width of 2304 is 9 characters, less 0.75 is 8.25, which rounds to 8. A stored width
  // of 0 gives -0.75 and rounds to -1, which the next line raises to 0.
  const double width = RoundBanker(book.GetColWidthOnSheet(cell.Sheet, cell.Col, true) / 256.0 - 0.75);
  return width < 0 ? 0 : width;
}

}  // namespace

// The reference is the last argument and so is read first, the info text after it. A failing
// reference therefore decides the result before the text is looked at. Of a larger range only the
// top left cell is described.
void TCellToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  if (ArgCount < 2) {
    // CELL with the info text alone is answered by #N/A, but its operand still has to be passed
    // over so that the list stands behind this function's arguments.
    list.SkipOperands(ArgCount);
    return result.SetError(kErrorNA);
  }
  TFormulaArrayPtr array;
  TAddress first, last;
  const int32_t code = EvaluateSingleRangeArgRef(list, info, calcState, false, array, first, last, options);
  // An array read without an error code is still no reference to a cell, hence #REF!; a reading
  // error keeps its own code. Either way the info text is still unread and is skipped.
  if (code != kRangeReadOk || array != nullptr) {
    list.SkipNext();
    return result.SetError(code != kRangeReadOk ? code : kErrorRef);
  }
  // A range whose corners lie on different sheets has no single top left cell.
  if (!SameSheet(first, last)) {
    list.SkipNext();
    return result.SetError(kErrorValue);
  }
  std::u16string infoType;
  // On failure the result already holds the error, and both operands have been taken from the
  // list.
  if (!ReadSingleText(list, info, calcState, options, infoType, result)) return;
  // Lets the info text be written in any case: "Address" matches like "address".
  infoType = LowerCaseMode(infoType, true);
  // The corners may come in either order: for C5:A2 the smaller row and column give row 2 and
  // column 1.
  const int32_t row = std::min(first.Row, last.Row), col = std::min(first.Col, last.Col);
  const TAddress cell = TAddress::Create(first.Workbook, first.SheetName, first.Sheet, row, col);
  // The address, row and column follow from the reference alone, so they are answered before a
  // workbook is required.
  if (infoType == u"address") return result.SetString(AddressText(cell, info));
  if (infoType == u"row") return result.SetNumber(row);
  if (infoType == u"col") return result.SetNumber(col);
  // Without a workbook these two fall through to the check below and end as #VALUE!.
  if ((infoType == u"contents" || infoType == u"type") && cell.Workbook != nullptr) {
    TCellValue value;
    // The calculation state goes along with this read, unlike the plain stored read PrefixText
    // makes, because the answer depends on the cell's current result.
    cell.Workbook->GetCellValueRecalculating(cell.Sheet, row, col, value, options, calcState);
    const TFormulaValue contents = value.ToFormulaValue();  // a formula's cached result
    if (infoType == u"contents") return void(result = contents);
    // "b" stands for an empty cell, "l" for a text and "v" for everything else, so a cell holding
    // an error gives "v" and not the error itself.
    return result.SetString(contents.IsEmpty() ? u"b" : (contents.IsString() ? u"l" : u"v"));
  }
  // The branches below dereference the workbook, so this check has to stay ahead of them.
  if (cell.Workbook == nullptr) return result.SetError(kErrorValue);
  if (infoType == u"prefix") return result.SetString(PrefixText(*cell.Workbook, cell));
  if (infoType == u"protect") {
    const int32_t xf = cell.Workbook->GetCellFormatOnSheet(cell.Sheet, row, col);
    return result.SetNumber(cell.Workbook->GetFormat(xf).Locked ? 1 : 0);
  }
  if (infoType == u"width") return result.SetNumber(WidthInCharacters(*cell.Workbook, cell));
  // An info text that matches none of the names above is #VALUE!.
  result.SetError(kErrorValue);
}

}  // namespace Vexilo
