#pragma once
// The format tables of a workbook, empty but for the two fills every workbook has.

#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFRecordList.h"

namespace Vexilo::testing {

struct TestBook {
  TFontRecordList Fonts;
  TFormatRecordList Formats;
  TBorderList Borders;
  TPatternList Fills;
  TStyleRecordList Styles;
  TXFRecordList StyleXFs, CellXFs;
  TFormatTables T{Fonts, Formats, Borders, Fills, Styles, StyleXFs, CellXFs};
  TBiff8XFMap Map{StyleXFs, CellXFs};
  TestBook() { Fills.EnsureDefaultFills(); }
};

}  // namespace Vexilo::testing
