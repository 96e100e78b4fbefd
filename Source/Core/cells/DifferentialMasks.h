#pragma once
// Apply masks: which parts of a cell format, font, border set or fill are to be copied onto another
// one (a differential format of conditional formats and table styles sets only those parts, rich
// text runs likewise), and the inner borders of a table style's format. Binary DXF records and the
// Open XML styles part share these. Each Apply...Masked copies the parts whose flags are set and
// whose values differ, and tells whether anything changed.

#include <cstdint>

#include "Core/cells/VxlBorders.h"
#include "Core/cells/VxlFillPattern.h"
#include "Core/cells/VxlFont.h"
#include "Core/cells/VxlFormat.h"

namespace Vexilo {

// Which properties a differential format's font sets. Inactive: a whole font, every property.
struct TVxlApplyFont {
  bool Active = false;
  bool Name = false;
  bool Size = false;
  bool Color = false;
  uint16_t Style = 0;  // the font style bits the format sets
  bool Underline = false;
  bool Family = false;
  bool CharSet = false;
  bool Scheme = false;
  bool operator==(const TVxlApplyFont&) const = default;
};

// Which sides of a differential format's border are set.
struct TVxlApplyBorders {
  bool Active = false;
  bool Left = false, Right = false, Top = false, Bottom = false, Diagonal = false;
  bool DiagonalDirection = false;
  bool operator==(const TVxlApplyBorders&) const = default;
};

// Which parts of a fill are set.
struct TVxlApplyFillPattern {
  bool Pattern = false;
  bool FgColor = false;
  bool BgColor = false;
  bool Gradient = false;
  bool operator==(const TVxlApplyFillPattern&) const = default;
};

// Which parts of a cell format are set.
struct TVxlApplyFormat {
  bool NumberFormat = false;
  bool HAlignment = false;
  bool VAlignment = false;
  bool Locked = false;
  bool Hidden = false;
  bool ParentStyle = false;
  bool WrapText = false;
  bool ShrinkToFit = false;
  bool Rotation = false;
  bool Indent = false;
  bool ReadingOrder = false;
  bool Lotus123Prefix = false;  // the quote prefix
  TVxlApplyFillPattern FillPattern;
  TVxlApplyFont Font;
  TVxlApplyBorders Borders;
  bool operator==(const TVxlApplyFormat&) const = default;
};

// Every flag cleared, then Active set (in use) or cleared (not in use: a whole font, every part).
void FontApplyMaskSetActive(TVxlApplyFont& mask);
void FontApplyMaskSetInactive(TVxlApplyFont& mask);
inline bool FontApplyMaskIsActive(const TVxlApplyFont& mask) { return mask.Active; }
inline bool FontApplyMaskIsInactive(const TVxlApplyFont& mask) { return !mask.Active; }
// No part flag set (Active not counted; the style bits count as one part).
bool FontApplyMaskIsEmpty(const TVxlApplyFont& mask);
void BordersApplyMaskSetActive(TVxlApplyBorders& mask);
void BordersApplyMaskSetInactive(TVxlApplyBorders& mask);
inline bool BordersApplyMaskIsActive(const TVxlApplyBorders& mask) { return mask.Active; }
inline bool BordersApplyMaskIsInactive(const TVxlApplyBorders& mask) { return !mask.Active; }
// None of the six side flags set.
bool BordersApplyMaskIsEmpty(const TVxlApplyBorders& mask);
// The six side flags set to value; Active unchanged.
void BordersApplyMaskSetAll(TVxlApplyBorders& mask, bool value);
bool FillApplyMaskIsEmpty(const TVxlApplyFillPattern& mask);
// The font and fill masks empty, the number format and the eleven alignment and protection flags
// off, and with withBorders the borders mask empty too.
bool FormatApplyMaskIsEmpty(const TVxlApplyFormat& mask, bool withBorders);
inline bool FormatApplyMaskIsEmptyNoBorders(const TVxlApplyFormat& mask) { return FormatApplyMaskIsEmpty(mask, false); }

// Copying what a mask sets from source to target; true when the target changed. Active is not
// consulted here: callers decide whether a mask is in use.
bool ApplyFontMasked(const TVxlApplyFont& mask, TVxlFont& target, const TVxlFont& source);
// One style bit (a single TVxlFontStyles flag) when the mask's style bits hold it.
bool ApplyFontStyleBitMasked(const TVxlApplyFont& mask, TVxlFont& target, const TVxlFont& source, uint16_t bit);
bool ApplyBordersMasked(const TVxlApplyBorders& mask, TVxlBorders& target, const TVxlBorders& source);
bool ApplyFillMasked(const TVxlApplyFillPattern& mask, TVxlFillPattern& target, const TVxlFillPattern& source);
// In this order: font, borders, number format, fill, alignments, protection, the parent style (its
// name, an empty one counting as "Normal", and its linked parts), wrapping, shrinking, rotation,
// indent, reading order and the quote prefix.
bool ApplyFormatMasked(const TVxlApplyFormat& mask, TVxlFormat& target, const TVxlFormat& source);

// The inner borders of a differential format (tables and ranges), each with its set flag.
struct TVxlOutsideBorders {
  TVxlOneBorder Horizontal;
  TVxlOneBorder Vertical;
  bool HorizontalSet = false;
  bool VerticalSet = false;
};

}  // namespace Vexilo
