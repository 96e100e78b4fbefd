#pragma once
// Criteria as users write them in SUMIF, COUNTIF, the IFS functions and the criteria ranges of the
// database functions: a leading comparison operator and a value ("<>5", ">=2010", "a*"), or a bare
// value (5, TRUE, "apples"). A criterion is made once per formula evaluation, its text already in
// upper case, and then tested against every cell.
//
// Matching: numbers against numbers (and a numeric text for equality) within the engine's tolerance
// (CompareDouble), "=" and "<>" by the same rule, so a value is either equal or not equal; booleans
// only against booleans; texts ignoring case, "*", "?" and "~" as wildcards for equality. A value
// that cannot be compared never satisfies an ordered operator and always satisfies "<>".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/StoredCellWalk.h"

namespace Vexilo {

class TCalcState;
class IEvaluationWorkbook;
class TParsedTokenList;

enum class TCriteriaOperator : int32_t { Equal = 0, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual };

class TCriteria {
 public:
  virtual ~TCriteria() = default;
  // The record in the row (1-based) of the database's sheet satisfies the criterion.
  virtual bool MatchesCell(IEvaluationWorkbook& workbook, TCalcState& calcState, int32_t row, int32_t sheet,
                           uint8_t options) = 0;
};

// A comparison with one value. Column is the sheet column (1-based) MatchesCell reads; -1 when the
// criterion is tied to no column.
class TValueCriteria : public TCriteria {
 public:
  TValueCriteria(TCriteriaOperator op, int32_t column) : Operator(op), Column(column) {}
  const TCriteriaOperator Operator;
  const int32_t Column;

  bool Matches(const TVisitedValue& value) const;
  bool MatchesCell(IEvaluationWorkbook& workbook, TCalcState& calcState, int32_t row, int32_t sheet, uint8_t options) override;
  // The sign of (criterion - value); false when the value is not of the criterion's kind.
  virtual bool CompareTo(const TVisitedValue& value, int32_t& comparison) const = 0;
  virtual bool Equals(const TVisitedValue& value) const = 0;
  virtual bool NotEqualsValue(const TVisitedValue& value) const;
};

// An empty criteria value (a reference to an empty cell): equal only to the number 0.
class TNullCriteria final : public TValueCriteria {
 public:
  using TValueCriteria::TValueCriteria;
  bool CompareTo(const TVisitedValue&, int32_t&) const override { return false; }
  bool Equals(const TVisitedValue& value) const override;
};

// The criteria texts "=" and "<>" alone: a blank cell, or any cell that is not blank. A cell holding
// the empty text is not blank here (COUNTIF over it counts 0 with "=" and 1 with "<>", as in Excel),
// while the criteria text "" without an operator matches it as it matches a blank cell.
class TBlankCriteria final : public TValueCriteria {
 public:
  using TValueCriteria::TValueCriteria;
  bool CompareTo(const TVisitedValue&, int32_t&) const override { return false; }
  bool Equals(const TVisitedValue& value) const override { return value.IsEmpty(); }
  bool NotEqualsValue(const TVisitedValue& value) const override { return !value.IsEmpty(); }
};

class TDoubleCriteria final : public TValueCriteria {
 public:
  TDoubleCriteria(TCriteriaOperator op, int32_t column, double value) : TValueCriteria(op, column), Value(value) {}
  const double Value;
  bool CompareTo(const TVisitedValue& value, int32_t& comparison) const override;
  // A number, or a text that reads as one (TryTextToNumber), within the tolerance.
  bool Equals(const TVisitedValue& value) const override;
};

class TBoolCriteria final : public TValueCriteria {
 public:
  TBoolCriteria(TCriteriaOperator op, int32_t column, bool value) : TValueCriteria(op, column), Value(value) {}
  const bool Value;
  bool CompareTo(const TVisitedValue& value, int32_t& comparison) const override;
  bool Equals(const TVisitedValue& value) const override;
};

// A text criterion. Equality ignores case (the value's text is upper-cased by the locale's simple
// case mapping and compared with the criterion's, upper-cased once); the order operators compare
// texts only, ignoring case by the locale's collation, and an empty criterion text ("<=" alone)
// orders no empty text.
class TStringCriteria : public TValueCriteria {
 public:
  TStringCriteria(TCriteriaOperator op, int32_t column, std::u16string text);
  const std::u16string Text;  // as written
  bool CompareTo(const TVisitedValue& value, int32_t& comparison) const override;
  bool Equals(const TVisitedValue& value) const override;

 protected:
  // The value's text (numbers, booleans and errors as they show without format) in upper case.
  std::u16string_view UpperText(const TVisitedValue& value) const;
  const std::u16string upperText_;

 private:
  mutable std::u16string scratch_;  // criteria belong to one evaluation: never shared by threads
};

// A text whose equality is a wildcard match of the whole value text: "*" any run, "?" one
// character, "~" makes the next character literal.
// A pattern with a "*" or "?" of its own matches texts only, as Excel matches it: "*" counts the
// cells holding text, and "1*" passes over a cell holding 12342 (nor does it match an empty cell,
// a boolean or an error). A text whose only wildcards are escaped ("~*", "a~") stands for one text
// and matches a value whose text it is, as a criterion without wildcards does.
class TStringWithWildcardsCriteria final : public TStringCriteria {
 public:
  TStringWithWildcardsCriteria(TCriteriaOperator op, int32_t column, std::u16string text);
  bool Equals(const TVisitedValue& value) const override;
  bool NotEqualsValue(const TVisitedValue& value) const override { return !Equals(value); }

 private:
  const bool isPattern_;  // the text holds a wildcard or "~": matched as a pattern, else compared
  const bool textsOnly_;  // the pattern holds an unescaped "*" or "?"
};

// Selects nothing (a database criteria row holding FALSE or a text under a header that names no field).
class TFalseCriteria final : public TCriteria {
 public:
  bool MatchesCell(IEvaluationWorkbook&, TCalcState&, int32_t, int32_t, uint8_t) override { return false; }
};

// A computed criterion of the database functions: the formula of a criteria cell, evaluated for
// each record with its relative references moved down by the record's distance from the first
// record row. The evaluation stands at the criteria cell (0-based in the context, as a formula cell's
// own position is), so ROW() and implicit intersections see that cell moved down the same way.
class TFormulaCriteria final : public TCriteria {
 public:
  // criteriaRow and criteriaCol 1-based, as the sheet shows them; firstDataRow 1-based.
  TFormulaCriteria(std::unique_ptr<TParsedTokenList> formula, IEvaluationWorkbook* workbook, int32_t sheet,
                   int32_t criteriaRow, int32_t criteriaCol, int32_t firstDataRow);
  ~TFormulaCriteria() override;
  // A result that does not read as a logical value (errors included) is false.
  bool MatchesCell(IEvaluationWorkbook& workbook, TCalcState& calcState, int32_t row, int32_t sheet, uint8_t options) override;

 private:
  std::unique_ptr<TParsedTokenList> formula_;
  TWorkbookInfo context_;
  int32_t firstDataRow_;
};

// Splits a leading "=", "<>", "<=", ">=", "<" or ">" off the text (only one: "=>5" is equal to ">5").
TCriteriaOperator ParseCriteriaOperator(std::u16string& text);
// The criterion of a value with the operator already split off: empty, number, text that reads as a
// number as an operator reads it (TryTextToNumber: "1,000", "$5", "50%", a date text as its serial),
// boolean, "TRUE"/"FALSE" in any case, else a text (an error value is the text it shows).
std::unique_ptr<TValueCriteria> CreateCriteriaForValue(TCriteriaOperator op, int32_t column,
                                                       const TSingleFormulaValue& value, bool wildcards);
// The criterion of a criteria value (a date-time already its serial): a text has its operator split off;
// "=" or "<>" with nothing after it asks for blank cells or for the others (TBlankCriteria).
std::unique_ptr<TValueCriteria> CreateCriteria(const TSingleFormulaValue& value, int32_t column, bool wildcards);

}  // namespace Vexilo
