/*
 * Turns a criterion such as ">=5" into an object that tests cell values. CreateCriteria splits a
 * leading operator off a text, and CreateCriteriaForValue picks the criterion class from what
 * remains: number, boolean, text or pattern. Matches then maps the operator to Equals,
 * NotEqualsValue or the sign of CompareTo, which the classes fill in for their own kind of value.
 * A formula criterion compares no value and instead evaluates its formula for the given row. Text
 * and formula criteria keep working state between calls (scratch_, context_), so one object serves
 * one test at a time.
 */
#include "Core/functions/Criteria.h"

#include "Core/cells/CellValue.h"
#include "Core/cells/FormulaValue.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RowAndCols.h"
#include "Core/formula/TextAsNumber.h"
#include "Core/formula/Wildcards.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// The text a value shows without number format; a value other than a text is written into buffer.
std::u16string_view PlainText(const TVisitedValue& value, std::u16string& buffer) {
  // The view points into the value's own text or into buffer, so both must outlive it.
  if (value.IsText()) return *value.Text;
  buffer = TSingleFormulaValue{value.Kind, value.Number, {}, {}, 0}.ToText();
  return buffer;
}

// text in upper case equals upper, which is upper case already; the case mapping keeps lengths.
bool EqualsUpper(std::u16string_view text, std::u16string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The direct comparison comes first, so characters already in upper case skip the mapping.
    if (text[i] != upper[i] && ToUpperChar(text[i]) != upper[i]) return false;
  }
  return true;
}

// The tilde counts too: an escaped pattern such as "a~*" has to go through the matcher to lose its
// escape.
bool HasWildcards(std::u16string_view pattern) { return pattern.find_first_of(u"*?~") != std::u16string_view::npos; }

bool IsLiteralPattern(std::u16string_view pattern) {
  std::u16string literal;
  return WildcardLiteral(pattern, literal);
}

std::u16string TrimSpaces(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  // For "  12 " first is 2 and the last non-space is 3, so 2 characters are kept. Only the plain
  // space is trimmed, not tabs or other white space.
  return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
}

}  // namespace

// ---- value criteria ----

bool TValueCriteria::Matches(const TVisitedValue& value) const {
  int32_t comparison = 0;
  // CompareTo puts the criterion on the left, so the signs look reversed: ">5" against a cell of 7
  // compares 5 with 7, gives a negative result, and Greater holds. A value that cannot be compared
  // fails all four order operators.
  switch (Operator) {
    case TCriteriaOperator::Equal: return Equals(value);
    case TCriteriaOperator::NotEqual: return NotEqualsValue(value);
    case TCriteriaOperator::Greater: return CompareTo(value, comparison) && comparison < 0;
    case TCriteriaOperator::GreaterOrEqual: return CompareTo(value, comparison) && comparison <= 0;
    case TCriteriaOperator::Less: return CompareTo(value, comparison) && comparison > 0;
    case TCriteriaOperator::LessOrEqual: return CompareTo(value, comparison) && comparison >= 0;
  }
  return false;
}

bool TValueCriteria::NotEqualsValue(const TVisitedValue& value) const {
  int32_t comparison = 0;
  // A value of another kind has no order against the criterion and so counts as different: "<>5"
  // accepts the text "abc".
  return !CompareTo(value, comparison) || comparison != 0;
}

bool TValueCriteria::MatchesCell(IEvaluationWorkbook& workbook, TCalcState& calcState, int32_t row, int32_t sheet,
                                 uint8_t options) {
  TCellValue cell;
  workbook.GetCellValueRecalculating(sheet, row, Column, cell, options, calcState);
  return Matches(ClassifyCell(cell, workbook.GetOptions1904Dates()));
}

bool TNullCriteria::Equals(const TVisitedValue& value) const { return value.IsNumber() && value.Number == 0; }

// Only real numbers are ordered, while Equals also reads numeric texts: a cell with the text "7"
// matches "=7" but not ">6".
bool TDoubleCriteria::CompareTo(const TVisitedValue& value, int32_t& comparison) const {
  if (!value.IsNumber()) return false;
  comparison = CompareDouble(Value, value.Number);
  return true;
}

// The same tolerance as the order operators: "=0.3" and "<>0.3" never both fail for one cell.
bool TDoubleCriteria::Equals(const TVisitedValue& value) const {
  double number = 0;
  if (value.IsNumber()) number = value.Number;
  else if (!value.IsText() || !TryTextToNumber(*value.Text, number)) return false;
  return CompareDouble(Value, number) == 0;
}

bool TBoolCriteria::CompareTo(const TVisitedValue& value, int32_t& comparison) const {
  if (value.Kind != TFormulaValueKind::Boolean) return false;
  // TRUE ranks above FALSE: "<TRUE" on a FALSE cell gives 1 - 0 = 1, which Less accepts.
  comparison = int32_t(Value) - int32_t(value.Number != 0);
  return true;
}

bool TBoolCriteria::Equals(const TVisitedValue& value) const {
  return value.Kind == TFormulaValueKind::Boolean && (value.Number != 0) == Value;
}

// upperText_ is built from Text, as the parameter has been moved from by then; Text must therefore
// stay declared before upperText_.
TStringCriteria::TStringCriteria(TCriteriaOperator op, int32_t column, std::u16string text)
    : TValueCriteria(op, column), Text(std::move(text)), upperText_(UpperCaseMode(Text, true)) {}

std::u16string_view TStringCriteria::UpperText(const TVisitedValue& value) const {
  std::u16string plain;
  // The upper-case copy goes to scratch_ because plain dies on return. The view holds only until
  // the next call on the same criterion.
  scratch_ = UpperCaseMode(PlainText(value, plain), true);
  return scratch_;
}

bool TStringCriteria::CompareTo(const TVisitedValue& value, int32_t& comparison) const {
  if (!value.IsText()) return false;
  // An order operator with nothing after it ("<=" or ">=" alone) does not hold for the empty text,
  // as "=" alone does not: COUNTIF over a cell holding it counts 0 in Excel.
  if (Text.empty() && value.Text->empty()) return false;
  comparison = StrCompare(Text, *value.Text, 3);
  return true;
}

bool TStringCriteria::Equals(const TVisitedValue& value) const {
  if (value.IsText()) return EqualsUpper(*value.Text, upperText_);
  std::u16string plain;
  // Values that are no texts are compared by their plain text, so a criterion made from an error's
  // text finds cells holding that error.
  return EqualsUpper(PlainText(value, plain), upperText_);
}

// The base has already built upperText_ here. textsOnly_ reads isPattern_, which must stay
// declared before it.
TStringWithWildcardsCriteria::TStringWithWildcardsCriteria(TCriteriaOperator op, int32_t column, std::u16string text)
    : TStringCriteria(op, column, std::move(text)), isPattern_(HasWildcards(upperText_)),
      textsOnly_(isPattern_ && !IsLiteralPattern(upperText_)) {}

bool TStringWithWildcardsCriteria::Equals(const TVisitedValue& value) const {
  if (!isPattern_) return TStringCriteria::Equals(value);
  // A pattern with a live wildcard passes over numbers and booleans: "1*" does not match the
  // number 12. One that WildcardLiteral takes as literal may still match their plain text.
  if (textsOnly_ && !value.IsText()) return false;
  return WildcardMatches(upperText_, UpperText(value));
}

// ---- computed criteria ----

TFormulaCriteria::TFormulaCriteria(std::unique_ptr<TParsedTokenList> formula, IEvaluationWorkbook* workbook, int32_t sheet,
                                   int32_t criteriaRow, int32_t criteriaCol, int32_t firstDataRow)
    : formula_(std::move(formula)),
      context_(TRowAndCols(criteriaRow - 1, 0, criteriaCol - 1, 0).ToWorkbookInfo(workbook, sheet)),
      firstDataRow_(firstDataRow) {}

// Defined here, where TParsedTokenList is a complete type, as unique_ptr needs that to delete it.
TFormulaCriteria::~TFormulaCriteria() = default;

bool TFormulaCriteria::MatchesCell(IEvaluationWorkbook&, TCalcState& calcState, int32_t row, int32_t, uint8_t options) {
  // The offset moves the formula along with the tested row: with first data row 10, row 12 is
  // evaluated at offset 2. Workbook and sheet come from the constructor, not from the arguments.
  context_.RowOffset = row - firstDataRow_;
  TFormulaValue result;
  formula_->Evaluate(context_, calcState, options, result);
  bool flag = false;
  // An error, or a result that gives no boolean, rejects the row.
  return !result.IsError() && TryGetBoolean(result, flag) && flag;
}

// ---- making criteria ----

TCriteriaOperator ParseCriteriaOperator(std::u16string& text) {
  if (text.empty()) return TCriteriaOperator::Equal;
  const char16_t first = text[0];
  // The zero stands in for a missing second character, so a lone "<" or ">" falls to the
  // one-character operators.
  const char16_t second = text.size() > 1 ? text[1] : u'\0';
  TCriteriaOperator op = TCriteriaOperator::Equal;
  size_t length = 0;
  if (first == u'=') {
    length = 1;
  } else if (first == u'<') {
    if (second == u'>') op = TCriteriaOperator::NotEqual, length = 2;
    else if (second == u'=') op = TCriteriaOperator::LessOrEqual, length = 2;
    else op = TCriteriaOperator::Less, length = 1;
  } else if (first == u'>') {
    if (second == u'=') op = TCriteriaOperator::GreaterOrEqual, length = 2;
    else op = TCriteriaOperator::Greater, length = 1;
  }
  // The operator is cut from the caller's text: "<>5" leaves "5". Only one is taken, so "=>5" is
  // Equal with the text ">5".
  text.erase(0, length);
  return op;
}

std::unique_ptr<TValueCriteria> CreateCriteriaForValue(TCriteriaOperator op, int32_t column,
                                                       const TSingleFormulaValue& value, bool wildcards) {
  if (value.Kind == TFormulaValueKind::Empty || value.Kind == TFormulaValueKind::MissingArg)
    return std::make_unique<TNullCriteria>(op, column);
  if (value.Kind == TFormulaValueKind::Number) return std::make_unique<TDoubleCriteria>(op, column, value.Number);
  const std::u16string text = value.ToText();
  double number = 0;
  // Numbers are tried before booleans and patterns, on a trimmed copy: " 12 " becomes the number
  // 12, while a text criterion keeps its spaces.
  if (TryTextToNumber(TrimSpaces(text), number)) return std::make_unique<TDoubleCriteria>(op, column, number);
  if (value.Kind == TFormulaValueKind::Boolean) return std::make_unique<TBoolCriteria>(op, column, value.Number != 0);
  if (StrEquals(text, BooleanText(true), 3)) return std::make_unique<TBoolCriteria>(op, column, true);
  if (StrEquals(text, BooleanText(false), 3)) return std::make_unique<TBoolCriteria>(op, column, false);
  if (wildcards) return std::make_unique<TStringWithWildcardsCriteria>(op, column, text);
  return std::make_unique<TStringCriteria>(op, column, text);
}

std::unique_ptr<TValueCriteria> CreateCriteria(const TSingleFormulaValue& value, int32_t column, bool wildcards) {
  if (value.Kind != TFormulaValueKind::StringValue) {
    return CreateCriteriaForValue(TCriteriaOperator::Equal, column, value, wildcards);
  }
  // Parsing erases from this copy; value.Text stays whole for the test below.
  std::u16string text = value.Text;
  const TCriteriaOperator op = ParseCriteriaOperator(text);
  // "=" or "<>" alone becomes a blank criterion. An empty text without operator does not, nor does
  // a lone order operator such as ">=", which goes on with an empty operand.
  if (text.empty() && !value.Text.empty() && (op == TCriteriaOperator::Equal || op == TCriteriaOperator::NotEqual))
    return std::make_unique<TBlankCriteria>(op, column);
  return CreateCriteriaForValue(op, column, TSingleFormulaValue::CreateString(std::move(text)), wildcards);
}

}  // namespace Vexilo
