#pragma once
// The attributes of an Open XML sheetView element and the window records they stand for. The reader
// of a worksheet part hands the element's attributes over; the writer writes the attributes it is
// given, in order (attributes at their default are left out).

#include <vector>

#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

class TWindow;

// Replaces WINDOW2 by an 18-byte record built from the attributes, always makes a PLV record, an SCL
// record only for a zoomScale attribute, and takes zoomToFit.
void ReadSheetViewAttributes(TWindow& window, const std::vector<TXmlAtt>& attributes);
// In the schema's order, from showFormulas to zoomToFit. The PLV-based attributes only when there is a
// PLV record, zoomScale only when there is an SCL record; a chart sheet's view has no topLeftCell and
// is the only one with zoomToFit.
std::vector<TXmlAtt> SheetViewAttributes(const TWindow& window, bool chartSheet);

}  // namespace Vexilo
