#pragma once
// The styles part read into the workbook's format tables: number formats, fonts, fills, borders,
// style and cell XFs, named styles and the palette. Fonts are numbered the binary way (font
// position 4 and later take index position + 1), so XFs read from any file index fonts alike.
// What the tables do not hold is kept in the globals as XML: unknown children of the style sheet,
// the recently used colours, the table styles and each differential format.

#include <cstdint>
#include <string_view>

#include "Core/cells/VxlBorders.h"
#include "Core/cells/VxlFillPattern.h"

namespace Vexilo {

class TOpenXmlReader;
class TPackageReader;
class TWorkbookGlobals;
struct TVxlApplyBorders;
struct TVxlOutsideBorders;

// The workbook part's styles part into the globals; a workbook without one reads nothing.
void LoadStylesPart(TOpenXmlReader& reader, TWorkbookGlobals& globals);
// The same for a loader that reads the package itself: the styles part of the workbook part.
void LoadStylesPart(TPackageReader& package, std::u16string_view workbookPart, TWorkbookGlobals& globals);
// The same over the part the reader stands in, from its first tag on.
void ReadStylesPart(TOpenXmlReader& reader, TWorkbookGlobals& globals);

// A "fill" element. A differential fill's patternFill starts out solid.
TVxlFillPattern LoadFillFromXml(TOpenXmlReader& reader, bool isDifferential);
// A "border" element; with an active mask the sides and attributes present are marked in it, and
// inner borders (horizontal, vertical) are read when a place for them is given.
TVxlBorders LoadBordersFromXml(TOpenXmlReader& reader, TVxlApplyBorders& mask, TVxlOutsideBorders* inner);
// Open XML font positions to the binary font indexes XFs hold.
int32_t MapFontIndex(int32_t position);

}  // namespace Vexilo
