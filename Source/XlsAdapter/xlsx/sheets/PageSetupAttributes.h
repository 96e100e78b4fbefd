#pragma once
// The Open XML pageSetup and pageMargins attributes of a page setup. pageSetup carries the SETUP
// record's fields: its printer fields (paper size, orientation, resolutions) only when the record
// holds printer data, usePrinterDefaults as the negation of "no printer data". pageMargins carries
// the four margins of the page setup and the header and footer margins of SETUP, and is written
// only when all six are set.

#include "XlsAdapter/xlsx/XmlAttributeValues.h"

namespace Vexilo {

class TPageSetup;

// A page setup without SETUP writes no attributes.
TXmlAttributes PageSetupAttributes(const TPageSetup& pageSetup);
// A new SETUP record from the attributes: it holds printer data when the paper size, orientation
// or a resolution is given, or copies or scale while usePrinterDefaults is not false.
void ReadPageSetupAttributes(TPageSetup& pageSetup, const TXmlAttributes& attributes);

// Empty when a margin is not set.
TXmlAttributes PageMarginsAttributes(const TPageSetup& pageSetup);
void ReadPageMarginsAttributes(TPageSetup& pageSetup, const TXmlAttributes& attributes);

}  // namespace Vexilo
