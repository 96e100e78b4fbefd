/*
 * Checks two ways of getting a file's bytes: ReadFileBytes, which fills an array, and
 * TFileReadStream, which reads in blocks or holds the whole file after LoadWhole. Files are
 * written with a known pattern, read back and compared. Sizes lie around the 65536-byte block,
 * where mistakes at the seams would show. Named pipes, missing files, folders and a file cut short
 * while open cover the cases where a length is absent, wrong or useless.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Core/streams/FileBytes.h"
#include "Core/streams/FileReadStream.h"

using namespace Vexilo;

namespace {

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path, so a test removes its file before another uses that name.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("vexilo_filebytes_" + std::to_string(getpid()) + "_" + name))
      .string();
}

TBytes Pattern(size_t size) {
  TBytes bytes(size);
  // The product alone repeats every 256 bytes, which would make all blocks alike. The second term
  // breaks this: 65536 bytes further on it has grown by 261 or 262, so the byte differs and a
  // block read from the wrong place is noticed.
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
    // The stream is a temporary, so it is closed and its data written out at the end of this
    // statement, before the file is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written.data()), std::streamsize(size));
    TBytes read = {1, 2, 3};  // what the array held before goes
    EXPECT_EQ(ReadFileBytes(path, read), TFileRead::Done);
    EXPECT_EQ(read, written);
    std::filesystem::remove(path);
  }
}

TEST(FileBytes, AMissingFileCannotBeOpened) {
  TBytes read;
  // The folder in this path is missing too, so the open fails whatever files lie in the temporary
  // folder.
  EXPECT_EQ(ReadFileBytes(TempPath("missing/none.xls"), read), TFileRead::CannotOpen);
  EXPECT_TRUE(read.empty());
}

TEST(FileBytes, APipeWithoutLengthIsReadToItsEnd) {
  const std::string path = TempPath("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const TBytes written = Pattern(200000);  // more than a pipe holds at once
  // The writer needs its own thread: opening a pipe blocks until the other end is opened, and
  // writing blocks while the pipe is full.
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

// Opening a file to load a workbook from it: read in blocks, or whole.
namespace {

void WriteFile(const std::string& path, const TBytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads the stream in pieces of `piece` bytes from `start`, then the bytes before it, as a compound
// file's reader jumps between sectors.
TBytes ReadInPieces(TStream& stream, int64_t start, int64_t piece) {
  const int64_t size = stream.GetSize();
  TBytes read(size_t(size), 0);
  // Two passes: first from start to the end, then from 0 up to start. With start 100 and size
  // 65536 that is 100 to 65535, then 0 to 99.
  for (const auto& [from, to] : {std::pair{start, size}, std::pair{int64_t(0), start}}) {
    stream.SetPosition(from);
    for (int64_t at = from; at < to;) {
      // The piece is capped at the end of the pass, so the read stays inside the array and does
      // not run into the part already read.
      const int64_t n = stream.Read(read.data() + at, std::min(piece, to - at));
      // A read that gives nothing too early would loop forever. The empty result makes the
      // caller's comparison fail instead.
      if (n <= 0) return {};
      at += n;
    }
  }
  return read;
}

}  // namespace

TEST(FileReadStream, EveryReadGivesTheFilesBytesInBlocksAndWhole) {
  // A start in a later block forces a jump back. With size 65537 and start 65536, the single byte
  // of the second block is read first, then the first block one byte at a time.
  struct TCase {
    size_t Size;
    int64_t Start;  // where reading begins before it goes back to the start
    int64_t Piece;
  };
  // Around the block size, reads that cross block ends, and reads larger than a block; a file of
  // megabytes read whole lies in huge-page memory.
  const TCase cases[] = {
      {1, 0, 512},           {65535, 0, 512},        {65536, 100, 512},    {65537, 65536, 1},
      {3 * 65536 + 17, 4096, 4096}, {3 * 65536 + 17, 70000, 65536 + 3}, {1000000, 12345, 200000},
      {3 * 1048576 + 5, 2097152, 1000003},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size << " bytes from " << c.Start << " in pieces of " << c.Piece);
    const std::string path = TempPath("plain");
    const TBytes written = Pattern(c.Size);
    WriteFile(path, written);
    // Each case runs in both modes on a newly opened stream, so the second pass does not profit
    // from what the first has read.
    for (const bool whole : {false, true}) {
      TFileRead status = TFileRead::CannotOpen;
      auto stream = TFileReadStream::Open(path, status);
      ASSERT_EQ(status, TFileRead::Done);
      ASSERT_NE(stream, nullptr);
      EXPECT_EQ(stream->GetSize(), int64_t(c.Size));
      if (whole) {
        ASSERT_EQ(stream->LoadWhole(), TFileRead::Done);
      }
      // The held bytes stay empty while reading in blocks, which tells the two modes apart.
      EXPECT_EQ(stream->HeldBytes().size(), whole ? c.Size : 0u);
      EXPECT_EQ(ReadInPieces(*stream, c.Start, c.Piece), written);
      uint8_t byte = 0;
      stream->SetPosition(stream->GetSize());
      EXPECT_EQ(stream->Read(&byte, 1), 0);  // at the end
    }
    std::filesystem::remove(path);
  }
}

TEST(FileReadStream, AnEmptyFileOpensWithNothingToRead) {
  const std::string path = TempPath("empty");
  WriteFile(path, {});
  TFileRead status = TFileRead::CannotOpen;
  auto stream = TFileReadStream::Open(path, status);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetSize(), 0);
  EXPECT_EQ(stream->LoadWhole(), TFileRead::Done);
  uint8_t byte = 0;
  EXPECT_EQ(stream->Read(&byte, 1), 0);
  std::filesystem::remove(path);
}

TEST(FileReadStream, MissingFilesAndFoldersAreRefused) {
  // The status starts as the opposite of what is expected, so the check proves that Open has set
  // it.
  TFileRead status = TFileRead::Done;
  EXPECT_EQ(TFileReadStream::Open(TempPath("missing/none.xls"), status), nullptr);
  EXPECT_EQ(status, TFileRead::CannotOpen);
  status = TFileRead::Done;
  EXPECT_EQ(TFileReadStream::Open(std::filesystem::temp_directory_path().string(), status), nullptr);
  // A folder gets a different status from a missing file: CannotRead, not CannotOpen.
  EXPECT_EQ(status, TFileRead::CannotRead);
}

TEST(FileReadStream, AFileShortenedWhileOpenReadsShortInsteadOfFailingHard) {
  const std::string path = TempPath("shortened");
  WriteFile(path, Pattern(300000));
  TFileRead status = TFileRead::CannotOpen;
  auto stream = TFileReadStream::Open(path, status);
  ASSERT_NE(stream, nullptr);
  std::filesystem::resize_file(path, 100000);
  TBytes read(200000);
  stream->SetPosition(50000);
  // The request for bytes 50000 to 249999 fits the length at opening, 300000, but the file now
  // ends at 100000, so 50000 bytes remain.
  EXPECT_EQ(stream->Read(read.data(), 200000), 50000);  // what is still there
  EXPECT_EQ(stream->LoadWhole(), TFileRead::CannotRead);
  // A failed load leaves no partial contents that could be taken for the file.
  EXPECT_TRUE(stream->HeldBytes().empty());
  std::filesystem::remove(path);
}

TEST(FileReadStream, APipeIsReadWholeAtOnce) {
  const std::string path = TempPath("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const TBytes written = Pattern(200000);
  std::thread writer([&] { WriteFile(path, written); });
  TFileRead status = TFileRead::CannotOpen;
  auto stream = TFileReadStream::Open(path, status);
  // Joining comes before the assertion, because a failed assertion leaves the test and destroying
  // a thread that is still joinable ends the program.
  writer.join();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(TBytes(stream->HeldBytes().begin(), stream->HeldBytes().end()), written);
  // A pipe cannot seek, so starting at 7 and going back to 0 works from the held bytes, which are
  // there without a call to LoadWhole.
  EXPECT_EQ(ReadInPieces(*stream, 7, 65536), written);
  std::filesystem::remove(path);
}
