/*
 * Holds the texts of the built-in number formats and the record of a custom one, with its reading
 * and writing. Built-in texts come from two constant tables: one is spread at compile time into an
 * array indexed by id, the other, for Pocket Excel, is searched by index. A custom format starts
 * from a file body or from CreateNew, which share no checks: a body whose text can't be read still
 * gives a record, with the reason kept beside it. Both writers first check the id range and then
 * store the text as BinaryText cuts it, and the size calculation uses that same cut, so sizes and
 * written bytes agree.
 */
#include "XlsAdapter/formats/FormatRecord.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/Hashing.h"
#include "Core/text/StringUtils.h"
#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/PxlStream.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// Built-in formats with the texts of a US English spreadsheet program, which shows them so where a
// file does not spell them out (the ids of currencies and accounting follow the locale of the program
// that shows them); ids not listed have the empty text. 14 and 22 come from the settings. The
// accounting formats are those of the built-in number styles (Comma, Currency) too.
struct TBuiltInFormat {
  int32_t Id;
  std::u16string_view Text;  // its length known when compiled: codes are looked up per cell shown
};
// The order of the rows is free here, because each text is placed by its id in
// kBuiltInFormatsById. The Pocket Excel table below has no such freedom: its rows must stay in
// ascending order for the binary search in FindIn.
constexpr TBuiltInFormat kBuiltInFormats[] = {
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {5, u"\"$\"#,##0_);\\(\"$\"#,##0\\)"},
    {6, u"\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
    {kCurrencyFormatId, kUsCurrencyFormat},
    {8, u"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ?\?/??"},
    {15, u"d-mmm-yy"},
    {16, u"d-mmm"},
    {17, u"MMM-YY"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {37, u"#,##0_);(#,##0)"},
    {38, u"#,##0_);[Red](#,##0)"},
    {39, u"#,##0.00_);(#,##0.00)"},
    {40, u"#,##0.00_);[Red](#,##0.00)"},
    {41, u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {42, u"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
    {43, u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
    {44, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
};

// Pocket Excel built-in formats by Pocket Excel index; indexes not listed have the empty text.
constexpr TBuiltInFormat kPxlFormats[] = {
    {1, u"0.00"},
    {2, u"0.00_);(0.00)"},
    {3, u"#,##0.00"},
    {4, u"#,##0.00_);(#,##0.00)"},
    {5, u"#,##0"},
    {6, u"#,##0_);(#,##0)"},
    {7, u"0"},
    {8, u"0);(0)"},
    {9, u"$#,##0.00"},
    {10, u"$#,##0.00_);($#,##0.00)"},
    {11, u"$#,##0"},
    {12, u"$#,##0_);($#,##0)"},
    {13, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)"},
    {14, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
    {15, u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"},
    {16, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {17, u"m/d"},
    {18, u"m/d/yy"},
    {19, u"mm/dd/yy"},
    {20, u"d-mmm"},
    {21, u"d-mmm-yy"},
    {22, u"dd-mmm-yy"},
    {23, u"mmm-yy"},
    {24, u"mmmm-yy"},
    {25, u"mmmm d\\, yyyy"},
    {26, u"m/d/yy h:mm AM/PM"},
    {27, u"m/d/yy h:mm"},
    {28, u"h:mm AM/PM"},
    {29, u"h:mm"},
    {30, u"h:mm:ss AM/PM"},
    {31, u"h:mm:ss"},
    {32, u"0.00%"},
    {33, u"0%"},
    {34, u"?/?"},
    {35, u"# ?\?/??"},
    {36, u"# ??\?/???"},
    {37, u"0.00E+00"},
    {38, u"0.E+00"},
    {39, u"@"},
    {40, u"mm:ss.0"},
    {41, u"[hh]:mm:ss"},
    {50, u"yyyy/m/d"},
    {51, u"yyyy/m/d h:mm AM/PM"},
    {52, u"yy-mm-dd"},
    {53, u"d\\.m"},
    {54, u"d\\.m\\.yy"},
    {58, u"d\\. mmm"},
    {59, u"d\\. mmm yy"},
    {60, u"mmmm yy"},
    {61, u"d\\. mmmm yyyy"},
    {62, u"d\\.m\\.yy h:mm AM/PM"},
    {63, u"d\\.m\\.yy h:mm"},
    {64, u"dd mm yy"},
    {65, u"d/m"},
    {66, u"d/m/yy"},
    {67, u"dd/mm/yy"},
    {68, u"d mmmm yyyy"},
    {69, u"d/m/yy h:mm AM/PM"},
    {70, u"d/m/yy h:mm"},
    {71, u"d \\d\\e mmmm \\d\\e yyyy"},
    {155, u"mmmm"},
    {156, u"m/d/yyyy"},
    {157, u"m/d/yyyy h:mm AM/PM"},
};

// The built-in texts by id, as the display of every cell asks for its format's code.
constexpr auto kBuiltInFormatsById = [] {
  // Every slot starts as an empty view, so an id without a row, such as 0 or 23, answers with the
  // empty text. A row with an id above 49 would index past the array and fail to compile, as the
  // whole array is built in a constant expression.
  std::array<std::u16string_view, kLastBuiltInFormat + 1> byId{};
  for (const TBuiltInFormat& format : kBuiltInFormats) byId[size_t(format.Id)] = format.Text;
  return byId;
}();

std::u16string_view FindIn(std::span<const TBuiltInFormat> table, int32_t id) {
  // Finds the first row whose id is not below the key, so a gap must be told from a hit
  // afterwards. Index 55 lands on the row of 58, the ids differ and the result is empty; an index
  // past the last row gives the end and is empty too.
  const auto it = std::lower_bound(table.begin(), table.end(), id,
                                   [](const TBuiltInFormat& f, int32_t key) { return f.Id < key; });
  return it != table.end() && it->Id == id ? std::u16string_view(it->Text) : std::u16string_view();
}

}  // namespace

std::u16string GetBuiltInFormat(int32_t id) {
  std::u16string regional;
  // The view may point into the local string (ids 14 and 22), so the text is copied out before
  // that string goes away.
  return std::u16string(GetBuiltInFormatView(id, regional));
}

std::u16string_view GetBuiltInFormatView(int32_t id, std::u16string& regional) {
  // This check also guards the array access at the end, which has no bounds check of its own.
  if (id < 0 || id > kLastBuiltInFormat) throw ERangeError(u"Range check error");
  if (IsRegionalBuiltInFormat(id)) {
    // The regional text has no table entry to point to, so the caller's string holds it and the
    // returned view lasts only while that string is unchanged. For other ids the string is left as
    // it was and the view points to constant text.
    regional = id == 14 ? TVxlNumberFormat::DefaultDateFormat() : TVxlNumberFormat::DefaultDateTimeFormat();
    return regional;
  }
  return kBuiltInFormatsById[size_t(id)];
}

std::u16string_view PxlBuiltInFormat(int32_t index) { return FindIn(kPxlFormats, index); }

void LeaveOutNulCharacters(std::u16string& text, int32_t formatId) {
  // The erase returns how many characters it removed, so a text without U+0000 leaves here
  // unchanged and unreported. The report below is made after the removal and quotes the text as it
  // will be used.
  if (std::erase(text, u'\0') == 0) return;
  ReportValueMended(u"The number format " + IntToString(formatId) +
                        u" held the character U+0000, which was left out: it reads \"" + text + u"\".",
                    IntToString(formatId));
}

TFormatRecord::TFormatRecord(int32_t, TBytes body) {
  // The id is read before the guarded part, so a record with an unreadable text still knows which
  // format it stood for.
  FormatId = GetUInt16At(body, 0);
  int64_t size = 0;
  try {
    ReadBiff8String(2, body, 2, size, Text);
  } catch (const EVexiloException& e) {
    // A failed read may have filled part of the text; clearing it keeps half a format code from
    // being taken for a whole one.
    Text.clear();
    damage_ = DamageReason(e);
  }
}

std::unique_ptr<TFormatRecord> TFormatRecord::CreateNew(std::u16string text, int32_t formatId, bool anyLength) {
  // Length counts UTF-16 units: 255 pass and 256 are refused unless anyLength is set. An empty
  // text is refused in both cases.
  if (text.empty() || (text.size() > kMaxBinaryFormatLength && !anyLength)) RaiseXlsError(XlsErr::FormatStringTooLong, {TextForMessage(text)});
  // There is no upper limit at this point. An id above 382 is accepted in memory and refused by
  // CheckWritable only when it is saved.
  if (formatId < 0) RaiseXlsError(XlsErr::TooManyNumberFormats);
  // The default constructor is private, which std::make_unique can't reach, hence the plain new
  // here and in Clone.
  std::unique_ptr<TFormatRecord> r(new TFormatRecord());
  r->FormatId = formatId;
  r->Text = std::move(text);
  return r;
}

// Hashes the same two fields that Equals compares, so equal records have equal hashes. A field
// added to one must be added to the other.
int32_t TFormatRecord::GetHashCode() const { return HashValues({FormatId, std::u16string_view(Text)}); }

std::unique_ptr<TBaseRecord> TFormatRecord::DoCopyTo(const TSheetInfo*) const { return Clone(); }

std::unique_ptr<TBaseRecord> TFormatRecord::Clone() const {
  std::unique_ptr<TFormatRecord> r(new TFormatRecord());
  r->FormatId = FormatId;
  r->Text = Text;
  return r;
}

// Both save methods call this before their first write, so a refused id leaves no partial record
// in the stream.
void TFormatRecord::CheckWritable() const {
  if (FormatId < 0 || FormatId > kLastBiff8Format) RaiseXlsError(XlsErr::TooManyNumberFormats);
}

std::u16string_view TFormatRecord::BinaryText() const {
  // For a text of 300 units this is 255, or 254 when the unit at index 254 is the first half of a
  // surrogate pair. The index below can't underflow, as the text is only shortened when it has
  // more than 255 units.
  size_t length = std::min(Text.size(), size_t(kMaxBinaryFormatLength));
  // Never cut a surrogate pair in two.
  if (length < Text.size() && Text[length - 1] >= 0xD800 && Text[length - 1] <= 0xDBFF) --length;
  return std::u16string_view(Text).substr(0, length);
}

// Two bytes of id, two of character count, one of string flags, then one or two bytes per
// character. The text 0.00 takes 2 + 2 + 1 + 4 = 9 bytes. This must match what SaveToStream
// writes.
int64_t TFormatRecord::TotalSizeNoHeaders() const {
  const std::u16string_view text = BinaryText();
  return 2 + 2 + 1 + int64_t(text.size()) * (IsWideString(text) ? 2 : 1);
}

void TFormatRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  CheckWritable();
  const TExcelString text = TExcelString::Create(2, std::u16string(BinaryText()));
  TBytes bytes(size_t(text.TotalSize()));
  text.CopyToPtr(bytes, 0);
  // The length covers the id and the string but not the header itself. It fits 16 bits: at most 2
  // + 3 + 255 * 2 = 515.
  stream.WriteHeader(kFormatRecordId, uint16_t(2 + bytes.size()));
  stream.Write16(uint16_t(FormatId));
  stream.WriteMemAt(bytes, 0, int64_t(bytes.size()));
}

void TFormatRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  // The id is checked but not written. A format in a Pocket Excel file is known by its place among
  // these records, which is how FindFormatForCopy numbers them.
  CheckWritable();
  stream.WriteByte(0x1E);
  stream.WriteString(std::u16string(BinaryText()));
}

}  // namespace Vexilo
