#pragma once
// SpreadsheetML text with formatting runs: one shared-string item ("si") or inline string ("is"),
// the font properties of a run or a styles font, and colour attributes. Also the shared-strings
// part as a whole, read into the workbook's shared string table.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/cells/RichString.h"
#include "Core/cells/VxlFont.h"
#include "Core/colors/ExcelColor.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"

namespace Vexilo {

class TOpenXmlReader;
class TSST;
class IFontList;


// One item as read: its text and the runs that had properties.
struct TxSSTRecord {
  std::u16string Text;
  TRTFRuns Runs;
};

// The run being read.
struct TRichTextRun {
  int32_t FirstChar = 0;
  TVxlFont Font;
};
void ResetRichTextRun(TRichTextRun& run);

// The current "si" or "is" element; the reader ends past it. Phonetic text is not kept.
TxSSTRecord ReadSharedStringItem(TOpenXmlReader& reader);
TRichString ReadSharedStringAsRichString(TOpenXmlReader& reader, IFontList* workbook);
// One "r" element: its text is appended to the record; the run's font is set when it has "rPr".
void ReadRichRun(TOpenXmlReader& reader, TRichTextRun& run, TxSSTRecord& record);
// The children of a "font", "rPr" or differential "font" element into the font; with an active
// mask, each property read is marked in it.
void ReadXlsxRunProperties(TOpenXmlReader& reader, TVxlFont& font, TVxlApplyFont& mask);
// "major" 2, "minor" 1, anything else 0.
TFontScheme FontSchemeFromText(std::u16string_view text);
// The colour attributes of the current element (the caller moves past it). automaticKind is the
// automatic colour "auto" stands for.
TExcelColor ReadXlsxColor(TOpenXmlReader& reader, TAutomaticColor automaticKind);

// The workbook's shared-strings part into the table: string n is the n-th "si". Fonts of runs
// become font indexes through the font list. No part is no error.
void LoadSharedStringsPart(TOpenXmlReader& reader, TSST& sst, IFontList& fonts);
// The same over the part the reader stands in, from its first tag on.
void ReadSharedStringsPart(TOpenXmlReader& reader, TSST& sst, IFontList& fonts);

}  // namespace Vexilo
