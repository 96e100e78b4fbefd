#pragma once
// Delimited text through the older workbook interface: the active sheet written as text, each cell
// shown with its number format, and text read into the cells of a sheet.
//
// An encoding is a converter name as for TTextReader; empty means UTF-8. Without an encoding the
// import lets a byte-order mark choose.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/legacy/VxlMessages.h"

namespace Vexilo {

class TStream;

namespace UExcelAdapter {
class TExcelFile;
}

namespace UTextDelim {

// What the import does with the fields of one column.
enum TColumnKind : uint8_t {
  ckConvert = 0,  // numbers, dates and booleans recognised
  ckText = 1,     // kept as a string
  ckSkip = 2,     // not stored
};
using TColumnKinds = std::vector<uint8_t>;

// The text with every double quote doubled, enclosed in double quotes.
std::u16string QuoteText(std::u16string_view text);

// Every row of the range, each cell by its number format, a field quoted when it holds the delimiter,
// a quote or a line end; rows end in a carriage return and a line feed. No byte-order mark.
void SaveRangeAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                          std::string_view encoding, const UVxlMessages::TXlsCellRange& range);
void SaveRangeAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                          const UVxlMessages::TXlsCellRange& range);
// The range from A1 to the last used row and column.
void SaveAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                     std::string_view encoding);
void SaveAsTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter);

// Fields from the first row and column on: a line feed starts the next row, a carriage return alone
// does not; quoted fields may hold delimiters, quotes (doubled) and line ends.
void LoadFromTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter, bool detectBom,
                       std::string_view encoding, const TColumnKinds& columnKinds, int32_t firstRow,
                       int32_t firstCol);
void LoadFromTextDelim(TStream& stream, UExcelAdapter::TExcelFile& workbook, char16_t delimiter,
                       const TColumnKinds& columnKinds, int32_t firstRow, int32_t firstCol);

}  // namespace UTextDelim
}  // namespace Vexilo
