#pragma once
// The complete format of a cell or cell style as the workbook interface exchanges it: fill, font,
// borders, number-format code, alignment, protection, parent style and which parts follow it.
// Copies are deep: the gradient of a fill is cloned.

#include <cstdint>
#include <string>

#include "Core/cells/LinkedStyle.h"
#include "Core/cells/VxlBorders.h"
#include "Core/cells/VxlFillPattern.h"
#include "Core/cells/VxlFont.h"

namespace Vexilo {

class IColorContext;

enum class THVxlAlignment : int32_t {
  General = 0, Left, Center, Right, Fill, Justify, CenteredAcrossSelection, Distributed
};
enum class TVVxlAlignment : int32_t { Top = 0, Center, Bottom, Justify, Distributed };

struct TVxlFormat {
  TVxlFillPattern FillPattern;
  bool IsStyle = false;  // the record describes a cell style
  TVxlFont Font;
  TVxlBorders Borders;
  std::u16string Format;  // number-format code
  THVxlAlignment HAlignment = THVxlAlignment::General;
  TVVxlAlignment VAlignment = TVVxlAlignment::Top;
  bool Locked = false;
  bool Hidden = false;
  bool WrapText = false;
  bool ShrinkToFit = false;
  uint8_t Rotation = 0;  // the text rotation byte of the binary format
  uint8_t Indent = 0;
  bool Lotus123Prefix = false;
  std::u16string Parent;  // parent style name; empty means "Normal"
  TLinkedStyle LinkedStyle;
  int32_t ReadingOrder = 0;  // 0 context, 1 left to right, 2 right to left

  // Every field zero.
  void Clear() { *this = TVxlFormat(); }
  // Clear, then every part follows the parent style.
  void InitLinked();
  // The default cell format: Calibri 220 twips in theme colour 1 (minor scheme), no fill, no
  // borders, bottom aligned, locked.
  void InitDefault();
  // InitLinked with an empty font (no name, size -1).
  void InitBlankFont();
  TVxlFormat Copy() const { return *this; }
  // Indexed colours whose palette entries differ between the workbooks become RGB colours.
  void RemapColors(IColorContext* source, IColorContext* target);
  // Never set: no font name, no number format, no parent.
  bool IsEmpty() const { return Font.HasNoName() && Format.empty() && Parent.empty(); }
  bool IsSet() const { return !IsEmpty(); }
  std::u16string ParentStyleName() const { return Parent.empty() ? u"Normal" : Parent; }
};

}  // namespace Vexilo
