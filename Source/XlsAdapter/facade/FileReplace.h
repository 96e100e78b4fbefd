#pragma once
// Writing a whole file so that a reader never sees it half-written: the bytes go to a temporary
// file in the target's folder, which is renamed over the target only when everything was written.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Core/base/VexiloException.h"

namespace Vexilo {

class TStream;

// A file could not be opened for reading, or could not be created (it exists and may not be
// replaced, or the folder refuses it): the platform's failures, not the engine's.
class EFileOpenError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

class EFileCreateError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// Writes bytes as the file. Without allowOverwrite an existing file is left untouched and the call
// fails with EFileCreateError (the name is taken atomically, so a file created meanwhile is not
// replaced either); a read-only file is never replaced (EFileCreateError). A symbolic link is
// followed: its target is written and the link stays. A file that cannot be created is
// EFileCreateError, a failed write EWriteError; the temporary file is removed on every failure.
// check, when given, reads the temporary file (its path in UTF-8) once it is written and closed,
// before it takes the target's place: what it raises fails the call the same way.
void WriteFileReplacing(std::u16string_view fileName, std::span<const uint8_t> bytes, bool allowOverwrite,
                        const std::function<void(const std::string& writtenPath)>& check = {});
// The same, the file's bytes written by write straight into the temporary file (a stream at its
// start, which may seek and read back what it wrote), so that no copy of the whole file is held in
// memory. The target is refused before write runs; what write raises fails the call the same way.
void WriteFileReplacing(std::u16string_view fileName, bool allowOverwrite, const std::function<void(TStream&)>& write,
                        const std::function<void(const std::string& writtenPath)>& check = {});

}  // namespace Vexilo
