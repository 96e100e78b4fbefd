/*
 * Builds, decodes and edits the bodies of the records through which formulas reach sheets, other
 * books, add-ins and links. The getters parse the raw bytes on every call and the edits rewrite
 * them, so paths, counts and sheet names have no second copy to keep in step. On load, records
 * pass themselves or their entries to the globals' References; names and cached values attach to a
 * SUPBOOK read earlier, so file order matters. EXTERNSHEET entries and name formulas hold sheet
 * numbers of a SUPBOOK, which is why new sheet names go at the end.
 */
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"

#include <algorithm>
#include <span>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/workbook/SheetNameList.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

constexpr uint16_t kLocalMarker = 0x0401;
constexpr uint16_t kAddInMarker = 0x3A01;
// The highest number accepted stays below 0xFFFE and 0xFFFF, so a checked sheet number cannot be
// mistaken for the whole-book or deleted-sheet value.
constexpr int32_t kMaxSheetNumber = 65530;
// A BIFF8 record holds at most 8224 bytes of data: 2 + 1370 * 6 = 8222 fits, one entry more would
// not.
constexpr int32_t kEntriesPerRecord = 1370;

// lengthSize is the width in bytes of the character count before the text: 1 in an EXTERNNAME, 2
// in a SUPBOOK.
TBytes CountedString(std::u16string_view text, int32_t lengthSize) {
  const TExcelString s = TExcelString::Create(lengthSize, text);
  TBytes bytes(size_t(s.TotalSize()), 0);
  s.CopyToPtr(bytes, 0);
  return bytes;
}

void Append(TBytes& body, const TBytes& bytes) { body.insert(body.end(), bytes.begin(), bytes.end()); }

std::unique_ptr<TExternNameRecord> ExternName(uint16_t options, uint16_t sheet, std::u16string_view name,
                                              const TBytes& formula) {
  // The first 6 bytes are the options, the sheet and two bytes left at zero; the name's count must
  // land at byte 6, where GetName looks for it.
  TBytes body(6, 0);
  PutUInt16At(body, 0, options);
  PutUInt16At(body, 2, sheet);
  Append(body, CountedString(name, 1));
  Append(body, formula);
  return std::make_unique<TExternNameRecord>(kExternNameRecordId, std::move(body));
}

// Both ends are allowed: 65530 passes, while 65531 raises with the arguments 65532 and 65531.
void CheckSheetNumber(int64_t value) {
  if (value < 0 || value > kMaxSheetNumber) RaiseXlsError(XlsErr::TooManySheets, {value + 1, kMaxSheetNumber + 1});
}

}  // namespace

// Example: "C:\dir\Book.xlsx" becomes 0x0001, 0x0001, "C", "dir", 0x0003, "Book.xlsx", and
// "\\srv\share\b.xls" becomes 0x0001, 0x0001, "@srv", 0x0003, "share", 0x0003, "b.xls".
std::u16string EncodeVirtualPath(std::u16string_view path) {
  // Kept without the leading 0x0001, so GetFileName returns it unchanged instead of decoding it.
  if (path == u"#REF!") return std::u16string(path);
  if (path.find_first_not_of(u' ') == std::u16string_view::npos) return {};
  // An address (file:///C:/dir/Book.xlsx, http://host/Book.xlsx) is a long volume: its length, then
  // the address as it is, so that it keeps its slashes and shows as written.
  if (path.find(u"://") != std::u16string_view::npos && path.size() <= 0xFFFF)
    return u"\x0001\x0005" + std::u16string(1, char16_t(path.size())) + std::u16string(path);
  const size_t split = path.find_last_of(u"\\/");
  std::u16string result(1, u'\x0001');
  if (split == std::u16string_view::npos) return result + std::u16string(path);
  std::u16string folder(path.substr(0, split));
  std::replace(folder.begin(), folder.end(), u'/', u'\\');
  // A folder of blanks is dropped, but a separator at position 0 means the root: "/b.xls" goes on
  // and ends as 0x0001, 0x0002, "b.xls".
  if (folder.find_first_not_of(u' ') == std::u16string::npos && split != 0)
    return result + std::u16string(path.substr(split + 1));
  std::u16string p = folder + u"\\" + std::u16string(path.substr(split + 1));
  if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    result += u"\x0001@";
    p.erase(0, 2);
  } else if (p.size() >= 2 && p[1] == u':') {
    result += u'\x0001';
    result += p[0];
    // 0x0001 and the letter already stand for "X:\", so the backslash after the colon is removed
    // with them when there is one.
    p.erase(0, p.size() >= 3 && p[2] == u'\\' ? 3 : 2);
  } else if (!p.empty() && p[0] == u'\\') {
    result += u'\x0002';
    p.erase(0, 1);
  }
  // This has to come before the separators are replaced, or the backslash of "..\" would already
  // be 0x0003 and nothing would match. "..\dir\b.xls" gives 0x0004, "dir", 0x0003, "b.xls".
  p = StrReplace(p, u"..\\", u"\x0004");
  std::replace(p.begin(), p.end(), u'\\', u'\x0003');
  return result + p;
}

// Walks the text once, letting a marker consume the characters that belong to it. Control
// characters with no meaning here, and a 0x0001 that ends the text, are dropped.
std::u16string DecodeVirtualPath(std::u16string_view encoded) {
  std::u16string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char16_t c = encoded[i];
    if (c == 0x0001 && i + 1 < encoded.size()) {
      const char16_t next = encoded[++i];
      if (next == u'@') out += u"\\\\";
      else (out += next) += u":\\";
    } else if (c == 0x0005 && i == 0 && encoded.size() > 1) {
      // A long volume, first: its length, then its text as it is (cut at the end of the path).
      ++i;
      // i is at the length word, so size - i - 1 characters remain: in a text of 7 with i = 1 that
      // is 5, and a stored length of 9 is cut to 5.
      const size_t length = std::min<size_t>(encoded[i], encoded.size() - i - 1);
      out += encoded.substr(i + 1, length);
      i += length;
    } else if (c == 0x0002 || c == 0x0003) {
      out += u'\\';
    } else if (c == 0x0004) {
      out += u"..\\";
    } else if (c >= 0x0020) {
      out += c;
    }
  }
  return out;
}

// ---- EXTERNNAME ----

uint16_t TExternNameRecord::GetOptions() const { return GetUInt16At(Data, 0); }
int32_t TExternNameRecord::GetSheetIndex() const { return GetUInt16At(Data, 2); }

// The count is the single byte at 6 and is handed to the reader, which therefore starts at the
// flag byte, 7, and not at the count.
std::u16string TExternNameRecord::GetName() const {
  std::u16string name;
  int64_t size = 0;
  ReadBiff8String(0, Data, 7, size, name, Detail::ReadLE<uint8_t>(Data, 6), true);
  return name;
}

namespace {

// The formula of a name of a book follows the name: its size, then its tokens. A reference there is
// a ptgRef3d or ptgArea3d (any class) that stores the first and last sheet of the book itself
// instead of an EXTERNSHEET index, then the rows and columns; the column words carry the relative
// flags (0x4000 column, 0x8000 row).
constexpr uint8_t kPtgErr = 0x1C, kPtgRef3d = 0x1A, kPtgArea3d = 0x1B, kPtgRefErr3d = 0x1C, kPtgAreaErr3d = 0x1D;
// One token byte, two sheet words and the cell words: 1 + 4 + 4 = 9 for a cell, 1 + 4 + 8 = 13 for
// an area.
constexpr size_t kRefSize = 9, kAreaSize = 13;
constexpr uint16_t kColRelative = 0x4000, kRowRelative = 0x8000;
constexpr int32_t kMaxNameRow = 0xFFFF, kMaxNameCol = 0xFF;
constexpr uint8_t kRefError = 0x17;

// Where the formula of a name of a book starts (after the options, its sheet, 2 unused bytes and the
// name with an 8-bit count); 0 for a DDE or OLE item or a body cut short.
size_t NameFormulaOffset(const TExternNameRecord& name) {
  const TBytes& data = name.Data;
  // Both tests are needed: OLE items have bit 0x0010 set, while DDE items made here leave it clear
  // and show only in the 0x7FE0 bits. The 8 bytes are the fixed part, the count and the flags.
  if (!name.IsPlainName() || (name.GetOptions() & 0x7FE0) != 0 || data.size() < 8) return 0;
  // Bit 0 of the flags means two bytes per character: a 3-character name puts the formula at 8 + 6
  // = 14, or at 11 when stored with one byte each.
  const size_t offset = 8 + size_t(data[6]) * ((data[7] & 1) ? 2 : 1);
  return offset <= data.size() ? offset : 0;
}

// One corner of a reference: "$A$1" or "A1" (the rows and columns a binary file holds); false else.
bool ParseCorner(std::u16string_view text, uint16_t& row, uint16_t& colWord) {
  // Example: "$B7" gives col 2 and r 7, so row is 6 and colWord is 0x0001 | 0x8000 = 0x8001: the
  // column is absolute and the row relative.
  int32_t p = 0, col = 0, r = 0;
  const bool colAbsolute = p < int32_t(text.size()) && text[size_t(p)] == u'$';
  if (colAbsolute) ++p;
  p = ParseColumnLetters(text, p, col);
  if (p < 0) return false;
  const bool rowAbsolute = p < int32_t(text.size()) && text[size_t(p)] == u'$';
  if (rowAbsolute) ++p;
  // The limits apply after turning the 1-based numbers into 0-based ones, so IV65536 is the last
  // cell accepted. Anything larger would be cut by the 16-bit casts below.
  if (ParseRowNumber(text, p, r) < 0 || r - 1 > kMaxNameRow || col - 1 > kMaxNameCol) return false;
  row = uint16_t(r - 1);
  colWord = uint16_t((col - 1) | (colAbsolute ? 0 : kColRelative) | (rowAbsolute ? 0 : kRowRelative));
  return true;
}

// The tokens of a refersTo text ("=Data!$A$1", "='My data'!A1:B5") over the book's sheets; #REF!
// for anything else.
TBytes RefersToTokens(std::u16string_view text, const TSupBookRecord& book) {
  const TBytes refError{kPtgErr, kRefError};
  if (text.starts_with(u'=')) text.remove_prefix(1);
  std::u16string sheetName;
  int32_t bang = 0;
  // A bang at position 0 would mean no sheet name, so it is refused along with text where no "!"
  // follows the name.
  if (!SplitQuotedSheetName(text, sheetName, bang) || bang <= 0 || size_t(bang) >= text.size() || text[size_t(bang)] != u'!')
    return refError;
  int32_t sheet = -1;
  // The search stops at the first match, so of two equal names the lower sheet number is stored.
  for (int32_t i = 0; i < book.GetSheetCount() && sheet < 0; ++i)
    if (StrEquals(book.GetSheetName(i, nullptr), sheetName, 3)) sheet = i;
  if (sheet < 0) return refError;
  const std::u16string_view cells = text.substr(size_t(bang) + 1);
  const size_t colon = cells.find(u':');
  uint16_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  // Without a colon, substr(0, npos) takes the whole text, so one call serves both a cell and the
  // first corner of an area.
  if (!ParseCorner(cells.substr(0, colon), row1, col1)) return refError;
  // 0x20 adds the reference class to the base token: 0x3A for a cell, 0x3B for an area.
  TBytes tokens{colon == std::u16string_view::npos ? uint8_t(0x20 | kPtgRef3d) : uint8_t(0x20 | kPtgArea3d)};
  const auto word = [&](uint16_t value) { tokens.push_back(uint8_t(value)), tokens.push_back(uint8_t(value >> 8)); };
  // The text names a single sheet, which is written as both the first and the last of the range.
  word(uint16_t(sheet)), word(uint16_t(sheet));
  if (colon == std::u16string_view::npos) {
    word(row1), word(col1);
    return tokens;
  }
  // A bad second corner discards the tokens begun so far and gives the complete #REF! formula
  // instead.
  if (!ParseCorner(cells.substr(colon + 1), row2, col2)) return refError;
  // An area stores both rows before both columns. With Data as sheet 0, "=Data!A1:B5" gives 0x3B,
  // then the words 0, 0, 0, 4, 0xC000, 0xC001.
  word(row1), word(row2), word(col1), word(col2);
  return tokens;
}

// None is a formula that is not such a reference and has no text; Invalid is a reference to no
// existing sheet, shown as #REF!.
enum class TNameReference { None, Invalid, Valid };

// Reads the name's formula when it is a single ptgRef3d or ptgArea3d over the book's sheets.
TNameReference ReadNameReference(std::span<const uint8_t> tokens, const TSupBookRecord& book, TExternNameArea& area) {
  // tokens must not be empty; the callers check that first. The mask removes the class bits, so
  // 0x3A, 0x5A and 0x7A all read as 0x1A.
  const uint8_t ptg = uint8_t(tokens[0] & 0x1F);
  const bool ref = (ptg == kPtgRef3d || ptg == kPtgRefErr3d) && tokens.size() == kRefSize;
  const bool isArea = (ptg == kPtgArea3d || ptg == kPtgAreaErr3d) && tokens.size() == kAreaSize;
  // A byte without class bits is refused because the plain error token 0x1C has the same low bits
  // as kPtgRefErr3d.
  if ((tokens[0] & 0x60) == 0 || (!ref && !isArea)) return TNameReference::None;
  const auto word = [&](size_t at) { return uint16_t(tokens[at] | (tokens[at + 1] << 8)); };
  // The sheets are stored before they are checked, so an Invalid result leaves area partly filled.
  area.FirstSheet = word(1), area.LastSheet = word(3);
  if (ptg == kPtgRefErr3d || ptg == kPtgAreaErr3d || area.FirstSheet >= book.GetSheetCount() ||
      area.LastSheet >= book.GetSheetCount())
    return TNameReference::Invalid;
  area.IsArea = isArea;
  const uint16_t row1 = word(5), row2 = isArea ? word(7) : row1;
  // A cell has its column at byte 7, where an area has its last row; an area's columns come at 9
  // and 11.
  const uint16_t col1 = isArea ? word(9) : word(7), col2 = isArea ? word(11) : col1;
  area.FirstRow = row1, area.LastRow = row2;
  // The two top bits are flags and not part of the number: 0xC001 is column 1 with both row and
  // column relative.
  area.FirstCol = col1 & 0x3FFF, area.LastCol = col2 & 0x3FFF;
  area.FirstRowAbsolute = (col1 & kRowRelative) == 0, area.FirstColAbsolute = (col1 & kColRelative) == 0;
  area.LastRowAbsolute = (col2 & kRowRelative) == 0, area.LastColAbsolute = (col2 & kColRelative) == 0;
  return TNameReference::Valid;
}

// Takes 0-based numbers and writes 1-based ones: row 4, column 1 with only the row absolute gives
// "B$5".
std::u16string CellText(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  std::u16string text = colAbsolute ? u"$" : u"";
  text += ColumnLetters(col + 1);
  text += rowAbsolute ? u"$" : u"";
  for (char c : std::to_string(row + 1)) text += char16_t(c);
  return text;
}

// The tokens of the name's formula; empty without one.
std::span<const uint8_t> NameFormulaTokens(const TExternNameRecord& name) {
  const TBytes& data = name.Data;
  const size_t offset = NameFormulaOffset(name);
  // First the size word has to lie within the body, then the number of bytes it announces. Either
  // failing counts as having no formula.
  if (offset == 0 || offset + 2 > data.size()) return {};
  const size_t size = GetUInt16At(data, offset);
  if (offset + 2 + size > data.size()) return {};
  // The span points into the record's own Data, so it must not be used after that body is changed.
  return std::span<const uint8_t>(data.data() + offset + 2, size);
}

}  // namespace

std::u16string TExternNameRecord::RefersToText(const TSupBookRecord& book) const {
  if (!XlsxRefersTo.empty()) return XlsxRefersTo;
  const std::span<const uint8_t> tokens = NameFormulaTokens(*this);
  if (tokens.empty()) return {};
  // The whole byte is compared, not just its low bits, so a classed 0x3C goes on to the reference
  // reader.
  if (tokens[0] == kPtgErr && tokens.size() == 2) {
    const std::u16string error = ErrorCodeText(tokens[1]);
    return error.empty() ? std::u16string() : u"=" + error;
  }
  TExternNameArea area;
  switch (ReadNameReference(tokens, book, area)) {
    case TNameReference::None: return {};
    case TNameReference::Invalid: return u"=#REF!";
    case TNameReference::Valid: break;
  }
  std::u16string sheets = book.GetSheetName(area.FirstSheet, nullptr);
  // The two names are joined before quoting, so that quotes enclose the pair and not each name.
  if (area.LastSheet != area.FirstSheet) sheets += u":" + book.GetSheetName(area.LastSheet, nullptr);
  std::u16string text = u"=" + QuoteSheetNameIfNeeded(sheets) + u"!";
  text += CellText(area.FirstRow, area.FirstCol, area.FirstRowAbsolute, area.FirstColAbsolute);
  if (!area.IsArea) return text;
  return text + u":" + CellText(area.LastRow, area.LastCol, area.LastRowAbsolute, area.LastColAbsolute);
}

bool TExternNameRecord::BookArea(const TSupBookRecord& book, TExternNameArea& area) const {
  const std::span<const uint8_t> tokens = NameFormulaTokens(*this);
  return !tokens.empty() && ReadNameReference(tokens, book, area) == TNameReference::Valid;
}

void TExternNameRecord::SetFormulaOfRefersTo(std::u16string_view refersTo, const TSupBookRecord& book) {
  const size_t offset = NameFormulaOffset(*this);
  if (refersTo.empty() || offset == 0) return;
  const TBytes tokens = RefersToTokens(refersTo, book);
  // Cutting at the offset keeps the options, sheet and name and removes the old size and
  // everything after it. A cell then adds the size bytes 9, 0 and its 9 tokens.
  Data.resize(offset);
  Data.push_back(uint8_t(tokens.size()));
  Data.push_back(uint8_t(tokens.size() >> 8));
  Data.insert(Data.end(), tokens.begin(), tokens.end());
}

void TExternNameRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section,
                                         TWorkbookLoader&) {
  LoadIntoGlobals<TExternNameRecord>(self, section, [](TWorkbookGlobals& globals, auto record) {
    globals.References.AddExternNameRecord(std::move(record));
  });
}

void TExternCacheRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section,
                                          TWorkbookLoader&) {
  LoadIntoGlobals<TExternCacheRecord>(self, section, [](TWorkbookGlobals& globals, auto record) {
    TSupBookRecordList& books = globals.References.SupBooks;
    // CRN and XCT records carry no book number here; their place in the file, after the SUPBOOK,
    // is what ties them to it.
    if (books.Count() > 0) books[books.Count() - 1]->CachedValues.Add(std::move(record));
  });
}

std::unique_ptr<TExternNameRecord> CreateAddInExternName(std::u16string_view name) {
  // The formula bytes are the size 2 and then the #REF! error token with its code.
  return ExternName(0, 0, name, {2, 0, 0x1C, 0x17});
}

std::unique_ptr<TExternNameRecord> CreateSheetExternName(int32_t sheet, std::u16string_view name) {
  // The sheet is written as given, so callers pass the 1-based number that GetSheetIndex returns.
  // The two zero bytes are the size of an empty formula.
  return ExternName(0, uint16_t(sheet), name, {0, 0});
}

std::unique_ptr<TExternNameRecord> CreateOleExternName(std::u16string_view name, bool icon, bool advise,
                                                       bool preferPicture) {
  // 0x7FF0 includes bit 0x0010, so IsPlainName is false for these. With advise and icon set the
  // word is 0xFFF2.
  const uint16_t options = uint16_t(0x7FF0 | (advise ? 0x0002 : 0) | (preferPicture ? 0x0004 : 0) | (icon ? 0x8000 : 0));
  return ExternName(options, 0, name, {});
}

std::unique_ptr<TExternNameRecord> CreateDdeExternName(std::u16string_view name, bool ole, bool advise,
                                                       bool preferPicture) {
  // Bit 0x0010 stays clear, so IsPlainName is true here too; it is the 0x7FE0 bits that keep
  // NameFormulaOffset from looking for a formula.
  const uint16_t options = uint16_t(0x7FE0 | (ole ? 0x0008 : 0) | (advise ? 0x0002 : 0) | (preferPicture ? 0x0004 : 0));
  return ExternName(options, 0, name, {});
}

// ---- SUPBOOK ----

TSupBookRecord::TSupBookRecord(const TSupBookRecord& other)
    : TxBaseRecord(other),
      XlsxFutureStorage(other.XlsxFutureStorage),
      XlsxCachedValues(other.XlsxCachedValues),
      NamedByQuotedAddress(other.NamedByQuotedAddress) {
  // The names are cloned one by one, so editing a name of the copy leaves the source book's name
  // alone.
  for (int32_t i = 0; i < other.ExternNames.Count(); ++i)
    ExternNames.Add(std::make_unique<TExternNameRecord>(*other.ExternNames[i]));
  CachedValues.CopyFrom(&other.CachedValues, nullptr);
}

std::unique_ptr<TSupBookRecord> TSupBookRecord::CreateLocal(int32_t sheetCount) {
  TBytes body(4, 0);
  PutUInt16At(body, 0, uint16_t(sheetCount));
  PutUInt16At(body, 2, kLocalMarker);
  return std::make_unique<TSupBookRecord>(kSupBookRecordId, std::move(body));
}

std::unique_ptr<TSupBookRecord> CreateAddInSupBook() {
  return std::make_unique<TSupBookRecord>(kSupBookRecordId, TBytes{0x01, 0x00, 0x01, 0x3A});
}

std::unique_ptr<TSupBookRecord> CreateExternalSupBook(std::u16string_view fileName, std::u16string_view sheetName) {
  TBytes body(2, 0);
  const std::u16string sheet = sheetName.empty() ? std::u16string() : TSheetNameList::MakeValidSheetName(sheetName);
  // The count has to match the strings that follow the path: one when a sheet name is left after
  // cleaning, otherwise none.
  PutUInt16At(body, 0, sheet.empty() ? 0 : 1);
  Append(body, CountedString(EncodeVirtualPath(fileName), 2));
  if (!sheet.empty()) Append(body, CountedString(sheet, 2));
  return std::make_unique<TSupBookRecord>(kSupBookRecordId, std::move(body));
}

std::unique_ptr<TSupBookRecord> CreateLinkSupBook(std::u16string_view application, std::u16string_view topic) {
  TBytes body(2, 0);
  std::u16string link(application);
  // The sheet count stays 0, which marks a link. "App" with topic "C:\a\b.doc" is stored as "App",
  // 0x0003, 0x0001, 0x0001, "Ca", 0x0003, "b.doc"; the topic may hold more 0x0003, so only the
  // first one separates.
  link += u'\x0003';
  link += EncodeVirtualPath(topic);
  Append(body, CountedString(link, 2));
  return std::make_unique<TSupBookRecord>(kSupBookRecordId, std::move(body));
}

// The length is tested too, because in a longer body the word at 2 is the character count of a
// path and could equal the marker by chance.
bool TSupBookRecord::IsLocal() const { return DataSize() == 4 && GetUInt16At(Data, 2) == kLocalMarker; }
bool TSupBookRecord::IsAddIn() const { return DataSize() == 4 && GetUInt16At(Data, 2) == kAddInMarker; }
int32_t TSupBookRecord::GetSheetCount() const { return GetUInt16At(Data, 0); }
void TSupBookRecord::SetSheetCount(int32_t count) { PutUInt16At(Data, 0, uint16_t(count)); }

// The strings vary in length and have no index, so reaching one means reading all before it,
// starting after the 2-byte sheet count.
std::vector<std::u16string> TSupBookRecord::StoredStrings(size_t count) const {
  std::vector<std::u16string> strings;
  int64_t position = 2;
  for (size_t i = 0; i < count; ++i) {
    std::u16string text;
    int64_t size = 0;
    ReadBiff8String(2, Data, position, size, text);
    position += size;
    strings.push_back(std::move(text));
  }
  return strings;
}

std::u16string TSupBookRecord::GetFileName() const {
  if (IsLocal() || IsAddIn() || DataSize() < 4) return {};
  std::u16string name = StoredStrings(1).front();
  // A name that is empty or starts with 0x0000 or 0x0002 does not name a file.
  if (name.empty() || name[0] == 0x0000 || name[0] == 0x0002) return {};
  if (name[0] == 0x0001) return DecodeVirtualPath(std::u16string_view(name).substr(1));
  return name;
}

std::u16string TSupBookRecord::GetDdeOleLink() const {
  if (DataSize() < 4) return {};
  const int32_t count = GetUInt16At(Data, 2);
  // The word at 2 is the text's character count. Only a book without sheets and a text of 1 to 255
  // characters can be a link.
  if (count == 0 || count >= 256 || GetSheetCount() != 0) return {};
  std::u16string text;
  int64_t size = 0;
  ReadBiff8String(0, Data, 4, size, text, count, true);
  // An external book without sheets also has count 0, but its encoded path starts with 0x0001, so
  // it is turned away here and left to GetFileName.
  if (text.empty() || text[0] <= 0x0002) return {};
  const size_t separator = text.find(u'\x0003');
  if (separator == std::u16string::npos) return text;
  std::u16string topic = text.substr(separator + 1);
  if (topic.size() > 1 && (topic[0] == 0x0000 || topic[0] == 0x0002)) topic.clear();
  else if (!topic.empty() && topic[0] == 0x0001) topic = DecodeVirtualPath(std::u16string_view(topic).substr(1));
  return text.substr(0, separator + 1) + topic;
}

bool TSupBookRecord::HasExternalLink() const {
  if (IsLocal() || IsAddIn()) return false;
  return !GetDdeOleLink().empty() || !GetFileName().empty();
}

std::u16string TSupBookRecord::GetSheetName(int32_t sheet, const TWorkbookGlobals* globals) const {
  if (sheet < 0 || sheet >= GetSheetCount()) return u"#REF!";
  if (IsLocal()) return globals != nullptr && sheet < globals->SheetCount() ? globals->GetSheetName(sheet) : u"#REF!";
  // The file name is the first string, so sheet 0 is the second: sheet + 2 strings are read and
  // the last one is the answer.
  return StoredStrings(size_t(sheet) + 2).back();
}

int32_t TSupBookRecord::IndexOfSheet(std::u16string_view name) {
  if (name.empty()) return kWholeBookSheet;
  if (IsLocal()) throw EAssertionFailed(u"Assertion failure");
  // Names are stored in cleaned form, so the argument is cleaned before comparing; otherwise a
  // name that cleaning changes would be appended again on every call.
  const std::u16string clean = TSheetNameList::MakeValidSheetName(name);
  const int32_t count = GetSheetCount();
  // All strings are read once, as GetSheetName would start again from the first string for every
  // sheet.
  const std::vector<std::u16string> stored = StoredStrings(size_t(count) + 1);
  for (int32_t i = 0; i < count; ++i)
    if (StrEquals(stored[size_t(i) + 1], clean, 3)) return i;
  // The count is a 16-bit word: a sheet beyond it cannot be stored.
  if (count >= 0xFFFF) RaiseXlsError(XlsErr::TooManySheets, {count + 1, 0xFFFF});
  // The string and the count must change together, since readers rely on the count to know how
  // many strings there are. With 3 sheets stored, the new one gets index 3 and the count becomes
  // 4.
  Append(Data, CountedString(clean, 2));
  SetSheetCount(count + 1);
  return count;
}

void TSupBookRecord::AddSheetNames(const std::vector<std::u16string>& names) {
  if (names.empty()) return;
  const int64_t count = int64_t(GetSheetCount()) + int64_t(names.size());
  // Checked before anything is appended, so too many names leave the body as it was. Unlike
  // IndexOfSheet, duplicates are not looked for.
  CheckSheetNumber(count);
  for (const std::u16string& name : names) Append(Data, CountedString(TSheetNameList::MakeValidSheetName(name), 2));
  SetSheetCount(int32_t(count));
}

void TSupBookRecord::ChangeSheetCount(int32_t delta) {
  if (!IsLocal()) RaiseXlsError(XlsErr::ErrorReadingRecords);
  // The sum is taken in 64 bits, so a large delta is caught by the check and does not wrap around.
  const int64_t count = int64_t(GetSheetCount()) + delta;
  CheckSheetNumber(count);
  SetSheetCount(int32_t(count));
}

void TSupBookRecord::SetLink(std::u16string_view fileName) {
  if (fileName.empty()) RaiseXlsError(XlsErr::StringNullOrEmpty, {u"SetLink"});
  const std::u16string encoded = EncodeVirtualPath(fileName);
  // The limit applies to the encoded path, markers included. It is tested before the kind of book,
  // so a bad name raises even for the self-reference, which a good name leaves unchanged.
  if (encoded.size() > 255) RaiseXlsError(XlsErr::StringTooLong, {encoded, 255});
  if (IsLocal() || IsAddIn() || DataSize() <= 4) return;
  const int32_t stored = GetUInt16At(Data, 2);
  if (stored == 0 || stored > 255) return;
  // The old size covers count, flags and text: 6 characters of one byte each take 2 + 1 + 6 = 9
  // bytes, so the sheet names begin at 11 and are carried over from there.
  const int64_t oldSize = Biff8StringSize(2, Data, 2);
  TBytes body(Data.begin(), Data.begin() + 2);
  Append(body, CountedString(encoded, 2));
  body.insert(body.end(), Data.begin() + std::ptrdiff_t(2 + oldSize), Data.end());
  Data = std::move(body);
}

std::unique_ptr<TBaseRecord> TSupBookRecord::DoCopyTo(const TSheetInfo*) const { return Clone(); }

void TSupBookRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
  TxBaseRecord::SaveToStream(stream, saveData, arg);
  ExternNames.SaveToStream(stream, saveData, arg);
  CachedValues.SaveToStream(stream, saveData, arg);
}

int64_t TSupBookRecord::TotalSize() const {
  // Adds up the same three parts that SaveToStream writes; a part added to one has to be added to
  // the other.
  return TxBaseRecord::TotalSize() + ExternNames.TotalSize() + CachedValues.TotalSize();
}
int64_t TSupBookRecord::TotalSizeNoHeaders() const {
  return TxBaseRecord::TotalSizeNoHeaders() + ExternNames.TotalSizeNoHeaders() + CachedValues.TotalSizeNoHeaders();
}

void TSupBookRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section, TWorkbookLoader&) {
  LoadIntoGlobals<TSupBookRecord>(self, section, [](TWorkbookGlobals& globals, auto record) {
    globals.References.AddSupBook(std::move(record));
  });
}

// ---- EXTERNSHEET entries ----

int32_t TExternRefList::Add(TExternRef entry) {
  entries_.push_back(entry);
  return Count() - 1;
}

void TExternRefList::LoadFromRecord(const TxBaseRecord& record) {
  const int64_t count = GetUInt16At(record.Data, 0);
  int64_t available = record.DataSize() - 2;
  for (const TContinueRecord* c = record.Continue.get(); c != nullptr; c = c->Continue.get()) available += c->DataSize();
  // Checked over the record and all its CONTINUEs before the loop, so a false count raises before
  // any entry is added. 3 entries need 18 bytes.
  if (count * 6 > available)
    RaiseFileValueError(u"the EXTERNSHEET record's " + IntToString(int32_t(count)) + u" entries need " +
                        IntToString(int32_t(count * 6)) + u" bytes where it holds " + IntToString(int32_t(available)));
  // Entries are added after those already in the list, so a further EXTERNSHEET record extends it.
  entries_.reserve(entries_.size() + size_t(count));
  const TxBaseRecord* current = &record;
  int64_t position = 2;
  // Entries are read through a small buffer because one may begin in a record and end in its
  // CONTINUE.
  uint8_t bytes[6];
  for (int64_t i = 0; i < count; ++i) {
    ReadRecordBytes(current, position, bytes);
    entries_.push_back({GetUInt16At(bytes, 0), GetUInt16At(bytes, 2), GetUInt16At(bytes, 4)});
  }
}

void TExternRefList::SaveToStream(IDataStream& stream) const {
  const int32_t n = Count();
  for (int32_t first = 0; first < n; first += kEntriesPerRecord) {
    const int32_t inRecord = std::min(kEntriesPerRecord, n - first);
    if (first == 0) {
      stream.WriteHeader(uint16_t(kExternSheetRecordId), uint16_t(2 + 6 * inRecord));
      // The count covers all entries, not just those of this record. 3000 entries are written as
      // 1370, 1370 and 260, with sizes 8222, 8220 and 1560.
      stream.Write16(uint16_t(n));
    } else {
      stream.WriteHeader(0x003C, uint16_t(6 * inRecord));
    }
    for (int32_t i = first; i < first + inRecord; ++i) {
      const TExternRef& e = entries_[size_t(i)];
      stream.Write16(uint16_t(e.SupBook));
      stream.Write16(uint16_t(e.FirstSheet));
      stream.Write16(uint16_t(e.LastSheet));
    }
  }
}

int64_t TExternRefList::TotalSize() const {
  const int64_t n = Count();
  if (n == 0) return 0;
  // The 6 is the first header and the count word; each CONTINUE adds a 4-byte header. For 3000
  // entries: 6 + 18000 + 4 * 2 = 18014. The - 1 keeps exactly 1370 entries from counting a
  // CONTINUE.
  return 6 + 6 * n + 4 * ((6 * n - 1) / (6 * kEntriesPerRecord));
}

void TExternRefList::InsertSheets(int32_t firstSheet, int32_t delta, const TSupBookRecordList& supBooks) {
  for (TExternRef& e : entries_) {
    // Sheet numbers of other books do not move with this workbook's sheets, so only entries of the
    // self-reference change.
    if (e.SupBook < 0 || e.SupBook >= supBooks.Count() || !supBooks[e.SupBook]->IsLocal()) continue;
    for (int32_t* sheet : {&e.FirstSheet, &e.LastSheet}) {
      // Deleting 2 sheets at 3 marks 3 and 4 as deleted. This comes before the shift, which then
      // has only surviving sheets to move.
      if (delta < 0 && *sheet >= firstSheet && *sheet < firstSheet - delta) *sheet = kDeletedSheet;
    }
    for (int32_t* sheet : {&e.FirstSheet, &e.LastSheet}) {
      // The whole-book and deleted values are not sheet numbers and must stay as they are. In the
      // same example sheet 5 becomes 3 and sheet 2 is untouched.
      if (*sheet >= kWholeBookSheet || *sheet < firstSheet) continue;
      CheckSheetNumber(int64_t(*sheet) + delta);
      *sheet += delta;
    }
  }
}

void TExternSheetRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section,
                                          TWorkbookLoader&) {
  if (TWorkbookGlobals* globals = TWorkbookGlobals::Of(section)) {
    globals->References.AddExternSheetRecord(*this);
    // This destroys the record whose method is running, so the entries are handed over first and
    // no member may be used afterwards.
    self.reset();
  } else {
    section.KeepOtherRecord(std::move(self));
  }
}

}  // namespace Vexilo
