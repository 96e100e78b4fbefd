#pragma once
// Conditional formats between the two file forms. A binary file keeps a sheet's rules as blocks
// (TCondFmt) of value and formula rules, each with a format of its own; a package keeps its sheets'
// conditionalFormatting elements as read, with the differential formats they name in the styles.
// A package save writes a binary workbook's blocks as elements, each rule's format a differential
// format of its own after those of the styles; a binary save builds blocks from a package's
// elements. What the other form has no place for is listed rule by rule, so that the save can
// report each.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/ConditionalFormatDef.h"

namespace Vexilo {

class IFormulaParsingWorkbook;
class TCondFmt;
class TOpenXmlWriter;
class TSheet;

// The rules of the sheet's blocks that a package save writes: each takes a differential format.
int32_t BinaryRuleCount(const TSheet& sheet);
// The "dxf" element of a binary rule's format: only the parts the rule changes; with a number format
// (its id and code) where numFmtId is not negative.
void WriteRuleDxf(TOpenXmlWriter& writer, const TConditionalFormatDefStandard& format, int32_t numFmtId = -1,
                  const std::u16string& formatCode = {});

// A differential format's number format: its id and code; id -1 where it sets none.
struct TDxfNumberFormat {
  int32_t Id = -1;
  std::u16string Code;
};
// What a binary rule holds of a differential format's text (its font, pattern fill and borders);
// `cut` is set where it holds less (number formats, alignment, protection, font names, gradients,
// diagonal borders). Given `number`, the number format is read into it rather than cut, for the
// records that hold one (a table column's format of new rows).
TConditionalFormatDefStandard RuleFormatOfDxf(std::u16string_view xml, bool& cut, TDxfNumberFormat* number = nullptr);

// A rule that a save leaves out or writes without parts of its format, as its report names it: its
// cells as A1 ranges ("A1:B4 D2"; empty where the file names none) and its kind as a package's
// cfRule type names it ("cellIs", "dataBar"; empty where unknown).
struct TCondFmtRuleLoss {
  std::u16string Range;
  std::u16string Rule;
};

// A package's conditional formats as binary blocks.
struct TBinaryCondFmts {
  std::vector<std::unique_ptr<TCondFmt>> Blocks;  // in the order of their first rule's priority
  std::vector<TCondFmtRuleLoss> RulesLeftOut;     // kinds without a binary form, formulas that do not parse
  std::vector<TCondFmtRuleLoss> FormatsCut;       // rules written without parts of their format
};
// The blocks of a sheet's kept conditionalFormatting elements: cell-value rules, formula rules,
// and the text, blank, error and date rules, which the package states as a formula too. Rules
// keep their order of priority within an element, blocks the order of their first rules. The
// rules of the sheet's kept extensions (extensionXml) are listed as left out. dxfs: the
// differential formats of the package's styles, by position.
TBinaryCondFmts BinaryCondFmts(const std::vector<std::u16string>& elements,
                               const std::vector<std::u16string>& extensionXml,
                               const std::vector<std::u16string>& dxfs, IFormulaParsingWorkbook* workbook);

// The rules of a binary file's sheet that have no package form here: its CF12 records (the rules
// of the newer kinds a binary file keeps beside its CF records), in file order.
std::vector<TCondFmtRuleLoss> BinaryOnlyRules(const TSheet& sheet);

// Reports each rule of the sheet that a save's file format cannot hold.
void ReportCondFmtRulesLeftOut(const std::u16string& sheetName, const std::vector<TCondFmtRuleLoss>& rules);
// Reports each rule of the sheet that a save wrote without parts of its format.
void ReportCondFmtPartsLeftOut(const std::u16string& sheetName, const std::vector<TCondFmtRuleLoss>& rules);

}  // namespace Vexilo
