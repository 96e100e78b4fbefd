#pragma once
// Excel's built-in cell styles by number: names, categories and helpers that name and recognise them.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

constexpr int32_t kBuiltInStyleCount = 54;
constexpr int32_t kRowLevelStyle = 1;
constexpr int32_t kColLevelStyle = 2;
// The most characters a style name may have.
constexpr int32_t kMaxStyleName = 255;

// RowLevel_/ColLevel_ followed by level + 1; "INTERNAL__" and the number for 54..255.
std::u16string GetBuiltInStyleName(uint8_t id, int32_t level);
// The built-in number of a style name (trimmed, ASCII case ignored), -1 for none; an empty name is
// "Normal" (0). level is set for the outline styles.
int32_t FindBuiltInStyle(std::u16string_view name, int32_t& level);
int32_t BuiltInStyleCategory(int32_t id);
// The name when it has 1..255 characters; else VxlErr 141 or 142 when raise is set, empty otherwise.
std::u16string CheckStyleName(std::u16string_view name, bool raise);

}  // namespace Vexilo

namespace Vexilo {
struct TVxlFormat;
// The format of built-in style id (a blank-font format for a negative id).
TVxlFormat GetBuiltInStyleFormat(int32_t id);
}  // namespace Vexilo
