#pragma once
// The Open XML attributes of a sheet's settings and the sheet settings holder's values they stand
// for: printOptions (print headings and gridlines, GRIDSET), sheetPr (synchronised scrolling, the
// transition flags and the code name), outlinePr and pageSetUpPr (WSBOOL options), and the brk
// elements of rowBreaks and colBreaks. Reading takes an element's attributes with their defaults;
// writing gives the attributes that differ from them, in the element's order.

#include <string>

#include "XlsAdapter/xlsx/XmlAttributeValues.h"

namespace Vexilo {

class TPageBreakList;
class TSheetGlobals;
struct TPageBreak;

void ReadPrintOptionsAttributes(TSheetGlobals& settings, const TXmlAttributes& attributes);
TXmlAttributes PrintOptionsAttributes(const TSheetGlobals& settings);

// The elements that carry WSBOOL options.
enum class TWsBoolElement { SheetPr, OutlinePr, PageSetUpPr };
void ReadWsBoolAttributes(TSheetGlobals& settings, TWsBoolElement element, const TXmlAttributes& attributes);
TXmlAttributes WsBoolAttributes(const TSheetGlobals& settings, TWsBoolElement element);

// sheetPr: its WSBOOL options and the code name, the sheet's CODENAME; a dialog sheet writes none.
void ReadSheetPrAttributes(TSheetGlobals& settings, const TXmlAttributes& attributes, std::u16string& codeName);
TXmlAttributes SheetPrAttributes(const TSheetGlobals& settings, std::u16string_view codeName, bool dialog);

// rowBreaks and colBreaks: count and manualBreakCount are the breaks a file keeps; each brk has
// its id, min and max when above 0, and man.
TXmlAttributes PageBreaksAttributes(const TPageBreakList& list);
TXmlAttributes PageBreakAttributes(const TPageBreak& pageBreak);
// A brk read: appended to the list unsorted (the reader sorts once at the end).
void ReadPageBreakAttributes(TPageBreakList& list, const TXmlAttributes& attributes);

}  // namespace Vexilo
