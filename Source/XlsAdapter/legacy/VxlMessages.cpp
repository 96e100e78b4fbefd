/*
 * Gives the older reading API its shared helpers: finding and loading files, matching and
 * replacing text, and turning typed text into date serials and serials back into text. A file name
 * goes through SearchFileForOpen to get its full path, and ReadWholeFile then brings the bytes
 * into memory. Dates pass through TryTextToDateTime on the way in and FormatDateTimeSafe on the
 * way out, and both can fall back on the user's settings. Apart from the two settings objects,
 * which are built once and shared, the functions keep no state between calls.
 */
#include "XlsAdapter/legacy/VxlMessages.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/numberformat/DateTimeParser.h"
#include "Core/streams/FileBytes.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"

namespace Vexilo::UVxlMessages {

namespace {

// The calendar's serials: 1 January 1 to 31 December 9999.
constexpr double kFirstSerial = -693593.0;
// Exclusive end: 2958465 is 31 December 9999, so 2958465.75, six in the evening of that day, still
// passes while 2958466 does not.
constexpr double kLastSerialEnd = 2958466.0;
// 1 January 1904 is serial 0 in the 1904 date system and 1462 in the 1900 one.
constexpr double kDays1904 = 1462.0;

// The error_code overload keeps a failed check, such as a folder that may not be searched, from
// throwing; the file then counts as absent. So does a link whose target is gone.
bool FileExistsFollowingLinks(const std::u16string& name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(ToUtf8(name)), ec) && !ec;
}

// The link leads to the running program whatever the current directory is. The result ends in a
// slash so that a name can be appended directly, and is empty when the link cannot be read.
std::u16string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::u16string folder = FromUtf8(exe.parent_path().string());
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

[[noreturn]] void CantFind(std::u16string_view name) {
  throw EPlatformError(u"Can't find the file \"" + std::u16string(name) + u"\"");
}

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ') return false;
  return true;
}

// The text begins with two or more non-negative integers separated by dots ("12.5", "1.2.3").
bool StartsWithDottedIntegers(std::u16string_view text) {
  size_t pos = 0;
  int32_t groups = 0;
  while (true) {
    const size_t start = pos;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
    // A group needs a digit: ".5" and "12." are turned down here, while "12.5abc" is accepted as
    // soon as its second group is found.
    if (pos == start) return false;
    if (++groups >= 2) return true;
    if (pos >= text.size() || text[pos] != u'.') return false;
    ++pos;
  }
}

bool Contains(std::u16string_view text, char16_t c) { return text.find(c) != std::u16string_view::npos; }

}  // namespace

// The recursion writes the higher places first. Column 703 has zeroBased 702: 702 / 26 = 27 gives
// "AA" and 702 % 26 = 0 adds "A", so the result is "AAA". The column must be 1 or more.
std::u16string EncodeColumnLetters(int32_t column) {
  const int32_t zeroBased = column - 1;
  std::u16string letters;
  if (column > 26) letters = EncodeColumnLetters(zeroBased / 26);
  letters += char16_t(u'A' + zeroBased % 26);
  return letters;
}

bool IsAbsolutePath(std::u16string_view fileName) {
  if (fileName.size() >= 2 && fileName[1] == u':' &&
      ((fileName[0] >= u'A' && fileName[0] <= u'Z') || (fileName[0] >= u'a' && fileName[0] <= u'z')))
    return true;
  // A leading slash is this platform's absolute path, as a leading backslash is on drive-less names.
  return !fileName.empty() && (fileName[0] == u'\\' || fileName[0] == u'/');
}

std::u16string SearchFileForOpen(std::u16string_view baseFolder, std::u16string_view fileName) {
  const std::u16string name(fileName);
  if (IsAbsolutePath(name)) {
    if (!FileExistsFollowingLinks(name)) CantFind(name);
    return name;
  }
  // A base folder that is given is the one place tried: a file missing there raises, and the
  // program's folder is not consulted.
  if (!IsBlank(baseFolder)) {
    std::u16string candidate(baseFolder);
    if (candidate.back() != u'/') candidate += u'/';
    candidate += name;
    if (!FileExistsFollowingLinks(candidate)) CantFind(candidate);
    return candidate;
  }
  // The program is linked statically, so the folder of the module holding this code is the
  // program's folder: one place to try.
  const std::u16string folder = ProgramFolder();
  if (!folder.empty() && FileExistsFollowingLinks(folder + name)) return folder + name;
  CantFind(name);
}

void EnsureAmPm(TRegionalSettings& settings) {
  if (settings.TimeAMString.empty()) settings.TimeAMString = u"AM";
  if (settings.TimePMString.empty()) settings.TimePMString = u"PM";
}

const TRegionalSettings* GetLocalFormatSettings() {
  // Built by the first caller, once even with several threads, so a later change of locale is not
  // seen. The pointer stays valid until the program ends and is not the caller's to free.
  static const TRegionalSettings settings = CopyCurrentFormatSettings();
  return &settings;
}

const TRegionalSettings* GetEnUsFormatSettings() {
  static const TRegionalSettings settings = RegionalSettingsForLocale("en-US");
  return &settings;
}

// The text is parsed as a double, so the wider result type adds no precision. On failure value
// keeps what it held.
bool TryParseFloatInvariant(std::u16string_view text, long double& value) {
  double parsed = 0;
  if (!TryStrToFloatMode(text, 0, parsed)) return false;
  value = parsed;
  return true;
}

std::u16string UpperCaseText(std::u16string_view text) { return UpperCaseMode(text, false); }

bool MatchAt(std::u16string_view sub, std::u16string_view text, int32_t position) {
  if (position < 1) return false;
  const size_t start = size_t(position - 1);
  // A match may end exactly at the end of the text: "cd" at position 3 of "abcd" gives 2 + 2 = 4,
  // which is not past it.
  if (start + sub.size() > text.size()) return false;
  return text.substr(start, sub.size()) == sub;
}

std::u16string ReplaceOutsideQuotes(std::u16string_view text, std::u16string_view oldText,
                                    std::u16string_view newText) {
  std::u16string result;
  const std::u16string oldUpper = UpperCaseText(oldText);
  bool quoted = false;
  size_t i = 0;
  while (i < text.size()) {
    // The toggle comes before the comparison, so quoted text is copied as it stands: h:mm "ampm"
    // AMPM becomes h:mm "ampm" AM/PM. Inserted text is not searched again, because i moves over
    // the source only.
    if (text[i] == u'"') quoted = !quoted;
    if (!quoted && !oldUpper.empty() && i + oldUpper.size() <= text.size() &&
        UpperCaseText(text.substr(i, oldUpper.size())) == oldUpper) {
      result += newText;
      i += oldUpper.size();
      continue;
    }
    result += text[i++];
  }
  return result;
}

bool TryTextToDateTime(std::u16string_view text, double& value, std::u16string& format,
                       const TRegionalSettings* settings, std::u16string_view timeFormat,
                       std::u16string_view dateFormat, bool& hasTime, bool& hasDate) {
  // Each failing return leaves both flags false and does not touch value or format, so a caller
  // can go on to try the text as something else.
  hasTime = false;
  hasDate = false;
  const TRegionalSettings& used = settings ? *settings : *GetLocalFormatSettings();
  const std::u16string dateFmt(dateFormat.empty() ? std::u16string_view(used.ShortDateFormat) : dateFormat);
  const std::u16string timeFmt = ReplaceOutsideQuotes(
      timeFormat.empty() ? std::u16string_view(used.ShortTimeFormat) : timeFormat, u"AMPM", u"AM/PM");

  double parsed = 0;
  const uint32_t styles = DateStyleLeadingWhite | DateStyleTrailingWhite | DateStyleInnerWhite | DateStyleNoCurrentDate;
  if (!TryStrToDateTimeWith(text, used, styles, parsed)) return false;
  const double wholeDays = std::trunc(parsed);
  // Without a day part, a text such as "12.5" is left to be taken as a number instead of a time.
  if (wholeDays == 0 && StartsWithDottedIntegers(text)) return false;

  // A time alone has whole day 0, so "10:30" does not count as a date even if the date separator
  // occurs in it.
  hasDate = (Contains(text, u'.') || Contains(text, u'/') || Contains(text, u'-') ||
             Contains(text, used.DateSeparator)) && wholeDays != 0;
  hasTime = Contains(text, u':') || Contains(text, used.TimeSeparator);
  if (!hasDate && !hasTime) return false;
  value = parsed;
  format.clear();
  if (hasDate) format = dateFmt;
  if (hasTime) {
    if (!format.empty()) format += u' ';
    format += timeFmt;
  }
  return true;
}

std::u16string FormatDateTimeSafe(std::u16string_view format, bool dates1904, const TRegionalSettings& settings,
                                  double value) {
  const double serial = dates1904 ? value + kDays1904 : value;
  // The limits apply after the 1904 shift. NaN would slip through both comparisons, hence the
  // separate isfinite test.
  if (!std::isfinite(serial) || serial < kFirstSerial || serial >= kLastSerialEnd) return u"##";
  try {
    return FormatDateTimePattern(serial, format, settings);
  } catch (const std::exception&) {
    return u"##";
  }
}

std::u16string FormatDateTimeSafe(std::u16string_view format, bool dates1904, double value) {
  return FormatDateTimeSafe(format, dates1904, *GetLocalFormatSettings(), value);
}

TXlsCellRange OffsetRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset) {
  // The values follow the record's field order, which starts with the column, although the
  // parameters start with the row. Nothing is clamped to the grid.
  return {range.Left + colOffset, range.Top + rowOffset, range.Right + colOffset, range.Bottom + rowOffset};
}

void ClearNamedRange(TXlsNamedRange& range) { range = TXlsNamedRange(); }

std::u16string VariantToText(const TVariant& value) { return value.ToText(); }

std::unique_ptr<TMemoryStream> ReadWholeFile(const std::u16string& fileName) {
  TBytes bytes;
  switch (ReadFileBytes(ToUtf8(fileName), bytes)) {
    case TFileRead::CannotOpen: throw EPlatformError(u"Cannot open file \"" + fileName + u"\"");
    case TFileRead::CannotRead: throw EReadError(u"Cannot read file \"" + fileName + u"\"");
    case TFileRead::Done: break;
  }
  return std::make_unique<TMemoryStream>(std::move(bytes));
}

void WriteWholeFile(const std::u16string& fileName, const TMemoryStream& stream) {
  std::ofstream file(ToUtf8(fileName), std::ios::binary | std::ios::trunc);
  if (!file) throw EPlatformError(u"Cannot create file \"" + fileName + u"\"");
  file.write(reinterpret_cast<const char*>(stream.Bytes().data()), std::streamsize(stream.Bytes().size()));
  // Closing flushes the buffer, so a full disk may show up only here; the test has to follow the
  // close.
  file.close();
  if (!file) throw EWriteError(u"Cannot write file \"" + fileName + u"\"");
}

}  // namespace Vexilo::UVxlMessages
