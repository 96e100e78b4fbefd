#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Core/streams/FileBytes.h"

using namespace Vexilo;

namespace {

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("vexilo_filebytes_" + std::to_string(getpid()) + "_" + name))
      .string();
}

TBytes Pattern(size_t size) {
  TBytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + i / 251);
  return bytes;
}

}  // namespace

TEST(FileBytes, FilesOfEverySizeAreReadWhole) {
  // Empty, one byte, exactly one read block, and a file larger than several blocks.
  for (const size_t size : {size_t(0), size_t(1), size_t(65536), size_t(3 * 65536 + 17)}) {
    SCOPED_TRACE(size);
    const std::string path = TempPath("plain");
    const TBytes written = Pattern(size);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(size));
    TBytes read = {1, 2, 3};  // what the array held before goes
    EXPECT_EQ(ReadFileBytes(path, read), TFileRead::Done);
    EXPECT_EQ(read, written);
    std::filesystem::remove(path);
  }
}

TEST(FileBytes, AMissingFileCannotBeOpened) {
  TBytes read;
  EXPECT_EQ(ReadFileBytes(TempPath("missing/none.xls"), read), TFileRead::CannotOpen);
  EXPECT_TRUE(read.empty());
}

TEST(FileBytes, APipeWithoutLengthIsReadToItsEnd) {
  const std::string path = TempPath("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const TBytes written = Pattern(200000);  // more than a pipe holds at once
  std::thread writer([&] {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  });
  TBytes read;
  EXPECT_EQ(ReadFileBytes(path, read), TFileRead::Done);
  writer.join();
  EXPECT_EQ(read, written);
  std::filesystem::remove(path);
}
