/*
 * Converts fonts between the FONT record body, the fields of the record and the TVxlFont value.
 * The constructor unpacks a body into the fields, and BuildBody packs them again for both output
 * formats, so the two must agree on every offset. Style gathers flags that the body spreads over
 * the option bits, the weight and the escapement. The few values a TVxlFont does not carry stay in
 * the record so that a font that was read is written back alike.
 */
#include "XlsAdapter/formats/FontRecord.h"

#include "Core/text/Hashing.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// The fixed fields and the name's count byte.
constexpr int64_t kShortestBody = 15;
constexpr TAutomaticColor kFontAutomaticKind = 1;

// Option flag bits of the FONT body.
constexpr uint16_t kItalic = 0x02, kUnderlined = 0x04, kStrikeOut = 0x08, kOutline = 0x10, kShadow = 0x20,
                   kCondense = 0x40, kExtend = 0x80;

struct TOptionBit {
  uint16_t Bit;
  TVxlFontStyles Style;
};
// Only the styles with an option bit of their own are listed: bold comes from the weight,
// superscript and subscript from the escapement, and underline has its own code byte.
constexpr TOptionBit kOptionBits[] = {
    {kItalic, TVxlFontStyles::Italic},     {kStrikeOut, TVxlFontStyles::StrikeOut},
    {kOutline, TVxlFontStyles::Outline},   {kShadow, TVxlFontStyles::Shadow},
    {kCondense, TVxlFontStyles::Condense}, {kExtend, TVxlFontStyles::Extend},
};

struct TUnderlineCode {
  uint8_t Code;
  TVxlUnderline Kind;
};
constexpr TUnderlineCode kUnderlineCodes[] = {
    {0x01, TVxlUnderline::Single},
    {0x02, TVxlUnderline::Double},
    {0x21, TVxlUnderline::SingleAccounting},
    {0x22, TVxlUnderline::DoubleAccounting},
};

// Font weights as a FONT record stores them: 400 regular, 700 bold; semi-bold (600) and heavier
// show bold.
constexpr uint16_t kLightestWeight = 100;
constexpr uint16_t kSemiBoldWeight = 600;
constexpr uint16_t kHeaviestWeight = 1000;

// An unknown code reads as no underline, so it is written back as 0.
TVxlUnderline UnderlineOfCode(uint8_t code) {
  for (const auto& u : kUnderlineCodes)
    if (u.Code == code) return u.Kind;
  return TVxlUnderline::None;
}

uint8_t CodeOfUnderline(TVxlUnderline kind) {
  for (const auto& u : kUnderlineCodes)
    if (u.Kind == kind) return u.Code;
  return 0;
}

}  // namespace

TFontRecord::TFontRecord(int32_t, std::span<const uint8_t> body, int32_t codePage) {
  CheckBodyRange(body.size(), 0, kShortestBody);
  TRecordReader reader(body);
  Height = reader.ReadUInt16();
  const uint16_t options = reader.ReadUInt16();
  LegacyBit = options & 1;
  Color = TExcelColor::FromBiffIndex(reader.ReadUInt16());
  TVxlFontStyles style = TVxlFontStyles::None;
  for (const auto& o : kOptionBits) style = WithStyle(style, o.Style, (options & o.Bit) != 0);
  const uint16_t weight = reader.ReadUInt16();
  // A weight outside 100 to 1000 is not kept, but it still decides about bold below: 1200 leaves
  // Weight at 0, makes the font bold and is written back as 700.
  if (weight >= kLightestWeight && weight <= kHeaviestWeight) Weight = weight;
  style = WithStyle(style, TVxlFontStyles::Bold, weight >= kSemiBoldWeight);
  const uint16_t escapement = reader.ReadUInt16();
  // Any escapement other than 1 or 2 leaves the font on the baseline.
  style = WithStyle(style, TVxlFontStyles::Superscript, escapement == 1);
  style = WithStyle(style, TVxlFontStyles::Subscript, escapement == 2);
  Style = style;
  Underline = UnderlineOfCode(reader.ReadByte());
  Family = reader.ReadByte();
  CharSet = reader.ReadByte();
  Reserved = reader.ReadByte();
  // The name may be a code-page string of an older file: read by the string readers that know them.
  ReadBiffString(1, body, int64_t(reader.Position()), Name, codePage);
  Shareable = true;
}

// Weight, LegacyBit and Reserved stay 0 because a TVxlFont has no such values; BuildBody then
// derives the weight from the bold flag alone.
std::unique_ptr<TFontRecord> TFontRecord::CreateFromFontEx(const TVxlFont& font, bool shareable) {
  std::unique_ptr<TFontRecord> r(new TFontRecord());
  r->Name = font.Name;
  r->Height = font.Size20;
  r->Color = font.Color;
  r->Style = font.Style;
  r->Underline = font.Underline;
  r->Family = font.Family;
  r->CharSet = font.CharSet;
  r->Scheme = font.Scheme;
  r->Shareable = shareable;
  return r;
}

TVxlFont TFontRecord::GetFont() const {
  return TVxlFont::Create(Name, Height, Color, Style, Underline, Family, CharSet, Scheme);
}

void TFontRecord::SetColor(TFontRecordList& list, const TExcelColor& color) {
  Color = color;
  // The lookup index uses the font's value as its key, so after the change it would still find
  // this record under the old font.
  list.DropIndex();
}

void TFontRecord::SetScheme(TFontRecordList& list, TFontScheme scheme) {
  Scheme = scheme;
  list.DropIndex();
}

TBytes TFontRecord::BuildBody(IColorContext* workbook) const {
  // Checked before anything is built: the name's count is one byte.
  if (Name.size() > 255) RaiseXlsError(XlsErr::InvalidString);
  // 16 bytes come before the name and each character takes two: "Arial" makes a body of 26 bytes.
  // SaveToStream writes this length as 16 bits, which the 255-character limit keeps far from
  // overflowing.
  TBytes body(size_t(TotalSizeNoHeaders()), 0);
  PutUInt16At(body, 0, uint32_t(Height));
  uint16_t options = LegacyBit & 1;
  for (const auto& o : kOptionBits)
    if (HasStyle(Style, o.Style)) options |= o.Bit;
  // The option bit stands for the plain single underline only; byte 10 below carries the exact
  // kind for all of them.
  if (Underline == TVxlUnderline::Single) options |= kUnderlined;
  PutUInt16At(body, 2, options);
  // Without a workbook only the colours that need no palette have an index; others fall back to
  // the automatic colour rather than writing an invalid index.
  int32_t colorIndex = workbook ? Color.ToBiffIndexCached(workbook, kFontAutomaticKind, colorCache_)
                                : Color.ToBiffIndex(nullptr, kFontAutomaticKind);
  if (colorIndex < 0) colorIndex = AutomaticColorToBiffIndex(kFontAutomaticKind, kFontAutomaticKind);
  PutUInt16At(body, 4, uint32_t(colorIndex));
  const bool bold = HasStyle(Style, TVxlFontStyles::Bold);
  // The weight that was read survives only while it agrees with the bold flag: 600 on a bold font
  // is written as 600, but once bold is removed the two disagree and 400 is written.
  PutUInt16At(body, 6, Weight != 0 && (Weight >= kSemiBoldWeight) == bold ? Weight : bold ? 700 : 400);
  // The field holds one value, so subscript wins if both flags are set.
  PutUInt16At(body, 8, HasStyle(Style, TVxlFontStyles::Subscript) ? 2 : HasStyle(Style, TVxlFontStyles::Superscript) ? 1 : 0);
  body[10] = CodeOfUnderline(Underline);
  body[11] = Family;
  body[12] = CharSet;
  body[13] = Reserved;
  body[14] = uint8_t(Name.size());
  body[15] = 1;  // 16-bit characters
  for (size_t i = 0; i < Name.size(); ++i) PutUInt16At(body, 16 + 2 * int64_t(i), Name[i]);
  return body;
}

// Weight, LegacyBit, Reserved and Shareable do not count, so two fonts read with weights 600 and
// 700 are equal if the rest matches.
bool TFontRecord::Equals(const TFontRecord& other) const {
  return Name == other.Name && Height == other.Height && Color == other.Color && Style == other.Style &&
         Underline == other.Underline && Family == other.Family && CharSet == other.CharSet &&
         Scheme == other.Scheme;
}

// Uses the same fields as Equals; a field added here alone would give equal fonts different
// hashes.
int32_t TFontRecord::GetHashCode() const {
  return HashValues({std::u16string_view(Name), Height, Color.GetHashCode(), int32_t(Style), int32_t(Underline),
                     int32_t(Family), int32_t(CharSet), int32_t(Scheme)});
}

// A copy can be handed out again even if its source could not; Clone, in contrast, keeps the flag
// as it is.
std::unique_ptr<TBaseRecord> TFontRecord::DoCopyTo(const TSheetInfo*) const {
  std::unique_ptr<TFontRecord> copy(new TFontRecord(*this));
  copy->Shareable = true;
  return copy;
}

std::unique_ptr<TBaseRecord> TFontRecord::Clone() const { return std::unique_ptr<TFontRecord>(new TFontRecord(*this)); }

void TFontRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  const TBytes body = BuildBody(saveData ? saveData->Workbook : nullptr);
  stream.WriteHeader(kFontRecordId, uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

void TFontRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  IColorContext* workbook = saveData ? saveData->Workbook : nullptr;
  TBytes body = BuildBody(workbook);
  // Overwrites the colour index that BuildBody chose, as this format takes the nearest palette
  // entry instead.
  PutUInt16At(body, 4, Color.NearestPaletteIndex(workbook));
  stream.WriteByte(0x31);
  // Stops before the count and character-size bytes at 14 and 15, since WriteString writes the
  // name by itself.
  stream.WriteBytes(body, 0, 14);
  stream.WriteString(Name);
}

}  // namespace Vexilo
