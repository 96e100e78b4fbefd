#pragma once
// How hard a deflated zip entry is compressed: zlib's default level, or ISA-L's level 1 (on markup
// as repetitive as a chart's cached points about a fourteenth of the default's work for a tenth more
// bytes).

#include <cstdint>

namespace Vexilo {

enum class TDeflateLevel : uint8_t { Default, Fast };

}  // namespace Vexilo
