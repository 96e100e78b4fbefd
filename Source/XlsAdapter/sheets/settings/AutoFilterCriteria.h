#pragma once
// The criteria of one column of an auto filter as an AUTOFILTER record holds them: two conditions
// joined by "and" or "or", each a comparison with a number, a text, a truth value or error, or the
// test for blank or non-blank cells, where a condition flagged simple is an item of the drop-down's
// value list; or the top or bottom items of the column (a count or a percentage).

#include <cstdint>
#include <span>
#include <string>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

// What a condition compares with: the type byte of the record's condition.
enum class TFilterValueKind : uint8_t { None = 0, Number = 4, Text = 6, BoolErr = 8, Blanks = 0x0C, NonBlanks = 0x0E };
// The comparison: the record's sign byte.
enum class TFilterOperator : uint8_t {
  Less = 1, Equal = 2, LessOrEqual = 3, Greater = 4, NotEqual = 5, GreaterOrEqual = 6,
};

struct TFilterCondition {
  TFilterValueKind Kind = TFilterValueKind::None;
  TFilterOperator Operator = TFilterOperator::Equal;
  double Number = 0;
  std::u16string Text;
  uint8_t BoolErr = 0;  // the truth value (0, 1) or the error code
  bool IsError = false;
  bool Simple = false;  // an item of the value list rather than a comparison the user wrote
};

struct TAutoFilterCriteria {
  static constexpr int32_t MaxTopCount = 500;

  int32_t Column = 0;  // counted from the filter's first column
  bool Or = false;
  bool Top10 = false;
  bool Top = true;  // the top items rather than the bottom ones
  bool Percent = false;
  int32_t TopCount = 10;
  TFilterCondition Conditions[2];

  // False for a body too short for what it says it holds.
  static bool FromBody(std::span<const uint8_t> body, TAutoFilterCriteria& criteria);
  TBytes ToBody() const;
};

}  // namespace Vexilo
