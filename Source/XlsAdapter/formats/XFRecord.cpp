/*
 * Converts an XF between its file bodies and TXFValues. The BIFF8 constructor and CreateBiff5
 * unpack the bit fields, put borders and fill into the shared tables and keep the indexes;
 * GetBiff8Body looks the entries up again and packs them, so it must get the tables that those
 * indexes belong to. Colours become palette indexes on the way out, through a cache per colour
 * place. The hash is computed on demand and kept, so code that changes the values must reset it.
 */
#include "XlsAdapter/formats/XFRecord.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/Hashing.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/formats/UsedColorDictionary.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/XFDat.h"

namespace Vexilo {

namespace {

constexpr TAutomaticColor kBorderAutomatic = 2;  // colour index 64
constexpr TAutomaticColor kBackAutomatic = 3;    // colour index 65

// The six part-differs bits of word 8 (bits 10-15), in the order number format, font, alignment,
// border, fill, protection.

struct TPartBit {
  // A pointer to member lets one table drive both readers and the writer, which keeps their bit
  // order the same.
  bool TLinkedStyle::*Flag;
};
// Entry i belongs to bit 10 + i: Border is entry 3, so bit 13 (0x2000). A set bit means the part
// differs from the style, so the flag is its opposite.
constexpr TPartBit kPartBits[] = {{&TLinkedStyle::NumberFormat}, {&TLinkedStyle::Font}, {&TLinkedStyle::Alignment},
                                  {&TLinkedStyle::Border},       {&TLinkedStyle::Fill}, {&TLinkedStyle::Protection}};

int32_t ColorIndex(const TExcelColor& color, IColorContext* workbook, TAutomaticColor automatic,
                   TColorIndexCache& cache) {
  // The cached conversion lets a colour that came with an XFEXT go back to the palette index it
  // was read with.
  const int32_t index = workbook ? color.ToBiffIndexCached(workbook, automatic, cache) : color.ToBiffIndex(nullptr, automatic);
  // Without a workbook an RGB or theme colour has no palette: it is written as automatic.
  return (index < 0 ? AutomaticColorToBiffIndex(automatic, automatic) : index) & 0x7F;
}

// A side with a line style never gets colour index 0. A side without one keeps index 0 for the
// plain automatic colour (which is what index 0 reads as), so undrawn sides write back as read.
int32_t SideColor(const TVxlOneBorder& side, int32_t index) {
  if (side.Style == TVxlBorderStyle::None) {
    const bool plainAutomatic = side.Color.Kind == TColorType::Automatic && side.Color.AutomaticKindValue == 0;
    return plainAutomatic ? 0 : index;
  }
  // Index 0 would read back as the plain automatic colour of an undrawn side, so a drawn one gets
  // 64.
  return index == 0 ? 64 : index;
}

// The fill of a stored pattern (one less than the engine's) and colour indexes, added or found.
int32_t AddFill(TPatternList& fills, int32_t pattern, int32_t foreground, int32_t background) {
  TVxlFillPattern f;
  f.InitDefault();
  // Stored pattern 0 becomes 1 here, and GetBiff8Body takes the one off again.
  f.Pattern = TVxlPatternStyle(pattern + 1);
  f.FgColor = TExcelColor::FromBiffIndex(uint16_t(foreground));
  f.BgColor = TExcelColor::FromBiffIndex(uint16_t(background));
  return fills.AddOrFind(f);
}

}  // namespace

TXFRecord::TXFRecord(int32_t id, std::span<const uint8_t> body, const TBiff8XFMap* xfMap, TPatternList& fills,
                     TBorderList& borders)
    : Id(id) {
  // A body that is too short raises; bytes beyond the BIFF8 size are ignored.
  CheckBodyRange(body.size(), 0, kXFBodySize);
  // TXFDat refers to a TBytes instead of owning one, so the copy must live as long as dat.
  TBytes bytes(body.begin(), body.begin() + kXFBodySize);
  const TXFDat dat(bytes);
  TXFValues& v = values_;
  v.FontIndex = dat.GetFont();
  v.FormatIndex = dat.GetFormat();
  const uint16_t options = dat.GetOptions();
  v.Locked = options & 1;
  v.FormulaHidden = options & 2;
  v.IsStyle = options & 4;
  v.QuotePrefix = options & 8;
  // A cell XF stores its parent as a file position, which the map turns into an index of the style
  // list. A style XF, or a read without a map, keeps the raw number: options 0xFFF5 is a locked
  // style with parent 0xFFF.
  v.Parent = v.IsStyle || xfMap == nullptr ? dat.GetParent() : xfMap->GetStyleXF(dat.GetParent());
  const uint16_t alignment = dat.GetAlignment();
  v.HAlign = alignment & 7;
  v.WrapText = alignment & 8;
  v.VAlign = (alignment >> 4) & 7;
  v.JustifyLastLine = alignment & 0x80;
  v.Rotation = uint8_t(alignment >> 8);
  const uint16_t indent = dat.GetIndentWord();
  v.Indent = indent & 0xF;
  v.ShrinkToFit = indent & 0x10;
  v.ReadingOrder = (indent >> 6) & 3;
  // With 0x0800 in the indent word, bit 11 unlinks the font and the other five parts stay linked
  // to the style.
  for (size_t i = 0; i < std::size(kPartBits); ++i) v.LinkedStyle.*kPartBits[i].Flag = !(indent & (1 << (10 + i)));
  // The file gave the flags explicitly, so they are not left to be chosen automatically.
  v.LinkedStyle.AutomaticChoice = false;

  TVxlBorders b;
  b.InitDefault();
  // The low half of byte 10 is the left side and the high half the right: 0x21 gives left style 1
  // and right style 2. Byte 11 holds top and bottom in the same way.
  b.Left.Style = TVxlBorderStyle(dat.GetNibble(10, 0));
  b.Right.Style = TVxlBorderStyle(dat.GetNibble(10, 4));
  b.Top.Style = TVxlBorderStyle(dat.GetNibble(11, 0));
  b.Bottom.Style = TVxlBorderStyle(dat.GetNibble(11, 4));
  // Word 12 packs two 7-bit colours, left in bits 0-6 and right in bits 7-13, with the diagonal
  // kind in the two bits above.
  b.Left.Color = TExcelColor::FromBiffIndex(uint16_t(dat.Get7Bits(12, 0)));
  b.Right.Color = TExcelColor::FromBiffIndex(uint16_t(dat.Get7Bits(12, 7)));
  b.DiagonalStyle = TVxlDiagonalBorder(dat.GetDiagonalKind());
  // The 32 bits at 14 hold the top, bottom and diagonal colours in 7 bits apiece, then the
  // diagonal style in bits 21-24. Bit 25 is skipped and the fill pattern starts at 26.
  b.Top.Color = TExcelColor::FromBiffIndex(uint16_t(dat.Get7Bits32(14, 0)));
  b.Bottom.Color = TExcelColor::FromBiffIndex(uint16_t(dat.Get7Bits32(14, 7)));
  b.Diagonal.Color = TExcelColor::FromBiffIndex(uint16_t(dat.Get7Bits32(14, 14)));
  b.Diagonal.Style = TVxlBorderStyle(dat.GetNibble32(14, 21));
  // Equal borders share one entry, so XFs can be compared by index.
  v.BorderIndex = borders.AddOrFind(b);

  v.FillIndex = AddFill(fills, dat.GetFillPattern(), dat.GetFillForeground(), dat.GetFillBackground());
  v.PivotButton = dat.GetFill() & 0x4000;
}

std::unique_ptr<TXFRecord> TXFRecord::CreateBiff5(int32_t id, std::span<const uint8_t> body,
                                                  const TBiff8XFMap* xfMap, TPatternList& fills,
                                                  TBorderList& borders) {
  CheckBodyRange(body.size(), 0, kBiff5XFBodySize);
  TBytes bytes(body.begin(), body.begin() + kBiff5XFBodySize);
  // Two readers share the bytes: reader walks the words in order, while dat fetches the fill by
  // offset.
  const TXFDat dat(bytes);
  TRecordReader reader(bytes);
  TXFValues v;
  v.FontIndex = reader.ReadUInt16();
  v.FormatIndex = reader.ReadUInt16();
  const uint16_t options = reader.ReadUInt16();
  v.Locked = options & 1;
  v.FormulaHidden = options & 2;
  v.IsStyle = options & 4;
  const int32_t parent = options >> 4;
  v.Parent = v.IsStyle || xfMap == nullptr ? parent : xfMap->GetStyleXF(parent);
  const uint16_t alignment = reader.ReadUInt16();
  v.HAlign = alignment & 7;
  v.WrapText = alignment & 8;
  v.VAlign = (alignment >> 4) & 7;
  constexpr uint8_t kOrientationRotation[] = {0, 255, 90, 180};  // none, stacked, up, down
  // BIFF5 has four orientations in two bits instead of an angle; value 2 becomes rotation 90.
  v.Rotation = kOrientationRotation[(alignment >> 8) & 3];
  // The part bits have the same positions as in BIFF8, but sit in the alignment word.
  for (size_t i = 0; i < std::size(kPartBits); ++i) v.LinkedStyle.*kPartBits[i].Flag = !(alignment & (1 << (10 + i)));
  v.LinkedStyle.AutomaticChoice = false;

  reader.Skip(2);  // the fill, read through TXFDat below
  // Bits 0-5 are the fill pattern, 6-8 the bottom style and 9-15 the bottom colour: 0x8041 gives
  // pattern 1, style 1 and colour 64.
  const uint16_t fillAndBottom = reader.ReadUInt16();
  const uint16_t sides = reader.ReadUInt16();
  const uint16_t sideColors = reader.ReadUInt16();
  TVxlBorders b;
  // This layout has no diagonal, so that side keeps its default.
  b.InitDefault();
  b.Bottom.Style = TVxlBorderStyle((fillAndBottom >> 6) & 7);
  b.Bottom.Color = TExcelColor::FromBiffIndex(uint16_t(fillAndBottom >> 9));
  b.Top.Style = TVxlBorderStyle(sides & 7);
  b.Left.Style = TVxlBorderStyle((sides >> 3) & 7);
  b.Right.Style = TVxlBorderStyle((sides >> 6) & 7);
  b.Top.Color = TExcelColor::FromBiffIndex(uint16_t(sides >> 9));
  b.Left.Color = TExcelColor::FromBiffIndex(uint16_t(sideColors & 0x7F));
  b.Right.Color = TExcelColor::FromBiffIndex(uint16_t((sideColors >> 7) & 0x7F));
  v.BorderIndex = borders.AddOrFind(b);

  v.FillIndex = AddFill(fills, dat.GetBiff5FillPattern(), dat.GetBiff5FillForeground(), dat.GetBiff5FillBackground());

  // The constructor replaces the parent of a style XF with kNoParent, so SetValues must follow it
  // to put back the number that was read.
  auto record = std::make_unique<TXFRecord>(v);
  record->Id = id;
  record->SetValues(v);  // the parent as read, also for a style XF
  return record;
}

TXFRecord::TXFRecord(const TXFValues& values) : values_(values) {
  values_.LinkedStyle.AutomaticChoice = false;
  // A style XF made from values has neither parent nor quote prefix, unlike one read from a body,
  // which keeps both as stored.
  if (values_.IsStyle) values_.Parent = kNoParent, values_.QuotePrefix = false;
}

bool TXFRecord::WrapsText() const {
  // Two horizontal and two vertical alignments wrap the text even with WrapText off.
  return values_.WrapText || values_.HAlign == 5 || values_.HAlign == 7 || values_.VAlign == 3 || values_.VAlign == 4;
}

int32_t TXFRecord::GetActualFontIndex(int32_t fontCount) const {
  // File numbering leaves out font 4: index 3 is position 3 and index 5 is position 4. A position
  // outside the table falls back to 0, also for an empty table, so callers must check the count
  // before using it.
  const int32_t position = values_.FontIndex > 3 ? values_.FontIndex - 1 : values_.FontIndex;
  return position < 0 || position >= fontCount ? 0 : position;
}

// Copies the linked parts from the style and leaves the link flags and the parent alone, so it can
// be repeated after the style changes.
void TXFRecord::ApplyParentStyle(const TXFRecord& styleXF) {
  const TXFValues& s = styleXF.values_;
  TXFValues& v = values_;
  const TLinkedStyle& linked = v.LinkedStyle;
  if (linked.NumberFormat) v.FormatIndex = s.FormatIndex;
  if (linked.Font) v.FontIndex = s.FontIndex;
  if (linked.Alignment) {
    v.HAlign = s.HAlign, v.JustifyLastLine = s.JustifyLastLine, v.VAlign = s.VAlign, v.WrapText = s.WrapText;
    v.Rotation = s.Rotation, v.ShrinkToFit = s.ShrinkToFit, v.Indent = s.Indent, v.ReadingOrder = s.ReadingOrder;
  }
  if (linked.Border) v.BorderIndex = s.BorderIndex;
  if (linked.Fill) v.FillIndex = s.FillIndex;
  if (linked.Protection) v.Locked = s.Locked, v.FormulaHidden = s.FormulaHidden;
  // The values have changed, so the kept hash no longer fits them.
  hashCache_ = 0;
}

TBytes TXFRecord::GetBiff8Body(IColorContext* workbook, const TBorderList& borders, const TPatternList& fills,
                               const std::vector<int32_t>* parentPositions, bool hasXFExt) const {
  const TXFValues& v = values_;
  TBytes body(kXFBodySize, 0);
  TXFDat dat(body);
  dat.SetFont(uint16_t(v.FontIndex));
  dat.SetFormat(uint16_t(v.FormatIndex));
  // Stays kNoParent for a style XF, and for a cell XF when no positions are given.
  int32_t parent = kNoParent;
  if (!v.IsStyle && parentPositions) {
    // A parent that is not a style XF of the workbook is written as style XF 0 ("Normal").
    const bool known = v.Parent >= 0 && size_t(v.Parent) < parentPositions->size();
    // Parent is an index of the style list, so it is turned back into the file position, which has
    // 12 bits in the options word.
    parent = known ? (*parentPositions)[size_t(v.Parent)] & 0xFFF : 0;
  }
  dat.SetOptions(uint16_t((v.Locked ? 1 : 0) | (v.FormulaHidden ? 2 : 0) | (v.IsStyle ? 4 : 0) | (v.QuotePrefix ? 8 : 0) |
                          (parent << 4)));
  dat.SetAlignment(uint16_t((v.HAlign & 7) | (v.WrapText ? 8 : 0) | ((v.VAlign & 7) << 4) |
                            (v.JustifyLastLine ? 0x80 : 0) | (v.Rotation << 8)));
  // An indent above 15 is cut to fit the four bits; Properties in the XFEXT code carries the
  // larger value.
  uint16_t indent = uint16_t((v.Indent > 15 ? 15 : v.Indent) | (v.ShrinkToFit ? 0x10 : 0) | ((v.ReadingOrder & 3) << 6));
  for (size_t i = 0; i < std::size(kPartBits); ++i)
    if (!(v.LinkedStyle.*kPartBits[i].Flag)) indent |= uint16_t(1 << (10 + i));
  dat.SetIndentWord(indent);

  const TVxlBorders b = borders.GetBorders(v.BorderIndex);
  auto color = [&](const TExcelColor& c, TAutomaticColor automatic, TXFColorPlace place) {
    // The conversion may update the cache of its place, although the method is const.
    return ColorIndex(c, workbook, automatic, colorCaches_[size_t(place)]);
  };
  dat.SetBorderStyles(uint16_t((int32_t(b.Left.Style) & 0xF) | ((int32_t(b.Right.Style) & 0xF) << 4) |
                               ((int32_t(b.Top.Style) & 0xF) << 8) | ((int32_t(b.Bottom.Style) & 0xF) << 12)));
  const int32_t left = SideColor(b.Left, color(b.Left.Color, kBorderAutomatic, TXFColorPlace::Left));
  const int32_t right = SideColor(b.Right, color(b.Right.Color, kBorderAutomatic, TXFColorPlace::Right));
  // Both indexes are within 7 bits after ColorIndex and SideColor, so they cannot spill into their
  // neighbours.
  dat.SetSideColors(uint16_t(left | (right << 7) | ((int32_t(b.DiagonalStyle) & 3) << 14)));

  const TVxlFillPattern f = fills.GetPattern(v.FillIndex);
  const bool gradient = f.Pattern == TVxlPatternStyle::Gradient;
  const int32_t top = SideColor(b.Top, color(b.Top.Color, kBorderAutomatic, TXFColorPlace::Top));
  const int32_t bottom = SideColor(b.Bottom, color(b.Bottom.Color, kBorderAutomatic, TXFColorPlace::Bottom));
  const int32_t diagonal = SideColor(b.Diagonal, color(b.Diagonal.Color, kBorderAutomatic, TXFColorPlace::Diagonal));
  // The body has no gradient. It is written as pattern 1 with the colour of the first stop, and
  // the full gradient goes into the XFEXT.
  const int32_t pattern = gradient ? 1 : (int32_t(f.Pattern) - 1) & 0x3F;
  // Bit 25 tells that an XFEXT follows for this XF, so hasXFExt must agree with what WriteXFExt
  // does.
  dat.SetColorsAndPattern(uint32_t(top) | uint32_t(bottom) << 7 | uint32_t(diagonal) << 14 |
                          (uint32_t(int32_t(b.Diagonal.Style) & 0xF) << 21) | (hasXFExt ? 1u << 25 : 0u) |
                          uint32_t(pattern) << 26);

  TExcelColor foreground = f.FgColor, background = f.BgColor;
  if (gradient) {
    const auto g = f.GetGradient();
    if (g && !g->GetStops().empty()) foreground = g->GetStops().front().Color;
    background = TExcelColor::Automatic();
  }
  // An automatic background is index 64 under a solid or gradient fill and 65 under other
  // patterns.
  const TAutomaticColor backAutomatic =
      f.Pattern == TVxlPatternStyle::Solid || gradient ? kBorderAutomatic : kBackAutomatic;
  const int32_t fore = color(foreground, kBorderAutomatic, TXFColorPlace::FillForeground);
  const int32_t back = color(background, backAutomatic, TXFColorPlace::FillBackground);
  // Foreground 64 and background 65 give 64 + 65 * 128 = 0x20C0; the pivot button bit lies above
  // both.
  dat.SetFill(uint16_t(fore | (back << 7) | (v.PivotButton ? 0x4000 : 0)));
  return body;
}

int32_t TXFRecord::GetHashCode() const {
  if (hashCache_ != 0) return hashCache_;
  const TXFValues& v = values_;
  // The colour caches are left out, so filling them while saving does not change the hash.
  int32_t hash = HashValues({v.FontIndex, v.BorderIndex, v.FormatIndex, v.HAlign, v.VAlign, v.Locked, v.FormulaHidden,
                             v.WrapText, v.ShrinkToFit, v.QuotePrefix, int32_t(v.Rotation), v.JustifyLastLine,
                             int32_t(v.ReadingOrder), int32_t(v.Indent), v.PivotButton, v.FillIndex,
                             v.LinkedStyle.GetHashCode(), v.IsStyle, v.Parent});
  for (const auto& element : v.FutureStorage) hash = CombineHashCodes({hash, HashOf(element)});
  hashCache_ = hash == 0 ? 1 : hash;  // 0 means "not computed"
  return hashCache_;
}

std::unique_ptr<TBaseRecord> TXFRecord::DoCopyTo(const TSheetInfo*) const { return Clone(); }

std::unique_ptr<TBaseRecord> TXFRecord::Clone() const { return std::make_unique<TXFRecord>(*this); }

// An XF cannot write itself through this interface, as its body needs the border and fill tables
// that GetBiff8Body takes.
void TXFRecord::SaveToStream(IDataStream&, TSaveData*, int32_t) const { RaiseCoreError(VxlErr::InternalError); }

void TXFRecord::MarkUsedColors(std::vector<bool>& usedPalette, const TFontRecordList& fonts, IColorContext* workbook,
                               TUsedColorDictionary* usedColors, const TPatternList& fills,
                               const TBorderList& borders) const {
  auto mark = [&](const TExcelColor& color) {
    const bool paletteColor = color.Kind == TColorType::Indexed;
    // An automatic colour follows the system and needs no palette entry.
    if (usedColors && !color.IsAutomatic()) usedColors->Add(color.ToUIColor(workbook).ToArgb(), paletteColor);
    // RGB, theme and automatic colours take no palette entry, so they go no further than
    // usedColors.
    if (!paletteColor) return;
    const int32_t index = color.Index();
    if (index >= 0 && size_t(index) < usedPalette.size()) usedPalette[size_t(index)] = true;
  };
  // An index outside the table marks nothing instead of raising.
  if (values_.BorderIndex >= 0 && values_.BorderIndex < borders.Count()) {
    const TVxlBorders b = borders.Get(values_.BorderIndex);
    for (const TVxlOneBorder* side : {&b.Left, &b.Right, &b.Top, &b.Bottom, &b.Diagonal})
      if (side->Style != TVxlBorderStyle::None) mark(side->Color);
  }
  if (values_.FillIndex >= 0 && values_.FillIndex < fills.Count()) {
    const TVxlFillPattern f = fills.Get(values_.FillIndex);
    if (f.Pattern == TVxlPatternStyle::Gradient) {
      // The first stop is the one GetBiff8Body writes as the foreground.
      if (auto gradient = f.GetGradient(); gradient && !gradient->GetStops().empty())
        mark(gradient->GetStops().front().Color);
    } else if (f.Pattern != TVxlPatternStyle::None) {
      mark(f.FgColor);
      // A solid fill does not show its background, so that colour is not counted as used.
      if (f.Pattern != TVxlPatternStyle::Solid) mark(f.BgColor);
    }
  }
  if (fonts.Count() > 0) mark(fonts.GetItem(GetActualFontIndex(fonts.Count()))->Color);
}

void TXFRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  if (!saveData || !saveData->Tables) RaiseCoreError(VxlErr::InternalError);
  const TFormatTables& tables = *saveData->Tables;
  IColorContext* workbook = saveData->Workbook;
  const TXFValues& v = values_;
  const TVxlBorders b = tables.Borders.Get(v.BorderIndex);
  const TVxlFillPattern f = tables.Fills.Get(v.FillIndex);
  // Gives the flag for a side that has a line style and 0 for one without.
  auto drawn = [](const TVxlOneBorder& side, uint8_t flag) { return side.Style != TVxlBorderStyle::None ? flag : 0; };

  stream.WriteByte(0xE0);
  // The same gap in the font numbering is closed here: index 5 is written as 4.
  stream.WriteWord(uint16_t(v.FontIndex > 4 ? v.FontIndex - 1 : v.FontIndex));
  // Writes the number that the format list finds for the format's text, not the XF's own index.
  stream.WriteWord(uint16_t(tables.Formats.FindFormatForCopy(tables.Formats.GetFormat(v.FormatIndex))));
  for (int i = 0; i < 4; ++i) stream.WriteByte(0xFF);
  stream.WriteWord(uint16_t((v.Locked ? 2 : 0) + (v.FormulaHidden ? 4 : 0) + (v.QuotePrefix ? 8 : 0)));
  // Vertical alignment is stored one higher, from bit 4: horizontal 1 with wrap and vertical 2
  // gives 9 | 0x30 = 0x39.
  const uint8_t alignment = uint8_t((v.HAlign + (v.WrapText ? 8 : 0)) | (((v.VAlign & 3) + 1) << 4));
  const uint8_t sides = drawn(b.Top, 1) | drawn(b.Left, 2) | drawn(b.Bottom, 4) | drawn(b.Right, 8);
  // The drawn sides go into the high byte: top and bottom alone make 5, so 0x0500 is added to the
  // alignment.
  stream.WriteWord(uint16_t(alignment | (sides << 8)));
  stream.WriteWord(0x00FF);
  // Both pattern 0 and None count as unfilled and are written as 0x00FF instead of a colour.
  const bool patterned = f.Pattern != TVxlPatternStyle(0) && f.Pattern != TVxlPatternStyle::None;
  stream.WriteWord(patterned ? f.FgColor.NearestPaletteIndex(workbook) : 0x00FF);
  // Same side order as the flags above. Undrawn sides get a byte too, which keeps the record's
  // length fixed.
  for (const TVxlOneBorder* side : {&b.Top, &b.Left, &b.Bottom, &b.Right})
    stream.WriteByte(side->Color.NearestPaletteIndex(workbook));
  stream.WriteWord(0);
}

}  // namespace Vexilo
