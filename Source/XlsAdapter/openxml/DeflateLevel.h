#pragma once
// How hard a deflated zip entry is compressed: zlib's default level, or its fastest (about two
// fifths of the work for a fifth more bytes on markup as repetitive as a chart's cached points).

#include <cstdint>

namespace Vexilo {

enum class TDeflateLevel : uint8_t { Default, Fast };

}  // namespace Vexilo
