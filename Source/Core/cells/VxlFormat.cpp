/*
 * Presets whole cell formats, each starting from a cleared record that follows its parent style,
 * and converts a format's colours between workbooks.
 */
#include "Core/cells/VxlFormat.h"

namespace Vexilo {

void TVxlFormat::InitLinked() {
  Clear();
  LinkedStyle.InitAllLinked();
}

void TVxlFormat::InitDefault() {
  // Has to come first, since it clears the record; the links it sets stay on.
  InitLinked();
  Font = TVxlFont::InitArial();
  Font.Name = u"Calibri";
  Font.Size20 = 220;
  Font.Color = TExcelColor::FromTheme(1);
  Font.Family = 2;
  Font.Scheme = TFontScheme::Minor;
  // Clearing leaves Pattern at 0, which does not compare equal to None.
  FillPattern.Pattern = TVxlPatternStyle::None;
  Borders.InitDefault();
  VAlignment = TVVxlAlignment::Bottom;
  Locked = true;
}

void TVxlFormat::InitBlankFont() {
  InitLinked();
  Font = TVxlFont::InitEmpty();
}

void TVxlFormat::RemapColors(IColorContext* source, IColorContext* target) {
  for (TExcelColor* color : {&Font.Color, &FillPattern.FgColor, &FillPattern.BgColor, &Borders.Left.Color,
                             &Borders.Right.Color, &Borders.Top.Color, &Borders.Bottom.Color,
                             &Borders.Diagonal.Color}) {
    *color = color->RemapIndexed(source, target);
  }
}

}  // namespace Vexilo
