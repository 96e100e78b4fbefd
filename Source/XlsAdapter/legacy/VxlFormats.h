#pragma once
// The format, font, border and fill records of the older reading API. Colours are palette indexes
// (1 to 56); the engine's records of the same names live in Core/cells.

#include <cstdint>
#include <string>

namespace Vexilo::UVxlFormats {

enum TVxlFontStyle : uint8_t { flsBold = 1, flsItalic = 2, flsStrikeOut = 4, flsSuperscript = 8, flsSubscript = 16 };
enum class TVxlFontUnderline : uint8_t { fu_None, fu_Single, fu_Double, fu_SingleAccounting, fu_DoubleAccounting };

struct TVxlFont {
  std::u16string Name;
  uint16_t Size20 = 0;  // twips
  int32_t ColorIndex = 0;
  uint8_t Style = 0;  // TVxlFontStyle bits
  TVxlFontUnderline Underline = TVxlFontUnderline::fu_None;
  uint8_t Family = 0;
  uint8_t CharSet = 0;
};

enum class TVxlBorderStyle : uint8_t {
  fbs_None, fbs_Thin, fbs_Medium, fbs_Dashed, fbs_Dotted, fbs_Thick, fbs_Double, fbs_Hair, fbs_Medium_dashed,
  fbs_Dash_dot, fbs_Medium_dash_dot, fbs_Dash_dot_dot, fbs_Medium_dash_dot_dot, fbs_Slanted_dash_dot
};
enum class TVxlDiagonalStyle : uint8_t { fdb_None, fdb_DiagDown, fdb_DiagUp, fdb_Both };

struct TVxlOneBorder {
  TVxlBorderStyle Style = TVxlBorderStyle::fbs_None;
  int32_t ColorIndex = 0;
};

struct TVxlBorders {
  TVxlOneBorder Left, Right, Top, Bottom, Diagonal;
  TVxlDiagonalStyle DiagonalStyle = TVxlDiagonalStyle::fdb_None;
};

struct TVxlFillPattern {
  uint8_t Pattern = 0;  // 0 to 19
  int32_t FgColorIndex = 0;
  int32_t BgColorIndex = 0;
};

enum class THFlxAlignment : uint8_t {
  fha_general, fha_left, fha_center, fha_right, fha_fill, fha_justify, fha_center_across_selection
};
enum class TVFlxAlignment : uint8_t { fva_top, fva_center, fva_bottom, fva_justify, fva_distributed };

struct TVxlFormat {
  TVxlFont Font;
  TVxlBorders Borders;
  std::u16string Format;  // number-format code
  TVxlFillPattern FillPattern;
  THFlxAlignment HAlignment = THFlxAlignment::fha_general;
  TVFlxAlignment VAlignment = TVFlxAlignment::fva_bottom;
  bool Locked = false;
  bool Hidden = false;
  int32_t Parent = 0;
  bool WrapText = false;
  bool ShrinkToFit = false;
  uint8_t Rotation = 0;
  uint8_t Indent = 0;
};

// Pixel scales of the older API: column widths per pixel and row heights (twips) per pixel.
inline constexpr double ColMult = 256.0 / 7.0;
inline constexpr int32_t RowMult = 15;

}  // namespace Vexilo::UVxlFormats
