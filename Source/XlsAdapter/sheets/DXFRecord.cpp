/*
 * Turns differential formats into typed properties and back. Reading runs from the body
 * constructor through ReadBody, which hands the properties one by one to ReadProperty. Gradient
 * stops and the number format's text and id are collected on the way and joined after the last
 * property, since they arrive separately. Writing runs through Properties, which serves both
 * SaveToStream and the size methods. A value and its mask bit or set flag travel together: reading
 * a part marks it, and writing leaves out parts that are not marked.
 */
#include "XlsAdapter/sheets/DXFRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/base/VexiloException.h"
#include "Core/colors/ColorContext.h"
#include "Core/colors/ExcelColor.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SaveData.h"

namespace Vexilo {

namespace {

// Longer texts are cut to these numbers of UTF-16 units when the format is written; reading does
// not apply them.
constexpr size_t kMaxFontName = 32, kMaxFormatText = 255;
// What an automatic colour stands for when it is turned into an index: the first kind serves
// fills, fonts and borders, the second gradient stops.
constexpr TAutomaticColor kFillAutomatic = 2, kStopAutomatic = 3;

void AppendDouble(TBytes& out, double value) {
  uint8_t raw[8];
  std::memcpy(raw, &value, 8);
  out.insert(out.end(), raw, raw + 8);
}

double ReadDouble(TRecordReader& reader) { return reader.ReadDouble(); }

// Colour data: the kind (valid bit and type), an index, the tint and the colour as red, green, blue
// and alpha.
TExcelColor ReadColor(std::span<const uint8_t> data) {
  TRecordReader reader(data);
  const std::span<const uint8_t> bytes = reader.ReadBytes(8);
  // The low bit is the valid flag, so the shift leaves the type: a first byte of 5 gives type 2
  // and 7 gives type 3.
  const int32_t type = bytes[0] >> 1;
  // For these two types the index alone decides the colour; the tint and the stored red, green and
  // blue are not looked at.
  if (type == 0 || type == 1) return TExcelColor::FromBiffIndex(bytes[1]);
  // The index is checked before the colour is made. The error raised here ends the reading of the
  // whole format, which the body constructor then turns into an empty one.
  if (type == 3 && !IsValidThemeColor(bytes[1]))
    RaiseRecordValueError(u"its theme colour " + IntToString(bytes[1]) + u" is past the theme's 12 colours");
  return TExcelColor::FromExtColor(bytes, 0, 2, 4, 1, true, type);
}

// Appends the eight bytes that ReadColor takes: type with valid bit, index, two bytes of tint and
// four of colour. The length is the same for every kind of colour and with or without a workbook,
// which the size methods count on.
void AppendColor(TBytes& out, const TExcelColor& color, IColorContext* workbook, TAutomaticColor automaticKind) {
  int32_t type = 4;
  uint8_t index = 0;
  switch (color.Kind) {
    case TColorType::Automatic:
      type = 0, index = uint8_t(AutomaticColorToBiffIndex(color.AutomaticKind(), automaticKind));
      break;
    // The stored index is 7 above the one in memory, so colour 1 is written as 8.
    case TColorType::Indexed: type = 1, index = uint8_t(color.Index() + 7); break;
    case TColorType::RGB: type = 2, index = 0xFF; break;
    case TColorType::Theme: type = 3, index = uint8_t(color.ThemeValue); break;
  }
  out.push_back(uint8_t(type * 2 + 1));
  out.push_back(index);
  // Clamping keeps the scaled tint within a signed 16-bit number: 0.5 becomes 16384, and -3 is
  // first brought to -1 and becomes -32767.
  const double tint = std::clamp(color.Tint, -1.0, 1.0);
  AppendUInt16(out, uint16_t(int16_t(std::lround(tint * 32767))));
  // The colour as it shows: through the workbook when there is one, else what the colour holds.
  uint32_t argb = color.Kind == TColorType::RGB ? color.RgbValue.Argb : 0;
  if (workbook && (color.Kind == TColorType::Indexed || color.Kind == TColorType::Theme))
    argb = color.ToUIColor(workbook).Argb;
  // An automatic colour has no fixed red, green and blue, so its four colour bytes are all zero.
  // The other kinds are written opaque, whatever alpha their own value holds.
  const uint8_t alpha = color.Kind == TColorType::Automatic ? 0 : 0xFF;
  out.insert(out.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), alpha});
}

TBytes ColorData(const TExcelColor& color, IColorContext* workbook, TAutomaticColor automaticKind) {
  TBytes data;
  AppendColor(data, color, workbook, automaticKind);
  return data;
}

// Ten bytes, the colour's eight and then the style as a word, in the order ReadBorder expects.
TBytes BorderData(const TVxlOneBorder& border, IColorContext* workbook) {
  TBytes data = ColorData(border.Color, workbook, kFillAutomatic);
  AppendUInt16(data, uint16_t(border.Style));
  return data;
}

TVxlOneBorder ReadBorder(std::span<const uint8_t> data) {
  TRecordReader reader(data);
  const TExcelColor color = ReadColor(reader.ReadBytes(8));
  // The low four bits of the word are taken as the style and the others are dropped.
  return TVxlOneBorder::Create(TVxlBorderStyle(reader.ReadUInt16() & 0x0F), color);
}

// A count of UTF-16 units and then the units, without a terminator; an empty text gives just a
// zero count. The count has 16 bits, so callers shorten the text first.
TBytes StringData(std::u16string_view text) {
  TBytes data;
  AppendUInt16(data, uint16_t(text.size()));
  for (char16_t c : text) AppendUInt16(data, c);
  return data;
}

std::u16string ReadString(std::span<const uint8_t> data) {
  TRecordReader reader(data);
  const uint16_t count = reader.ReadUInt16();
  const std::span<const uint8_t> chars = reader.ReadBytes(size_t(count) * 2);
  std::u16string text(count, u'\0');
  // Two bytes make a unit, low byte first: 0x41 followed by 0x00 gives U+0041.
  for (size_t i = 0; i < count; ++i) text[i] = char16_t(chars[2 * i] | chars[2 * i + 1] << 8);
  return text;
}

// Styles whose property is a single on/off byte. Reading and writing both walk this table, so a
// pair added here works in both directions. Bold and the two script styles are handled apart,
// because their data is a weight or a choice of three rather than a flag.
constexpr std::pair<int32_t, TVxlFontStyles> kStyleProperties[] = {
    {28, TVxlFontStyles::Italic},  {29, TVxlFontStyles::StrikeOut}, {30, TVxlFontStyles::Outline},
    {31, TVxlFontStyles::Shadow},  {32, TVxlFontStyles::Condense},  {33, TVxlFontStyles::Extend},
};

}  // namespace

// A value without a meaning here reads as no underline instead of failing the format.
TVxlUnderline UnderlineFromBiff(uint16_t value) {
  switch (value) {
    case 1: return TVxlUnderline::Single;
    case 2: return TVxlUnderline::Double;
    case 0x21: return TVxlUnderline::SingleAccounting;
    case 0x22: return TVxlUnderline::DoubleAccounting;
    default: return TVxlUnderline::None;
  }
}

// The reverse of UnderlineFromBiff for the four real underlines; None and anything unknown give 0.
uint16_t UnderlineToBiff(TVxlUnderline value) {
  switch (value) {
    case TVxlUnderline::Single: return 1;
    case TVxlUnderline::Double: return 2;
    case TVxlUnderline::SingleAccounting: return 0x21;
    case TVxlUnderline::DoubleAccounting: return 0x22;
    default: return 0;
  }
}

TDXFRecord::TDXFRecord() = default;

// The fields are listed by hand because the two unique_ptr members rule out a default copy. A
// format field added to the class has to be added here and in Clear as well, or clones lose it.
TDXFRecord::TDXFRecord(const TDXFRecord& other)
    : TBaseRecord(other),
      Font(other.Font),
      FontMask(other.FontMask),
      NumberFormat(other.NumberFormat ? TFormatRecord::CreateNew(other.NumberFormat->Text, other.NumberFormat->FormatId, true)
                                      : nullptr),
      Fill(other.Fill),
      HasFill(other.HasFill),
      HAlign(other.HAlign),
      VAlign(other.VAlign),
      Rotation(other.Rotation),
      WrapText(other.WrapText),
      Indent(other.Indent),
      JustifyLastLine(other.JustifyLastLine),
      ShrinkToFit(other.ShrinkToFit),
      ReadingOrder(other.ReadingOrder),
      RelativeIndent(other.RelativeIndent),
      AlignmentSet(other.AlignmentSet),
      Borders(other.Borders),
      BordersMask(other.BordersMask),
      InsideBorders(other.InsideBorders ? std::make_unique<TVxlOutsideBorders>(*other.InsideBorders) : nullptr),
      Locked(other.Locked),
      Hidden(other.Hidden),
      LockedSet(other.LockedSet),
      HiddenSet(other.HiddenSet) {}

// The font's name tells whether the format has a font yet. The first call replaces both font and
// mask, so it has to come before a font field or its mask bit is set; done afterwards it would
// wipe them.
void TDXFRecord::EnsureFont() {
  if (Font.HasName()) return;
  Font = TVxlFont::InitArial();
  FontMask = TVxlApplyFont();
  FontMask.Active = true;
}

// Unlike EnsureBorders this looks at the mask and leaves the Borders field as it is. An active
// mask means that the inside borders are left alone too.
void TDXFRecord::EnsureOutsideBorders() {
  if (BordersMask.Active) return;
  BordersMask = TVxlApplyBorders();
  BordersMask.Active = true;
  InsideBorders = std::make_unique<TVxlOutsideBorders>();
}

// Looks at the borders themselves, not at the mask. When it acts it replaces the mask and the
// inside borders, so it has to run before a side is stored.
void TDXFRecord::EnsureBorders() {
  if (!Borders.IsEmpty()) return;
  Borders.InitDefault();
  BordersMask = TVxlApplyBorders();
  BordersMask.Active = true;
  InsideBorders = std::make_unique<TVxlOutsideBorders>();
}

// Properties skips the fill while HasFill is false, so a fill assigned to the field alone would
// not be saved.
void TDXFRecord::SetFill(const TVxlFillPattern& fill) {
  Fill = fill;
  HasFill = true;
}

// Calling it twice restores the fill. Patterned and gradient fills are left alone, because their
// two colours have the same places on file and in memory.
void TDXFRecord::SwapSolidFillColors() {
  if (Fill.Pattern != TVxlPatternStyle::Solid) return;
  std::swap(Fill.FgColor, Fill.BgColor);
}

TDXFRecord::TDXFRecord(int32_t, const TBytes& body) {
  try {
    ReadBody(body);
  } catch (const EVexiloException& e) {
    // The format keeps its place in the list, which rules and table styles count by, and sets
    // nothing; the workbook's loader reports it.
    Clear();
    damage_ = FileValueWhat(e);
    // An empty Damage() means the format was read whole, so the exception's own message stands in
    // when FileValueWhat gives no text.
    if (damage_.empty()) damage_ = e.Message();
  }
}

// The values come from a newly made format, so defaults such as vertical alignment 2 and Locked
// true are stated in the class alone. The two owned pointers cannot be copied from it and are
// reset instead.
void TDXFRecord::Clear() {
  const TDXFRecord empty;
  Font = empty.Font, FontMask = empty.FontMask, NumberFormat.reset();
  Fill = empty.Fill, HasFill = false;
  HAlign = empty.HAlign, VAlign = empty.VAlign, Rotation = empty.Rotation, WrapText = false, Indent = 0;
  JustifyLastLine = ShrinkToFit = false, ReadingOrder = 0, RelativeIndent = 0, AlignmentSet = {};
  Borders = empty.Borders, BordersMask = empty.BordersMask, InsideBorders.reset();
  Locked = empty.Locked, Hidden = empty.Hidden, LockedSet = HiddenSet = false;
}

void TDXFRecord::ReadBody(const TBytes& body) {
  TRecordReader reader(body);
  reader.Skip(12);  // the future-record header
  reader.Skip(4);   // flags, reserved
  const uint16_t count = reader.ReadUInt16();
  // A solid fill is written without a pattern property, so solid is assumed until property 0 or 3
  // says otherwise. HasFill stays false meanwhile, and a body without fill properties still sets
  // no fill.
  Fill.Pattern = TVxlPatternStyle::Solid;
  TGradientStops stops;
  std::u16string formatText;
  int32_t formatId = -1;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t type = reader.ReadUInt16(), size = reader.ReadUInt16();
    // The size includes the property's own four bytes of type and size, so a colour's eight bytes
    // are stored as size 12. Below 4 the subtraction that follows would wrap to a huge length.
    if (size < 4) RaiseRecordValueError(u"a property's size of " + IntToString(size) +
                                        u" bytes is short of its own header");
    ReadProperty(type, reader.ReadBytes(size_t(size) - 4), stops, formatText, formatId);
  }
  // Pattern and colours are separate properties, so whether the fill is solid is known for certain
  // after the last one; swapping inside the loop would depend on their order.
  SwapSolidFillColors();
  // The stops are handed over at the end, so they may come before or after the gradient property
  // they belong to.
  if (Fill.Pattern == TVxlPatternStyle::Gradient)
    if (const auto gradient = Fill.GetGradient()) gradient->SetStops(std::move(stops));
  // Both halves are needed: a text without an id (still -1) or an id without a text sets no number
  // format.
  if (!formatText.empty() && formatId >= 0) {
    // A format text the list could not hold is dropped with the rest of the format kept.
    try {
      NumberFormat = TFormatRecord::CreateNew(formatText, formatId);
    } catch (const EVexiloException&) {
    }
  }
}

void TDXFRecord::ReadProperty(int32_t type, std::span<const uint8_t> data, TGradientStops& stops,
                              std::u16string& formatText, int32_t& formatId) {
  // The reader spans this property's data alone. ReadBody has already moved past the property, so
  // bytes left unread here do not disturb the next one.
  TRecordReader reader(data);
  const auto byte = [&] { return reader.ReadByte(); };
  // The two member pointers pick a side and its mask flag, so one lambda serves the five outer
  // borders. EnsureBorders goes first because it may replace the mask.
  const auto border = [&](bool TVxlApplyBorders::*flag, TVxlOneBorder TVxlBorders::*side) {
    EnsureBorders();
    Borders.*side = ReadBorder(data);
    BordersMask.*flag = true;
  };
  // The mask bit is set also when the style is off. Italic with value 0 clears the style but keeps
  // its mask bit, which says "not italic" rather than "italic not set".
  const auto fontStyle = [&](TVxlFontStyles style, bool on) {
    EnsureFont();
    Font.Style = on ? (Font.Style | style) : TVxlFontStyles(uint16_t(Font.Style) & ~uint16_t(style));
    FontMask.Style |= uint16_t(style);
  };
  switch (type) {
    // The enum is one above the stored number, so a stored 0 becomes pattern 1; Properties
    // subtracts the one again.
    case 0: Fill.Pattern = TVxlPatternStyle(byte() + 1), HasFill = true; return;
    case 1: Fill.FgColor = ReadColor(data), HasFill = true; return;
    case 2: Fill.BgColor = ReadColor(data), HasFill = true; return;
    case 3: {
      // The data holds the angle and all four sides whatever the kind. Kind 1 uses the sides and
      // any other kind the angle. On file the sides come as left, right, top, bottom, while the
      // rectangular gradient takes top, left, bottom, right.
      const uint32_t kind = reader.ReadUInt32();
      const double angle = ReadDouble(reader);
      const double left = ReadDouble(reader), right = ReadDouble(reader), top = ReadDouble(reader),
                   bottom = ReadDouble(reader);
      const auto gradient = kind == 1 ? TExcelRectangularGradient::CreateIntf({}, top, left, bottom, right)
                                      : TExcelLinearGradient::CreateIntf({}, angle);
      Fill.SetGradient(gradient.get());
      Fill.Pattern = TVxlPatternStyle::Gradient, HasFill = true;
      return;
    }
    case 4: {
      // The stop's own number is passed over; stops are kept in the order in which they arrive.
      reader.Skip(2);
      const double position = ReadDouble(reader);
      const TExcelColor color = ReadColor(reader.ReadBytes(8));
      // Finiteness is tested first because clamping would let NaN through: 1.5 becomes 1, while
      // NaN and the infinities become 0.
      stops.push_back(TGradientStop::Create(color, std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0));
      return;
    }
    case 5: EnsureFont(), Font.Color = ReadColor(data), FontMask.Color = true; return;
    case 6: return border(&TVxlApplyBorders::Top, &TVxlBorders::Top);
    case 7: return border(&TVxlApplyBorders::Bottom, &TVxlBorders::Bottom);
    case 8: return border(&TVxlApplyBorders::Left, &TVxlBorders::Left);
    case 9: return border(&TVxlApplyBorders::Right, &TVxlBorders::Right);
    case 10: return border(&TVxlApplyBorders::Diagonal, &TVxlBorders::Diagonal);
    case 11:
    case 12: {
      EnsureBorders();
      // EnsureBorders makes the inside borders only when it has to start the borders, so they may
      // still be absent when the format already had some.
      if (!InsideBorders) InsideBorders = std::make_unique<TVxlOutsideBorders>();
      if (type == 11) InsideBorders->Vertical = ReadBorder(data), InsideBorders->VerticalSet = true;
      else InsideBorders->Horizontal = ReadBorder(data), InsideBorders->HorizontalSet = true;
      return;
    }
    case 15: HAlign = byte(), Set(TDXFAlignPart::Horizontal); return;
    case 16: VAlign = byte(), Set(TDXFAlignPart::Vertical); return;
    case 17: Rotation = byte(), Set(TDXFAlignPart::Rotation); return;
    case 18: Indent = byte(), Set(TDXFAlignPart::Indent); return;
    case 19: ReadingOrder = byte(), Set(TDXFAlignPart::ReadingOrder); return;
    case 20: WrapText = byte() == 1, Set(TDXFAlignPart::Wrap); return;
    case 22: ShrinkToFit = byte() == 1, Set(TDXFAlignPart::ShrinkToFit); return;
    case 24: EnsureFont(), Font.Name = ReadString(data), FontMask.Name = true; return;
    // A weight of exactly 700 is bold and any other one is not; Properties writes back 700 or 400.
    case 25: return fontStyle(TVxlFontStyles::Bold, reader.ReadUInt16() == 700);
    case 26: EnsureFont(), Font.Underline = UnderlineFromBiff(reader.ReadUInt16()), FontMask.Underline = true; return;
    case 27: {
      // Only adds: a subscript after a superscript leaves both.
      const uint8_t script = byte();
      EnsureFont();
      if (script == 1) Font.Style = Font.Style | TVxlFontStyles::Superscript;
      if (script == 2) Font.Style = Font.Style | TVxlFontStyles::Subscript;
      // Both script bits are masked whatever the value, so a 0 states that the text is neither
      // superscript nor subscript.
      FontMask.Style |= uint16_t(TVxlFontStyles::Superscript) | uint16_t(TVxlFontStyles::Subscript);
      return;
    }
    case 34: EnsureFont(), Font.CharSet = byte(), FontMask.CharSet = true; return;
    case 35: EnsureFont(), Font.Family = byte(), FontMask.Family = true; return;
    case 36: EnsureFont(), Font.Size20 = int32_t(reader.ReadUInt32()), FontMask.Size = true; return;
    case 37: {
      const uint8_t scheme = byte();
      EnsureFont();
      // Numbers other than 1 and 2 count as no scheme.
      Font.Scheme = scheme == 1 ? TFontScheme::Major : scheme == 2 ? TFontScheme::Minor : TFontScheme::None;
      FontMask.Scheme = true;
      return;
    }
    case 38: formatText = ReadString(data); return;
    case 41: formatId = reader.ReadUInt16(); return;
    // The word is signed, so 0xFFFF is a relative indent of -1.
    case 42: RelativeIndent = int16_t(reader.ReadUInt16()), Set(TDXFAlignPart::RelativeIndent); return;
    case 43: Locked = byte() == 1, LockedSet = true; return;
    case 44: Hidden = byte() == 1, HiddenSet = true; return;
    default:
      for (const auto& [styleType, style] : kStyleProperties)
        if (type == styleType) return fontStyle(style, byte() == 1);
      return;  // other properties are passed over
  }
}

// Emits the marked parts in rising order of property type, which is why the font's colour comes
// ahead of the borders and the rest of the font after the alignment. The count starts again at
// zero on each call.
TBytes TDXFRecord::Properties(IColorContext* workbook, int32_t& count) const {
  TBytes out;
  count = 0;
  const auto prop = [&](int32_t type, const TBytes& data) {
    AppendUInt16(out, uint16_t(type));
    // The size covers these four header bytes too: a one-byte property is stored as size 5, and
    // ReadBody takes the 4 off again.
    AppendUInt16(out, uint16_t(4 + data.size()));
    out.insert(out.end(), data.begin(), data.end());
    ++count;
  };
  const auto byteProp = [&](int32_t type, int32_t value) { prop(type, {uint8_t(value)}); };
  const auto wordProp = [&](int32_t type, int32_t value) {
    TBytes data;
    AppendUInt16(data, uint16_t(value));
    prop(type, data);
  };

  if (HasFill) {
    if (Fill.Pattern == TVxlPatternStyle::Gradient) {
      if (const auto gradient = Fill.GetGradient()) {
        TBytes data;
        // Gradient data is 44 bytes for both kinds: 4 for the kind, 8 for the angle and 32 for the
        // four sides. A linear gradient fills the sides with zeros, and a rectangular one fills
        // the angle with zeros by growing to 12 bytes before its sides are added.
        AppendUInt32(data, uint32_t(gradient->GradientType()));
        if (const auto* linear = dynamic_cast<const TExcelLinearGradient*>(gradient.get())) {
          AppendDouble(data, linear->RotationAngle());
          data.resize(44);
        } else if (const auto* rect = dynamic_cast<const TExcelRectangularGradient*>(gradient.get())) {
          data.resize(12);
          for (double v : {rect->Left(), rect->Right(), rect->Top(), rect->Bottom()}) AppendDouble(data, v);
        } else {
          // A gradient of another class has no form in this record, so the save fails instead of
          // writing a wrong fill.
          RaiseXlsError(XlsErr::InternalError);
        }
        prop(3, data);
        const TGradientStops& stops = gradient->GetStops();
        for (size_t i = 0; i < stops.size(); ++i) {
          TBytes stop;
          // A stop takes 18 bytes: its number in 2, its position in 8 and its colour in 8.
          AppendUInt16(stop, uint16_t(i));
          AppendDouble(stop, stops[i].Position);
          AppendColor(stop, stops[i].Color, workbook, kStopAutomatic);
          prop(4, stop);
        }
      }
    } else if (Fill.Pattern == TVxlPatternStyle::Solid) {
      // The foreground goes out as property 2, the background on file, and the pattern is left
      // out. ReadBody assumes solid and swaps the colour back, so the fill survives a round trip.
      prop(2, ColorData(Fill.FgColor, workbook, kFillAutomatic));
    } else {
      // The stored number is one below the enum. A result that does not fit in a byte is written
      // as 0.
      const int32_t pattern = int32_t(Fill.Pattern) - 1;
      byteProp(0, pattern >= 0 && pattern <= 255 ? pattern : 0);
      prop(1, ColorData(Fill.FgColor, workbook, kFillAutomatic));
      prop(2, ColorData(Fill.BgColor, workbook, kFillAutomatic));
    }
  }
  if (FontMask.Active && FontMask.Color) prop(5, ColorData(Font.Color, workbook, kFillAutomatic));
  if (BordersMask.Active) {
    if (BordersMask.Top) prop(6, BorderData(Borders.Top, workbook));
    if (BordersMask.Bottom) prop(7, BorderData(Borders.Bottom, workbook));
    if (BordersMask.Left) prop(8, BorderData(Borders.Left, workbook));
    if (BordersMask.Right) prop(9, BorderData(Borders.Right, workbook));
    if (BordersMask.Diagonal) prop(10, BorderData(Borders.Diagonal, workbook));
  }
  if (InsideBorders && InsideBorders->VerticalSet) prop(11, BorderData(InsideBorders->Vertical, workbook));
  if (InsideBorders && InsideBorders->HorizontalSet) prop(12, BorderData(InsideBorders->Horizontal, workbook));
  if (IsSet(TDXFAlignPart::Horizontal)) byteProp(15, HAlign);
  if (IsSet(TDXFAlignPart::Vertical)) byteProp(16, VAlign);
  if (IsSet(TDXFAlignPart::Rotation)) byteProp(17, Rotation);
  if (IsSet(TDXFAlignPart::Indent)) wordProp(18, Indent);
  if (IsSet(TDXFAlignPart::ReadingOrder)) byteProp(19, ReadingOrder);
  if (IsSet(TDXFAlignPart::Wrap)) byteProp(20, WrapText ? 1 : 0);
  if (IsSet(TDXFAlignPart::Horizontal) && HAlign == 7) byteProp(21, 1);
  if (IsSet(TDXFAlignPart::ShrinkToFit)) byteProp(22, ShrinkToFit ? 1 : 0);
  if (FontMask.Active) {
    const TVxlApplyFont& m = FontMask;
    const auto has = [&](TVxlFontStyles style) { return HasStyle(Font.Style, style); };
    const auto masked = [&](TVxlFontStyles style) { return (m.Style & uint16_t(style)) != 0; };
    if (m.Name) prop(24, StringData(std::u16string_view(Font.Name).substr(0, kMaxFontName)));
    // The mask decides whether the property is written and the style decides its value, so a
    // masked style that is off is still written.
    if (masked(TVxlFontStyles::Bold)) wordProp(25, has(TVxlFontStyles::Bold) ? 700 : 400);
    if (m.Underline) wordProp(26, UnderlineToBiff(Font.Underline));
    // One property covers both scripts, and either mask bit brings it out. Superscript wins when
    // the font has both styles.
    if (masked(TVxlFontStyles::Superscript) || masked(TVxlFontStyles::Subscript))
      wordProp(27, has(TVxlFontStyles::Superscript) ? 1 : has(TVxlFontStyles::Subscript) ? 2 : 0);
    for (const auto& [type, style] : kStyleProperties)
      if (masked(style)) byteProp(type, has(style) ? 1 : 0);
    if (m.CharSet) byteProp(34, Font.CharSet);
    if (m.Family) byteProp(35, Font.Family);
    if (m.Size) {
      TBytes size;
      AppendUInt32(size, uint32_t(Font.Size20));
      prop(36, size);
    }
    if (m.Scheme)
      byteProp(37, Font.Scheme == TFontScheme::Minor ? 2 : Font.Scheme == TFontScheme::Major ? 1
                   : Font.Scheme == TFontScheme::None ? 0 : 255);
  }
  if (NumberFormat) {
    // Text and id are written together, because ReadBody drops a number format that lacks either
    // of them.
    prop(38, StringData(std::u16string_view(NumberFormat->Text).substr(0, kMaxFormatText)));
    wordProp(41, NumberFormat->FormatId);
  }
  if (IsSet(TDXFAlignPart::RelativeIndent)) wordProp(42, RelativeIndent);
  if (LockedSet) byteProp(43, Locked ? 1 : 0);
  if (HiddenSet) byteProp(44, Hidden ? 1 : 0);
  return out;
}

int64_t TDXFRecord::TotalSizeNoHeaders() const {
  int32_t count = 0;
  // The 18 bytes are the future-record header (12), the flags and the reserved word (4) and the
  // property count (2). A format that sets just bold adds a property of 6 bytes and gives 24.
  // Missing workbook colours do not change the length.
  return 18 + int64_t(Properties(nullptr, count).size());
}

void TDXFRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  int32_t count = 0;
  // The properties are built before the body because their count stands in front of them.
  const TBytes properties = Properties(saveData ? saveData->Workbook : nullptr, count);
  TBytes body;
  // The future-record header repeats the record's id, and its remaining ten bytes are zeros.
  AppendUInt16(body, uint16_t(kDXFRecordId));
  body.resize(12);
  AppendUInt16(body, 3);
  AppendUInt16(body, 0);
  AppendUInt16(body, uint16_t(count));
  body.insert(body.end(), properties.begin(), properties.end());
  stream.WriteHeader(kDXFRecordId, uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

}  // namespace Vexilo
