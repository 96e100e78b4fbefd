#pragma once
// Validation rules of a package: a sheet's "dataValidation" elements, and the newer rules (a list
// over another sheet's cells, among others) that a package keeps in the sheet's extension list as
// "x14:dataValidation", which the workbook keeps with the rest of that list as markup.

#include <string>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/DataValidationInfo.h"

namespace Vexilo {

class TOpenXmlReader;

// The attributes of a rule element as the rule's info, its formulas still empty.
TDataValidationInfo DataValidationAttributes(TOpenXmlReader& reader);
// The formula texts a rule element held (none for one it did not hold) in the info's form: "="
// before each, the items of an explicit list separated by U+0000.
void SetDataValidationFormulas(TDataValidationInfo& info, const std::u16string* first, const std::u16string* second);

struct TNewerValidation {
  TDataValidationInfo Info;
  std::vector<TXlsCellRange> Ranges;  // 0-based
};

// The newer rules in a sheet's kept markup, in document order; markup that is no rule (malformed,
// a range outside the sheet) ends what is read of its element, the rules before it kept.
std::vector<TNewerValidation> NewerValidationsOfSheet(const std::vector<std::u16string>& keptMarkup);

}  // namespace Vexilo
