#pragma once
// The engine's size limits and display constants. Indexes are 0-based largest valid values.

#include <cstdint>

namespace Vexilo {

constexpr int32_t MaxRowIndex() { return 1048575; }      // rows 1 to 1048576
constexpr int32_t MaxColumnIndex() { return 16383; }     // columns 1 to 16384
constexpr int32_t MaxColumnLetters() { return 3; }       // letters of a column the A1 parser accepts
constexpr int32_t MaxFormulaLength() { return 8192; }
constexpr int32_t MaxFormulaLengthXls() { return 1024; }
constexpr int32_t MaxFormulaLengthXlsx() { return 8192; }
constexpr int32_t MaxFormulaStringLength() { return 255; }  // a string constant inside a formula
constexpr int32_t MaxCellTextLength() { return 32767; }     // a text in a cell or a formula's result
constexpr int32_t MaxValidationErrorTitleLength() { return 32; }
constexpr int32_t MaxValidationErrorTextLength() { return 225; }
constexpr int32_t MaxValidationPromptTitleLength() { return 32; }
constexpr int32_t MaxValidationPromptTextLength() { return 255; }
constexpr int32_t MaxCommentAuthorLength() { return 54; }

// Row and column sizes both file formats hold (docs/limits.md). A column is at most 65535 units of
// 1/256 character wide, what a binary file's 16-bit width holds and a package states as up to 255.99
// characters; a row at most 8192 twips (409.6 points) tall; a binary file's default column width
// counts at most 255 characters.
constexpr int32_t MaxColumnWidth() { return 65535; }
constexpr int32_t MaxRowHeight() { return 8192; }
constexpr int32_t MaxDefaultColumnChars() { return 255; }

// What a package may inflate to: one part the reader holds whole (a picture, a part kept as its
// bytes), and every part opened from one package together, each opening counted (docs/limits.md).
constexpr int64_t MaxPackagePartBytes() { return int64_t(256) << 20; }      // 256 MiB
constexpr int64_t MaxPackageInflatedBytes() { return int64_t(2) << 30; }    // 2 GiB
// Data series of one chart, as Excel allows.
constexpr int32_t MaxChartSeries() { return 255; }

// Twips per screen pixel (row heights to pixels) and the screen resolution the drawing layer
// assumes. Fixed for the whole process.
constexpr double TwipsPerScreenPixel() { return 15.0; }
constexpr double ScreenDpi() { return 96.0; }

}  // namespace Vexilo
