#pragma once
// The workbook's format tables that cell formats refer to, and the conversion between a cell
// format (TVxlFormat) and an XF record of those tables.

#include <cstdint>
#include <memory>
#include <string>

namespace Vexilo {

class TBorderList;
class TFontRecordList;
class TFormatRecordList;
class TPatternList;
class TStyleRecordList;
class TXFRecord;
class TXFRecordList;
struct TVxlFormat;

struct TFormatTables {
  TFontRecordList& Fonts;
  TFormatRecordList& Formats;
  TBorderList& Borders;
  TPatternList& Fills;
  TStyleRecordList& Styles;
  TXFRecordList& StyleXFs;
  TXFRecordList& CellXFs;
};

// An XF for the format, finding or adding its font, number format, border and fill. A cell
// format's parent is the style it names ("Normal" when none); with createMissingStyle a built-in
// style the workbook lacks is created first. With replaceFont0 the font becomes font 0.
std::unique_ptr<TXFRecord> CreateXFFromFormat(const TVxlFormat& format, bool createMissingStyle,
                                              TFormatTables& tables, bool replaceFont0);
// The position of an XF equal to the one for the format in its list (cell or style XFs), added when
// there is none.
int32_t AddFormat(const TVxlFormat& format, TFormatTables& tables);
// The style XF of a named style, for a format that is taken as a style format: a style XF the
// name already has is replaced by the format's (for style XF 0, the Normal style, font 0 is
// replaced too) and the cell XFs that use it follow it; otherwise the format is appended as a new
// style XF. Style XFs are never shared between names.
int32_t AddStyleFormat(const TVxlFormat& format, const std::u16string& styleName, TFormatTables& tables);
// The XF as a cell format, with its parent style's name.
TVxlFormat GetXFFormat(const TXFRecord& xf, const TFormatTables& tables);

}  // namespace Vexilo
