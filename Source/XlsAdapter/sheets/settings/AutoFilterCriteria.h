#pragma once
// The criteria of one column of an auto filter as an AUTOFILTER record holds them: two conditions
// joined by "and" or "or", each a comparison with a number, a text, a truth value or error, or the
// test for blank or non-blank cells, where a condition flagged simple is an item of the drop-down's
// value list; or the top or bottom items of the column (a count or a percentage).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Core/cells/ConditionalFormatDef.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class IColorContext;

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

// What an AUTOFILTER12 record of the sheet's own filter holds for one column beyond the two
// conditions of AUTOFILTER: a dynamic filter (above average, a period of dates), a list of values of
// any length with dates grouped by period, an icon of a conditional format's icon set, or a cell or
// font colour.
enum class TFilter12Kind : uint8_t { Values, CellColor, FontColor, Icon };

// A date of the list, standing for all dates of its period: the year, the month of the year, the
// day of the month, the hour, the minute or the second it names.
struct TFilterDateGroup {
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int32_t Grouping = 0;  // 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second
};

struct TAutoFilter12Criteria {
  // The dynamic filters by their number in the record (0: none), as a package names them.
  static std::u16string_view DynamicTypeName(int32_t type);
  static int32_t DynamicTypeOf(std::u16string_view name);  // 0 for a name of none
  // The icon sets by their number in the record, as a package names them.
  static std::u16string_view IconSetName(int32_t set);
  static int32_t IconSetOf(std::u16string_view name);  // -1 for a name of none
  // The periods of a date group by their number, as a package names them.
  static std::u16string_view DateGroupingName(int32_t grouping);
  static int32_t DateGroupingOf(std::u16string_view name);  // -1 for a name of none

  int32_t Column = 0;  // counted from the filter's first column
  TFilter12Kind Kind = TFilter12Kind::Values;
  int32_t DynamicType = 0;
  std::vector<TFilterCondition> Values;
  std::vector<TFilterDateGroup> DateGroups;
  int32_t IconSet = 0, IconId = 0;
  // For a colour: the format whose fill (a cell colour) or font colour (a font colour) the column
  // keeps, and whether the record's format could be read.
  TConditionalFormatDefStandard Color;
  bool ColorRead = false;

  // False for a body too short for what it says it holds, or of a kind not known. The body is the
  // record's own joined with what its CONTINUEFRT12 records carry after their headers: Excel ends
  // the record after its fixed part (and an icon's or a colour's) and writes each criterion and
  // each date group in a CONTINUEFRT12 of its own.
  static bool FromBody(std::span<const uint8_t> body, TAutoFilter12Criteria& criteria);
  // The record's body for the filter's range (0-based rows and columns) as a binary file keeps it
  // for a sheet's own filter (no table's list, no custom view), then the bodies of the CONTINUEFRT12
  // records that follow it, one for each criterion and each date group, as Excel writes them. A
  // colour takes the nearest of the workbook's palette, with the colour in full beside it.
  std::vector<TBytes> ToBodies(int32_t top, int32_t bottom, int32_t left, IColorContext* workbook) const;
};

}  // namespace Vexilo
