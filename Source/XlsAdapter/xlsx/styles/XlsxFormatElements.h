#pragma once
// SpreadsheetML fragments that several parts write: colours, font and run properties, fills,
// borders and rich text. None keeps state; each writes into the element the caller has opened (or
// opens its own, as said).

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/cells/DifferentialMasks.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlBorders.h"
#include "Core/cells/VxlFillPattern.h"
#include "Core/cells/VxlFont.h"

namespace Vexilo {

class IFontList;
class TOpenXmlWriter;
struct TExcelString;

// The attributes of a colour element: tint, then rgb, theme, indexed or auto by the kind.
void WriteXlsxColor(TOpenXmlWriter& writer, const TExcelColor& color);
// The property elements of a font: "font" children in font mode, "rPr" children in run mode.
void WriteXlsxRunProperties(TOpenXmlWriter& writer, const TVxlFont& font, bool fontMode, const TVxlApplyFont& mask);

// patternType texts of the fill patterns (2..19), "none" for any other number.
std::string_view PatternTypeText(int32_t pattern);
// Border style texts (0..13), "none" for any other number.
std::string_view BorderStyleText(int32_t style);
// The other way: an unknown patternType is 1 (none), an unknown border style 0 (none).
int32_t PatternFromText(std::string_view text);
int32_t BorderStyleFromText(std::string_view text);

// A "numFmt" element: the format's id and its code (General for a format without one, which a .xls
// can hold: a code must not be empty).
void WriteNumFmt(TOpenXmlWriter& writer, int32_t id, const std::u16string& code);
// The content of a "fill" element. A differential solid fill has no patternType and its two colours
// trade places, as the format stores them.
void SaveFillToXml(TOpenXmlWriter& writer, const TVxlFillPattern& fill, bool isDifferential);
// The attributes and sides of a "border" element. Outside differential formats every side is written,
// empty when its style is none.
void SaveBordersToXml(TOpenXmlWriter& writer, const TVxlBorders& borders, const TVxlApplyBorders& mask,
                      bool isDifferential, const TVxlOutsideBorders* inner);

// Rich text: one "t" without runs; else an "r" per run (with "rPr"), text before the first run in
// an "r" of its own, empty runs skipped.
void WriteRichTextRuns(TOpenXmlWriter& writer, std::u16string_view text, const TRTFRuns& runs);
// A stored string: its file-form runs resolved through the font list.
void WriteExcelStringXml(TOpenXmlWriter& writer, IFontList* fonts, const TExcelString& value);
void WriteRichStringXml(TOpenXmlWriter& writer, const TRichString& value);

}  // namespace Vexilo
