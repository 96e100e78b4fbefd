#pragma once
// A whole file read into memory, as workbooks are opened: sized from the file's length and read at
// once (a workbook of a million cells is tens of megabytes, which reading byte by byte into a
// growing array copies several times over).

#include <string>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

enum class TFileRead { Done, CannotOpen, CannotRead };

// The bytes of the file at the UTF-8 path. A file whose length cannot be told (a pipe) is read in
// blocks to its end; one that changes while it is read gives the bytes that were there.
TFileRead ReadFileBytes(const std::string& path, TBytes& bytes);

}  // namespace Vexilo
