/*
 * Ties one FreeType instance to the object's lifetime; a failed start throws, so a constructed
 * object has a usable handle.
 */
#include "Core/graphics/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Core/base/VexiloException.h"

namespace Vexilo {

TFreeTypeLibrary::TFreeTypeLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw EVexiloException(u"The FreeType library cannot be started.");
  library_ = library;
}

TFreeTypeLibrary::~TFreeTypeLibrary() { FT_Done_FreeType(library_); }

}  // namespace Vexilo
