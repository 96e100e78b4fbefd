#include "XlsAdapter/biff/Xls95RecordLoader.h"

#include <algorithm>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/biff/Biff5NoteRecord.h"
#include "XlsAdapter/biff/GCWRecord.h"
#include "XlsAdapter/biff/ImDataRecord.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/workbook/WorkbookRecords.h"

namespace Vexilo {

namespace {

void Need(const TBytes& body, size_t offset, size_t count) {
  if (offset > body.size() || body.size() - offset < count)
    RaiseFileValueError(u"a field of " + IntToString(int32_t(count)) + u" bytes at byte " +
                        IntToString(int32_t(offset)) +
                        u" runs past the record's " + IntToString(int32_t(body.size())) + u" bytes");
}

// Records whose Excel 95 body is the BIFF8 body.
bool KeptAsStored(int32_t id) {
  switch (id) {
    case 0x000A: case 0x000C: case 0x000D: case 0x000E: case 0x000F: case 0x0010: case 0x0011:
    case 0x0012: case 0x0013: case 0x0019: case 0x001D: case 0x0022: case 0x0026: case 0x0027:
    case 0x0028: case 0x0029: case 0x002A: case 0x002B: case 0x003C: case 0x003D: case 0x0040:
    case 0x0041: case 0x0055: case 0x005F: case 0x0060: case 0x0061: case 0x0063: case 0x0080:
    case 0x0081: case 0x0082: case 0x0083: case 0x0084: case 0x0086: case 0x008C: case 0x008D:
    case 0x0092: case 0x0099: case 0x00A0: case 0x00A1: case 0x00DA: case 0x00DD: case 0x00E5:
    case 0x01AF: case 0x01B7: case 0x01BC: case 0x0225: case 0x087C: case 0x087D: case 0x0892:
    case 0x1001:
    // Cells and rows.
    case 0x0201: case 0x0203: case 0x0205: case 0x027E: case 0x00BD: case 0x00BE: case 0x0208:
    case 0x0236:
      return true;
    default: return false;
  }
}

// Records of the formats before Excel 95 (BIFF2 to BIFF4) that some writers leave in an Excel 95
// stream: cells, rows, formats and names of the old forms, an old ARRAY among them. A binary
// workbook of this version has no form for them (its loader refuses the old ARRAY's id), so they
// are left out.
bool IsOlderFormatRecord(int32_t id) {
  switch (id) {
    case 0x0001: case 0x0002: case 0x0003: case 0x0004: case 0x0005: case 0x0007: case 0x0008:
    case 0x0020: case 0x0021: case 0x0024: case 0x0025: case 0x0036: case 0x003E: case 0x0043:
    case 0x0044: case 0x0045: case 0x0218: case 0x0223: case 0x0231: case 0x0243: case 0x0443:
      return true;
    default: return false;
  }
}

void ReportOlderFormatRecord(int32_t id) {
  if (!TraceHandlerActive()) return;
  std::u16string stored = u"0x0000";
  for (size_t digit = 5; digit >= 2; --digit, id >>= 4) stored[digit] = u"0123456789ABCDEF"[id & 0xF];
  ReportValueMended(u"The record " + stored + u" of a format older than Excel 95 has no form in the file and was left out.",
                    stored);
}

// The code page of a font's character set; 0 for the sets that use the loader's encoding.
int32_t CharsetCodePage(int32_t charset) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 0;
  }
}

void AppendBytes(TBytes& to, const TBytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A BIFF8 string with an 8-bit count: count, option byte, characters (at most 255).
TBytes ShortBiff8String(std::u16string_view text) {
  TBytes bytes = Biff8StringBytes(text.substr(0, 255));
  bytes.erase(bytes.begin() + 1);
  return bytes;
}

// The option byte and characters of a text whose count is stored elsewhere.
TBytes Biff8Chars(std::u16string_view text) {
  TBytes bytes = Biff8StringBytes(text);
  bytes.erase(bytes.begin(), bytes.begin() + 2);
  return bytes;
}

constexpr int32_t kCodePageRecordId = 0x0042;
constexpr int32_t kCountryRecordId = 0x008C;
constexpr uint16_t kBiff8Version = 0x0600;

}  // namespace

TXls95RecordLoader::TXls95RecordLoader(TOle2File& file, TWorkbookGlobals& globals,
                                       std::optional<TTextEncoding> encoding)
    : TXlsRecordLoader(file, nullptr, &globals.SST), globals_(globals),
      encoding_(encoding.value_or(TTextEncoding{})), callerEncoding_(encoding.has_value()) {}

void TXls95RecordLoader::AttachEngine(TBytes) { RaiseXlsError(XlsErr::EncryptionNotSupported); }

bool TXls95RecordLoader::JoinsContinueBodies(int32_t id, const TBytes& body) const {
  if (biff8Strings_) return false;
  const size_t countOffset = id == 0x0204 ? 6 : id == 0x0207 ? 0 : body.size();
  if (body.size() < countOffset + 2) return false;
  return GetUInt16At(body, countOffset) > body.size() - countOffset - 2;
}

std::unique_ptr<TxBaseRecord> TXls95RecordLoader::ReadUnsupportedRecord() {
  const int32_t id = Header.Id();
  TBytes body = ReadBody(false);
  NextHeader();
  pendingPicture_.reset();
  if (id == kEOFRecordId) return std::make_unique<TEOFRecord>(id, std::move(body));
  if (id == kBOFRecordId) return TBOFRecord::CreateFromBiff5(body);
  return nullptr;
}

void TXls95RecordLoader::AfterGlobalsLoaded(TWorkbookGlobals& globals) {
  externSheets_.RegisterWith(globals.References, globals.SheetCount());
}

std::u16string TXls95RecordLoader::ReadText(const TBytes& body, size_t& offset, int32_t countSize,
                                            const TTextEncoding& encoding, bool upToEnd) const {
  Need(body, offset, size_t(countSize));
  size_t count = countSize == 1 ? body[offset] : GetUInt16At(body, offset);
  offset += size_t(countSize);
  if (biff8Strings_) {
    Need(body, offset, 1);
    const size_t size = count * ((body[offset] & Biff8StringFlags::HighByte) ? 2 : 1);
    const bool wide = (body[offset] & Biff8StringFlags::HighByte) != 0;
    ++offset;
    Need(body, offset, size);
    std::u16string text;
    if (wide) text = TTextEncoding::FromCodePage(1200).Decode(std::span(body).subspan(offset, size));
    else text = CompressedBytesToString(body, int64_t(offset), int64_t(count));
    offset += size;
    return text;
  }
  if (upToEnd) count = std::min(count, body.size() - offset);
  Need(body, offset, count);
  std::u16string text = encoding.Decode(std::span(body).subspan(offset, count));
  offset += count;
  return text;
}

const TTextEncoding& TXls95RecordLoader::CellEncoding(const TBytes& body, size_t xfOffset) {
  if (body.size() < xfOffset + 2 || !XFMap) return encoding_;
  const int32_t xf = GetUInt16At(body, xfOffset);
  int32_t charset = 0;
  if (xf < XFMap->PositionCount()) {
    if (xfCharsets_.size() < size_t(XFMap->PositionCount())) xfCharsets_.resize(size_t(XFMap->PositionCount()), 0);
    if (xfCharsets_[size_t(xf)] == 0) {
      const TBiff8XFPos& position = XFMap->Position(xf);
      const int32_t font = position.List->GetItem(position.Index)->Values().FontIndex;
      xfCharsets_[size_t(xf)] = int16_t(globals_.Fonts.Count() > 0 ? globals_.Fonts.GetFontRecord(font)->CharSet + 1 : 1);
    }
    charset = xfCharsets_[size_t(xf)] - 1;
  }
  const int32_t codePage = CharsetCodePage(charset);
  if (codePage == 0) return encoding_;
  if (charset != lastCharset_) {
    lastCharset_ = charset;
    lastCharsetEncoding_ = TTextEncoding::FromCodePage(codePage);
  }
  return lastCharsetEncoding_;
}

TBytes TXls95RecordLoader::ConvertFormulaAt(const TBytes& body, size_t countOffset, const TTextEncoding& encoding) {
  Need(body, countOffset, 2);
  const size_t start = countOffset + 2;
  const size_t count = GetUInt16At(body, countOffset);
  Need(body, start, count);
  TBiff5FormulaConverter converter;
  converter.ConvertToBiff8(body, int64_t(start), encoding, TBiff5FormulaConverter::TStringForm::CodePage,
                           externSheets_, int64_t(start + count));
  TBytes converted(body.begin(), body.begin() + int64_t(start));
  converted.resize(start + size_t(converter.ResultSize()));
  converter.CopyResultTo(converted, int64_t(start));
  const int64_t tokens = converter.ResultSize() - converter.ExtraSize();
  if (tokens > 0xFFFF) RaiseFileValueError(u"the formula's tokens grow past 65535 bytes in the newer form");
  PutUInt16At(converted, countOffset, uint16_t(tokens));
  return converted;
}

// Excel 95 NAME: options, shortcut, name length, token byte count, extern sheet, sheet (1-based,
// 0 for the workbook), the lengths of menu, description, help and status texts, the name, the
// tokens, then the four texts. Rebuilt as the BIFF8 body with the converted tokens.
std::unique_ptr<TBaseRecord> TXls95RecordLoader::ConvertName(const TBytes& body) {
  Need(body, 0, 14);
  size_t offset = 14;
  Need(body, offset, body[3]);
  const std::u16string name = encoding_.Decode(std::span(body).subspan(offset, body[3]));
  offset += body[3];
  const size_t tokenCount = GetUInt16At(body, 4);
  TBytes tokens;
  int64_t tokenSize = 0;
  if (body.size() > offset) {
    Need(body, offset, tokenCount);
    TBiff5FormulaConverter converter;
    const std::span<const uint8_t> formula = std::span(body).subspan(0, offset + tokenCount);
    converter.ConvertToBiff8(formula, int64_t(offset), encoding_, TBiff5FormulaConverter::TStringForm::CodePage,
                             externSheets_, int64_t(offset + tokenCount));
    tokens = converter.Result();
    tokenSize = converter.ResultSize() - converter.ExtraSize();
    offset += tokenCount;
  }
  std::u16string texts[4];
  for (int32_t i = 0; i < 4; ++i) {
    const size_t length = body[10 + size_t(i)];
    if (length == 0) continue;
    Need(body, offset, length);
    texts[i] = encoding_.Decode(std::span(body).subspan(offset, length));
    offset += length;
  }
  if (tokenSize > 0xFFFF) RaiseFileValueError(u"the name's tokens grow past 65535 bytes in the newer form");
  TBytes biff8(14, 0);
  PutUInt16At(biff8, 0, GetUInt16At(body, 0));
  biff8[2] = body[2];
  biff8[3] = uint8_t(std::min<size_t>(name.size(), 255));
  PutUInt16At(biff8, 4, uint16_t(tokenSize));
  PutUInt16At(biff8, 8, GetUInt16At(body, 8));
  for (int32_t i = 0; i < 4; ++i) biff8[10 + size_t(i)] = uint8_t(std::min<size_t>(texts[i].size(), 255));
  AppendBytes(biff8, Biff8Chars(std::u16string_view(name).substr(0, 255)));
  AppendBytes(biff8, tokens);
  for (const std::u16string& text : texts)
    if (!text.empty()) AppendBytes(biff8, Biff8Chars(std::u16string_view(text).substr(0, 255)));
  return CreateRecordFromData(kNameRecordId, std::move(biff8), XFMap);
}

// NOTE: row, column, the count of characters, the text's bytes. The first record counts the whole
// text and carries as much of it as it holds; a record of row 0xFFFF goes on with it, counting its
// own piece.
std::unique_ptr<TBaseRecord> TXls95RecordLoader::ConvertNote(const TBytes& body) {
  Need(body, 0, 6);
  const int32_t row = GetUInt16At(body, 0);
  const size_t count = std::min<size_t>(GetUInt16At(body, 4), body.size() - 6);
  const std::u16string text = encoding_.Decode(std::span(body).subspan(6, count));
  return std::make_unique<TBiff5NoteRecord>(row, GetUInt16At(body, 2), text);
}

// Records whose only Excel 95 difference is a byte text: rebuilt with the BIFF8 string.
std::unique_ptr<TBaseRecord> TXls95RecordLoader::ConvertText(int32_t id, const TBytes& body) {
  TBytes biff8;
  size_t offset = 0;
  switch (id) {
    case 0x0204: {  // LABEL
      offset = 6;
      Need(body, 0, 6);
      const std::u16string text = ReadText(body, offset, 2, CellEncoding(body, 4), true);
      biff8.assign(body.begin(), body.begin() + 6);
      AppendBytes(biff8, Biff8StringBytes(text));
      break;
    }
    case 0x00D6: {  // RSTRING: the runs widen from bytes to words
      offset = 6;
      Need(body, 0, 6);
      const size_t textStart = offset + 2;
      const TTextEncoding& encoding = CellEncoding(body, 4);
      const std::u16string text = ReadText(body, offset, 2, encoding);
      const size_t textEnd = offset;
      biff8.assign(body.begin(), body.begin() + 6);
      AppendBytes(biff8, Biff8StringBytes(text));
      // The runs the record holds. A file whose text is double-byte in a code page other than the
      // one it declares can end before its run count, or inside its runs: the text is kept with
      // the runs that are there, as other readers keep it.
      size_t runs = offset < body.size() ? body[offset++] : 0;
      runs = std::min(runs, (body.size() - offset) / 2);
      // A run starts at a byte of the stored text; in a double-byte text that is another character.
      TBytes kept;
      uint16_t keptCount = 0;
      for (size_t i = 0; i < runs; ++i) {
        const size_t start = body[offset + 2 * i];
        const size_t character = biff8Strings_ ? start
            : encoding.Decode(std::span(body).subspan(textStart, std::min(start, textEnd - textStart))).size();
        if (character >= text.size()) continue;
        AppendBytes(kept, UInt16ToBytes(uint16_t(character)));
        AppendBytes(kept, UInt16ToBytes(body[offset + 2 * i + 1]));
        ++keptCount;
      }
      AppendBytes(biff8, UInt16ToBytes(keptCount));
      AppendBytes(biff8, kept);
      break;
    }
    case 0x0207:  // STRING
      biff8 = Biff8StringBytes(ReadText(body, offset, 2, encoding_, true));
      break;
    case 0x0085: {  // BOUNDSHEET
      Need(body, 0, 6);
      offset = 6;
      biff8.assign(body.begin(), body.begin() + 6);
      AppendBytes(biff8, ShortBiff8String(ReadText(body, offset, 1, encoding_)));
      break;
    }
    case 0x0014: case 0x0015:  // HEADER, FOOTER
      if (!body.empty()) biff8 = Biff8StringBytes(ReadText(body, offset, 1, encoding_));
      break;
    case 0x005B:  // FILESHARING
      Need(body, 0, 4);
      offset = 4;
      biff8.assign(body.begin(), body.begin() + 4);
      AppendBytes(biff8, Biff8StringBytes(ReadText(body, offset, 1, encoding_)));
      break;
    case 0x005C: {  // WRITEACCESS: the user name padded with spaces to 112 bytes
      biff8 = Biff8StringBytes(std::u16string_view(ReadText(body, offset, 1, encoding_)).substr(0, 54));
      biff8.resize(112, ' ');
      break;
    }
    case 0x041E: {  // FORMAT
      Need(body, 0, 2);
      offset = 2;
      biff8.assign(body.begin(), body.begin() + 2);
      AppendBytes(biff8, Biff8StringBytes(ReadText(body, offset, 1, encoding_)));
      break;
    }
    case 0x0031: {  // FONT
      Need(body, 0, 14);
      offset = 14;
      biff8.assign(body.begin(), body.begin() + 14);
      AppendBytes(biff8, ShortBiff8String(ReadText(body, offset, 1, encoding_)));
      break;
    }
    case 0x0293: {  // STYLE: a built-in style has no name
      Need(body, 0, 2);
      if (GetUInt16At(body, 0) & 0x8000) {
        Need(body, 0, 4);
        biff8 = body;
        biff8.resize(4);
        break;
      }
      offset = 2;
      biff8.assign(body.begin(), body.begin() + 2);
      AppendBytes(biff8, Biff8StringBytes(ReadText(body, offset, 1, encoding_)));
      break;
    }
    default: return nullptr;
  }
  return CreateRecordFromData(id, std::move(biff8), XFMap);
}

bool TXls95RecordLoader::MayFollow(int32_t id, int32_t previous) const {
  return IsOlderFormatRecord(id) || RecordMayFollow(id, previous);
}

std::unique_ptr<TBaseRecord> TXls95RecordLoader::CreateRecord(int32_t id, TBytes body, bool inGlobals) {
  // A picture's OBJ is for the IMDATA record right behind it; any other record frees it.
  std::unique_ptr<TMsObj95> pictureObj = std::move(pendingPicture_);
  if (id != kNoteRecordId) lastNote_ = nullptr;
  // Excel 95 writers put COUNTRY in the sheets too (gnumeric in every sheet instead of the
  // globals); a BIFF8 file holds it once, in the globals, and readers refuse it in a sheet. The
  // first one found stands for the workbook when its globals have none.
  if (id == kCountryRecordId && !inGlobals) {
    if (!globals_.Country) globals_.Country = std::make_unique<TCountryRecord>(id, std::move(body));
    return nullptr;
  }
  if (KeptAsStored(id)) return CreateRecordFromData(id, std::move(body), XFMap);
  if (IsOlderFormatRecord(id)) {
    ReportOlderFormatRecord(id);
    return nullptr;
  }
  switch (id) {
    case kMsObj95RecordId: {
      auto obj = std::make_unique<TMsObj95>(std::move(body));
      if (obj->GetKind() == TMsObj95::kPicture) pendingPicture_ = std::move(obj);
      return nullptr;
    }
    case kImDataRecordId: return std::make_unique<TImDataRecord>(std::move(body), std::move(pictureObj));
    case kNoteRecordId: return biff8Strings_ ? nullptr : ConvertNote(body);
    case kGCWRecordId: return std::make_unique<TGCWRecord>(id, std::move(body));
    case 0x0006: return CreateRecordFromData(id, ConvertFormulaAt(body, 20, CellEncoding(body, 4)), XFMap);
    case 0x0221: return CreateRecordFromData(id, ConvertFormulaAt(body, 12, encoding_), XFMap);
    case 0x04BC: return CreateRecordFromData(id, ConvertFormulaAt(body, 8, encoding_), XFMap);
    case kNameRecordId: return ConvertName(body);
    case 0x0017:  // EXTERNSHEET: only the add-in one (a lone ':') is needed, by the function names after it
      if (inGlobals) externSheets_.AddFileExternSheet(body.size() == 2 && body[0] == 1 && body[1] == ':');
      return nullptr;
    case 0x0023:  // EXTERNNAME: options, 4 unused bytes, the name with an 8-bit count, its formula
      if (inGlobals) {
        // A name cut short keeps its place, so that the names after it keep their numbers.
        size_t offset = 6;
        const bool whole = body.size() > offset && body.size() - offset - 1 >= body[offset];
        externSheets_.AddFileExternName(whole ? ReadText(body, offset, 1, encoding_) : std::u16string());
      }
      return nullptr;
    case kXFRecordId: return TXFRecord::CreateBiff5(id, body, XFMap, globals_.Fills, globals_.Borders);
    case kBOFRecordId:
      Need(body, 0, 4);
      // A BIFF8 globals section in an Excel 95 stream stores BIFF8 strings.
      if (GetUInt16At(body, 0) == kBiff8Version && GetUInt16At(body, 2) == TBOFRecord::kGlobals && !callerEncoding_)
        biff8Strings_ = true;
      return TBOFRecord::CreateFromBiff5(body);
    case kCodePageRecordId:
      if (!callerEncoding_) {
        Need(body, 0, 2);
        encoding_ = TTextEncoding::FromCodePage(GetUInt16At(body, 0));
        biff8Strings_ = false;
        lastCharset_ = -1;
      }
      return nullptr;
    case kWindow2RecordId: {
      Need(body, 0, 6);
      std::unique_ptr<TWindow2Record> window = TWindow2Record::CreateNew(false);
      window->Options = GetUInt16At(body, 0);
      window->TopRow = GetUInt16At(body, 2);
      window->LeftCol = GetUInt16At(body, 4);
      return window;
    }
    case 0x001A: case 0x001B: {  // page breaks: each position gets the extent 0..255
      Need(body, 0, 2);
      const size_t count = GetUInt16At(body, 0);
      Need(body, 2, 2 * count);
      TBytes biff8 = UInt16ToBytes(uint16_t(count));
      for (size_t i = 0; i < count; ++i) {
        AppendBytes(biff8, UInt16ToBytes(GetUInt16At(body, 2 + 2 * i)));
        AppendBytes(biff8, UInt16ToBytes(0));
        AppendBytes(biff8, UInt16ToBytes(255));
      }
      return CreateRecordFromData(id, std::move(biff8), XFMap);
    }
    case 0x007D:  // COLINFO: Excel 95 widths count as set by the user
      Need(body, 8, 2);
      PutUInt16At(body, 8, GetUInt16At(body, 8) | 0x0002);
      return CreateRecordFromData(id, std::move(body), XFMap);
    default: return ConvertText(id, body);
  }
}

}  // namespace Vexilo
