#pragma once
// An auto filter's column criteria between a package's filterColumn elements and a binary file's
// AUTOFILTER records: both hold two conditions with their operators, the top or bottom items and a
// value list; a binary file holds a list of up to two items, as "equals" conditions joined by "or".

#include <string>

namespace Vexilo {

struct TAutoFilterCriteria;
class TOpenXmlWriter;

// Reads the markup of a filterColumn element (as the filter keeps it) into the criteria. False when
// a binary file has no form for them, with what they were in `leftOut` (for the report); also false,
// with an empty `leftOut`, for an element that filters nothing.
bool ReadFilterColumnMarkup(const std::u16string& markup, TAutoFilterCriteria& criteria, std::u16string& leftOut);
// Writes the criteria as a filterColumn element.
void WriteFilterColumn(TOpenXmlWriter& writer, const TAutoFilterCriteria& criteria);

}  // namespace Vexilo
