#include "XlsAdapter/facade/FileReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/FileWriteStream.h"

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

// The folder that takes the file, held open for the whole save: the temporary file is created,
// handed over and removed through it, so that a folder moved or renamed meanwhile still loses the
// temporary file (its path no longer finds it).
struct TTargetFolder {
  int Fd = -1;
  ~TTargetFolder() {
    if (Fd >= 0) close(Fd);
  }
};

// Removes the temporary file unless it was handed over.
struct TTemporaryFile {
  const TTargetFolder* Folder = nullptr;
  std::string Name;  // in the folder
  std::string Path;  // the same file by path, for the check
  int Fd = -1;
  bool Kept = true;  // nothing to remove until it is created
  ~TTemporaryFile() {
    if (Fd >= 0) close(Fd);
    if (!Kept) unlinkat(Folder->Fd, Name.c_str(), 0);
  }
};

// The folder part of a path ("." for a bare name) and the name in it.
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Creates a temporary file of a name no other file of the folder has, as mkstemp does but inside the
// folder held open.
void CreateTemporary(TTemporaryFile& temp, const std::string& baseName, const std::string& folderPath,
                     std::u16string_view fileName) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    temp.Name = baseName + ".~vxtmp" + suffix;
    temp.Fd = openat(temp.Folder->Fd, temp.Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (temp.Fd >= 0) {
      temp.Path = folderPath + "/" + temp.Name;
      temp.Kept = false;
      return;
    }
    if (errno != EEXIST) RaiseCreateError(fileName, errno);
  }
  RaiseCreateError(fileName, EEXIST);
}

// Writes the file's bytes and closes it once they are on the disk.
void WriteAll(TTemporaryFile& temp, const std::function<void(TStream&)>& write) {
  {
    TFileWriteStream file(temp.Fd);
    write(file);
    file.Flush();
  }
  if (fsync(temp.Fd) != 0 || close(temp.Fd) != 0) {
    temp.Fd = -1;
    throw EWriteError(u"Error writing file: " + ErrnoText(errno));
  }
  temp.Fd = -1;
}

// Puts the temporary file in the target's place without replacing an existing file.
void LinkWithoutReplacing(TTemporaryFile& temp, const std::string& path, std::u16string_view fileName) {
  const int folder = temp.Folder->Fd;
  if (renameat2(folder, temp.Name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    temp.Kept = true;
    return;
  }
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) RaiseCreateError(fileName, error);
  // A file system without the atomic rename: a hard link also fails when the name exists. The
  // temporary name is removed by the destructor.
  if (linkat(folder, temp.Name.c_str(), AT_FDCWD, path.c_str(), 0) != 0) RaiseCreateError(fileName, errno);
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
  WriteFileReplacing(
      fileName, allowOverwrite, [bytes](TStream& file) { WriteStreamBuffer(file, bytes.data(), int64_t(bytes.size())); },
      check);
}

void WriteFileReplacing(std::u16string_view fileName, bool allowOverwrite, const std::function<void(TStream&)>& write,
                        const std::function<void(const std::string& writtenPath)>& check) {
  if (fileName.empty()) RaiseCreateError(fileName, ENOENT);
  const std::string path = FollowLinks(ToUtf8(fileName), fileName);
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !allowOverwrite) RaiseCreateError(fileName, EEXIST);
  if (exists && IsReadOnly(path, existing)) RaiseCreateError(fileName, EACCES);

  // The target is named by its path to the end: a folder moved away during the save is not written
  // into at its new place (the name the user gave no longer leads there), and the save fails.
  const auto [folderPath, baseName] = SplitFolder(path);
  TTargetFolder folder;
  folder.Fd = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder.Fd < 0) RaiseCreateError(fileName, errno);
  TTemporaryFile temp;
  temp.Folder = &folder;
  CreateTemporary(temp, baseName, folderPath, fileName);
  fchmod(temp.Fd, exists ? (existing.st_mode & 07777) : NewFileMode());
  WriteAll(temp, write);
  if (check) check(temp.Path);
  if (allowOverwrite) {
    if (renameat(folder.Fd, temp.Name.c_str(), AT_FDCWD, path.c_str()) != 0) RaiseCreateError(fileName, errno);
    temp.Kept = true;
    return;
  }
  LinkWithoutReplacing(temp, path, fileName);
}

}  // namespace Vexilo
