#pragma once
// The Open XML attributes of the workbook settings kept beside the sheets: workbookView (one WINDOW1
// record) and calcPr (the calculation options).

#include "XlsAdapter/xlsx/XmlAttributeValues.h"

namespace Vexilo {

class TCalcOptions;
class TWindow1Record;

// A WINDOW1 body too short for its fields writes no attributes.
TXmlAttributes WorkbookViewAttributes(const TWindow1Record& window);
// A new WINDOW1 record from the attributes.
std::unique_ptr<TWindow1Record> ReadWorkbookViewAttributes(const TXmlAttributes& attributes);

TXmlAttributes CalcPrAttributes(const TCalcOptions& options);
void ReadCalcPrAttributes(TCalcOptions& options, const TXmlAttributes& attributes);

}  // namespace Vexilo
