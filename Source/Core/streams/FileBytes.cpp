#include "Core/streams/FileBytes.h"

#include <fstream>

namespace Vexilo {

TFileRead ReadFileBytes(const std::string& path, TBytes& bytes) {
  bytes.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return TFileRead::CannotOpen;
  std::filebuf& buffer = *file.rdbuf();
  // A pipe has no length: its seek fails and reads nothing.
  const std::streamoff length = buffer.pubseekoff(0, std::ios::end, std::ios::in);
  if (length > 0 && buffer.pubseekoff(0, std::ios::beg, std::ios::in) == 0) {
    bytes.resize(size_t(length));
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length));
    bytes.resize(size_t(file.gcount()));
    if (file.bad()) return TFileRead::CannotRead;
    if (!file) return TFileRead::Done;  // the file ended early: it became shorter meanwhile
  }
  // What is left: all of a file of unknown length, or what was added after its length was read.
  char block[65536];
  while (file.read(block, sizeof block) || file.gcount() > 0) {
    bytes.insert(bytes.end(), block, block + file.gcount());
    if (!file) break;
  }
  return file.bad() ? TFileRead::CannotRead : TFileRead::Done;
}

}  // namespace Vexilo
