#pragma once
// Conversions between the engine's UTF-16 text and UTF-8 at the edges (file names, XML bytes,
// terminal output). Ill-formed input never raises: lone surrogates and bad UTF-8 sequences become
// U+FFFD.

#include <string>
#include <string_view>

namespace Vexilo {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Appends UTF-8 text as UTF-16, as FromUtf8 converts it; ASCII runs take a fast path.
void AppendFromUtf8(std::u16string& out, std::string_view text);
// Appends one code point: a surrogate pair above U+FFFF.
void AppendUtf16(std::u16string& out, char32_t cp);

}  // namespace Vexilo
