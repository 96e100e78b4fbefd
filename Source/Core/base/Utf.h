#pragma once
// Conversions between the engine's UTF-16 text and UTF-8 at the edges (file names, XML bytes,
// terminal output). Ill-formed input never raises: lone surrogates and bad UTF-8 sequences become
// U+FFFD.

#include <string>
#include <string_view>

namespace Vexilo {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace Vexilo
