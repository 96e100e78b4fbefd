/*
 * Turns numeric error codes into message text and throws the core exception that carries both.
 * Each raising function first builds the full text from the message table, then passes it on with
 * the same code as a number, so the two always belong together. The overloads that take a braced
 * list only convert it and forward to the ones that take TFormatArgs. Two smaller tables serve
 * captions and parameter names; there the enum value is the index as well, but a value outside the
 * table gives an empty string instead of an error.
 */
#include "Core/errors/CoreErrors.h"

#include "Core/errors/Resources.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

// The position in this list is the error code, so an entry may change its wording but not its
// place. Inserting or removing a line in the middle would give every later code its neighbour's
// text, and the compiler would not notice as long as the count still fits. The "not supported"
// entries hold the places of their codes and repeat the number in the text, so it has to agree
// with the position. The declared size rejects a list that is too long, but one that is too short
// compiles and leaves null pointers at the end.
constexpr const char16_t* CoreMessages[VxlErrCount] = {
    u"Vexilo: Internal Error.",  // 0
    u"Invalid cell value: \"{0}\"",  // 1
    u"There is no open file.",  // 2
    u"Invalid row index: \"{0}\"",  // 3
    u"Invalid column index: \"{0}\"",  // 4
    u"Invalid value for parameter \"{0}\": {1} is not in the range {2} - {3}",  // 5
    u"Invalid value for parameter \"{0}\": {1}. There are no elements in the list.",  // 6
    u"Invalid value for parameter \"{0}\": {1} is not a valid value.",  // 7
    u"Vexilo: This feature is not supported (error 8).",
    u"Sheet does not exist: \"{0}\"",  // 9
    u"Formula too long: \"{0}\"",  // 10
    u"String expected on formula: \"{0}\"",  // 11
    u"Unterminated string on formula: \"{0}\"",  // 12
    u"Unexpected Identifier: \"{0}\" on formula \"{1}\"",  // 13
    u"Unexpected character \"{0}\" at pos {1} on formula: \"{2}\"",  // 14
    u"Missing closing parentheses on formula: \"{0}\"",  // 15
    u"Invalid number of parameters to function \"{0}\": Expected between {1} and {2} parameters and found {3}",  // 16
    u"Unexpected end of formula: \"{0}\"",  // 17
    u"Formula must start with \"=\" or \"{{=\": \"{0}\"",  // 18
    u"Formula can't be evaluated: \"{0}\"",  // 19
    u"Vexilo: This feature is not supported (error 20).",
    u"Function not found: \"{0}\" on formula \"{1}\"",  // 21
    u"The formula in cell \"{0}\" has a circular reference to itself.",  // 22
    u"Invalid Cell: \"{0}\"",  // 23
    u"Invalid Cell: \"{0}\". If you are trying to set a named range linked to other file, make sure to create a workspace including all the files first.",  // 24
    u"Invalid range: \"{0}\". A valid range is for example A1:A2",  // 25
    u"Vexilo: This feature is not supported (error 26).",
    u"Vexilo: This feature is not supported (error 27).",
    u"Vexilo: This feature is not supported (error 28).",
    u"Vexilo: This feature is not supported (error 29).",
    u"Vexilo: This feature is not supported (error 30).",
    u"Vexilo: This feature is not supported (error 31).",
    u"Vexilo: This feature is not supported (error 32).",
    u"Vexilo: This feature is not supported (error 33).",
    u"Function with index {0} is not defined.",  // 34
    u"Vexilo: This feature is not supported (error 35).",
    u"Vexilo: This feature is not supported (error 36).",
    u"Vexilo: This feature is not supported (error 37).",
    u"Vexilo: This feature is not supported (error 38).",
    u"Vexilo: This feature is not supported (error 39).",
    u"Vexilo: This feature is not supported (error 40).",
    u"Image is invalid.",  // 41
    u"Error trying to create an empty image of dimensions {0} x {1} and PixelFormat \"{2}\". Probably out of memory.",  // 42
    u"Vexilo: This feature is not supported (error 43).",
    u"Vexilo: This feature is not supported (error 44).",
    u"Can't find named range \"{0}\"",  // 45
    u"Vexilo: This feature is not supported (error 46).",
    u"Vexilo: This feature is not supported (error 47).",
    u"Vexilo: This feature is not supported (error 48).",
    u"Vexilo: This feature is not supported (error 49).",
    u"Vexilo: This feature is not supported (error 50).",
    u"Property \"RecalcMode\" can only be changed before opening any file.",  // 51
    u"\"Workbook\" parameter cannot be null for this method.",  // 52
    u"Vexilo: This feature is not supported (error 53).",
    u"Vexilo: This feature is not supported (error 54).",
    u"Vexilo: This feature is not supported (error 55).",
    u"Vexilo: This feature is not supported (error 56).",
    u"Vexilo: This feature is not supported (error 57).",
    u"Vexilo: This feature is not supported (error 58).",
    u"Vexilo: This feature is not supported (error 59).",
    u"Vexilo: This feature is not supported (error 60).",
    u"Vexilo: This feature is not supported (error 61).",
    u"Vexilo: This feature is not supported (error 62).",
    u"Vexilo: This feature is not supported (error 63).",
    u"Vexilo: This feature is not supported (error 64).",
    u"Vexilo: This feature is not supported (error 65).",
    u"Vexilo: This feature is not supported (error 66).",
    u"Vexilo: This feature is not supported (error 67).",
    u"Vexilo: This feature is not supported (error 68).",
    u"Vexilo: This feature is not supported (error 69).",
    u"Vexilo: This feature is not supported (error 70).",
    u"Vexilo: This feature is not supported (error 71).",
    u"Vexilo: This feature is not supported (error 72).",
    u"Vexilo: This feature is not supported (error 73).",
    u"Vexilo: This feature is not supported (error 74).",
    u"Vexilo: This feature is not supported (error 75).",
    u"Vexilo: This feature is not supported (error 76).",
    u"Vexilo: This feature is not supported (error 77).",
    u"Vexilo: This feature is not supported (error 78).",
    u"Vexilo: This feature is not supported (error 79).",
    u"Vexilo: This feature is not supported (error 80).",
    u"Vexilo: This feature is not supported (error 81).",
    u"Vexilo: This feature is not supported (error 82).",
    u"Vexilo: This feature is not supported (error 83).",
    u"Vexilo: This feature is not supported (error 84).",
    u"Vexilo: This feature is not supported (error 85).",
    u"Vexilo: This feature is not supported (error 86).",
    u"Vexilo: This feature is not supported (error 87).",
    u"End of stream reached with {0} bytes left to read",  // 88
    u"Error on formula \"{0}\" Arrays must have the same number of columns on each row.",  // 89
    u"Invalid array column length: \"{0}\" Columns on an array must be between 1 and {1}.",  // 90
    u"Invalid array row length: \"{0}\" Rows on an array must be between 1 and {1}.",  // 91
    u"Invalid error code: \"{0}\".",  // 92
    u"Vexilo: This feature is not supported (error 93).",
    u"Vexilo: This feature is not supported (error 94).",
    u"Invalid image format.",  // 95
    u"Vexilo: This feature is not supported (error 96).",
    u"Vexilo: This feature is not supported (error 97).",
    u"Vexilo: This feature is not supported (error 98).",
    u"Vexilo: This feature is not supported (error 99).",
    u"Vexilo: This feature is not supported (error 100).",
    u"Vexilo: This feature is not supported (error 101).",
    u"Vexilo: This feature is not supported (error 102).",
    u"Vexilo: This feature is not supported (error 103).",
    u"Vexilo: This feature is not supported (error 104).",
    u"Vexilo: This feature is not supported (error 105).",
    u"Vexilo: This feature is not supported (error 106).",
    u"Vexilo: This feature is not supported (error 107).",
    u"Vexilo: This feature is not supported (error 108).",
    u"Vexilo: This feature is not supported (error 109).",
    u"Vexilo: This feature is not supported (error 110).",
    u"Vexilo: This feature is not supported (error 111).",
    u"Vexilo: This feature is not supported (error 112).",
    u"Vexilo: This feature is not supported (error 113).",
    u"Vexilo: This feature is not supported (error 114).",
    u"Vexilo: This feature is not supported (error 115).",
    u"Vexilo: This feature is not supported (error 116).",
    u"Vexilo: This feature is not supported (error 117).",
    u"Vexilo: This feature is not supported (error 118).",
    u"Vexilo: This feature is not supported (error 119).",
    u"Vexilo: This feature is not supported (error 120).",
    u"Vexilo: This feature is not supported (error 121).",
    u"Vexilo: This feature is not supported (error 122).",
    u"Vexilo: This feature is not supported (error 123).",
    u"Vexilo: This feature is not supported (error 124).",
    u"Vexilo: This feature is not supported (error 125).",
    u"Vexilo: This feature is not supported (error 126).",
    u"Vexilo: This feature is not supported (error 127).",
    u"Vexilo: This feature is not supported (error 128).",
    u"Vexilo: This feature is not supported (error 129).",
    u"Vexilo: This feature is not supported (error 130).",
    u"Vexilo: This feature is not supported (error 131).",
    u"Cannot add ExcelFile \"{0}\" to the Workspace, because the workspace already contains a reference to it. ExcelFile references in a workspace must be unique.",  // 132
    u"Vexilo: This feature is not supported (error 133).",
    u"Vexilo: This feature is not supported (error 134).",
    u"Vexilo: This feature is not supported (error 135).",
    u"Can't find font \"{0}\". We will use font \"{1}\" as a substitute font.",  // 136
    u"Font \"{0}\" doesn't contain character \"{1}\" (\"{2}\") so it will display as an empty square. Try to use other font to get the real character, or set a suitable \"FallbackFont\".",  // 137
    u"Font \"{0}\" has been replaced by \"{1}\" in the characters it doesn't contain.",  // 138
    u"Font \"{0}\" doesn't contain a specific font definition for {1}. Vexilo will try to fake {1}, but it will not look as good as a dedicated font, and it will not work with fonts embedded.",  // 139
    u"The requested font (\"{0}\" size=\"{1}\" style=\"{2}\") cannot be created. Error is: \"{3}\"",  // 140
    u"The name cannot be empty.",  // 141
    u"The name cannot have more than {0} characters.",  // 142
    u"Style \"{0}\" doesn't exist.",  // 143
    u"Named style \"{0}\" already exists.",  // 144
    u"Style \"{0}\" is a built-in style and can't be renamed.",  // 145
    u"Style \"{0}\" is a built-in style and can't be deleted.",  // 146
    u"Style formats cannot be added with AddFormat. If you want to create a style, use SetStyle instead. If you want to format a cell, set TVxlFormat.IsStyle = false and TVxlFormat.Parent = \"This Style\" before calling AddFormat.",  // 147
    u"You can't replace a style format by a cell format or vice versa. When changing XF formats, you need to replace them with formats of the same type.",  // 148
    u"Cannot read property \"{0}\". The class contains a color of type \"{1}\" and the property \"{0}\" is only valid when ColorType is of kind \"{2}\".",  // 149
    u"The value \"{1}\" is invalid for TExcelColor.{0}. It must be between \"{2}\" and \"{3}\".",  // 150
    u"The value is invalid for TExcelColor.{0}. It must be a member of the enumeration, and not be \"None\".",  // 151
    u"String constant \"{0}\" in formula \"{1}\" is too long. (max 255 chars)",  // 152
    u"A cell in this file has a border style defined, but not a border color. This would make Excel crash when loading this file. If you are setting a border style with TVxlBorders.Style, make sure you set a border color too with TVxlBorders.Color.",  // 153
    u"You can't use a themed color to define a theme color.",  // 154
    u"The parameter \"{0}\" cannot be null.",  // 155
    u"The parameter \"{0}\" cannot be null or empty.",  // 156
    u"The range name \"{0}\" already exists.",  // 157
    u"The range name \"{0}\" contains invalid characters. It must contain only letters, numbers and spaces and must begin with a letter. It can't be a valid cell reference either.",  // 158
    u"Enum is not defined.",  // 159
    u"Vexilo: This feature is not supported (error 160).",
    u"Vexilo: This feature is not supported (error 161).",
    u"Vexilo: This feature is not supported (error 162).",
    u"Vexilo: This feature is not supported (error 163).",
    u"Vexilo: This feature is not supported (error 164).",
    u"Vexilo: This feature is not supported (error 165).",
    u"Vexilo: This feature is not supported (error 166).",
    u"Invalid xlsx file.",  // 167
    u"File doesn't have a valid content-type",  // 168
    u"Invalid zip file.",  // 169
    u"Compression mode not supported.",  // 170
    u"Trying to read after the end of the stream.",  // 171
    u"Invalid local header in the zip file.",  // 172
    u"File name for the file inside zip is too long.",  // 173
    u"Invalid Index.",  // 174
    u"Can't read from a compression stream.",  // 175
    u"Can't seek in a compression stream.",  // 176
    u"You must specify a folder to compress.",  // 177
    u"Incompatible Types: Value is of type {0} and should be of type {1}.",  // 178
    u"There are no pages to print. Verify that the print range is valid.",  // 179
    u"Error trying to embed font \"{0}\" in the document. Font licensing doesn't allow embedding.",  // 180
};

// Indexed by the value of VxlMessage: 0 is "Custom", 1 "Series", 2 "AM" and 3 "PM". The order must
// follow that enum, and a new caption belongs at the end together with its enum value. The bound
// in GetMessageText comes from the array itself and needs no change.
constexpr const char16_t* Captions[] = {u"Custom", u"Series", u"AM", u"PM"};

// Indexed by the value of VxlParam, counted across the rows: 0 is "ActiveSheet", 4
// "CellMergedIndex", 23 "Index" and 26, the last, "CalcMode". The rows are only layout. Adding a
// name in the middle would shift the ones after it, and an error message would then blame the
// wrong parameter. Messages 5, 6 and 7 have a place for such a name as their placeholder {0}.
constexpr const char16_t* ParamNames[] = {
    u"ActiveSheet",    u"SheetFrom",          u"SheetDest",     u"SheetCount",
    u"CellMergedIndex", u"NamedRangeIndex",   u"ImageIndex",    u"ObjectIndex",
    u"CommentIndex",   u"SourceSheet",        u"HyperLinkIndex", u"OutlineLevel",
    u"IgnoreCase",     u"AutoShapeIndex",     u"ChartIndex",    u"SeriesIndex",
    u"ConditionalFormatIndex", u"PercentOfUsedSheet", u"Level", u"PageScale",
    u"DataValidationIndex", u"FormatIndex",   u"NumberOfThreads", u"Index",
    u"FirstSheetVisible", u"IterationCount", u"CalcMode",
};


}  // namespace

// The arguments are matched to placeholders by number, not by where they stand in the sentence, so
// callers must keep the order the message expects. For message 5 that is name, value, lowest,
// highest: "SheetDest", 9, 1, 3 reads as "SheetDest": 9 is not in the range 1 - 3. Message 150
// shows the value {1} before the member name {0}, yet the name is still the first argument. A
// message may also use one argument twice, as 139 does with {1}.
std::u16string FormatErrorMessage(VxlErr code, TFormatArgs args) {
  // The enum value becomes the table index without any offset, which is why the table starts with
  // an entry for code 0 and has an entry even for codes with no text of their own.
  return FormatTableMessage(CoreMessages, static_cast<int32_t>(code), args);
}

// Lets a caller write the arguments in braces at the call. The array behind the list lives until
// the caller's full expression ends, which covers the formatting done here; nothing of the list
// may be kept beyond that.
std::u16string FormatErrorMessage(VxlErr code, std::initializer_list<TFormatArg> args) {
  return FormatErrorMessage(code, ArgsOf(args));
}

// Does not return: it always leaves by an exception, so code after a call runs only if the call
// was skipped. ErrorCodeFromText depends on this, as its fallback return follows a conditional
// raise and is reached only when raising is switched off.
void RaiseCoreError(VxlErr code, TFormatArgs args) {
  // The text is complete before the exception is thrown, so the arguments may refer to locals of
  // the function that raises; the exception gets the finished string and not the arguments. The
  // code goes along as a number, so a handler can tell errors apart without comparing message
  // texts.
  throw EVexiloCoreException::CreateWithCode(FormatErrorMessage(code, args), static_cast<int32_t>(code));
}

// ArgsOf changes the type of the argument, so this call picks the overload above and not itself.
// Keep the throwing in that one place, so both forms raise the same exception.
void RaiseCoreError(VxlErr code, std::initializer_list<TFormatArg> args) { RaiseCoreError(code, ArgsOf(args)); }

// For errors where extra detail goes beside the message instead of inside it. The message is
// formatted without arguments, so this suits codes whose text has no placeholders, such as 167
// "Invalid xlsx file." or 169 "Invalid zip file."; the detail in what is handed to the exception
// as a separate third value. That extra value is also why it throws by itself and does not go
// through RaiseCoreError.
void RaiseCoreFileError(VxlErr code, const std::u16string& what) {
  throw EVexiloCoreException::CreateWithCode(FormatErrorMessage(code), static_cast<int32_t>(code), what);
}

// Unlike VxlParamName, which returns the table entry as it stands, this passes the entry through
// LoadResStringLocked, so the result need not be the literal from the table.
std::u16string GetMessageText(VxlMessage message) {
  const auto index = static_cast<size_t>(message);
  // The index is unsigned, so this one comparison catches values past the end and negative ones
  // too. With four captions, 3 is the last valid index and 4 already gives an empty string.
  if (index >= std::size(Captions)) return {};
  return LoadResStringLocked(Captions[index]);
}

// Gives the parameter name to put into an error message. A value outside the table yields an empty
// string and does not raise, so a bad parameter value cannot replace the error being reported with
// another one.
std::u16string VxlParamName(VxlParam param) {
  const auto index = static_cast<size_t>(param);  // a negative value wraps far past the table
  // The bound follows the table's own length: with 27 names, 26 gives "CalcMode" and 27 gives an
  // empty string.
  if (index >= std::size(ParamNames)) return {};
  // Builds a new string from the literal, so the caller owns the result and may change it without
  // touching the table.
  return ParamNames[index];
}

}  // namespace Vexilo
