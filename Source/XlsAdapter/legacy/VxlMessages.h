#pragma once
// The records, enumerations and small helpers of the older, variant-based reading API (the component
// TVexiloImport and the workbook interface UExcelAdapter::TExcelFile). Several records share their
// names with engine types of another layout, so they live in a namespace of their own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/Variant.h"

namespace Vexilo {

struct TRegionalSettings;
class TMemoryStream;

namespace UVxlMessages {

using ByteArray = std::vector<uint8_t>;
using BooleanArray = std::vector<bool>;

struct TXlsCellValue {
  TVariant Value;
  int32_t XF = -1;  // -1: the cell has no format of its own
  bool IsFormula = false;
};

// Columns and rows, 1-based.
struct TXlsCellRange {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TXlsCellRange&) const = default;
};

struct TRTFRun {
  uint16_t FirstChar = 0;
  uint16_t FontIndex = 0;
  bool operator==(const TRTFRun&) const = default;
};
using TRTFRunList = std::vector<TRTFRun>;

struct TRichString {
  std::u16string Value;
  TRTFRunList RTFRuns;
};

// Offsets in 1/1024 of a column width and 1/255 of a row height.
struct TClientAnchor {
  uint16_t Flag = 0, Col1 = 0, Dx1 = 0, Row1 = 0, Dy1 = 0, Col2 = 0, Dx2 = 0, Row2 = 0, Dy2 = 0;
};

struct TImageProperties {
  int32_t Col1 = 0, dx1 = 0, Row1 = 0, dy1 = 0, Col2 = 0, dx2 = 0, Row2 = 0, dy2 = 0;
  std::u16string FileName;
};

struct TXlsNamedRange {
  std::u16string Name;
  std::u16string RangeFormula;
  int32_t OptionFlags = 0;
  int32_t NameSheetIndex = 0;
};

enum class THyperLinkType : uint8_t { hl_URL, hl_LocalFile, hl_UNC, hl_CurrentWorkbook };

struct THyperLink {
  THyperLinkType LinkType = THyperLinkType::hl_URL;
  std::u16string Description, TargetFrame, TextMark, Text, Hint;
};

struct TXlsMargins {
  long double Left = 0, Top = 0, Right = 0, Bottom = 0, Header = 0, Footer = 0;
};

struct TPrinterDriverSettings {
  uint16_t OperatingEnviroment = 0;
  ByteArray Data;
};

enum class TXlsImgTypes : uint8_t { xli_Emf, xli_Wmf, xli_Jpeg, xli_Png, xli_Bmp, xli_Unknown };
enum class TVxlAnchorType : uint8_t { at_MoveAndResize, at_MoveAndDontResize, at_DontMoveAndDontResize };
// The order differs from the engine's sheet visibility (0 hidden, 1 very hidden, 2 visible).
enum class TXlsSheetVisible : uint8_t { sv_Visible, sv_Hidden, sv_VeryHidden };

// Column 1 "A", 26 "Z", 27 "AA": base 26 without a zero digit.
std::u16string EncodeColumnLetters(int32_t column);
// A drive part ("C:"), or a leading backslash or slash.
bool IsAbsolutePath(std::u16string_view fileName);
// The full name of a file to open: an absolute name as it is, a relative one inside the base folder,
// or (without a base folder) next to the program. Raises "Can't find the file "%s"".
std::u16string SearchFileForOpen(std::u16string_view baseFolder, std::u16string_view fileName);

// The whole file in memory: the file is closed before its bytes are read further, and never locked.
std::unique_ptr<TMemoryStream> ReadWholeFile(const std::u16string& fileName);
// Creates or overwrites the file with the stream's whole content.
void WriteWholeFile(const std::u16string& fileName, const TMemoryStream& stream);

// "AM" and "PM" where the designators are empty.
void EnsureAmPm(TRegionalSettings& settings);
// The user's locale settings and those of "en-US", each built on first use.
const TRegionalSettings* GetLocalFormatSettings();
const TRegionalSettings* GetEnUsFormatSettings();

// The whole text as a number with "." as the decimal point.
bool TryParseFloatInvariant(std::u16string_view text, long double& value);
std::u16string UpperCaseText(std::u16string_view text);
// True when `text` holds `sub` at the 1-based position.
bool MatchAt(std::u16string_view sub, std::u16string_view text, int32_t position);
// Each `oldText`, compared without case, replaced by `newText` except inside double quotes.
std::u16string ReplaceOutsideQuotes(std::u16string_view text, std::u16string_view oldText,
                                    std::u16string_view newText);

// Recognises a typed date or time with the given settings (null: the user's locale), which both read
// the text and give the formats; empty formats mean the
// settings' short date and short time. `format` receives the date format, the time format, or both
// joined by a blank.
bool TryTextToDateTime(std::u16string_view text, double& value, std::u16string& format,
                       const TRegionalSettings* settings, std::u16string_view timeFormat,
                       std::u16string_view dateFormat, bool& hasTime, bool& hasDate);

// A date-time serial in a pattern of the engine's letters; "##" when it cannot be formatted.
std::u16string FormatDateTimeSafe(std::u16string_view format, bool dates1904, const TRegionalSettings& settings,
                                  double value);
std::u16string FormatDateTimeSafe(std::u16string_view format, bool dates1904, double value);

TXlsCellRange OffsetRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset);
void ClearNamedRange(TXlsNamedRange& range);
std::u16string VariantToText(const TVariant& value);

}  // namespace UVxlMessages
}  // namespace Vexilo
