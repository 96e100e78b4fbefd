/*
 * Carries the flagged parts of a font, border set, fill or whole cell format from a source to a
 * target and reports whether the target changed. The format copy delegates to the font, border and
 * fill copies, and these share one compare-then-assign helper. Font style bits, gradients and the
 * parent style need more than a plain comparison and have their own steps. Results are gathered
 * with |= because a short-circuiting || would skip the remaining copies after the first change.
 */
#include "Core/cells/DifferentialMasks.h"

namespace Vexilo {

namespace {

// Copies one part when its flag is set and the values differ; true when it did.
template <class T>
bool CopyPart(bool flag, T& target, const T& source) {
  // Equal values count as no change even when the flag is set: copying size 200 over 200 returns
  // false, and the callers' results depend on that.
  if (!flag || target == source) return false;
  target = source;
  return true;
}

}  // namespace

// The whole mask is replaced, so part flags set earlier are lost; activate first, then set the
// parts.
void FontApplyMaskSetActive(TVxlApplyFont& mask) { mask = TVxlApplyFont{.Active = true}; }
void FontApplyMaskSetInactive(TVxlApplyFont& mask) { mask = TVxlApplyFont(); }

bool FontApplyMaskIsEmpty(const TVxlApplyFont& mask) {
  return !mask.Name && !mask.Size && !mask.Color && mask.Style == 0 && !mask.Underline && !mask.Family &&
         !mask.CharSet && !mask.Scheme;
}

void BordersApplyMaskSetActive(TVxlApplyBorders& mask) { mask = TVxlApplyBorders{.Active = true}; }
void BordersApplyMaskSetInactive(TVxlApplyBorders& mask) { mask = TVxlApplyBorders(); }

bool BordersApplyMaskIsEmpty(const TVxlApplyBorders& mask) {
  return !mask.Left && !mask.Right && !mask.Top && !mask.Bottom && !mask.Diagonal && !mask.DiagonalDirection;
}

void BordersApplyMaskSetAll(TVxlApplyBorders& mask, bool value) {
  mask.Left = mask.Right = mask.Top = mask.Bottom = mask.Diagonal = mask.DiagonalDirection = value;
}

bool FillApplyMaskIsEmpty(const TVxlApplyFillPattern& mask) {
  return !mask.Pattern && !mask.FgColor && !mask.BgColor && !mask.Gradient;
}

// With withBorders false, a mask whose only set flag is Borders.Left still counts as empty; with
// true it does not.
bool FormatApplyMaskIsEmpty(const TVxlApplyFormat& mask, bool withBorders) {
  return FontApplyMaskIsEmpty(mask.Font) && FillApplyMaskIsEmpty(mask.FillPattern) && !mask.NumberFormat &&
         !mask.HAlignment && !mask.VAlignment && !mask.Locked && !mask.Hidden && !mask.ParentStyle &&
         !mask.WrapText && !mask.ShrinkToFit && !mask.Rotation && !mask.Indent && !mask.ReadingOrder &&
         !mask.Lotus123Prefix && (!withBorders || BordersApplyMaskIsEmpty(mask.Borders));
}

// Takes over the state of the bit, so it can clear a style as well as set one. With bit 2, mask
// style 2, target style 1 and source style 2, the target becomes 3 and the result is true; with
// source style 0 nothing differs in that bit and the result is false.
bool ApplyFontStyleBitMasked(const TVxlApplyFont& mask, TVxlFont& target, const TVxlFont& source, uint16_t bit) {
  const TVxlFontStyles style = TVxlFontStyles(bit);
  if ((mask.Style & bit) == 0 || HasStyle(target.Style, style) == HasStyle(source.Style, style)) return false;
  target.Style = WithStyle(target.Style, style, HasStyle(source.Style, style));
  return true;
}

bool ApplyFontMasked(const TVxlApplyFont& mask, TVxlFont& target, const TVxlFont& source) {
  bool changed = CopyPart(mask.Name, target.Name, source.Name);
  changed |= CopyPart(mask.Size, target.Size20, source.Size20);
  changed |= CopyPart(mask.Color, target.Color, source.Color);
  // The style can't be copied as one value, because bits outside the mask must keep the target's
  // state. The loop visits one bit at a time by doubling, up to and including Extend; the outer
  // test skips it when no bit can differ.
  if (target.Style != source.Style)
    for (uint16_t bit = 1; bit <= uint16_t(TVxlFontStyles::Extend); bit <<= 1)
      changed |= ApplyFontStyleBitMasked(mask, target, source, bit);
  changed |= CopyPart(mask.Underline, target.Underline, source.Underline);
  changed |= CopyPart(mask.Family, target.Family, source.Family);
  changed |= CopyPart(mask.CharSet, target.CharSet, source.CharSet);
  changed |= CopyPart(mask.Scheme, target.Scheme, source.Scheme);
  return changed;
}

bool ApplyBordersMasked(const TVxlApplyBorders& mask, TVxlBorders& target, const TVxlBorders& source) {
  bool changed = CopyPart(mask.Left, target.Left, source.Left);
  changed |= CopyPart(mask.Right, target.Right, source.Right);
  changed |= CopyPart(mask.Top, target.Top, source.Top);
  changed |= CopyPart(mask.Bottom, target.Bottom, source.Bottom);
  changed |= CopyPart(mask.Diagonal, target.Diagonal, source.Diagonal);
  // The direction has its own flag, independent of Diagonal: a mask may copy the diagonal line and
  // leave the target's direction alone, or the reverse.
  changed |= CopyPart(mask.DiagonalDirection, target.DiagonalStyle, source.DiagonalStyle);
  return changed;
}

bool ApplyFillMasked(const TVxlApplyFillPattern& mask, TVxlFillPattern& target, const TVxlFillPattern& source) {
  bool changed = CopyPart(mask.Pattern, target.Pattern, source.Pattern);
  changed |= CopyPart(mask.FgColor, target.FgColor, source.FgColor);
  changed |= CopyPart(mask.BgColor, target.BgColor, source.BgColor);
  // Gradients are reached through pointers, so CopyPart does not fit here: GradientsEqual compares
  // their content and accepts null on either side. The step follows the pattern copy, so a
  // gradient taken here has the last word over a pattern copied above.
  if (mask.Gradient && !GradientsEqual(target.GetGradient().get(), source.GetGradient().get())) {
    // Taking a gradient makes the target a gradient fill; taking none keeps its pattern.
    target.SetGradient(source.GetGradient().get());
    changed = true;
  }
  return changed;
}

bool ApplyFormatMasked(const TVxlApplyFormat& mask, TVxlFormat& target, const TVxlFormat& source) {
  bool changed = ApplyFontMasked(mask.Font, target.Font, source.Font);
  changed |= ApplyBordersMasked(mask.Borders, target.Borders, source.Borders);
  changed |= CopyPart(mask.NumberFormat, target.Format, source.Format);
  changed |= ApplyFillMasked(mask.FillPattern, target.FillPattern, source.FillPattern);
  changed |= CopyPart(mask.HAlignment, target.HAlignment, source.HAlignment);
  changed |= CopyPart(mask.VAlignment, target.VAlignment, source.VAlignment);
  changed |= CopyPart(mask.Locked, target.Locked, source.Locked);
  changed |= CopyPart(mask.Hidden, target.Hidden, source.Hidden);
  // Styles are matched by name and linked parts, not by Parent itself. When both agree, the target
  // keeps its own Parent and no change is reported.
  if (mask.ParentStyle &&
      (target.ParentStyleName() != source.ParentStyleName() || !(target.LinkedStyle == source.LinkedStyle))) {
    // Both fields move together even if only one differs, so the linked parts stay paired with the
    // style they belong to.
    target.Parent = source.Parent;
    target.LinkedStyle = source.LinkedStyle;
    changed = true;
  }
  changed |= CopyPart(mask.WrapText, target.WrapText, source.WrapText);
  changed |= CopyPart(mask.ShrinkToFit, target.ShrinkToFit, source.ShrinkToFit);
  changed |= CopyPart(mask.Rotation, target.Rotation, source.Rotation);
  changed |= CopyPart(mask.Indent, target.Indent, source.Indent);
  changed |= CopyPart(mask.ReadingOrder, target.ReadingOrder, source.ReadingOrder);
  changed |= CopyPart(mask.Lotus123Prefix, target.Lotus123Prefix, source.Lotus123Prefix);
  return changed;
}

}  // namespace Vexilo
