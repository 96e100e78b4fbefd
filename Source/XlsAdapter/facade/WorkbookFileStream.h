#pragma once
// A workbook file opened for loading, read as its format is best read.

#include <initializer_list>
#include <memory>
#include <string_view>

#include "Core/streams/FileReadStream.h"

namespace Vexilo {

// Whether the stream's bytes at its position begin with the signature (the position stays).
bool StartsWith(TStream& stream, std::initializer_list<uint8_t> signature);
bool IsCompoundFile(TStream& stream);

// The file at fileName: a compound file is read in blocks as its reader asks for sectors, so that
// its bytes are not held beside the workbook they load into; any other (a zip package, Pocket
// Excel, text) is read whole at once. A file that cannot be opened or read is EFileOpenError.
std::unique_ptr<TFileReadStream> OpenWorkbookFileStream(std::u16string_view fileName);

// A file the save has just written, read back to be checked: a compound file as OpenWorkbookFileStream
// reads it; any other mapped into memory, so that its bytes are the pages the system already holds
// for it instead of a copy (the file is the save's own temporary file, which nothing else writes).
// A file that cannot be opened or mapped is EFileOpenError.
std::unique_ptr<TStream> OpenSavedFileStream(std::u16string_view fileName);

}  // namespace Vexilo
