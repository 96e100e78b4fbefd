#include "XlsAdapter/facade/FileReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

std::u16string ErrnoText(int error) { return FromUtf8(std::strerror(error)); }

[[noreturn]] void RaiseCreateError(std::u16string_view fileName, int error) {
  throw EFileCreateError(u"Cannot create file \"" + std::u16string(fileName) + u"\". " + ErrnoText(error));
}

// The mode a newly created file gets: 0666 less the process's file-creation mask.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

// Removes the temporary file unless it was handed over.
struct TTemporaryFile {
  std::string Path;
  int Fd = -1;
  bool Kept = false;
  ~TTemporaryFile() {
    if (Fd >= 0) close(Fd);
    if (!Kept) unlink(Path.c_str());
  }
};

void WriteAll(TTemporaryFile& temp, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(temp.Fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EWriteError(u"Error writing file: " + ErrnoText(n < 0 ? errno : ENOSPC));
    written += size_t(n);
  }
  if (fsync(temp.Fd) != 0 || close(temp.Fd) != 0) {
    temp.Fd = -1;
    throw EWriteError(u"Error writing file: " + ErrnoText(errno));
  }
  temp.Fd = -1;
}

// Puts the temporary file in the target's place without replacing an existing file.
void LinkWithoutReplacing(const TTemporaryFile& temp, const std::string& path, std::u16string_view fileName) {
  if (renameat2(AT_FDCWD, temp.Path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) RaiseCreateError(fileName, error);
  // A file system without the atomic rename: a hard link also fails when the name exists.
  if (link(temp.Path.c_str(), path.c_str()) != 0) RaiseCreateError(fileName, errno);
}

}  // namespace

void WriteFileReplacing(std::u16string_view fileName, std::span<const uint8_t> bytes, bool allowOverwrite) {
  const std::string path = ToUtf8(fileName);
  if (path.empty()) RaiseCreateError(fileName, ENOENT);
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !allowOverwrite) RaiseCreateError(fileName, EEXIST);

  TTemporaryFile temp;
  temp.Path = path + ".~vxtmpXXXXXX";
  temp.Fd = mkstemp(temp.Path.data());
  if (temp.Fd < 0) {
    temp.Kept = true;  // nothing was created
    RaiseCreateError(fileName, errno);
  }
  fchmod(temp.Fd, exists ? (existing.st_mode & 07777) : NewFileMode());
  WriteAll(temp, bytes);
  if (allowOverwrite) {
    if (rename(temp.Path.c_str(), path.c_str()) != 0) RaiseCreateError(fileName, errno);
    temp.Kept = true;
    return;
  }
  LinkWithoutReplacing(temp, path, fileName);
  // After a rename the temporary name is gone; after a link it is removed by the destructor.
  temp.Kept = access(temp.Path.c_str(), F_OK) != 0;
}

}  // namespace Vexilo
