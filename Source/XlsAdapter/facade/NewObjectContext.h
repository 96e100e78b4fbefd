#pragma once
// What the active sheet's drawing needs of the workbook object to add an object to it.

#include "XlsAdapter/drawing/Drawing.h"

namespace Vexilo {

class TXlsFile;

// The workbook's drawing group, colours, fonts and formulas, and the active sheet's number and name.
TDrawing::TNewObjectContext NewObjectContext(TXlsFile& file);

}  // namespace Vexilo
