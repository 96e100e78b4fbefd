#pragma once
// The text helpers of the XML reader and writer.
//
// Escaping of XML text and attribute values as the engine writes them: the four markup characters
// become entities; control characters, U+FFFE, U+FFFF and lone surrogates become the Office escape
// "_xHHHH_"; an underscore that would start such an escape is itself escaped as "_x005F_".

#include <string>
#include <string_view>

namespace Vexilo {

// Whether c is white space as XML counts it (space, tab, carriage return, line feed).
inline bool IsXmlWhitespace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Whether the underscore at i starts what reads as an Office escape ("_x" four hexadecimal digits "_").
bool StartsOfficeEscape(std::u16string_view text, size_t i);
// The value of an attribute of escaped-string type with each such underscore escaped as "_x005F_",
// so that a reader decoding the escapes gets the value back; the attribute writer does the rest.
std::u16string EscapeOfficeUnderscores(std::u16string_view value);
// Appends the escaped UTF-8 form of text.
void AppendEscapedXml(std::string& out, std::u16string_view text);
// Appends the escaped UTF-8 form of an attribute value. Readers turn literal tabs and line ends in
// attribute values into spaces and decode no Office escape there, so these three are written as
// character references and an underscore stays as it is; the other control characters, which XML
// cannot hold at all, still take the Office escape.
void AppendEscapedAttribute(std::string& out, std::u16string_view value);
// The same for a UTF-8 text (valid UTF-8 as the reader produces it).
void AppendEscapedUtf8(std::string& out, std::string_view text);
// Appends text as UTF-8 without escaping; lone surrogates become the Office escape so that the
// output stays valid UTF-8 and reads back unchanged.
void AppendUtf8Raw(std::string& out, std::u16string_view text);

}  // namespace Vexilo
