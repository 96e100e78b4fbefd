#pragma once
// An auto filter's column criteria between a package's filterColumn elements and a binary file's
// AUTOFILTER records: both hold two conditions with their operators, the top or bottom items and a
// value list; a binary file's AUTOFILTER holds a list of up to two items, as "equals" conditions
// joined by "or", and its AUTOFILTER12 longer lists, dates grouped by period, dynamic filters, icons
// and colours.

#include <optional>
#include <string>
#include <vector>

#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"

namespace Vexilo {

class TOpenXmlWriter;

// Reads the markup of a filterColumn element (as the filter keeps it) into the criteria of an
// AUTOFILTER record and, for what only an AUTOFILTER12 record holds (a dynamic filter, a list of more
// than two values or with dates grouped by period, an icon, a cell or font colour, which takes its
// colour from the differential format of `dxfs` it names), into `extended`. False when a binary file
// has no form for them, with what they were in `leftOut` (for the report); also false, with an
// empty `leftOut`, for an element that filters nothing. With `extended` set, `criteria` holds
// conditions only where the AUTOFILTER record has a form for the filter too (the value a dynamic
// filter was cut at).
bool ReadFilterColumnMarkup(const std::u16string& markup, const std::vector<std::u16string>& dxfs,
                            TAutoFilterCriteria& criteria, std::optional<TAutoFilter12Criteria>& extended,
                            std::u16string& leftOut);
// Writes the criteria as a filterColumn element.
void WriteFilterColumn(TOpenXmlWriter& writer, const TAutoFilterCriteria& criteria);
// Writes what the AUTOFILTER12 record holds as a filterColumn element, with the values its column's
// AUTOFILTER record (if any) cut a dynamic filter at; a colour names the differential format
// `dxfId`, which the styles hold. False, writing nothing, for what this writer has no form for (a
// colour whose format could not be read, a period of no name), with what it was in `leftOut`, and
// for a record that says nothing beyond the AUTOFILTER record.
bool WriteFilterColumn12(TOpenXmlWriter& writer, const TAutoFilter12Criteria& extended,
                         const TAutoFilterCriteria* criteria, int32_t dxfId, std::u16string& leftOut);

}  // namespace Vexilo
