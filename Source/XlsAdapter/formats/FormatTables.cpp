/*
 * Translates between a self-contained cell format and an XF record that holds indexes into the
 * shared tables. CreateXFFromFormat does the work in one direction, finding or adding each part,
 * and GetXFFormat reads the parts back in the other. AddFormat shares equal XFs, while
 * AddStyleFormat gives a style name its own XF. A cell format may need a parent style that is not
 * there yet, so creating its XF can create a style XF first; that nested call stops after one
 * level, because a style has no parent.
 */
#include "XlsAdapter/formats/FormatTables.h"

#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFRecordList.h"

namespace Vexilo {

namespace {

// Works the part flags out by comparing the XF with its parent style XF.
void ChooseLinkedParts(TXFValues& v, const TXFRecord& parent, const TFormatTables& t) {
  const TXFValues& p = parent.Values();
  // A part flag is true when the XF has the same values as its parent for that part. One different
  // alignment value, such as the indent, unlinks the whole alignment.
  v.LinkedStyle.Alignment = v.HAlign == p.HAlign && v.WrapText == p.WrapText && v.VAlign == p.VAlign &&
                            v.JustifyLastLine == p.JustifyLastLine && v.Rotation == p.Rotation &&
                            v.Indent == p.Indent && v.ShrinkToFit == p.ShrinkToFit && v.ReadingOrder == p.ReadingOrder;
  // Borders and fills are compared by content, so equal ones at different positions still count as
  // linked. The font and number format below are compared by index.
  v.LinkedStyle.Border = t.Borders.GetBorders(v.BorderIndex) == t.Borders.GetBorders(p.BorderIndex);
  v.LinkedStyle.Fill = t.Fills.GetPattern(v.FillIndex) == t.Fills.GetPattern(p.FillIndex);
  v.LinkedStyle.Font = v.FontIndex == p.FontIndex;
  v.LinkedStyle.NumberFormat = v.FormatIndex == p.FormatIndex;
  v.LinkedStyle.Protection = v.Locked == p.Locked && v.FormulaHidden == p.FormulaHidden;
}

int32_t ParentOf(const TVxlFormat& format, bool createMissingStyle, TFormatTables& t) {
  const std::u16string name = format.ParentStyleName();
  const int32_t found = t.Styles.FindStyleXF(name);
  // A style may name an XF beyond the list; such an index is treated as if the style was not
  // found.
  if (found >= 0 && found < t.StyleXFs.Count()) return found;
  int32_t level = 0;
  const int32_t builtIn = FindBuiltInStyle(name, level);
  // Style XF 0, the Normal style, is the parent when the name is unknown or creation is not
  // wanted.
  if (!createMissingStyle || builtIn < 0) return 0;
  // The XF comes first because SetStyle needs its index. Until then the name has no usable XF, so
  // AddStyleFormat appends one.
  const int32_t styleXF = AddStyleFormat(GetBuiltInStyleFormat(builtIn), name, t);
  t.Styles.SetStyle(name, styleXF);
  return styleXF;
}

}  // namespace

std::unique_ptr<TXFRecord> CreateXFFromFormat(const TVxlFormat& format, bool createMissingStyle, TFormatTables& t,
                                              bool replaceFont0) {
  TXFValues v;
  if (replaceFont0) {
    // Replacing the record in place changes the font for everything that refers to font 0. AddFont
    // in the other branch leaves existing fonts alone.
    if (t.Fonts.Count() == 0) t.Fonts.AddRecord(TFontRecord::CreateFromFont(format.Font));
    else t.Fonts.SetItem(0, TFontRecord::CreateFromFont(format.Font));
    v.FontIndex = 0;
  } else {
    v.FontIndex = t.Fonts.AddFont(format.Font);
  }
  v.FormatIndex = t.Formats.AddFormat(format.Format);
  v.IsStyle = format.IsStyle;
  // This may add a style XF, with its own font, border and fill, before the remaining parts of
  // this format are looked up.
  v.Parent = format.IsStyle ? kNoParent : ParentOf(format, createMissingStyle, t);
  v.BorderIndex = t.Borders.AddOrFind(format.Borders);
  v.FillIndex = t.Fills.AddOrFind(format.FillPattern);
  v.HAlign = int32_t(format.HAlignment);
  v.VAlign = int32_t(format.VAlignment);
  v.Locked = format.Locked;
  v.FormulaHidden = format.Hidden;
  v.WrapText = format.WrapText;
  v.ShrinkToFit = format.ShrinkToFit;
  v.QuotePrefix = format.Lotus123Prefix;
  v.Rotation = format.Rotation;
  // Keeps the two lowest bits, so a value of 5 is stored as 1.
  v.ReadingOrder = uint8_t(format.ReadingOrder & 3);
  v.Indent = format.Indent;
  v.LinkedStyle = format.LinkedStyle;
  // Runs after all other values are set, since it compares them with the parent's. Without the
  // automatic choice the flags given in the format are kept.
  if (!format.IsStyle && format.LinkedStyle.AutomaticChoice && v.Parent >= 0 && v.Parent < t.StyleXFs.Count()) {
    ChooseLinkedParts(v, *t.StyleXFs.GetItem(v.Parent), t);
  }
  // The part flags are settled by now, so the stored XF does not carry the request to choose them.
  v.LinkedStyle.AutomaticChoice = false;
  return std::make_unique<TXFRecord>(v);
}

int32_t AddFormat(const TVxlFormat& format, TFormatTables& t) {
  TXFRecordList& list = format.IsStyle ? t.StyleXFs : t.CellXFs;
  // The candidate's font, number format, border and fill are entered in the tables even when an
  // equal XF is found and the candidate is dropped.
  std::unique_ptr<TXFRecord> candidate = CreateXFFromFormat(format, true, t, false);
  int32_t index = -1;
  if (list.FindEqual(*candidate, index)) return index;
  list.Add(std::move(candidate));
  return list.Count() - 1;
}

int32_t AddStyleFormat(const TVxlFormat& format, const std::u16string& styleName, TFormatTables& t) {
  TVxlFormat styleFormat = format;
  // Set on a copy, so the caller's format is unchanged. It makes CreateXFFromFormat skip the
  // parent lookup and so ends the recursion from ParentOf.
  styleFormat.IsStyle = true;
  const int32_t existing = t.Styles.FindStyleXF(styleName);
  if (existing >= 0 && existing < t.StyleXFs.Count()) {
    t.StyleXFs.SetItem(existing, CreateXFFromFormat(styleFormat, false, t, existing == 0));
    // Must follow the replacement, so that the cell XFs are updated from the new style XF and not
    // the old one.
    t.CellXFs.UpdateStyleUsers(existing, t.StyleXFs.GetItem(existing), false);
    return existing;
  }
  // Only the XF is added here; tying the name to the returned index is left to the caller, as
  // ParentOf does with SetStyle.
  t.StyleXFs.Add(CreateXFFromFormat(styleFormat, false, t, false));
  return t.StyleXFs.Count() - 1;
}

TVxlFormat GetXFFormat(const TXFRecord& xf, const TFormatTables& t) {
  const TXFValues& v = xf.Values();
  TVxlFormat f;
  f.InitLinked();
  f.Borders = t.Borders.GetBorders(v.BorderIndex);
  f.FillPattern = t.Fills.GetPattern(v.FillIndex);
  // With an empty font list the format keeps the font it was constructed with.
  if (t.Fonts.Count() > 0) f.Font = t.Fonts.GetItem(xf.GetActualFontIndex(t.Fonts.Count()))->GetFont();
  f.Format = t.Formats.GetFormat(v.FormatIndex);
  f.HAlignment = THVxlAlignment(v.HAlign);
  f.VAlignment = TVVxlAlignment(v.VAlign);
  f.Locked = v.Locked;
  f.Hidden = v.FormulaHidden;
  f.WrapText = v.WrapText;
  f.ShrinkToFit = v.ShrinkToFit;
  f.Rotation = v.Rotation;
  f.Indent = v.Indent;
  f.ReadingOrder = v.ReadingOrder;
  f.Lotus123Prefix = v.QuotePrefix;
  f.IsStyle = v.IsStyle;
  f.LinkedStyle.CopyParts(v.LinkedStyle);
  // A style has no parent, so its name is looked up for cell formats only.
  if (!v.IsStyle) f.Parent = t.Styles.GetStyleNameOfXF(v.Parent);
  return f;
}

}  // namespace Vexilo
