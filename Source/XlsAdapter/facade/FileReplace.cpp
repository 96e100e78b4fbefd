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

// The file a name stands for: symbolic links are followed to their target (one that does not exist
// yet too), so that a save over a link replaces the file it points at and the link stays.
std::string FollowLinks(std::string path, std::u16string_view fileName) {
  constexpr int kMaxLinks = 40;  // as the platform allows before it reports a loop
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::string target(size_t(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) RaiseCreateError(fileName, errno);
    target.resize(size_t(n));
    const size_t slash = path.rfind('/');
    path = target.starts_with('/') || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  RaiseCreateError(fileName, ELOOP);
}

// A file marked read-only (no write permission for anyone), or one this process may not write,
// is refused as a direct write would be.
bool IsReadOnly(const std::string& path, const struct stat& existing) {
  return (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

}  // namespace

void WriteFileReplacing(std::u16string_view fileName, std::span<const uint8_t> bytes, bool allowOverwrite,
                        const std::function<void(const std::string& writtenPath)>& check) {
  if (fileName.empty()) RaiseCreateError(fileName, ENOENT);
  const std::string path = FollowLinks(ToUtf8(fileName), fileName);
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !allowOverwrite) RaiseCreateError(fileName, EEXIST);
  if (exists && IsReadOnly(path, existing)) RaiseCreateError(fileName, EACCES);

  TTemporaryFile temp;
  temp.Path = path + ".~vxtmpXXXXXX";
  temp.Fd = mkstemp(temp.Path.data());
  if (temp.Fd < 0) {
    temp.Kept = true;  // nothing was created
    RaiseCreateError(fileName, errno);
  }
  fchmod(temp.Fd, exists ? (existing.st_mode & 07777) : NewFileMode());
  WriteAll(temp, bytes);
  if (check) check(temp.Path);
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
