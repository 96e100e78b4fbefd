#pragma once
// How hard a deflated zip entry is compressed: ISA-L's level 3 by default, or its level 1 for markup
// as repetitive as a chart's cached points, where level 3's harder search finds no longer matches
// (its bytes are no fewer) for several times the work.

#include <cstdint>

namespace Vexilo {

enum class TDeflateLevel : uint8_t { Default, Fast };

}  // namespace Vexilo
