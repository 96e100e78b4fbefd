/*
 * Turns XFEXT properties into colours, gradients, font schemes and indents of the format tables,
 * and back into bytes on saving. On loading, ApplyXFExtRecords compares the checksum, reads a
 * record once without changing anything, then has ApplyXFExt read it again and change the XF found
 * through the map. On saving, Properties builds the bytes for NeedsXFExt, XFExtSize and WriteXFExt
 * alike, so sizes and written bytes agree as long as the XF and the tables stay unchanged in
 * between. Borders, fills and fonts live in the shared tables, and the XF holds indexes to them.
 */
#include "XlsAdapter/formats/XFExtension.h"

#include <cmath>
#include <cstring>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// Type and size take 4 bytes, the colour kind 2, the tint 2, the value 4 and the closing zeros 8.
constexpr int32_t kColorPropSize = 20;
constexpr int32_t kMaxIndentInExt = 250;

// Property bytes come from the file: bytes that are not there make a damaged record, not a range fault.
void CheckPropertyBytes(size_t size, int64_t offset, int64_t count) {
  // Compares count with the bytes left instead of adding it to offset, so a huge count cannot
  // overflow. Of 20 bytes, 4 at offset 16 fit and 5 do not.
  if (offset < 0 || count < 0 || offset > int64_t(size) || count > int64_t(size) - offset)
    RaiseRecordValueError(u"a property of " + FromUtf8(std::to_string(count)) + u" bytes at byte " +
                          FromUtf8(std::to_string(offset)) + u" runs past the record's " + FromUtf8(std::to_string(size)) +
                          u" bytes");
}


// Copies the bytes because a property may start at an address not aligned for a double; they are
// taken in the machine's own byte order.
double ReadDouble(std::span<const uint8_t> bytes, int64_t offset) {
  CheckPropertyBytes(bytes.size(), offset, 8);
  double value = 0;
  std::memcpy(&value, bytes.data() + offset, 8);
  return value;
}

void PutDouble(TBytes& bytes, double value) {
  uint8_t raw[8];
  std::memcpy(raw, &value, 8);
  bytes.insert(bytes.end(), raw, raw + 8);
}

// Low byte first whatever the machine; Put16 drops what lies above 16 bits.
void Put16(TBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(TBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

}  // namespace

bool IsFullColor(const TExcelColor& c) { return c.Kind == TColorType::RGB || c.Kind == TColorType::Theme; }

// Expects a colour that passes IsFullColor: a kind other than RGB is written as a theme colour.
void AppendColorProperty(TBytes& b, int32_t type, const TExcelColor& c) {
  Put16(b, uint32_t(type));
  Put16(b, kColorPropSize);
  Put16(b, c.Kind == TColorType::RGB ? 2 : 3);
  const double tint = std::clamp(c.Tint, -1.0, 1.0);
  // The tint is stored as a signed 16-bit fraction of 32767: -0.5 rounds to -16384, written as
  // 0xC000.
  Put16(b, uint32_t(int32_t(std::lround(tint * 32767))));
  if (c.Kind == TColorType::RGB) {
    const uint32_t argb = c.RgbValue.Argb;
    // Red, green, blue, then a fixed 0xFF: the top byte of the colour's own value is not written.
    b.insert(b.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 0xFF});
  } else {
    Put32(b, uint32_t(c.ThemeValue));
  }
  b.insert(b.end(), 8, 0);
}

namespace {

// The colour the file had in the XF body keeps its palette index while the palette is unchanged.
void KeepPaletteIndex(const TExcelColor& present, const TExcelColor& full, TColorIndexCache& cache,
                      IColorContext* workbook) {
  // A colour that was not a palette colour has no index to keep, and without a workbook there is
  // no palette to tie the index to.
  if (present.Kind != TColorType::Indexed || workbook == nullptr) return;
  cache.Color = full;
  cache.PaletteVersion = workbook->GetPaletteVersion();
  cache.Argb = workbook->GetColorPalette(present.Index());
  cache.StoredIndex = present.Index();  // the binary index less 7
  cache.ThemeColor = full.Kind == TColorType::Theme ? workbook->GetThemeColor(full.ThemeValue) : TDrawingColor();
}

// The fixed part is 48 bytes: type at 0, angle at 4, the rectangle's left, right, top and bottom
// at 12, 20, 28 and 36, and the stop count at 44. An unknown type gives null, which callers must
// expect.
std::shared_ptr<TExcelGradient> ReadGradient(std::span<const uint8_t> d) {
  CheckPropertyBytes(d.size(), 0, 48);
  const uint32_t type = GetUInt32At(d, 0);
  if (type > 1) return nullptr;
  const int32_t count = GetUInt16At(d, 44);
  CheckPropertyBytes(d.size(), 48, int64_t(count) * 22);  // the stops must be there before any is read
  TGradientStops stops;
  for (int32_t i = 0; i < count; ++i) {
    // A stop is 22 bytes: colour kind (2), colour value (4), position (8) and tint (8). Stop 1
    // thus starts at 70, with its position at 76 and its tint at 84.
    const int64_t at = 48 + 22 * int64_t(i);
    TExcelColor color = TExcelColor::FromExtColor(d, size_t(at), 0, size_t(at + 2), size_t(at + 2), false, -1);
    color.Tint = std::clamp(ReadDouble(d, at + 14), -1.0, 1.0);
    stops.push_back(TGradientStop::Create(color, ReadDouble(d, at + 6)));
  }
  if (type == 0) return TExcelLinearGradient::CreateIntf(std::move(stops), ReadDouble(d, 4));
  const auto fraction = [&](int64_t at) { return std::clamp(ReadDouble(d, at), 0.0, 1.0); };
  // The arguments go top, left, bottom, right, while the bytes hold left, right, top, bottom;
  // hence the offsets out of order.
  return TExcelRectangularGradient::CreateIntf(std::move(stops), fraction(28), fraction(12), fraction(36), fraction(20));
}

// Null when the table has no fonts; otherwise GetActualFontIndex falls back to 0, so the position
// is within the table.
TFontRecord* FontOf(const TXFRecord& xf, const TFormatTables& t) {
  return t.Fonts.Count() == 0 ? nullptr : t.Fonts.GetItem(xf.GetActualFontIndex(t.Fonts.Count()));
}


// Writes 6 bytes for whichever kind, which keeps the stops at a fixed 22. Unlike the colour
// properties, a stop may hold an automatic or palette colour; the latter gets its 7 back, so
// Index() 1 is written as 8.
void PutStopColor(TBytes& b, const TExcelColor& c) {
  switch (c.Kind) {
    case TColorType::Automatic: Put16(b, 0), Put32(b, 0); break;
    case TColorType::Indexed: Put16(b, 1), Put32(b, uint32_t(c.Index() + 7)); break;
    case TColorType::RGB: {
      const uint32_t argb = c.RgbValue.Argb;
      Put16(b, 2);
      b.insert(b.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 0xFF});
      break;
    }
    case TColorType::Theme: Put16(b, 3), Put32(b, uint32_t(c.ThemeValue)); break;
  }
}

// The properties of the XF's XFEXT in their order; empty when it needs none.
TBytes Properties(const TXFRecord& xf, const TFormatTables& t, int32_t& count) {
  TBytes b;
  count = 0;
  const TVxlFillPattern fill = t.Fills.GetPattern(xf.Values().FillIndex);
  const TVxlBorders borders = t.Borders.GetBorders(xf.Values().BorderIndex);
  // Automatic and palette colours fit the XF body and get no property. The count rises with the
  // bytes, as it is what a reader walks by.
  const auto color = [&](int32_t type, const TExcelColor& c) {
    if (IsFullColor(c)) AppendColorProperty(b, type, c), ++count;
  };
  color(4, fill.FgColor);
  color(5, fill.BgColor);
  if (const auto g = fill.GetGradient(); g && fill.Pattern == TVxlPatternStyle::Gradient) {
    const auto& stops = g->GetStops();
    Put16(b, 6);
    // 4 bytes of header, 48 of fixed part and 22 for a stop: two stops make 96.
    Put16(b, uint32_t(52 + 22 * stops.size()));
    Put32(b, uint32_t(g->GradientType()));
    if (const auto* linear = dynamic_cast<const TExcelLinearGradient*>(g.get())) {
      PutDouble(b, linear->RotationAngle());
      // Fills the place of the four rectangle sides, so that the stop count lands at the same
      // offset for both types; the rectangular branch likewise fills the place of the angle.
      b.insert(b.end(), 32, 0);
    } else if (const auto* rect = dynamic_cast<const TExcelRectangularGradient*>(g.get())) {
      b.insert(b.end(), 8, 0);
      PutDouble(b, rect->Left()), PutDouble(b, rect->Right()), PutDouble(b, rect->Top()), PutDouble(b, rect->Bottom());
    } else {
      RaiseXlsError(XlsErr::InternalError);
    }
    Put32(b, uint32_t(stops.size()));
    for (const auto& stop : stops) {
      PutStopColor(b, stop.Color);
      PutDouble(b, stop.Position);
      PutDouble(b, stop.Color.Tint);
    }
    ++count;
  }
  color(7, borders.Top.Color);
  color(8, borders.Bottom.Color);
  color(9, borders.Left.Color);
  color(10, borders.Right.Color);
  color(11, borders.Diagonal.Color);
  if (const TFontRecord* font = FontOf(xf, t)) {
    color(13, font->Color);
    if (font->Scheme != TFontScheme::None) {
      Put16(b, 14), Put16(b, 5);
      b.push_back(font->Scheme == TFontScheme::Minor ? 2 : font->Scheme == TFontScheme::Major ? 1 : 0);
      ++count;
    }
  }
  // The body has four bits for the indent. GetBiff8Body writes 15 for an indent of 20, and the 20
  // goes here.
  if (xf.Values().Indent > 15) {
    Put16(b, 15), Put16(b, 6), Put16(b, std::min<uint32_t>(xf.Values().Indent, kMaxIndentInExt));
    ++count;
  }
  return b;
}

}  // namespace

bool NeedsXFExt(const TXFRecord& xf, const TFormatTables& t) {
  int32_t count = 0;
  return XFExtSize(xf, t, count) > 0;
}

int32_t XFExtSize(const TXFRecord& xf, const TFormatTables& t, int32_t& propCount) {
  const TBytes props = Properties(xf, t, propCount);
  // The 20 bytes are the fixed start of the body that WriteXFExt puts before the properties; the
  // 4-byte record header is not counted.
  return propCount > 0 ? int32_t(props.size()) + 20 : 0;
}

void WriteXFExt(const TXFRecord& xf, int32_t fileIndex, IDataStream& stream, const TFormatTables& t) {
  int32_t count = 0;
  const TBytes props = Properties(xf, t, count);
  if (count == 0) return;
  TBytes body;
  // The body starts with the record id again and 12 zeros, which puts the XF position at byte 14
  // and the property count at 18, where TXFExtRecord reads them.
  Put16(body, kXFExtRecordId);
  body.insert(body.end(), 12, 0);
  Put16(body, uint32_t(fileIndex));
  Put16(body, 0);
  Put16(body, uint32_t(count));
  body.insert(body.end(), props.begin(), props.end());
  stream.WriteHeader(kXFExtRecordId, uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
}

// The XFCRC is written even if no XF needs an XFEXT, while XFExtRecordsTotalSize gives 0 in that
// case; the two go together when that size is not 0.
void WriteXFExtRecords(IDataStream& stream, const TSaveData& saveData, const TFormatTables& t, uint32_t crc) {
  TBytes body;
  Put16(body, kXFCRCRecordId);
  body.insert(body.end(), 12, 0);
  // The count takes in the extra style XFs too, because on loading it is compared with the number
  // of XF bodies read.
  Put16(body, uint32_t(t.StyleXFs.Count() + t.CellXFs.Count() + saveData.ExtraStyleXFs));
  Put32(body, crc);
  stream.WriteHeader(kXFCRCRecordId, uint16_t(body.size()));
  stream.WriteMem(body, int64_t(body.size()));
  // Cell XF 0 sits at file position 15, so the other cell XFs start at 16 or after the last style
  // XF, whichever is later. With a style at 20, cell XF 1 goes to 21 and cell XF 2 to 22.
  int32_t last = 15;
  for (int32_t s = 0; s < t.StyleXFs.Count(); ++s) {
    const int32_t position = saveData.StyleXFPositions.at(size_t(s));
    WriteXFExt(*t.StyleXFs.GetItem(s), position, stream, t);
    last = std::max(last, position);
  }
  if (t.CellXFs.Count() > 0) WriteXFExt(*t.CellXFs.GetItem(0), 15, stream, t);
  for (int32_t c = 1; c < t.CellXFs.Count(); ++c) WriteXFExt(*t.CellXFs.GetItem(c), last + c, stream, t);
}

int64_t XFExtRecordsTotalSize(const TFormatTables& t) {
  int64_t size = 0;
  bool any = false;
  for (TXFRecordList* list : {&t.StyleXFs, &t.CellXFs}) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      int32_t count = 0;
      const int32_t s = XFExtSize(*list->GetItem(i), t, count);
      // The 4 is the record header.
      if (s > 0) size += s + 4, any = true;
    }
  }
  // 24 is the XFCRC record: a header of 4 and a body of 20.
  return any ? size + 24 : 0;
}

namespace {

// Calls visit(type, bytes) for each property of the record, in order.
template <typename TVisit>
void ForEachProperty(const TXFExtRecord& ext, TVisit&& visit) {
  const std::span<const uint8_t> data(ext.Data);
  // The properties start after the fixed 20 bytes. The stored count ends the walk, so bytes after
  // the last counted property are ignored.
  int64_t position = 20;
  const int32_t count = ext.PropCount();
  for (int32_t i = 0; i < count; ++i) {
    CheckPropertyBytes(data.size(), position, 4);
    const int32_t type = GetUInt16At(data, position);
    const int64_t size = GetUInt16At(data, position + 2);
    // The size counts its own 4 bytes and must lie inside the record.
    if (size < 4) RaiseRecordValueError(u"a property's size of " + IntToString(int32_t(size)) +
                                        u" bytes is short of its own header");
    CheckPropertyBytes(data.size(), position, size);
    // The visitor gets the bytes without type and size, so its offsets count from the value: a
    // colour property of 20 bytes arrives as 16.
    visit(type, data.subspan(size_t(position + 4), size_t(size - 4)));
    position += size;
  }
}

// Reads every property as ApplyXFExt takes it, changing nothing: raises what is wrong with the first
// property that cannot be read, so that a damaged record is left out whole.
void CheckXFExt(const TXFExtRecord& ext) {
  // The cases must match those of ApplyXFExt. A type that is read there but not here could raise
  // with the XF half changed.
  ForEachProperty(ext, [](int32_t type, std::span<const uint8_t> prop) {
    switch (type) {
      case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 13:
        (void)TExcelColor::FromExtColorBytes(prop);
        break;
      case 6: (void)ReadGradient(prop); break;
      case 14: CheckPropertyBytes(prop.size(), 0, 1); break;
      case 15: CheckPropertyBytes(prop.size(), 0, 2); break;
      default: break;
    }
  });
}

}  // namespace

void ApplyXFExt(TXFRecord& xf, const TXFExtRecord& ext, TFormatTables& t, IColorContext* workbook) {
  // Borders and fill are edited as copies, since the table entries may be shared with other XFs.
  TVxlBorders borders = t.Borders.GetBorders(xf.Values().BorderIndex);
  TVxlFillPattern fill = t.Fills.GetPattern(xf.Values().FillIndex);
  ForEachProperty(ext, [&](int32_t type, std::span<const uint8_t> prop) {
    const auto apply = [&](TExcelColor& place, TXFColorPlace cachePlace) {
      const TExcelColor full = TExcelColor::FromExtColorBytes(prop);
      // Must run before place is overwritten, as it takes the palette index from the old colour.
      KeepPaletteIndex(place, full, xf.ColorCache(cachePlace), workbook);
      place = full;
    };
    switch (type) {
      case 4: apply(fill.FgColor, TXFColorPlace::FillForeground); break;
      case 5: apply(fill.BgColor, TXFColorPlace::FillBackground); break;
      case 6: {
        const auto gradient = ReadGradient(prop);
        fill.SetGradient(gradient.get());
        // A gradient of unknown type leaves the pattern as the XF body gave it.
        if (gradient) fill.Pattern = TVxlPatternStyle::Gradient;
        break;
      }
      case 7: apply(borders.Top.Color, TXFColorPlace::Top); break;
      case 8: apply(borders.Bottom.Color, TXFColorPlace::Bottom); break;
      case 9: apply(borders.Left.Color, TXFColorPlace::Left); break;
      case 10: apply(borders.Right.Color, TXFColorPlace::Right); break;
      case 11: apply(borders.Diagonal.Color, TXFColorPlace::Diagonal); break;
      case 13:
        if (TFontRecord* font = FontOf(xf, t)) {
          const TExcelColor full = TExcelColor::FromExtColorBytes(prop);
          // The font belongs to the table, so its own cache is used and the setters get the list.
          // Here too the old colour is needed before SetColor changes it.
          KeepPaletteIndex(font->Color, full, font->ColorCache(), workbook);
          font->SetColor(t.Fonts, full);
        }
        break;
      case 14:
        if (TFontRecord* font = FontOf(xf, t)) {
          CheckPropertyBytes(prop.size(), 0, 1);
          font->SetScheme(t.Fonts, prop[0] == 1 ? TFontScheme::Major : prop[0] == 2 ? TFontScheme::Minor : TFontScheme::None);
        }
        break;
      case 15: xf.SetIndent(uint8_t(GetUInt16At(prop, 0))); break;
      default: break;
    }
  });
  // The indexes change once all properties are read, so an error on the way leaves the XF with its
  // old border and fill.
  xf.SetBorderIndex(t.Borders.Replace(xf.Values().BorderIndex, borders));
  xf.SetFillIndex(t.Fills.Replace(xf.Values().FillIndex, fill));
}

bool ApplyXFExtRecords(const std::vector<std::unique_ptr<TXFExtRecord>>& records, const TXFCRCCheck& check,
                       const TBiff8XFMap& map, TFormatTables& t, IColorContext* workbook) {
  if (records.empty() || !check.Matches()) return false;
  for (const auto& ext : records) {
    const int32_t index = ext->XFIndex();
    // A record for a position the map does not have is skipped without a report.
    if (index < 0 || index >= map.PositionCount()) continue;
    try {
      // Checked before ChangeItem, so a damaged record is reported while the XF is still
      // untouched, and the loop goes on with the next one.
      CheckXFExt(*ext);
    } catch (const EVexiloException& e) {
      // The cell format keeps the colours of its XF record, as a reader without the extension shows it.
      std::u16string what = FileValueWhat(e);
      if (what.empty()) what = e.Message();
      ReportValueMended(u"The XFEXT record of the cell format " + IntToString(index) +
                            u" could not be read and was left out: " + what,
                        IntToString(index));
      continue;
    }
    const TBiff8XFPos& pos = map.Position(index);
    // The edit runs inside the list's ChangeItem because it alters values that enter the XF's
    // hash.
    pos.List->ChangeItem(pos.Index, [&](TXFRecord& xf) { ApplyXFExt(xf, *ext, t, workbook); });
  }
  // True means the checksum matched, even if some records were left out.
  return true;
}

}  // namespace Vexilo
