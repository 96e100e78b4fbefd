/*
 * Reads a Pocket Excel stream and rebuilds each record in its BIFF8 layout, so that the usual
 * record classes can load it. The loader works one header ahead: LoadRecordEx takes the body for
 * the current header, lets Convert read any text or tokens behind it, and then reads the next
 * header. The first BOF sets the version, which decides the fixed sizes, the width of characters
 * and several field layouts. IsPxlStream may be called first; the bytes it takes are kept and
 * handed out again as that BOF.
 */
#include "XlsAdapter/biff/PxlRecordLoader.h"

#include <algorithm>
#include <cmath>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/Stream.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/formats/Biff8XFMap.h"

namespace Vexilo {

namespace {

// The sizes leave out text and formula tokens, whose length stands inside the fixed part; Convert
// reads those from the stream itself.
struct TPxlRecord {
  uint8_t Id;
  uint16_t Biff8Id;
  uint8_t Size1, Size2;  // the fixed part in version 1 and 2
};

// Every record a Pocket Excel file may hold, by its id.
constexpr TPxlRecord kRecords[] = {
    {1, 0x0201, 5, 5},    {3, 0x0203, 13, 13}, {4, 0x0204, 7, 7},   {5, 0x0205, 7, 7},   {6, 0x0006, 16, 16},
    {7, 0x0207, 2, 2},    {8, 0x0208, 8, 8},   {9, 0x0809, 4, 4},   {10, 0x000A, 0, 0},  {24, 0x0018, 5, 7},
    {29, 0x001D, 9, 9},   {30, 0x041E, 1, 1},  {37, 0x0225, 4, 4},  {47, 0x002F, 14, 14}, {49, 0x0031, 15, 15},
    {61, 0x003D, 4, 4},   {62, 0x023E, 3, 5},  {65, 0x0041, 9, 9},  {66, 0x0042, 2, 2},  {85, 0x0055, 6, 6},
    {125, 0x007D, 6, 9},  {133, 0x0085, 2, 2}, {140, 0x008C, 4, 4}, {224, 0x00E0, 22, 22},
};

// Pocket Excel colours are the palette without its 8 fixed colours; 128 and above are automatic.
uint8_t MapColor(uint8_t color) { return color >= 128 ? 64 : uint8_t((color + 8) & 0x7F); }

void Put16(TBytes& bytes, size_t at, uint16_t value) { PutUInt16At(bytes, at, value); }

// Pixels of a version 1 column as 1/256 of a character, with the default fonts' digit of 7 pixels.
constexpr double kColumnUnitsPerPixel = 256.0 / 7.0;

}  // namespace

TPxlRecordLoader::TPxlRecordLoader(TStream& stream, TSST* sst, int32_t xfOffset)
    : TBinRecordLoader(sst, nullptr, nullptr, nullptr, nullptr, 0, std::make_unique<TEncryptionData>(), nullptr),
      stream_(stream), size_(stream.GetSize()), xfOffset_(xfOffset) {}

// With fewer than 5 bytes left nothing is read. Otherwise the stream moves on by 5 bytes whatever
// the answer, and the probe holds the id and the 4-byte body of what should be a BOF.
bool TPxlRecordLoader::IsPxlStream() {
  if (size_ - stream_.GetPosition() < 5) return false;
  Read(probe_.data(), 5);
  probePending_ = true;
  const uint16_t version = GetUInt16At(probe_, 1);
  return probe_[0] == 9 && (version == 9 || version == 0x010E || version == 0x010F) && GetUInt16At(probe_, 3) == 5;
}

void TPxlRecordLoader::Read(uint8_t* buffer, int64_t count) {
  if (count <= 0) return;
  if (stream_.Read(buffer, count) != count) RaiseFileValueError(u"the file ends inside a record");
}

TBytes TPxlRecordLoader::ReadBytes(int64_t count) {
  // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
  // the file has bytes.
  if (count > size_ - stream_.GetPosition())
    RaiseFileValueError(u"a record of " + IntToString(int32_t(std::min<int64_t>(count, INT32_MAX))) +
                        u" bytes runs past the end of the file");
  TBytes bytes(static_cast<size_t>(count));
  Read(bytes.data(), count);
  return bytes;
}

// The count is in characters: 10 of them take 10 bytes in version 1 and 20 in version 2.
std::u16string TPxlRecordLoader::ReadText(int64_t count) {
  const TBytes bytes = ReadBytes(version_ == 1 ? count : 2 * count);
  if (version_ == 1) return CompressedBytesToString(bytes, 0, count);
  std::u16string text(size_t(count), u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(GetUInt16At(bytes, 2 * i));
  return text;
}

// A pending probe still has to be handed out, even when the stream behind it is already at its
// end.
bool TPxlRecordLoader::Eof() const { return !probePending_ && stream_.GetPosition() >= size_; }

void TPxlRecordLoader::ReadHeader() {
  uint8_t id = 0;
  // The probe stays pending here, because LoadRecordEx still needs its other 4 bytes as the body.
  if (probePending_) id = probe_[0];
  else Read(&id, 1);
  const TPxlRecord* record = std::find_if(std::begin(kRecords), std::end(kRecords), [id](const TPxlRecord& r) { return r.Id == id; });
  if (record == std::end(kRecords)) RaiseXlsError(XlsErr::InvalidPxlToken, {int32_t(id)});
  Header.SetId(record->Biff8Id);
  // Before the first BOF the version is 0 and Size2 is taken, which does no harm because a BOF has
  // 4 bytes in both versions.
  Header.SetSize(version_ == 1 ? record->Size1 : record->Size2);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::LoadRecordEx(TRCX* rcx, bool) {
  const int32_t id = Header.Id();
  TBytes body;
  if (probePending_) {
    body.assign(probe_.begin() + 1, probe_.end());
    probePending_ = false;
  } else {
    body = ReadBytes(Header.GetSize());
  }
  if (rcx) {
    // Column and XF start at 0 and are filled in by CellHeader when the record is a cell.
    rcx->Row = body.size() >= 3 ? GetUInt16At(body, 0) : 0;
    rcx->Col = 0;
    rcx->XF = 0;
  }
  previousId_ = id;
  // Has to run before the next header is read: it consumes the text or tokens that follow the
  // fixed part, and for the first BOF it sets the version that the next size depends on.
  std::unique_ptr<TBaseRecord> record = Convert(id, body, rcx);
  if (Eof()) {
    // At the end of the stream an empty EOF header is made up, so the caller finds an end even
    // when the file has no record for it.
    Header.SetId(kEOFRecordId);
    Header.SetSize(0);
  } else {
    ReadHeader();
  }
  // A STRING holds the text result of the formula just before it.
  if (Header.Id() == 0x0207 && previousId_ != 0x0006) RaiseFileValueError(u"a STRING record follows no formula");
  return record;
}

std::unique_ptr<TxBaseRecord> TPxlRecordLoader::ReadUnsupportedRecord() {
  RaiseFileValueError(u"a Pocket Excel file holds no embedded sections");
}

void TPxlRecordLoader::SwitchToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) {
  stream_.SetPosition(globals.BoundSheets.Record(sheetIndex).GetStreamOffset());
  // Loads the sheet's first header at once, since LoadRecordEx expects the current header to be
  // read already.
  ReadHeader();
}

void TPxlRecordLoader::AfterGlobalsLoaded(TWorkbookGlobals& globals) {
  externSheets_.RegisterWith(globals.References, globals.SheetCount());
}

// Row, 16-bit column and XF (with the offset) of a BIFF8 cell, from the Pocket Excel cell header.
TBytes TPxlRecordLoader::CellHeader(const TBytes& body, TRCX* rcx) const {
  // Added in 64 bits so that an overflow is seen before the cut to a word: 65000 with an offset of
  // 600 gives 65600 and raises the error.
  const int64_t xf = int64_t(GetUInt16At(body, 3)) + xfOffset_;
  if (xf > 0xFFFF) RaiseFileValueError(u"the cell's format " + IntToString(int32_t(xf)) +
                                       u" is past the 65535 a file holds");
  TBytes cell(6, 0);
  Put16(cell, 0, GetUInt16At(body, 0));
  Put16(cell, 2, body[2]);
  Put16(cell, 4, uint16_t(xf));
  if (rcx) {
    rcx->Col = body[2];
    // The RCX gets the XF after mapping, while the record's bytes keep the number before it.
    rcx->XF = XFMap ? XFMap->GetCellXF(int32_t(xf)) : int32_t(xf);
  }
  return cell;
}

// The tokens after the fixed part as BIFF8 tokens, their array values after them; tokenSize is the
// size without the array values, as BIFF8 counts it.
TBytes TPxlRecordLoader::ConvertTokens(int64_t count, uint16_t& tokenSize) {
  const TBytes tokens = ReadBytes(count);
  TBiff5FormulaConverter converter;
  const auto form = version_ == 1 ? TBiff5FormulaConverter::TStringForm::CodePage : TBiff5FormulaConverter::TStringForm::Biff8;
  converter.ConvertToBiff8(tokens, 0, TTextEncoding::FromCodePage(1252), form, externSheets_, count);
  // With 30 bytes of result, 8 of them array values, the token size is 22, yet all 30 bytes are
  // returned.
  const int64_t size = converter.ResultSize() - converter.ExtraSize();
  if (size > 0xFFFF) RaiseFileValueError(u"the formula's tokens grow past 65535 bytes in the newer form");
  tokenSize = uint16_t(size);
  return converter.Result();
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::Convert(int32_t id, const TBytes& body, TRCX* rcx) {
  switch (id) {
    case kBOFRecordId: {
      const uint16_t version = GetUInt16At(body, 0);
      // Only the first BOF sets the version; the BOFs of later sheets leave it as it is.
      if (version_ == 0) {
        if (version == 9) version_ = 1;
        else if (version == 0x010E || version == 0x010F) version_ = 2;
        else RaiseXlsError(XlsErr::InvalidPxlFile);
      }
      TBytes bof(16, 0);
      Put16(bof, 0, 0x0600);
      Put16(bof, 2, GetUInt16At(body, 2));
      Put16(bof, 4, 0x18D3);
      Put16(bof, 6, 0x07CD);
      PutUInt32At(bof, 12, 0x00000306);
      return CreateRecordFromData(id, std::move(bof), XFMap);
    }
    case kEOFRecordId: case 0x0042: case 0x008C: return CreateRecordFromData(id, body, XFMap);
    case 0x002F: RaiseXlsError(XlsErr::FileIsPasswordProtected, {std::u16string()});
    case 0x0201: return CreateRecordFromData(id, CellHeader(body, rcx), XFMap);
    case 0x0203: {
      TBytes number = CellHeader(body, rcx);
      // The 8 bytes of the number go unchanged behind the 6-byte cell header.
      number.insert(number.end(), body.begin() + 5, body.begin() + 13);
      return CreateRecordFromData(id, std::move(number), XFMap);
    }
    case 0x0205: {
      TBytes boolErr = CellHeader(body, rcx);
      boolErr.push_back(body[5]);
      boolErr.push_back(body[6]);
      return CreateRecordFromData(id, std::move(boolErr), XFMap);
    }
    case 0x0204: {
      TBytes label = CellHeader(body, rcx);
      const TBytes text = Biff8StringBytes(ReadText(GetUInt16At(body, 5)));
      label.insert(label.end(), text.begin(), text.end());
      return CreateRecordFromData(id, std::move(label), XFMap);
    }
    case 0x0207:
      // The body has 2 bytes in both versions, but version 1 keeps the length in the first one
      // alone.
      return CreateRecordFromData(id, Biff8StringBytes(ReadText(version_ == 1 ? body[0] : GetUInt16At(body, 0))), XFMap);
    case 0x0006: {
      TBytes formula = CellHeader(body, rcx);
      // The fixed part of a BIFF8 formula: cell header at 0, result at 6, options at 14, token
      // size at 20, with the tokens from 22 on.
      formula.resize(22, 0);
      std::copy(body.begin() + 5, body.begin() + 13, formula.begin() + 6);
      formula[14] = body[13] & 0x5B;
      uint16_t tokenSize = 0;
      const TBytes converted = ConvertTokens(GetUInt16At(body, 14), tokenSize);
      Put16(formula, 20, tokenSize);
      formula.insert(formula.end(), converted.begin(), converted.end());
      return CreateRecordFromData(id, std::move(formula), XFMap);
    }
    case kNameRecordId: return ConvertName(body);
    case 0x001D: {
      // The file gives first row and column, last row and column, then the active cell. BIFF8
      // wants the active cell first, a count of ranges (1 here), and the range as both rows
      // followed by both columns.
      TBytes selection(15, 0);
      selection[0] = 3;
      Put16(selection, 1, GetUInt16At(body, 6));
      Put16(selection, 3, body[8]);
      Put16(selection, 7, 1);
      Put16(selection, 9, GetUInt16At(body, 0));
      Put16(selection, 11, GetUInt16At(body, 3));
      selection[13] = body[2];
      selection[14] = body[5];
      return CreateRecordFromData(id, std::move(selection), XFMap);
    }
    case 0x0031: {
      TBytes font(body.begin(), body.begin() + 14);
      // The colour becomes a whole word in the numbering of the full palette: 2 turns into 10, and
      // 200 into 64, the automatic colour.
      Put16(font, 4, MapColor(body[4]));
      const TBytes name = Biff8StringBytes(ReadText(body[14]));
      // A font name has a one-byte length, so the high byte of the string's length word is
      // dropped; it is 0, as the length came from one byte.
      font.push_back(name[0]);
      font.insert(font.end(), name.begin() + 2, name.end());
      return CreateRecordFromData(id, std::move(font), XFMap);
    }
    case 0x003D: {
      TBytes window(18, 0);
      window[8] = 0x38;
      Put16(window, 10, GetUInt16At(body, 2));
      Put16(window, 16, 600);
      return CreateRecordFromData(id, std::move(window), XFMap);
    }
    case 0x023E: {
      TBytes window(18, 0);
      std::copy(body.begin(), body.begin() + 3, window.begin() + 2);
      uint16_t options = 0x00B6;
      // Version 1 bodies end after 3 bytes. In version 2, bit 0x08 of byte 3 keeps its place and
      // bit 0 of byte 4 becomes 0x0100.
      if (body.size() > 3) options |= (body[3] & 0x08) | ((body[4] & 0x01) << 8);
      Put16(window, 0, options);
      Put16(window, 6, 64);
      return CreateRecordFromData(id, std::move(window), XFMap);
    }
    case 0x0041: {
      // BIFF8 has one more byte at the end, 10 in place of 9.
      TBytes pane(body);
      pane.push_back(0);
      return CreateRecordFromData(id, std::move(pane), XFMap);
    }
    case 0x0055: return CreateRecordFromData(id, TBytes{body[3], 0}, XFMap);
    case 0x0225: {
      TBytes height(4, 0);
      height[0] = (body[0] & 1) ? 2 : 0;
      Put16(height, 2, GetUInt16At(body, 2));
      return CreateRecordFromData(id, std::move(height), XFMap);
    }
    case 0x0208: {
      TBytes row(16, 0);
      Put16(row, 0, GetUInt16At(body, 0));
      // Version 1 heights are pixels.
      const int32_t height = version_ == 1 ? GetUInt16At(body, 2) * 15 : GetUInt16At(body, 2);
      // A version 1 row of 20 pixels becomes 300 twips. The cap keeps the top bit clear: 2185
      // pixels would give 32775 and are stored as 32767.
      Put16(row, 6, uint16_t(std::min(height, 0x7FFF)));
      // 0x80 makes the XF at byte 14 count and 0x40 marks the height as set by hand; a hidden row
      // adds 0x20.
      row[12] = (body[4] & 1) ? 0xC0 | 0x60 : 0xC0;
      const int64_t xf = int64_t(GetUInt16At(body, 6)) + xfOffset_;
      if (xf > 0x0FFF) RaiseFileValueError(u"the row's format " + IntToString(int32_t(xf)) +
                                           u" is past the 4095 a row holds");
      Put16(row, 14, uint16_t(xf));
      return CreateRecordFromData(id, std::move(row), XFMap);
    }
    case 0x007D: return ConvertColInfo(body);
    case kBoundSheetRecordId: return TBoundSheetRecord::CreateNew(0, ReadText(body[1]), 0);
    // The body holds only the length of the text, so formats are numbered in the order they come.
    case kFormatRecordId: return TFormatRecord::CreateNew(ReadText(body[0]), nextFormat_++);
    case kXFRecordId: return ConvertXF(body);
    default: RaiseXlsError(XlsErr::InvalidPxlFile);
  }
}

// NAME: options, (version 2: two more bytes), name length, token length, sheet (1-based, 0xFFFF
// for the workbook), then the name and the tokens.
std::unique_ptr<TBaseRecord> TPxlRecordLoader::ConvertName(const TBytes& body) {
  const size_t d = version_ == 2 ? 2 : 0;
  // The name comes before the tokens in the stream, so it must be read before ConvertTokens is
  // called.
  const std::u16string name = ReadText(body[d]);
  const bool wide = IsWideString(name);
  TBytes biff8(15, 0);
  if (version_ == 2) biff8[0] = body[0] & 1;
  // Moves the name length to byte 3. The token size and the word at 6 that come along are
  // overwritten further down, and the sheet goes to bytes 8 and 9.
  std::copy(body.begin() + int64_t(d), body.begin() + int64_t(d) + 5, biff8.begin() + 3);
  biff8[8] = body[d + 3];
  biff8[9] = body[d + 4];
  // The workbook's 0xFFFF turns into sheet 0, which is how BIFF8 marks a name that belongs to no
  // single sheet.
  if (GetUInt16At(body, d + 3) == 0xFFFF) std::fill(biff8.begin() + 6, biff8.begin() + 10, 0);
  biff8[14] = wide ? 1 : 0;
  for (char16_t c : name) {
    biff8.push_back(uint8_t(c & 0xFF));
    if (wide) biff8.push_back(uint8_t(c >> 8));
  }
  uint16_t tokenSize = 0;
  const TBytes converted = ConvertTokens(GetUInt16At(body, d + 1), tokenSize);
  // The converted size replaces the one from the file, as the tokens can change length in the
  // newer form.
  Put16(biff8, 4, tokenSize);
  Put16(biff8, 6, 0);
  biff8.insert(biff8.end(), converted.begin(), converted.end());
  return CreateRecordFromData(kNameRecordId, std::move(biff8), XFMap);
}

std::unique_ptr<TBaseRecord> TPxlRecordLoader::ConvertColInfo(const TBytes& body) {
  TBytes colInfo(12, 0);
  int64_t xf = 0;
  bool hidden = false;
  if (version_ == 1) {
    Put16(colInfo, 0, body[0]);
    Put16(colInfo, 2, body[1]);
    const double width = (GetUInt16At(body, 2) & 0x3FFF) * kColumnUnitsPerPixel;
    // 64 pixels give 2340.57 and are stored as 2341. From 1792 pixels on the result would pass a
    // word, so it stops at 65535.
    Put16(colInfo, 4, uint16_t(std::min(65535.0, std::floor(width + 0.5 + 0.00001))));
    xf = GetUInt16At(body, 4);
    // The hidden flag is bit 14 of the width word, which is why the width above is masked to 14
    // bits.
    hidden = (body[3] & 0x40) != 0;
  } else {
    std::copy(body.begin(), body.begin() + 6, colInfo.begin());
    xf = GetUInt16At(body, 6);
    hidden = (body[8] & 1) != 0;
  }
  xf += xfOffset_;
  if (xf > 0xFFFF) RaiseFileValueError(u"the column's format " + IntToString(int32_t(xf)) +
                                       u" is past the 65535 a file holds");
  Put16(colInfo, 6, uint16_t(xf));
  Put16(colInfo, 8, hidden ? 1 : 0);
  return CreateRecordFromData(0x007D, std::move(colInfo), XFMap);
}

// XF: font, number format, alignment, fill colour and border lines (and in version 2 border
// colours) as a locked cell XF over style 0.
std::unique_ptr<TBaseRecord> TPxlRecordLoader::ConvertXF(const TBytes& body) {
  ++XFCount;
  // Version 1 has the alignment and line bytes 2 further on than version 2, while the fill colour
  // is at 14 in both.
  const size_t e = version_ == 1 ? 2 : 0;
  TBytes xf(20, 0);
  Put16(xf, 0, GetUInt16At(body, 0));
  Put16(xf, 2, GetUInt16At(body, version_ == 1 ? 4 : 2));
  Put16(xf, 4, 1);
  const uint8_t alignment = body[e + 10];
  // The horizontal part stays in the low four bits. The vertical part counts from 1 in the file
  // and from 0 in BIFF8, so 0x21 becomes 0x11.
  xf[6] = uint8_t((alignment & 0x0F) | ((((alignment >> 4) - 1) & 3) << 4));
  // Marks every attribute group as the cell's own, so that the values here count and not those of
  // the style.
  xf[9] = 0xFC;
  const uint8_t lines = body[e + 11];
  const uint8_t left = (lines & 2) ? 1 : 0, right = (lines & 8) ? 1 : 0, top = (lines & 1) ? 1 : 0,
                bottom = (lines & 4) ? 1 : 0;
  // Each side that is set gets line style 1, a thin line: with lines = 5, top and bottom are on,
  // byte 10 is 0 and byte 11 is 0x11.
  xf[10] = uint8_t(left | (right << 4));
  xf[11] = uint8_t(top | (bottom << 4));
  uint8_t leftColor = 64, rightColor = 64, topColor = 64, bottomColor = 64;
  if (version_ == 2) {
    topColor = MapColor(body[16]);
    bottomColor = MapColor(body[18]);
    leftColor = MapColor(body[17]);
    rightColor = MapColor(body[19]);
  }
  Put16(xf, 12, uint16_t(leftColor | (rightColor << 7)));
  // Top colour in bits 0 to 6, bottom colour from bit 7 and diagonal colour from bit 14. This
  // writes bytes 14 to 17 whole, so the fill pattern bit in byte 17 has to be set afterwards.
  PutUInt32At(xf, 14, uint32_t(topColor) | (uint32_t(bottomColor) << 7) | (uint32_t(64) << 14));
  if (body[14] == 255) {
    xf[18] = 0xC0;
  } else {
    // Bit 26 of the four bytes from 14 on, which is fill pattern 1, a solid fill.
    xf[17] |= 4;
    xf[18] = uint8_t(MapColor(body[14]) | 0x80);
  }
  // Together with the top bit of byte 18 this is background colour 65, the automatic one; the low
  // 7 bits of byte 18 hold the foreground, 64 when there is no fill.
  xf[19] = 0x20;
  return CreateRecordFromData(kXFRecordId, std::move(xf), XFMap);
}

}  // namespace Vexilo
