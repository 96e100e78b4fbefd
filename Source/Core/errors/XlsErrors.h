#pragma once
// The file layer's error codes and their messages: the record model and the file readers and
// writers raise EVexiloXlsAdapterException through RaiseXlsError.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Core/errors/MessageFormatter.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

// Codes 0..89. SheetNameBase (46) is no error: its text "Sheet" is the base of new sheet names.
enum class XlsErr : int32_t {
  InternalError = 0,
  TooManyEntries = 1,
  MoreThanOneContinue = 2,
  InvalidRecordId = 3,
  ErrorReadingRecords = 4,
  FileIsPasswordProtected = 5,
  NotSupportedOnWindowsCE = 6,
  FormatNotXls5OrUp = 7,
  FormulaNotSupported = 8,
  WorksheetNameError = 9,
  FormulaTokenNotSupported = 10,
  InvalidTypeOnCollection = 11,
  InvalidOleStreamOperation = 12,
  EndOfStream = 13,
  ErrorReadingRecord = 14,
  InvalidString = 15,
  OldExcelVersion = 16,
  DuplicatedRow = 17,
  MissingRow = 18,
  EscherNotFullyLoaded = 19,
  EscherLoadError = 20,
  EscherDuplicatedBStore = 21,
  EscherDuplicatedDg = 22,
  EscherDuplicatedDgg = 23,
  EscherDuplicatedSolver = 24,
  EscherProcessError = 25,
  RecordNotImplemented = 26,
  CannotCopyOleObjects = 27,
  ChartFormulaError = 28,
  SectionNotLoaded = 29,
  UnsupportedDrawingRecord = 30,
  PropertyIndexOutOfRange = 31,
  BadConditionalFormat = 32,
  InvalidConditionalFormatRecord = 33,
  InvalidSheetNumber = 34,
  SheetNameExists = 35,
  TooManyPageBreaks = 36,
  InvalidRow = 37,
  InvalidColumn = 38,
  RowCountMismatch = 39,
  SharedFormulaNotFound = 40,
  NoVisibleSheetSelected = 41,
  NoVisibleSheets = 42,
  TooManyRowsInserted = 43,
  TooManyColumnsInserted = 44,
  InvalidMoveRangeArguments = 45,
  SheetNameBase = 46,
  CannotDeleteSheetWithMacros = 47,
  CannotRenameCodeNameWithMacros = 48,
  TooManyRows = 49,
  TooManyColumns = 50,
  TooManySheets = 51,
  InvalidPassword = 52,
  PasswordTooLong = 53,
  EncryptionNotSupported = 54,
  InvalidRangeName = 55,
  ObjectPathNotFound = 56,
  InvalidArrayElement = 57,
  InvalidPxlFile = 58,
  InvalidPxlToken = 59,
  StringTooLong = 60,
  StringNullOrEmpty = 61,
  HeaderFooterTooLong = 62,
  FileFormatNotSupported = 63,
  PxlExternalFormula = 64,
  CannotReadProperties = 65,
  InvalidChart = 66,
  InsertDestinationInsideRange = 67,
  CannotChangePartOfTable = 68,
  CannotChangePartOfArrayFormula = 69,
  MoveRangeOutsideSheet = 70,
  TooManyConditionalFormatRules = 71,
  TooManyCellFormats = 72,
  ValidationFormula1TooLong = 73,
  ValidationFormula2TooLong = 74,
  ValidationFormula1Null = 75,
  ValidationFormula2Null = 76,
  InvalidHyperlinkType = 77,
  FormatStringTooLong = 78,
  TooManyNumberFormats = 79,
  XlsxStreamNotReadWrite = 80,
  GradientPatternMissing = 81,
  RangeSpansSheets = 82,
  MissingPart = 83,
  InvalidXml = 84,
  SheetAlreadyProcessed = 85,
  InvalidName = 86,
  InvalidFormula = 87,
  DuplicateCustomPropertyId = 88,
  InvalidCustomPropertyId = 89,
};

constexpr int32_t XlsErrCount = 90;

// The largest XF index a ROW record may carry.
constexpr int32_t MaxRowXFIndex = 65535;

class EVexiloXlsAdapterException : public EVexiloException {
 public:
  EVexiloXlsAdapterException(std::u16string text, int32_t code, std::u16string reason = {})
      : EVexiloException(std::move(text), std::move(reason)), errorCode_(code) {}
  int32_t ErrorCode() const noexcept { return errorCode_; }

 private:
  int32_t errorCode_;
};

// Raised by the formula-token code.
class ETokenException : public EVexiloXlsAdapterException {
 public:
  using EVexiloXlsAdapterException::EVexiloXlsAdapterException;
};

// The message of a code: without arguments the text exactly as stored (placeholders stay), otherwise
// with its placeholders filled.
std::u16string GetXlsErrorMessage(XlsErr code, std::initializer_list<TFormatArg> args = {});
std::u16string GetXlsErrorMessage(XlsErr code, TFormatArgs args);

[[noreturn]] void RaiseXlsError(XlsErr code, std::initializer_list<TFormatArg> args = {});
[[noreturn]] void RaiseXlsError(XlsErr code, TFormatArgs args);
// XlsErr 68 for the table named (a data table has no name: empty) over the range or cell given as
// A1 text, so the refusal says which table it protects.
[[noreturn]] void RaiseTableCutError(std::u16string_view table, std::u16string_view range);

// A value a file holds that cannot be read: XlsErr 4 ("Error reading Excel records. File invalid")
// with what is wrong in brackets after it. The loader that reads the record adds where it stands.
[[noreturn]] void RaiseFileValueError(const std::u16string& what);
// The same for a record whose bytes cannot be read as its fields: XlsErr 14 ("Error reading
// record") with what is wrong in brackets after it.
[[noreturn]] void RaiseRecordValueError(const std::u16string& what);
// The error of the code (one of the value errors: 4, 14, 20 "Error loading Escher record") with
// what is wrong in brackets after its message.
[[noreturn]] void RaiseValueError(XlsErr code, const std::u16string& what);
// Whether the code is one whose message may say what was wrong in brackets (RaiseValueError).
bool IsValueErrorCode(int32_t code);
// A record body shorter than its fields, said with the record, its size and the size it needs;
// RaiseShortBody raises it as the file-invalid error.
std::u16string ShortBodyText(std::u16string_view record, size_t size, size_t needed);
[[noreturn]] void RaiseShortBody(std::u16string_view record, size_t size, size_t needed);
// What a value error says in its brackets (where it stands and what was wrong); empty for any
// other error and for the bare message.
std::u16string FileValueWhat(const EVexiloException& e);
// What a report of a record left out for damage says was wrong: the value error's reason, else the
// error's message.
std::u16string DamageReason(const EVexiloException& e);
// " at byte N" for a record at that byte of its stream; empty where it is not known (negative).
std::u16string AtByteText(int64_t offset);
// Adds the sheet (0-based index, and its name) as the outermost place of an error that is damage
// met in the sheet's content (one that says what was wrong, FileValueWhat); others stay as they are.
void AddSheetOfDamage(EVexiloException& e, int32_t sheetIndex, std::u16string_view sheetName);
// Runs the action over a sheet's content: damage it meets is raised again naming the sheet.
template <typename TAction>
void NamingSheetOfDamage(int32_t sheetIndex, std::u16string_view sheetName, TAction&& action) {
  try {
    action();
  } catch (EVexiloException& e) {
    AddSheetOfDamage(e, sheetIndex, sheetName);
    throw;
  }
}
// A record's or sub-record's id as messages name it: "0x" and four hexadecimal digits ("0x00EC").
std::u16string RecordIdText(int32_t id);

}  // namespace Vexilo
