#pragma once
// The character entity references of HTML 4.01 (252 names) and the five of XML.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// The character of an entity name (case-sensitive), or -1.
int32_t HtmlEntityCode(std::u16string_view name);
// The HTML 4.01 name of a character, or null.
const char16_t* HtmlEntityName(int32_t code);
// The XML name of a character ("quot", "amp", "apos", "lt", "gt"), or null.
const char16_t* XmlEntityName(int32_t code);
// Builds the lookup tables (once; later calls do nothing).
void BuildHtmlEntityTables();

}  // namespace Vexilo
