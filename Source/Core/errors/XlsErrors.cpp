/*
 * Builds the file layer's error texts and throws the exceptions that carry them. An ordinary raise
 * turns its code and arguments into a finished text through FormatTableMessage, then throws both
 * text and code. Value errors take a second path: RaiseValueError attaches a separate reason,
 * FileValueWhat reads it back from the caught exception, and DamageReason and AddSheetOfDamage
 * decide by whether that reason is empty. The texts are constant, so the only shared state touched
 * is the lock taken while a message is loaded.
 */
#include "Core/errors/XlsErrors.h"

#include <string>

#include "Core/base/Utf.h"
#include "Core/errors/Resources.h"

namespace Vexilo {

namespace {

// One message per code, as a user reads it: {n} stands for the n-th argument of the raise; 68 names
// the table a refused edit would cut.
constexpr const char16_t* XlsMessages[XlsErrCount] = {
    u"Vexilo: Internal Error",  // 0
    u"Too many entries for this kind of record ({0} out of a maximum of {1})",  // 1
    u"Trying to add more than one CONTINUE record to the same record",  // 2
    u"Record with ID 0x{0:X} is invalid",  // 3
    u"Error reading Excel records. File invalid",  // 4
    u"File \"{0}\" is password protected",  // 5
    u"Feature not supported on Windows CE",  // 6
    u"The file format is not xls 5 or up.",  // 7
    u"The formula at row {0}, column {1} is not supported.",  // 8
    u"Error in Worksheet name: \"{0}\". Token Id: 0x{1:X2}",  // 9
    u"Error reading formula, Token Id: 0x{0:X2} is not supported",  // 10
    u"Invalid type on collection: \"{0}\"",  // 11
    u"Invalid OLE Stream operation on stream: \"{0}\"",  // 12
    u"End of stream reached with {0} bytes left to read",  // 13
    u"Error reading record",  // 14
    u"Invalid String. Probably too long.",  // 15
    u"File is saved on an old and unsupported Excel version.",  // 16
    u"Duplicated ROW record",  // 17
    u"Missing ROW Record for row {0}",  // 18
    u"Escher record is not fully loaded",  // 19
    u"Error loading Escher record",  // 20
    u"Error loading Escher record. Duplicated BStore",  // 21
    u"Error loading Escher record. Duplicated Dg",  // 22
    u"Error loading Escher record. Duplicated Dgg",  // 23
    u"Error loading Escher record. Duplicated Solver container",  // 24
    u"Error processing Escher record",  // 25
    u"This file has a not implemented kind of record: {0}",  // 26
    u"Can't copy OLE objects embedded on a sheet",  // 27
    u"Error in Chart formula. Token Id: 0x{0:X2}",  // 28
    u"A section of the workbook is not loaded",  // 29
    u"The file has an unsupported drawing record",  // 30
    u"The index \"{0}\" of the property \"{1}\" is not in the range {2}-{3}",  // 31
    u"Bad Conditional format. Token Id: 0x{0:X2}",  // 32
    u"Invalid conditional format record",  // 33
    u"Sheet number \"{0}\" invalid. Must be between {1} and {2}",  // 34
    u"Sheet name already exists: \"{0}\"",  // 35
    u"Too many manual Page breaks for this sheet. If you want to ignore this error, please set the ErrorAction property to the right value.",  // 36
    u"Invalid Row ({0})",  // 37
    u"Invalid Column ({0})",  // 38
    u"Number of ROW record is not the same that the cell count",  // 39
    u"Can't find Shared Formula",  // 40
    u"To save this file, you must select a visible sheet",  // 41
    u"There are no visible sheets in the file.",  // 42
    u"Invalid number of rows. Verify you are not trying to insert more than {0} rows.",  // 43
    u"Invalid number of columns. Verify you are not trying to insert more than {0} columns.",  // 44
    u"Invalid arguments to call MoveRange",  // 45
    u"Sheet",  // 46
    u"Can't delete sheets on files containing macros.",  // 47
    u"Can't rename a sheet code name on files containing macros.",  // 48
    u"Too many rows ({0}): The maximum number of rows supported by this file format is {1}.",  // 49
    u"Too many columns ({0}): The maximum number of columns supported by this file format is {1}.",  // 50
    u"Too many sheets in the file ({0}): Maximum is {1}.",  // 51
    u"Invalid password to open or create a file.",  // 52
    u"Password is too long. It must be less than 16 characters.",  // 53
    u"This encryption method is not currently supported by Vexilo.",  // 54
    u"The name \"{0}\" is not valid for a named range. It should have no more than 255 characters, must not start with a number, and must not contain special characters.",  // 55
    u"Can't find the ObjectPath \"{0}\".",  // 56
    u"The array contains an invalid element: \"{0}\".",  // 57
    u"The Pocket Excel file (pxl) is not in a format Vexilo can understand.",  // 58
    u"The Pocket Excel file (pxl) is not in a format Vexilo can understand. Unknown token: \"0x{0:X}\".",  // 59
    u"The string \"{0}\" is longer than the maximum allowed by Excel ({1} characters).",  // 60
    u"The string in method \"{0}\" can't be null or empty.",  // 61
    u"The header or footer \"{0}\" is longer than the maximum allowed by Excel ({1} characters).",  // 62
    u"The file is not in any of the formats supported by Vexilo (Excel 5 or newer, pxl, text or xlsx).",  // 63
    u"Pocket Excel does not support formulas that reference other files.",  // 64
    u"Vexilo can't read the properties of this file.",  // 65
    u"The file contains a chart that is invalid.",  // 66
    u"When TVxlInsertMode is not NoneDown or NoneRight, dest row and dest col cannot be inside the original range.",  // 67
    u"Cannot change part of the table {0}.",  // 68
    u"Cannot change part of an array formula.",  // 69
    u"Cannot move a range outside the spreadsheet.",  // 70
    u"There are too many rules for a conditional format. The maximum number of rules you can have on one cell for Excel 97-2000 is 4.",  // 71
    u"There are too many cell formats in this file.",  // 72
    u"The first formula in the data validation has more than 255 characters: \"{0}\".",  // 73
    u"The second formula in the data validation has more than 255 characters: \"{0}\".",  // 74
    u"The first formula in the data validation cannot be null with the stated conditions.",  // 75
    u"The second formula in the data validation cannot be null with the stated conditions.",  // 76
    u"The type of Hyperlink is invalid: \"{0}\".",  // 77
    u"The format string is longer than 255 characters: \"{0}\".",  // 78
    u"There are too many custom numeric formats in this file.",  // 79
    u"In order to save as xlsx, you need to specify a stream with FileAccess equal to FileAccess.ReadWrite.",  // 80
    u"If you specify a Gradient pattern style, then you need to ensure Pattern.Gradient property is not null.",  // 81
    u"This object doesn't support ranges spanning more than one sheet. Sheets {0} and {1} must be the same.",  // 82
    u"The file \"{0}\" doesn't contain the part \"{1}\".",  // 83
    u"The file contains invalid XML. Excel can sometimes create those files (normally when there is a button or object with a carriage return in its text), and the XmlReader in .NET 3.5 can't read them. You should be able to read this file in .NET 4.0",  // 84
    u"Sheet \"{0}\" has already been processed and can't be read again.",  // 85
    u"The file has an invalid name.",  // 86
    u"The file has an invalid formula.",  // 87
    u"There is more than one custom property with the same id \"{0}\". Every custom property must have a unique id.",  // 88
    u"The id \"{0}\" for the custom property \"{1}\" is invalid. It must be greater than 1.",  // 89
};


}  // namespace

// The code is used directly as the position in XlsMessages, so the entries must stay in the order
// of the enum. A value outside 0..89 gets entry 0 instead of failing.
std::u16string GetXlsErrorMessage(XlsErr code, TFormatArgs args) {
  return FormatTableMessage(XlsMessages, static_cast<int32_t>(code), args);
}

std::u16string GetXlsErrorMessage(XlsErr code, std::initializer_list<TFormatArg> args) {
  // ArgsOf only views the list, whose elements live until the caller's full expression ends. That
  // is long enough, because the result is a string of its own.
  return GetXlsErrorMessage(code, ArgsOf(args));
}

void RaiseXlsError(XlsErr code, TFormatArgs args) {
  // The text is finished before the throw, so arguments that view the caller's local strings need
  // not outlive the raise. The exception keeps the code as given, even when the text fell back to
  // entry 0.
  throw EVexiloXlsAdapterException(GetXlsErrorMessage(code, args), static_cast<int32_t>(code));
}

void RaiseXlsError(XlsErr code, std::initializer_list<TFormatArg> args) { RaiseXlsError(code, ArgsOf(args)); }

void RaiseTableCutError(std::u16string_view table, std::u16string_view range) {
  // The space belongs to the table name, so an unnamed table leaves no double space. "Sales" over
  // "A1:B3" ends the message with "the table Sales at A1:B3.", and an empty name with "the table
  // at A1:B3."
  const std::u16string which = (table.empty() ? u"" : std::u16string(table) + u" ") + u"at " + std::u16string(range);
  // The argument holds only a view of its text, so the joined string has to be a named local that
  // lives through the call.
  RaiseXlsError(XlsErr::CannotChangePartOfTable, {which});
}

namespace {

// The codes whose reason is reported as damage in a file. A code raised through RaiseValueError
// but absent here would have its reason ignored by FileValueWhat, and with it by DamageReason and
// AddSheetOfDamage.
constexpr XlsErr kValueErrors[] = {XlsErr::ErrorReadingRecords, XlsErr::ErrorReadingRecord, XlsErr::EscherLoadError};

}  // namespace

bool IsValueErrorCode(int32_t code) {
  // The comparison is made on integers, so any number can be asked about, including one that
  // matches no enum value.
  for (const XlsErr valueError : kValueErrors)
    if (int32_t(valueError) == code) return true;
  return false;
}

std::u16string FileValueWhat(const EVexiloException& e) {
  // The pointer form of the cast gives null for an exception of another type instead of throwing,
  // and the test below then stops before reading a code. Derived types such as ETokenException
  // pass the cast and are judged by their code.
  const auto* xls = dynamic_cast<const EVexiloXlsAdapterException*>(&e);
  return xls && IsValueErrorCode(xls->ErrorCode()) ? e.Detail() : std::u16string();
}

std::u16string DamageReason(const EVexiloException& e) {
  std::u16string what = FileValueWhat(e);
  // An empty reason covers two cases, an error that is no value error and a value error raised
  // without a reason. Both fall back to the full message, so a report still has something to say.
  return what.empty() ? e.Message() : what;
}

std::u16string AtByteText(int64_t offset) {
  // Offset 0 is a real position and gives " at byte 0"; only negative offsets mean unknown. The
  // leading space lets callers append the result unconditionally.
  return offset >= 0 ? u" at byte " + FromUtf8(std::to_string(offset)) : std::u16string();
}

void AddSheetOfDamage(EVexiloException& e, int32_t sheetIndex, std::u16string_view sheetName) {
  // The exception is changed in place, which works because NamingSheetOfDamage catches it by
  // reference and rethrows the same object. The index counts from 0 but users count from 1, so
  // index 0 named "Data" becomes: sheet 1 "Data".
  if (!FileValueWhat(e).empty())
    e.AddPlace(u"sheet " + FromUtf8(std::to_string(sheetIndex + 1)) + u" \"" + std::u16string(sheetName) + u"\"");
}

std::u16string ShortBodyText(std::u16string_view record, size_t size, size_t needed) {
  // The sizes are not compared here, so the caller must already know that the body is too short.
  // For "ROW", 10 and 16 the text reads "the ROW record holds 10 bytes, short of the 16 it needs".
  return u"the " + std::u16string(record) + u" record holds " + FromUtf8(std::to_string(size)) +
         u" bytes, short of the " + FromUtf8(std::to_string(needed)) + u" it needs";
}

void RaiseShortBody(std::u16string_view record, size_t size, size_t needed) {
  // Goes out as code 4, one of kValueErrors, so the sheet's name can still be added on the way up.
  RaiseFileValueError(ShortBodyText(record, size, needed));
}

std::u16string RecordIdText(int32_t id) {
  std::u16string text = u"0x0000";
  // Fills the four digit places from the right, one hexadecimal digit per turn. For 0x00EC, place
  // 5 gets C, place 4 gets E, and places 3 and 2 keep 0. Only the low 16 bits are shown; higher
  // bits of the id are dropped. The loop stops at place 2, which leaves the "0x" intact.
  for (size_t digit = 5, rest = size_t(id); digit >= 2; --digit, rest >>= 4)
    text[digit] = u"0123456789ABCDEF"[rest & 0xF];
  return text;
}

void RaiseValueError(XlsErr code, const std::u16string& what) {
  // The message is fetched without arguments and the reason travels beside it as a separate
  // string. Braces in the reason, for example from a name found in the file, are therefore not
  // taken for placeholders.
  throw EVexiloXlsAdapterException(GetXlsErrorMessage(code), int32_t(code), what);
}

void RaiseFileValueError(const std::u16string& what) { RaiseValueError(XlsErr::ErrorReadingRecords, what); }

void RaiseRecordValueError(const std::u16string& what) { RaiseValueError(XlsErr::ErrorReadingRecord, what); }

}  // namespace Vexilo
